// Tuning a level by simulation: the bisection on the limit, the star thresholds from the winning
// scores, and writing a suggestion back into a level file without touching anything else.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "SimTune.h"

namespace {

const char* kLevel =
    "{\n \"Objective\": {\n  \"levelTpye\": 1,\n  \"levelCondition\": 30,\n  \"targetType\": 1,\n"
    "  \"target\": 5000\n },\n \"levelMasteryScore1\": 2000,\n \"levelMasteryScore2\": 4000,\n"
    " \"levelMasteryScore3\":6000\n}\n";

int limitOf(const std::string& text) {
    rapidjson::Document d;
    d.Parse(text.c_str());
    return d["Objective"]["levelCondition"].GetInt();
}

// Ten runs per step; run i wins when the limit is at least 10 + i, scoring 1000 * (i + 1).
std::vector<SimRunResult> fakePlay(int level, const std::string& text, int* calls) {
    ++*calls;
    const int limit = limitOf(text);
    std::vector<SimRunResult> out;
    for (int i = 0; i < 10; ++i) {
        SimRunResult r;
        r.level = level;
        r.run = i;
        r.outcome = limit >= 10 + i ? "won" : "lost";
        r.score = 1000 * (i + 1) + 234;
        out.push_back(r);
    }
    return out;
}

TEST(SimTuneTest, BisectionFindsTheSmallestLimitReachingTheTarget) {
    struct Case {
        double target;
        int limit;       // suggested
        double winRate;  // there
    };
    for (const Case& c : {Case{0.5, 14, 0.5}, Case{0.95, 19, 1.0}, Case{0.05, 10, 0.1}}) {
        int calls = 0;
        SimTune tuner([&](int level, const std::string& text) { return fakePlay(level, text, &calls); },
                      nullptr);
        int baseCalls = 0;
        const std::vector<SimRunResult> base = fakePlay(7, kLevel, &baseCalls);
        SimTuneLevel t;
        std::string err;
        ASSERT_TRUE(tuner.tune(7, "gameLevel/7.json", kLevel, c.target, base, t, err)) << err;
        EXPECT_EQ(t.limit, 30);
        EXPECT_EQ(t.suggestedLimit, c.limit) << c.target;
        EXPECT_DOUBLE_EQ(t.suggested.winRate, c.winRate);
        EXPECT_LE(calls, 6) << "bisection, not a scan";
        EXPECT_EQ((int)t.steps.size(), calls + 1);  // the present limit is a step too
    }
}

TEST(SimTuneTest, TargetOutOfReachAndStarThresholds) {
    int calls = 0;
    SimTune tuner([&](int level, const std::string& text) { return fakePlay(level, text, &calls); }, nullptr);
    // A level with 5 moves wins nothing; growing the limit reaches the target at 10 (run 0 wins).
    std::string five = kLevel;
    five.replace(five.find("30"), 2, "5");
    int c0 = 0;
    SimTuneLevel t;
    std::string err;
    ASSERT_TRUE(tuner.tune(7, "f", five, 0.1, fakePlay(7, five, &c0), t, err)) << err;
    EXPECT_EQ(t.suggestedLimit, 10);
    // Winning scores at 10 moves: only run 0's, 1234: every star from it.
    EXPECT_EQ(t.suggestedStars[0], 1200);
    EXPECT_GT(t.suggestedStars[1], t.suggestedStars[0]);
    EXPECT_GT(t.suggestedStars[2], t.suggestedStars[1]);

    // Beyond four times the limit the target stays out of reach: said so, not hidden.
    ASSERT_TRUE(tuner.tune(7, "f",
                           "{\"Objective\":{\"levelCondition\":2},\"levelMasteryScore1\":1,"
                           "\"levelMasteryScore2\":2,\"levelMasteryScore3\":3}",
                           0.9, fakePlay(7, five, &c0), t, err))
        << err;
    EXPECT_NE(t.note.find("stays below the target"), std::string::npos) << t.note;

    // Stars at the suggested limit of the first case: wins score 1234 .. 10234.
    int c1 = 0;
    ASSERT_TRUE(tuner.tune(7, "f", kLevel, 0.95, fakePlay(7, kLevel, &c1), t, err)) << err;
    EXPECT_EQ(t.suggestedStars[0], 1200);  // the lowest win, rounded down
    EXPECT_EQ(t.suggestedStars[1], 5700);  // median 5734
    EXPECT_EQ(t.suggestedStars[2], 8900);  // 85th percentile 8884

    // No target: the limit is kept and the stars still suggested.
    ASSERT_TRUE(tuner.tune(7, "f", kLevel, -1, fakePlay(7, kLevel, &c1), t, err)) << err;
    EXPECT_EQ(t.suggestedLimit, 30);
    EXPECT_NE(t.note.find("no target"), std::string::npos);
}

TEST(SimTuneTest, RoundingAndEditingLevelFiles) {
    struct Case {
        double v;
        bool down;
        int out;
    };
    for (const Case& c :
         {Case{1234, false, 1200}, Case{1250, false, 1300}, Case{98765, false, 99000},
          Case{98765, true, 98000}, Case{7, false, 7}, Case{0, false, 0}, Case{155, true, 150}})
        EXPECT_EQ(SimTune::roundScore(c.v, c.down), c.out) << c.v;

    const int stars[3] = {1200, 5700, 8900};
    std::string out, err;
    ASSERT_TRUE(SimTune::edit(kLevel, 14, stars, out, err)) << err;
    std::string expected = kLevel;
    for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\"levelCondition\": 30", "\"levelCondition\": 14"},
             {"\"levelMasteryScore1\": 2000", "\"levelMasteryScore1\": 1200"},
             {"\"levelMasteryScore2\": 4000", "\"levelMasteryScore2\": 5700"},
             {"\"levelMasteryScore3\":6000", "\"levelMasteryScore3\":8900"}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(out, expected);  // everything else byte for byte
    const std::string d = SimTune::diff("7.json", kLevel, out);
    EXPECT_EQ(d.rfind("--- 7.json\n+++ 7.json (suggested)\n@@ -4 +4 @@\n-  \"levelCondition\": 30,\n"
                      "+  \"levelCondition\": 14,\n",
                      0),
              0u)
        << d;
    EXPECT_EQ(SimTune::diff("7.json", kLevel, kLevel), "");
    EXPECT_FALSE(SimTune::edit("{\"levelMasteryScore1\": 1}", 14, stars, out, err));
    EXPECT_NE(err.find("no \"levelCondition\""), std::string::npos) << err;
}

}  // namespace
