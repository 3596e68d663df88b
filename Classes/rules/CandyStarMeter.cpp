/*
 * Maps a score to a meter value in three bands, one for each star, and a meter value to what
 * changes on display. Nothing is stored here: the caller passes in the lit stars and must record a
 * new one, or the same window lights it again.
 */
#include "rules/CandyStarMeter.h"

namespace {
// Part of a band covered by the score, in single precision as the meter always had it. An empty
// or inverted band is full.
float bandFraction(int score, int low, int high) {
    if (high <= low) return 1.0f;
    return static_cast<float>(score - low) / static_cast<float>(high - low);
}
}  // namespace

float CandyStarMeter::meterValue(int score, const int masteryScores[3]) {
    const int s1 = masteryScores[0], s2 = masteryScores[1], s3 = masteryScores[2];
    double p;
    if (score < s1) {
        p = static_cast<double>(bandFraction(score, 0, s1)) * 100 * 0.33;
    } else if (score < s2) {
        // With thresholds 100, 200 and 300, a score of 150 gives 50 * 0.333 + 33.3 = 49.95, halved
        // below to about 24.98.
        p = static_cast<double>(bandFraction(score, s1, s2)) * 100 * 0.333 + 33.3;
    } else {
        p = static_cast<double>(bandFraction(score, s2, s3)) * 100 * 0.333 + 66.6;
    }
    return static_cast<float>(p * 0.5);
}

CandyStarMeter::Step CandyStarMeter::ruleA(float m, const bool lit[3]) {
    Step s;
    if (m <= 50) {
        s.showMeter = true;
        // The fraction is cut off, so 24.98 shows as 24.
        s.meter = static_cast<float>(static_cast<int>(m));
    }
    if (m >= 8 && m <= 14) {
        if (!lit[0]) s.light = 1;
    } else if (m >= 32 && m <= 38) {
        if (!lit[1]) s.light = 2;
    } else if (m >= 45) {
        if (!lit[2]) s.light = 3;
    }
    return s;
}

CandyStarMeter::Step CandyStarMeter::ruleB(float m, const bool lit[3]) {
    Step s;
    if (m <= 100) {
        s.showMeter = true;
        s.meter = m;
    }
    if (m >= 10 && m <= 15) {
        if (!lit[0]) s.light = 1;
    } else if (m >= 27 && m <= 32) {
        // A value can jump past star 1's window: m = 30 with no star lit shows star 1 at once and
        // animates star 2.
        s.showStar1 = !lit[0];
        if (!lit[1]) s.light = 2;
    } else if (m >= 40) {
        s.showStar1 = !lit[0];
        s.showStar2 = !lit[1];
        if (!lit[2]) {
            s.showMeter = true;
            // Replaces the value set above: m = 42 shows 50 while star 3 is unlit. It also shows
            // the meter for m above 100.
            s.meter = 50;
            s.light = 3;
        }
    }
    return s;
}
