/*
 * Searches for the limit at which a level's win rate meets a target, then derives star thresholds
 * from the winning scores at that limit. The search plays nothing itself: it rewrites the limit in
 * the level text, hands that text to the play callback and condenses the returned runs into a
 * step. Runs already played at the present limit serve as the first step. The results go out as
 * JSON, as an edited level text or as a diff, and writing files is left to the caller.
 */
#include "SimTune.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "SimJson.h"
#include "data/CandyLevelData.h"
#include "engine/base/JsonRead.h"

namespace {

// The limits tried never go past this many times the present one.
constexpr int kGrowth = 4;
// The lower of the two bounds applies: a limit of 30 is tried up to 120, one of 3000 up to 9999.
constexpr int kMaxLimit = 9999;

// The win rate is taken over finished runs, so a run that ended in a fault does not count as a
// loss. With 100 runs, 4 timeouts and 48 wins it is 48 / 96 = 0.5; with no finished run it is 0.
SimTuneStep stepOf(int limit, const std::vector<SimRunResult>& runs) {
    SimTuneStep s;
    s.limit = limit;
    for (const SimRunResult& r : runs) {
        ++s.runs;
        if (r.finished()) ++s.finished;
        if (r.won()) ++s.wins;
    }
    s.winRate = s.finished ? (double)s.wins / s.finished : 0;
    simWilson(s.wins, s.finished, s.low, s.high);
    return s;
}

// Changes the first match only and leaves the text alone when there is none. The key goes into the
// pattern unescaped, so it must hold no regex characters. Group 1 keeps the key, colon and spacing
// as they were.
bool replaceNumber(std::string& text, const std::string& key, int value) {
    const std::regex re("(\"" + key + "\"\\s*:\\s*)-?[0-9]+");
    std::smatch m;
    if (!std::regex_search(text, m, re)) return false;
    // The match points into the text, so the new string is built completely before it is assigned
    // over it.
    text = m.prefix().str() + m[1].str() + std::to_string(value) + m.suffix().str();
    return true;
}

// Interpolates between the two nearest ranks. For 100, 200, 300, 400 and p = 0.85 the position is
// 2.55, which gives 300 + 100 * 0.55 = 355. The list must not be empty, as size() - 1 would wrap
// around.
double quantile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double pos = p * (double)(v.size() - 1);
    const size_t lo = (size_t)std::floor(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - (double)lo);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

// The step is the power of ten that leaves two digits before the point: 1234 has step 100 and q =
// 12.34, giving 1200. Below 10 the exponent is held at 0, so small scores round to whole numbers.
int SimTune::roundScore(double v, bool down) {
    if (v <= 0) return 0;
    const double step = std::pow(10.0, std::max(0.0, std::floor(std::log10(v)) - 1));
    const double q = v / step;
    // The small addition keeps floor from dropping a whole unit when the division lands just under
    // an integer.
    return (int)((down ? std::floor(q + 1e-9) : std::round(q)) * step);
}

// The result of the replacement is not tested here, because tune has already proved with a trial
// edit that the number can be found.
SimTuneStep SimTune::measure(int level, const std::string& text, int limit, std::vector<SimRunResult>* runs) {
    std::string changed = text;
    replaceNumber(changed, "levelCondition", limit);
    std::vector<SimRunResult> r = play_(level, changed);
    SimTuneStep s = stepOf(limit, r);
    if (onStep_) onStep_(level, s);
    if (runs) *runs = std::move(r);
    return s;
}

// Returns false only when the level file cannot be parsed or edited. A target that is absent or
// out of reach still returns true, with the reason in the note.
bool SimTune::tune(int level, const std::string& file, const std::string& text, double target,
                   const std::vector<SimRunResult>& base, SimTuneLevel& out, std::string& error) {
    out = SimTuneLevel();
    out.level = level;
    out.file = file;
    out.target = target;
    rapidjson::Document d;
    if (!engine::json::parse(d, text, nullptr) || !d.IsObject()) {
        error = file + ": not a level file (no JSON object)";
        return false;
    }
    auto num = [](const rapidjson::Value& v, const char* k) {
        return v.IsObject() && v.HasMember(k) && v[k].IsInt() ? v[k].GetInt() : 0;
    };
    static const rapidjson::Value kNone;
    const rapidjson::Value& objective = d.HasMember("Objective") ? d["Objective"] : kNone;
    out.levelType = num(objective, "levelTpye");
    out.limit = num(objective, "levelCondition");
    for (int k = 0; k < 3; ++k) out.stars[k] = num(d, ("levelMasteryScore" + std::to_string(k + 1)).c_str());
    std::string probe;
    // A trial edit with the present figures: it shows that the limit and the three scores can be
    // replaced in the text before any time goes into playing. Its output is dropped.
    if (!edit(text, out.limit, out.stars, probe, error)) {
        error = file + ": " + error;
        return false;
    }

    out.current = stepOf(out.limit, base);
    out.steps.push_back(out.current);
    if (onStep_) onStep_(level, out.current);
    // The runs that will set the star thresholds; they must belong to the limit suggested in the
    // end.
    std::vector<SimRunResult> chosen = base;
    out.suggestedLimit = out.limit;
    out.suggested = out.current;

    if (target < 0) {
        out.note = "no target win rate for this level (--target or --curve): the limit is kept";
    } else if (out.limit < 1) {
        out.note = "the level has no move or time limit to tune";
    } else {
        // Bisection on the limit: `lo` is known to miss the target, `hi` to reach it.
        int lo = 0, hi = out.limit;
        // These describe the level at `hi` and change together with it, so the answer needs no
        // further measurement once the search ends.
        SimTuneStep hiStep = out.current;
        std::vector<SimRunResult> hiRuns = base, lastRuns;
        // Measures the level at `limit`. One that reaches the target becomes `hi`; the runs of one
        // that misses go to `missed` when given.
        auto reaches = [&](int limit, std::vector<SimRunResult>* missed) {
            std::vector<SimRunResult> runs;
            SimTuneStep s = measure(level, text, limit, &runs);
            out.steps.push_back(s);
            if (s.winRate < target) {
                if (missed) *missed = std::move(runs);
                return false;
            }
            hi = limit;
            hiStep = s;
            hiRuns = std::move(runs);
            return true;
        };
        // The present limit misses the target, so look upwards by doubling until one reaches it. A
        // limit of 20 tries 40 and then 80, its cap; if 80 is the first to reach the target, the
        // bisection runs between 40 and 80.
        if (out.current.winRate < target) {
            lo = out.limit;
            // Stays -1 while no limit has reached the target, which is how the failure is told
            // apart below.
            hi = -1;
            const int cap = std::min(kMaxLimit, out.limit * kGrowth);
            for (int next = std::min(cap, out.limit * 2);; next = std::min(cap, next * 2)) {
                if (reaches(next, &lastRuns)) break;
                lo = next;
                if (next >= cap) break;
            }
        }
        if (hi < 0) {
            const SimTuneStep& last = out.steps.back();
            out.suggestedLimit = last.limit;
            out.suggested = last;
            out.note = "the bot stays below the target even with " + std::to_string(last.limit) + " " +
                       (out.levelType == LEVEL_TIME ? "seconds" : "moves") +
                       ": the board or the objective need changing, not the limit";
            // These are the runs at the cap, the last limit tried, so scores and suggested limit
            // match.
            chosen = std::move(lastRuns);
        } else {
            // Relies on the win rate not falling as the limit grows. From 20 and 40, a hit at 30
            // and a miss at 25 leave 25 and 30; the loop ends when the two are neighbours.
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (!reaches(mid, nullptr)) lo = mid;
            }
            out.suggestedLimit = hi;
            out.suggested = hiStep;
            chosen = std::move(hiRuns);
        }
    }

