/*
 * Pins the score ranges in which each of the three stars lights, under one rule for regular
 * removals and another for bonus awards. A score is first turned into a meter value against the
 * three thresholds. A rule then takes that value with the stars already lit and answers which star
 * to light, which earlier marks to show and what the meter displays. The lit stars are passed in
 * with each call, so each case states its whole starting point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rules/CandyStarMeter.h"

namespace {

const int kThresholds[3] = {1000, 2000, 3000};

int lightsFromNothing(int score, bool bonus) {
    const bool none[3] = {false, false, false};
    const float m = CandyStarMeter::meterValue(score, kThresholds);
    return bonus ? CandyStarMeter::ruleB(m, none).light : CandyStarMeter::ruleA(m, none).light;
}

// Scores sit in pairs across each edge: 484 lights nothing and 485 the first star, 848 still
// lights it and 849 does not. A score that lands between windows, such as 1921, lights nothing.
TEST(CandyStarMeterTest, RegularRemovalWindowsFor1000_2000_3000) {
    struct Case {
        int score;
        int star;
    } cases[] = {{0, 0},    {484, 0},  {485, 1},  {848, 1},  {849, 0},  {1921, 0}, {1922, 2},
                 {2282, 2}, {2283, 0}, {2702, 0}, {2703, 3}, {3000, 3}, {9000, 3}};
    for (const Case& c : cases) EXPECT_EQ(lightsFromNothing(c.score, false), c.star) << "score " << c.score;
}

// The bonus windows are shifted: the first star opens later than for removals (607, not 485), the
// second and third earlier (1622 and 2403, not 1922 and 2703).
TEST(CandyStarMeterTest, BonusAwardWindowsFor1000_2000_3000) {
    struct Case {
        int score;
        int star;
    } cases[] = {{606, 0},  {607, 1},  {909, 1},  {910, 0},  {1621, 0},
                 {1622, 2}, {1921, 2}, {1922, 0}, {2402, 0}, {2403, 3}};
    for (const Case& c : cases) EXPECT_EQ(lightsFromNothing(c.score, true), c.star) << "score " << c.score;
}

TEST(CandyStarMeterTest, LitStarsAreNotLitAgainAndBonusFillsEarlierMarks) {
    const bool first[3] = {true, false, false};
    EXPECT_EQ(CandyStarMeter::ruleA(10, first).light, 0);

    const bool none[3] = {false, false, false};
    CandyStarMeter::Step two = CandyStarMeter::ruleB(30, none);
    EXPECT_EQ(two.light, 2);
    EXPECT_TRUE(two.showStar1);
    CandyStarMeter::Step three = CandyStarMeter::ruleB(60, none);
    EXPECT_EQ(three.light, 3);
    EXPECT_TRUE(three.showStar1 && three.showStar2);
    EXPECT_FLOAT_EQ(three.meter, 50);

    // Rule A shows the meter truncated and only up to 50; rule B up to 100, untruncated.
    EXPECT_FLOAT_EQ(CandyStarMeter::ruleA(12.7f, none).meter, 12);
    EXPECT_FALSE(CandyStarMeter::ruleA(51, none).showMeter);
    EXPECT_FLOAT_EQ(CandyStarMeter::ruleB(12.7f, none).meter, 12.7f);
}

TEST(CandyStarMeterTest, EmptyOrInvertedBandsNeverDivideByZero) {
    const int equal[3] = {1000, 1000, 1000};
    const int zero[3] = {0, 0, 0};
    const int inverted[3] = {3000, 2000, 1000};
    // The three sets differ in their first threshold, so t[0] in the failure text tells which one
    // broke.
    for (const int* t : {equal, zero, inverted}) {
        for (int score : {0, 1, 999, 1000, 1500, 5000}) {
            EXPECT_TRUE(std::isfinite(CandyStarMeter::meterValue(score, t))) << t[0] << " " << score;
        }
    }
    // An empty band counts as filled: reaching the shared threshold gives the third star.
    const bool none[3] = {false, false, false};
    EXPECT_EQ(CandyStarMeter::ruleA(CandyStarMeter::meterValue(1000, equal), none).light, 3);
    EXPECT_EQ(CandyStarMeter::ruleA(CandyStarMeter::meterValue(500, equal), none).light, 1);
}

}  // namespace
