/*
 * Turns simulation reports into advice without keeping any state: the inputs are only read, and an
 * empty list means there is nothing to change. One path works from the single runs of a plain
 * report, deriving star scores from the won runs and then a new limit from the win rate. The other
 * takes the numbers a tuning run has already found and words them as suggestions. Members that are
 * missing or of the wrong type fall back to defaults, so an incomplete report gives less advice
 * instead of an error.
 */
#include "SimAdvice.h"

#include <algorithm>
#include <cmath>

#include "data/CandyLevelData.h"

using rapidjson::Value;

namespace {

// The object check comes first because FindMember may not be called on other types. A number
// written as 12.0 is not an int to rapidjson and gives the fallback.
int intMember(const Value& obj, const char* name, int fallback = 0) {
    if (!obj.IsObject()) return fallback;
    auto it = obj.FindMember(name);
    return it != obj.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// Linear interpolation between order statistics, as candy-sim's quartiles.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // The input must be sorted upwards. With 5 scores and p = 0.10 the position is 0.4, so the
    // result lies 40 % of the way from the lowest score to the second.
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    // Keeps the upper neighbour inside the list when p is 1 or there is just one score.
    const size_t hi = std::min(sorted.size() - 1, lo + 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

}  // namespace

WilsonInterval wilsonInterval(int wins, int n, double z) {
    if (n <= 0) return {0, 1};
    const double p = static_cast<double>(wins) / n;
    const double z2 = z * z;
    const double denom = 1 + z2 / n;
    // For 10 wins in 10 runs the centre is about 0.86 and the half width 0.14, giving 0.72 to 1;
    // the plain rate would claim certainty. For 5 in 10 it is about 0.24 to 0.76.
    const double centre = (p + z2 / (2.0 * n)) / denom;
    // Starting the product with 4.0 keeps it in floating point, where n * n cannot overflow an
    // int.
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / denom;
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

int roundScore(double score) {
    // Small scores become whole numbers of at least 1, which also keeps zero and negative values
    // away from the logarithm below.
    if (score < 10) return std::max(1, static_cast<int>(std::lround(score)));
    // The step is the place value of the second digit: for 8962 it is 100, and 89.62 steps round
    // to 90. For 47 it is 1, so the score stays as it is.
    double step = std::pow(10.0, std::floor(std::log10(score)) - 1);
    return static_cast<int>(std::lround(score / step) * step);
}

std::vector<Suggestion> suggestTuning(const Value& levelReport, const Value& level, double targetWinRate) {
    std::vector<Suggestion> out;
    const int wins = intMember(levelReport, "wins");
    // Faulted runs are in neither count, so the rates below are shares of the runs that ended in a
    // win or a loss.
    const int finished = wins + intMember(levelReport, "losses");
    if (finished == 0 || !levelReport.IsObject()) return out;

    std::vector<double> scores, left;
    auto results = levelReport.FindMember("results");
    if (results != levelReport.MemberEnd() && results->value.IsArray()) {
        for (const Value& r : results->value.GetArray()) {
            if (!r.IsObject()) continue;
            auto outcome = r.FindMember("outcome");
            if (outcome == r.MemberEnd() || !outcome->value.IsString() ||
                std::string(outcome->value.GetString()) != "won")
                continue;
            scores.push_back(intMember(r, "score"));
            left.push_back(intMember(r, "left"));
        }
    }
    // Sorting breaks the pairing of scores with left. That does no harm, as left is only counted
    // further down.
    std::sort(scores.begin(), scores.end());

    const char* starKeys[3] = {"levelMasteryScore1", "levelMasteryScore2", "levelMasteryScore3"};
    if (scores.size() >= 5) {
        const double at[3] = {0.10, 0.50, 0.85};
        int prev = 0;
        for (int i = 0; i < 3; ++i) {
            // The three scores must rise strictly. If all three percentiles round to 9000, the
            // result is 9000, 9001 and 9002.
            int v = std::max(roundScore(percentile(scores, at[i])), prev + 1);
            if (v <= prev) v = prev + 1;
            const int was = intMember(level, starKeys[i]);
            if (v != was) {
                static const char* const why[3] = {"9 in 10 won runs reach it",
                                                   "half of the won runs reach it",
                                                   "the best 15 % of the won runs reach it"};
                out.push_back({starKeys[i], was, v, why[i]});
            }
            // Moves on even when nothing was suggested, because the next star must still lie above
            // this one.
            prev = v;
        }
    }

    if (!level.IsObject()) return out;
    auto objective = level.FindMember("Objective");
    // The star suggestions found so far are still returned when there is no objective to take a
    // limit from.
    if (objective == level.MemberEnd() || !objective->value.IsObject()) return out;
    const int limit = intMember(objective->value, "levelCondition");
    const bool moves = intMember(objective->value, "levelTpye") != LEVEL_TIME;
    const char* unit = moves ? "moves" : "seconds";
    const double rate = static_cast<double>(wins) / finished;
    // A band of 5 points on either side of the target gives no limit advice, so noise in the runs
    // does not cause constant changes. With a target of 50 %, a rate of 52 % is left alone.
    if (limit > 1 && rate > targetWinRate + 0.05) {
        int best = 0;
        // The number of wins that survive can only fall as d grows, so the first cut below the
        // target ends the search. With 10 finished runs, a target of 50 % and wins with 0, 1, 2,
        // 3, 4, 5, 6 and 8 left, a cut of 3 keeps 5 wins and a cut of 4 keeps 4, so best is 3.
        // Stopping before limit leaves at least 1.
        for (int d = 1; d < limit; ++d) {
            const long still = std::count_if(left.begin(), left.end(), [&](double l) { return l >= d; });
            if (static_cast<double>(still) / finished >= targetWinRate)
                best = d;
            else
                break;
        }
        if (best > 0) {
            out.push_back({"levelCondition", limit, limit - best,
                           "runs won with " + std::to_string(best) + " " + unit +
                               " or more to spare would still win: about " +
                               std::to_string(static_cast<int>(std::lround(100.0 * targetWinRate))) +
                               " % wins"});
        }
    } else if (rate < targetWinRate - 0.05) {
        // Lengthens the limit by the missing share of wins: with a limit of 25, a rate of 25 % and
        // a target of 50 %, 6.25 is rounded up to 7 and 32 is suggested.
        const int more = std::max(1, static_cast<int>(std::ceil(limit * (targetWinRate - rate))));
        out.push_back({"levelCondition", limit, limit + more,
                       "the bot wins " + std::to_string(static_cast<int>(std::lround(100.0 * rate))) +
                           " %; " + std::to_string(more) + " more " + unit + " is a guess: simulate again"});
    }
    return out;
}

std::vector<Suggestion> suggestionsFromTune(const Value& tuneReport, const Value& level) {
    std::vector<Suggestion> out;
    if (!tuneReport.IsObject()) return out;
    auto levels = tuneReport.FindMember("levels");
    if (levels == tuneReport.MemberEnd() || !levels->value.IsArray() || levels->value.Empty()) return out;
    // Only the first entry is used, since the advice is for one level.
    const Value& lv = levels->value[0];
    if (!lv.IsObject()) return out;
    auto suggested = lv.FindMember("suggested");
    if (suggested == lv.MemberEnd() || !suggested->value.IsObject()) return out;
    const Value& sg = suggested->value;

    if (!level.IsObject()) return out;
    auto objective = level.FindMember("Objective");
    const bool hasObjective = objective != level.MemberEnd() && objective->value.IsObject();
    const int limit = hasObjective ? intMember(objective->value, "levelCondition") : 0;
    const bool moves = !hasObjective || intMember(objective->value, "levelTpye") != LEVEL_TIME;
    const int newLimit = intMember(sg, "limit");
    // A missing limit reads as 0 and is passed over, as is one equal to the level's own. Without
    // an objective the star scores below are still compared.
    if (hasObjective && newLimit > 0 && newLimit != limit) {
        std::string why = "bisection on the limit";
        auto m = sg.FindMember("measured");
        if (m != sg.MemberEnd() && m->value.IsObject()) {
            auto pct = [](double x) { return std::to_string(static_cast<int>(std::lround(100 * x))) + " %"; };
            auto num = [&](const char* name) {
                auto it = m->value.FindMember(name);
                return it != m->value.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
            };
            // Reads, for example, "with 22 moves the bot wins 52 % (42 % to 62 %), target 50 %". A
            // figure absent from the measurement shows as 0 %.
            why = "with " + std::to_string(newLimit) + (moves ? " moves" : " seconds") + " the bot wins " +
                  pct(num("winRate")) + " (" + pct(num("winRateLow")) + " to " + pct(num("winRateHigh")) +
                  ")";
            auto target = lv.FindMember("target");
            if (target != lv.MemberEnd() && target->value.IsNumber())
                why += ", target " + pct(target->value.GetDouble());
        }
        out.push_back({"levelCondition", limit, newLimit, why});
    }
    auto stars = sg.FindMember("stars");
    // The scores are matched to the stars by position, so a list of any other length is ignored.
    // The values are passed on as given, without the rounding and spacing of suggestTuning.
    if (stars != sg.MemberEnd() && stars->value.IsArray() && stars->value.Size() == 3) {
        const char* keys[3] = {"levelMasteryScore1", "levelMasteryScore2", "levelMasteryScore3"};
        static const char* const why[3] = {"from the scores of the won runs",
                                           "from the scores of the won runs",
                                           "from the scores of the won runs"};
        for (unsigned i = 0; i < 3; ++i) {
            if (!stars->value[i].IsInt()) continue;
            const int was = intMember(level, keys[i]);
            if (stars->value[i].GetInt() != was)
                out.push_back({keys[i], was, stars->value[i].GetInt(), why[i]});
        }
    }
    return out;
}