    std::vector<double> scores;
    for (const SimRunResult& r : chosen)
        if (r.won()) scores.push_back(r.score);
    if (scores.empty()) {
        std::copy(out.stars, out.stars + 3, out.suggestedStars);
        out.note +=
            std::string(out.note.empty() ? "" : "; ") + "no winning run: the star thresholds are kept";
    } else {
        // Rounded down so that the weakest winning run still earns its star: 1290 becomes 1200,
        // not 1300.
        out.suggestedStars[0] = roundScore(*std::min_element(scores.begin(), scores.end()), true);
        out.suggestedStars[1] = roundScore(quantile(scores, 0.5), false);
        // Close scores can round to the same figure. Thresholds of 1200, 1200 and 1300 become
        // 1200, 1300 and 1400, as 1200 * 1.1 + 1 = 1321 and 1300 * 1.1 + 1 = 1431 before rounding.
        // The added 1 also lifts a threshold off zero.
        out.suggestedStars[2] = roundScore(quantile(scores, 0.85), false);
        // Each star must ask for more than the one before.
        for (int k = 1; k < 3; ++k)
            if (out.suggestedStars[k] <= out.suggestedStars[k - 1])
                out.suggestedStars[k] = roundScore(out.suggestedStars[k - 1] * 1.1 + 1, false);
    }
    return true;
}

