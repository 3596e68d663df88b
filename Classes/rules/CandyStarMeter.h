#pragma once
// The star meter of a level: the meter value of a score against the three star thresholds, and
// which star a score lights under the two lighting rules (regular removals and bonus awards).
// Pure arithmetic, so the windows can be checked without a board.

class CandyStarMeter {
public:
    // The meter value M (0 to 50 for scores up to the third threshold; not capped above it).
    // A score band whose thresholds are equal or out of order counts as already filled, so no
    // division by zero can happen whatever the level file says.
    static float meterValue(int score, const int masteryScores[3]);

    // What a score step does with the meter and the stars.
    struct Step {
        bool showMeter = false;  // the meter's percentage changes
        float meter = 0;         // the value to show
        int light = 0;           // the star to light with its animation (0: none)
        bool showStar1 = false;  // rule B: star 1 made visible without animation
        bool showStar2 = false;  // rule B: star 2 made visible without animation
    };
    // Regular removals. lit[i] tells whether star i + 1 is lit already.
    static Step ruleA(float m, const bool lit[3]);
    // Bonus awards.
    static Step ruleB(float m, const bool lit[3]);
};
