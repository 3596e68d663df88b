#pragma once
// What candy-sim tells a level designer: per level, how often the bot won, with how many moves
// or seconds to spare, the scores and stars it reached, and a difficulty grade from the win rate.
// Written as a table, as JSON and as an SVG chart.
//
// Grades (win rate over the runs that ended in a win or a loss):
//   easy       80 % or more
//   medium     50 % to under 80 %
//   hard       20 % to under 50 %
//   very hard  under 20 %
// Runs that ended in a fault (timeout, stuck, badlevel, crash, hang, noscene, error) are counted
// apart and left out of the win rate; a level with no finished run has no grade.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "SimCurve.h"
#include "SimOptions.h"
#include "SimRun.h"

struct SimSummary {
    int count = 0;
    double mean = 0, min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
};

// How one cohort member did on a level.
struct SimMemberStats {
    std::string name;
    int runs = 0, wins = 0, losses = 0;
    double winRate = -1, low = 0, high = 1;
};

struct SimLevelStats {
    int level = 0;
    int levelType = 0;  // a LevelType, 0 unknown
    int runs = 0, wins = 0, losses = 0, faults = 0;
    double winRate = -1;       // -1: no run finished
    double low = 0, high = 1;  // its 95 % Wilson interval
    double attempts = -1;      // attempts to pass, 1 / win rate (-1: never won)
    std::string grade;         // empty without a win rate
    // Moves or seconds left, averaged over the best 5 % of finished runs (a loss counts 0):
    // what the strongest play leaves, the closest a bot comes to a skilled player.
    double best5 = 0;
    int best5Runs = 0;
    double curveTarget = -1;              // designed win rate (-1: the curve does not name the level)
    std::string curveFlag;                // "harder", "easier" or ""
    double meanPlayouts = 0;              // lookahead: swaps played out per run
    std::vector<SimMemberStats> members;  // with a cohort
    SimSummary left;                      // moves or seconds left on wins
    SimSummary score;                     // every finished run
    int stars[4] = {0, 0, 0, 0};          // finished runs by stars (a loss has 0)
    double meanFrames = 0;
    double meanMoves = 0;
    std::map<std::string, int> faultCounts;
    std::vector<SimRunResult> results;  // in run order
};

class SimReport {
public:
    SimReport(const SimOptions& options, const std::vector<SimRunResult>& results,
              const SimCurve& curve = SimCurve());

    // Quartiles by linear interpolation between the order statistics.
    static SimSummary summarize(std::vector<double> values);
    static const char* gradeFor(double winRate);

    const std::vector<SimLevelStats>& levels() const { return levels_; }
    int totalFaults() const;
    int flagged() const;

    void writeTable(std::FILE* out) const;
    std::string json() const;
    std::string svg() const;
    // Writes text to a file; false with `error` naming the file.
    static bool writeFile(const std::string& path, const std::string& text, std::string& error);

private:
    SimOptions options_;
    SimCurve curve_;
    std::vector<SimLevelStats> levels_;
};