// Works on the text instead of writing the JSON anew, which keeps spacing and member order. On
// failure the output may already hold some of the changes.
bool SimTune::edit(const std::string& text, int limit, const int stars[3], std::string& out,
                   std::string& error) {
    out = text;
    if (!replaceNumber(out, "levelCondition", limit)) {
        error = "the file has no \"levelCondition\" number to change";
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const std::string key = "levelMasteryScore" + std::to_string(k + 1);
        if (!replaceNumber(out, key, stars[k])) {
            error = "the file has no \"" + key + "\" number to change";
            return false;
        }
    }
    return true;
}

// An empty result means no line differs. Line endings are stripped before comparing, so a missing
// final newline does not show.
std::string SimTune::diff(const std::string& name, const std::string& before, const std::string& after) {
    const std::vector<std::string> a = lines(before), b = lines(after);
    std::ostringstream o;
    if (a == b) return "";
    o << "--- " << name << "\n+++ " << name << " (suggested)\n";
    // Only numbers change, so the files have the same lines; one hunk per changed line.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        // Line numbers start at 1, and a hunk header without a length stands for one line in a
        // unified diff.
        o << "@@ -" << i + 1 << " +" << i + 1 << " @@\n-" << a[i] << "\n+" << b[i] << "\n";
    }
    return o.str();
}

std::string SimTune::suggestionJson(const std::string& players, int runsPerStep, long seed,
                                    const std::vector<SimTuneLevel>& levels) {
    rapidjson::StringBuffer buf;
    SimJsonWriter w(buf);
    w.SetIndent(' ', 2);
    // Writes a bare object without a key, so it fits both after "measured" and as an element of
    // the "steps" array.
    auto step = [&w](const SimTuneStep& s) {
        w.StartObject();
        simPut(w, "limit", s.limit);
        simPut(w, "runs", s.runs);
        simPut(w, "wins", s.wins);
        simPutWinRate(w, s.winRate, s.low, s.high);
        w.EndObject();
    };
    // A limit with its star thresholds and what the bot did with them.
    auto setting = [&w, &step](const char* key, int limit, const int* stars, const SimTuneStep& measured) {
        w.Key(key);
        w.StartObject();
        simPut(w, "limit", limit);
        w.Key("stars");
        w.StartArray();
        for (int k = 0; k < 3; ++k) w.Int(stars[k]);
        w.EndArray();
        w.Key("measured");
        step(measured);
        w.EndObject();
    };
    w.StartObject();
    simPut(w, "tool", "candy-sim");
    simPut(w, "kind", "tune");
    simPut(w, "players", players);
    simPut(w, "runsPerStep", runsPerStep);
    simPut(w, "seed", seed);
    w.Key("levels");
    w.StartArray();
    for (const SimTuneLevel& l : levels) {
        w.StartObject();
        simPut(w, "level", l.level);
        simPut(w, "file", l.file);
        simPut(w, "limitKind", l.levelType == LEVEL_TIME ? "seconds" : "moves");
        // A level without a target has -1 inside the program and null in the JSON.
        simPutOrNull(w, "target", l.target >= 0, l.target);
        setting("current", l.limit, l.stars, l.current);
        setting("suggested", l.suggestedLimit, l.suggestedStars, l.suggested);
        w.Key("steps");
        w.StartArray();
        for (const SimTuneStep& s : l.steps) step(s);
        w.EndArray();
        simPut(w, "note", l.note);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString()) + "\n";
}
