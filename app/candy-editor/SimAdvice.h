#pragma once
// What the editor makes of a candy-sim report for one level: the win rate with its 95 % interval,
// and suggestions for the level's numbers that the page can apply to the form.
#include <rapidjson/document.h>

#include <string>
#include <vector>

struct WilsonInterval {
    double low = 0, high = 0;
};
// The Wilson score interval of `wins` out of `n` (z = 1.96 for 95 %); [0, 1] when n is 0.
WilsonInterval wilsonInterval(int wins, int n, double z = 1.96);

// Rounds a score the way designers write them: two significant digits (8962 -> 9000).
int roundScore(double score);

struct Suggestion {
    std::string field;  // level-file member: "levelCondition", "levelMasteryScore1".."3"
    int was = 0, value = 0;
    std::string why;
};

// Suggestions from one level's report (candy-sim's JSON "levels" entry with its "results") for
// the level as it was simulated, aiming at `targetWinRate`:
// - star scores from the scores of the won runs (1st star at the 10th percentile, 2nd at the
//   median, 3rd at the 85th), when at least 5 runs were won;
// - a tighter limit when the bot wins too often: a run won with d moves (or seconds) to spare is
//   still won with d fewer, so the largest cut that keeps the target is exact for these runs;
// - a looser limit when it loses too often (a guess; simulate again to check it).
std::vector<Suggestion> suggestTuning(const rapidjson::Value& levelReport, const rapidjson::Value& level,
                                      double targetWinRate);

// The same from candy-sim's suggestion file (--tune): its bisected limit and its star scores,
// where they differ from the level as it was simulated.
std::vector<Suggestion> suggestionsFromTune(const rapidjson::Value& tuneReport,
                                            const rapidjson::Value& level);
