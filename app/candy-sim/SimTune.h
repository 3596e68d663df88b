#pragma once
// Tuning a level's numbers by simulation. Per level:
//   - the move or time limit that brings the bot's win rate to the target: the smallest limit
//     whose win rate reaches it, found by bisection (every step plays the same seeds, so the
//     steps differ by the limit alone);
//   - star thresholds from the scores of the winning runs at that limit: one star at the lowest
//     winning score (every win earns one), two at the median, three at the 85th percentile,
//     rounded to two significant figures as designers write them (1,234 -> 1,200).
// The level files are never changed here; see SimTune::edit for writing a suggestion back.
#include <functional>
#include <string>
#include <vector>

#include "SimCurve.h"
#include "SimRun.h"

struct SimTuneStep {
    int limit = 0;
    int runs = 0, wins = 0, finished = 0;
    double winRate = 0, low = 0, high = 1;
};

struct SimTuneLevel {
    int level = 0;
    std::string file;    // the level file the suggestion is for
    int levelType = 0;   // a LevelType
    double target = -1;  // wanted win rate (-1: none given, the limit is kept)
    int limit = 0;       // now
    int stars[3] = {0, 0, 0};
    SimTuneStep current;  // measured at the present limit
    int suggestedLimit = 0;
    int suggestedStars[3] = {0, 0, 0};
    SimTuneStep suggested;           // measured at the suggested limit
    std::vector<SimTuneStep> steps;  // every limit tried, in the order tried
    std::string note;                // why a figure was kept or could not be reached
};

class SimTune {
public:
    // Plays `runs` runs of `level` from the level file text given; results in run order.
    using Play = std::function<std::vector<SimRunResult>(int level, const std::string& text)>;
    using Step = std::function<void(int level, const SimTuneStep& step)>;

    SimTune(Play play, Step onStep) : play_(std::move(play)), onStep_(std::move(onStep)) {}

    // `base`: the runs already played at the present limit (the same seeds), reused as a step.
    bool tune(int level, const std::string& file, const std::string& text, double target,
              const std::vector<SimRunResult>& base, SimTuneLevel& out, std::string& error);

    static std::string suggestionJson(const std::string& players, int runsPerStep, long seed,
                                      const std::vector<SimTuneLevel>& levels);

    // The level text with its limit and star thresholds replaced, the rest byte for byte.
    static bool edit(const std::string& text, int limit, const int stars[3], std::string& out,
                     std::string& error);
    // What changes, as a unified diff of the lines that differ.
    static std::string diff(const std::string& name, const std::string& before, const std::string& after);
    // Two significant figures; `down` rounds towards zero.
    static int roundScore(double v, bool down);

private:
    SimTuneStep measure(int level, const std::string& text, int limit, std::vector<SimRunResult>* runs);
    Play play_;
    Step onStep_;
};
