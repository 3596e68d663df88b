/*
 * Turns a flat list of run results into per-level statistics and renders them as a text table,
 * JSON or an SVG chart. The constructor does all the counting: it groups runs by level, separates
 * wins, losses and faults, and derives rates, intervals, grades and curve flags. The three
 * renderers are const and read those stored levels, so they can be called in any order and agree
 * with each other. Win rates rest on finished runs, while faults are counted apart. A negative
 * rate, attempt count or curve target means that there is no value, and each renderer shows this
 * in its own way.
 */
#include "SimReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "SimJson.h"
#include "data/CandyLevelData.h"

namespace {

// The lower bound belongs to the band: a win rate of exactly 0.5 is medium, 0.49 is hard. Lookups
// take the first match, so the order of the table matters.
struct Band {
    const char* grade;
    double minWinRate;
    const char* colour;
};
// Highest band first; the last one takes everything below.
const Band kBands[] = {
    {"easy", 0.8, "#3a9d4a"},
    {"medium", 0.5, "#d6a21e"},
    {"hard", 0.2, "#d9622b"},
    {"very hard", 0.0, "#b3261e"},
};

const char* limitName(int levelType) {
    return levelType == LEVEL_TIME ? "seconds" : levelType == LEVEL_MOVES ? "moves" : "unknown";
}

// Rounds to the given number of decimals, so 0.756 with two digits gives 0.76. The text is cut at
// 63 characters instead of overrunning the buffer.
std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Works one character at a time on the input, so the ampersands it inserts are not escaped again.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&')
            o += "&amp;";
        else if (c == '<')
            o += "&lt;";
        else if (c == '>')
            o += "&gt;";
        else if (c == '"')
            o += "&quot;";
        else
            o += c;
    }
    return o;
}

}  // namespace

// Takes its own copy because it sorts. Quartiles are interpolated between neighbours: for 1, 2, 3,
// 10 the first quartile sits at position 0.75 and gives 1.75, the median at 1.5 gives 2.5, and the
// third at 2.25 gives 4.75. An empty list returns with a count of 0, which the renderers test
// before using the other fields.
SimSummary SimReport::summarize(std::vector<double> v) {
    SimSummary s;
    s.count = (int)v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&v](double p) {
        const double pos = p * (double)(v.size() - 1);
        const size_t lo = (size_t)std::floor(pos);
        // The clamp keeps the upper neighbour inside the list; with a single value both neighbours
        // are that value.
        const size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - (double)lo);
    };
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / (double)v.size();
    s.min = v.front();
    s.max = v.back();
    s.q1 = at(0.25);
    s.median = at(0.5);
    s.q3 = at(0.75);
    return s;
}

const char* SimReport::gradeFor(double winRate) {
    for (const Band& b : kBands)
        if (winRate >= b.minWinRate) return b.grade;
    // Reached when no bound matched, as for a negative rate.
    return kBands[3].grade;
}

SimReport::SimReport(const SimOptions& options, const std::vector<SimRunResult>& results,
                     const SimCurve& curve)
    : options_(options), curve_(curve) {
    const std::vector<SimMember> members = options.members();
    // The ordered map makes the levels come out in ascending order, whatever order the results
    // arrive in. A level without results gets no entry.
    std::map<int, SimLevelStats> byLevel;
    for (const SimRunResult& r : results) {
        SimLevelStats& s = byLevel[r.level];
        s.level = r.level;
        s.results.push_back(r);
    }
    for (auto& kv : byLevel) {
        SimLevelStats& s = kv.second;
        // Results may come in any order, so they are put in run order for the listings.
        std::sort(s.results.begin(), s.results.end(),
                  [](const SimRunResult& a, const SimRunResult& b) { return a.run < b.run; });
        std::vector<double> left, score;
        double frames = 0, moves = 0, playouts = 0;
        std::vector<double> finishedLeft;
        // Filled in the order of the options' members, because a result's member number is used as
        // an index here. Without a cohort the list stays empty and the per-player sections are
        // left out.
        if (!options.cohort.empty()) {
            for (const SimMember& m : members) {
                SimMemberStats ms;
                ms.name = m.name();
                s.members.push_back(ms);
            }
        }
        for (const SimRunResult& r : s.results) {
            ++s.runs;
            playouts += (double)r.playouts;
            // Null when there is no cohort or the number is out of range, and the run then counts
            // for the level alone. The pointer stays valid because the list no longer grows.
            SimMemberStats* ms =
                r.member >= 0 && r.member < (int)s.members.size() ? &s.members[(size_t)r.member] : nullptr;
            if (ms) ++ms->runs;
            // Losses enter as zero, unlike in the list of wins below, so the best 5% is taken over
            // finished runs and drops to 0 when few of them are won.
            if (r.finished()) finishedLeft.push_back(r.won() ? r.left : 0);
            if (ms && r.won()) ++ms->wins;
            if (ms && r.outcome == "lost") ++ms->losses;
            // A run that reports no level type must not erase the one learned from another run.
            if (r.levelType) s.levelType = r.levelType;
            // Added before the faults are sorted out, and later divided by all runs, so mean
            // frames, moves and playouts include faulty runs. Score and stars do not.
            frames += (double)r.frames;
            moves += r.moves;
            if (r.won()) {
                ++s.wins;
                left.push_back(r.left);
            } else if (r.outcome == "lost") {
                ++s.losses;
            } else {
                // Any outcome other than a win or "lost" lands here, such as the pool's crash,
                // hang and error, and is counted under its own name.
                ++s.faults;
                ++s.faultCounts[r.outcome];
                continue;
            }
            score.push_back(r.score);
            // The clamp keeps an odd star count from indexing outside the four counters.
            ++s.stars[std::clamp(r.stars, 0, 3)];
        }
        // Faults are left out of the rate: 6 wins, 2 losses and 2 faults give 6 / 8 = 0.75, graded
        // medium, and 8 / 6 = 1.33 attempts per pass. With no finished run the rate and grade keep
        // their initial values, and with no win the attempts do.
        const int finished = s.wins + s.losses;
        if (finished > 0) {
            s.winRate = (double)s.wins / finished;
            s.grade = gradeFor(s.winRate);
            if (s.wins) s.attempts = (double)finished / s.wins;
        }
        simWilson(s.wins, finished, s.low, s.high);
        for (SimMemberStats& ms : s.members) {
            // A member's faulty runs are in its run count but not in its rate or interval.
            const int n = ms.wins + ms.losses;
            if (n) ms.winRate = (double)ms.wins / n;
            simWilson(ms.wins, n, ms.low, ms.high);
        }
        if (!finishedLeft.empty()) {
            std::sort(finishedLeft.begin(), finishedLeft.end(), std::greater<double>());
            // Rounds up and takes at least one run: 5 finished runs give 1, 20 give 1, 21 give 2
            // and 100 give 5. The tiny subtraction keeps a product that lands just above a whole
            // number from being rounded up to the next one.
            s.best5Runs = std::max(1, (int)std::ceil(0.05 * (double)finishedLeft.size() - 1e-9));
            double sum = 0;
            for (int k = 0; k < s.best5Runs; ++k) sum += finishedLeft[(size_t)k];
            s.best5 = sum / s.best5Runs;
        }
        s.curveTarget = curve_.at(s.level);
        // The flag is judged from the interval and not from the bare rate, so the number of
        // finished runs matters. A level where every run failed is not judged.
        if (finished > 0) s.curveFlag = SimCurve::flag(s.curveTarget, s.low, s.high);
        s.meanPlayouts = s.runs ? playouts / s.runs : 0;
        s.left = summarize(left);
        s.score = summarize(score);
        s.meanFrames = s.runs ? frames / s.runs : 0;
        s.meanMoves = s.runs ? moves / s.runs : 0;
        levels_.push_back(s);
    }
}

// A level counts once when its flag text is not empty, since the comparison adds 0 or 1.
int SimReport::flagged() const {
    int n = 0;
    for (const SimLevelStats& s : levels_) n += !s.curveFlag.empty();
    return n;
}

int SimReport::totalFaults() const {
    int n = 0;
    for (const SimLevelStats& s : levels_) n += s.faults;
    return n;
}

void SimReport::writeTable(std::FILE* out) const {
    std::fprintf(out, "candy-sim: %s, %d runs per level, seeds from %ld\n\n", options_.playerText().c_str(),
                 options_.runs, options_.seed);
    // True when the curve names at least one level; otherwise the last column and the closing line
    // are left out.
    const bool curve = !curve_.target.empty();
    // The column widths here must match those of the row format below, or the headings drift away
    // from their values.
    std::fprintf(out, "%5s %-7s %5s %5s %6s %-13s %6s  %-9s  %-27s %7s  %-27s %-15s %7s %6s%s\n", "level",
                 "limit", "runs", "wins", "win%", " 95% interval", "tries", "grade",
                 "left on wins: mean [quart.]", "best 5%", "score: mean [quartiles]", "stars 0/1/2/3",
                 "frames", "faults", curve ? "  designed curve" : "");
    for (const SimLevelStats& s : levels_) {
        std::string left = "-";
        if (s.left.count)
            left = fixed(s.left.mean, 1) + " [" + fixed(s.left.q1, 0) + " " + fixed(s.left.median, 0) + " " +
                   fixed(s.left.q3, 0) + "]";
        std::string score = "-";
        if (s.score.count)
            score = fixed(s.score.mean, 0) + " [" + fixed(s.score.q1, 0) + " " + fixed(s.score.median, 0) +
                    " " + fixed(s.score.q3, 0) + "]";
        const std::string stars = std::to_string(s.stars[0]) + "/" + std::to_string(s.stars[1]) + "/" +
                                  std::to_string(s.stars[2]) + "/" + std::to_string(s.stars[3]);
        // A negative rate means that no run finished, and the rate, interval and tries are then
        // shown as a dash.
        const bool rated = s.winRate >= 0;
        const std::string interval =
            rated ? "[" + fixed(s.low * 100, 1) + " " + fixed(s.high * 100, 1) + "]" : std::string("-");
        // Three cases: a dash when nothing finished, "never" when runs finished but none was won,
        // otherwise the number, such as 1.33.
        const std::string tries = !rated ? "-" : s.attempts < 0 ? "never" : fixed(s.attempts, 2);
        std::string target;
        if (curve && s.curveTarget >= 0)
            target =
                "  " + fixed(s.curveTarget * 100, 0) + "%" +
                (s.curveFlag.empty()
                     ? ""
                     : "  " + std::string(s.curveFlag == "harder" ? "HARDER" : "EASIER") + " than designed");
        // The temporary strings behind these c_str() calls live until the whole call has ended, so
        // passing their pointers is valid; storing such a pointer first would leave it dangling.
        std::fprintf(out, "%5d %-7s %5d %5d %6s %-13s %6s  %-9s  %-27s %7s  %-27s %-15s %7.0f %6d%s\n",
                     s.level, limitName(s.levelType), s.runs, s.wins,
                     rated ? fixed(s.winRate * 100, 1).c_str() : "-", interval.c_str(), tries.c_str(),
                     s.grade.empty() ? "-" : s.grade.c_str(), left.c_str(),
                     s.best5Runs ? fixed(s.best5, 1).c_str() : "-", score.c_str(), stars.c_str(),
                     s.meanFrames, s.faults, target.c_str());
    }
    if (!options_.cohort.empty()) {
        std::fprintf(out, "\nby player (win%% [95%% interval] of finished runs):\n");
        for (const SimLevelStats& s : levels_) {
            std::fprintf(out, "%5d", s.level);
            for (const SimMemberStats& m : s.members)
                std::fprintf(out, "  %s %s [%s %s]", m.name.c_str(),
                             m.winRate < 0 ? "-" : fixed(m.winRate * 100, 1).c_str(),
                             fixed(m.low * 100, 1).c_str(), fixed(m.high * 100, 1).c_str());
            std::fprintf(out, "\n");
        }
    }
    // The heading is printed at the first fault found, so a report without faults has no such
    // section.
    bool header = false;
    for (const SimLevelStats& s : levels_) {
        for (const SimRunResult& r : s.results) {
            if (r.finished()) continue;
            if (!header) {
                std::fprintf(out,
                             "\nfaults (replay one with: candy-sim --levels L --runs 1 --seed SEED and the "
                             "player below):\n");
                header = true;
            }
            // Taken from the options and not from the level's member list, which is empty without
            // a cohort; this way a single bot is named too.
            const std::vector<SimMember> ms = options_.members();
            const std::string who =
                r.member >= 0 && r.member < (int)ms.size() ? ms[(size_t)r.member].name() : std::string("?");
            std::fprintf(out, "  level %d run %d seed %ld (%s): %s%s%s\n", r.level, r.run, r.seed,
                         who.c_str(), r.outcome.c_str(), r.note.empty() ? "" : ": ", r.note.c_str());
        }
    }
    // These limits repeat the band table in words, so a change to the bands must be made here as
    // well.
    std::fprintf(
        out,
        "\ngrades by win rate: easy >= 80%%, medium >= 50%%, hard >= 20%%, very hard < 20%%; tries = "
        "attempts to pass (1 / win rate); best 5%% = moves or seconds left in the best 5%% of runs\n");
    if (curve) std::fprintf(out, "%d level%s off the designed curve\n", flagged(), flagged() == 1 ? "" : "s");
}

std::string SimReport::json() const {
    rapidjson::StringBuffer buf;
    SimJsonWriter w(buf);
    w.SetIndent(' ', 2);
    // An empty group becomes null, so a reader cannot take a level without wins for one with zero
    // moves left.
    auto summary = [&w](const char* key, const SimSummary& s) {
        w.Key(key);
        if (!s.count) {
            w.Null();
            return;
        }
        w.StartObject();
        simPut(w, "count", s.count);
        simPut(w, "mean", s.mean);
        simPut(w, "min", s.min);
        simPut(w, "q1", s.q1);
        simPut(w, "median", s.median);
        simPut(w, "q3", s.q3);
        simPut(w, "max", s.max);
        w.EndObject();
    };

    w.StartObject();
    simPut(w, "tool", "candy-sim");
    simPut(w, "bot", options_.cohort.empty() ? simBotName(options_.bot) : "cohort");
    simPut(w, "players", options_.playerText());
    w.Key("cohort");
    w.StartArray();
    // Also written for a single bot, as a list of one, so readers can use one form for both cases.
    for (const SimMember& m : options_.members()) {
        w.StartObject();
        simPut(w, "name", m.name());
        simPut(w, "bot", simBotName(m.bot));
        simPut(w, "weight", m.weight);
        w.EndObject();
    }
    w.EndArray();
    simPut(w, "depth", options_.depth);
    simPut(w, "width", options_.width);
    simPut(w, "seed", options_.seed);
    simPut(w, "runsPerLevel", options_.runs);
    simPut(w, "maxSeconds", options_.maxSeconds);
    simPut(w, "thinkSeconds", options_.think);
    w.Key("gradeBands");
    w.StartArray();
    for (const Band& b : kBands) {
        w.StartObject();
        simPut(w, "grade", b.grade);
        simPut(w, "minWinRate", b.minWinRate);
        w.EndObject();
    }
    w.EndArray();

    // Summed while the levels are written, which is why the totals object comes after the levels
    // array.
    int runs = 0, wins = 0, losses = 0, faults = 0;
    w.Key("levels");
    w.StartArray();
    for (const SimLevelStats& s : levels_) {
        runs += s.runs;
        wins += s.wins;
        losses += s.losses;
        faults += s.faults;
        w.StartObject();
        simPut(w, "level", s.level);
        simPut(w, "limit", limitName(s.levelType));
        simPut(w, "runs", s.runs);
        simPut(w, "wins", s.wins);
        simPut(w, "losses", s.losses);
        simPut(w, "faults", s.faults);
        // Passes the raw rate with its bounds; this and the "or null" calls below keep the
        // negative markers for missing values in one place per field.
        simPutWinRate(w, s.winRate, s.low, s.high);
        simPutOrNull(w, "attemptsToPass", s.attempts >= 0, s.attempts);
        simPutOrNull(w, "grade", s.grade);
        simPutOrNull(w, "best5Left", s.best5Runs != 0, s.best5);
        simPut(w, "best5Runs", s.best5Runs);
        simPutOrNull(w, "curveTarget", s.curveTarget >= 0, s.curveTarget);
        simPutOrNull(w, "curveFlag", s.curveFlag);
        simPut(w, "meanPlayouts", s.meanPlayouts);
        if (!s.members.empty()) {
            w.Key("members");
            w.StartArray();
            for (const SimMemberStats& m : s.members) {
                w.StartObject();
                simPut(w, "name", m.name);
                simPut(w, "runs", m.runs);
                simPut(w, "wins", m.wins);
                simPut(w, "losses", m.losses);
                simPutWinRate(w, m.winRate, m.low, m.high);
                w.EndObject();
            }
            w.EndArray();
        }
        summary("leftOnWins", s.left);
        summary("score", s.score);
        w.Key("stars");
        w.StartArray();
        for (int n : s.stars) w.Int(n);
        w.EndArray();
        simPut(w, "meanFrames", s.meanFrames);
        // Counts 60 frames to a simulated second, so a mean of 1800 frames is written as 30
        // seconds.
        simPut(w, "meanSeconds", s.meanFrames / 60.0);
        simPut(w, "meanMoves", s.meanMoves);
        w.Key("faultKinds");
        w.StartObject();
        // The keys are the outcome names met in the runs, so the set of keys differs from level to
        // level.
        for (const auto& kv : s.faultCounts) simPut(w, kv.first.c_str(), kv.second);
        w.EndObject();
        w.Key("results");
        w.StartArray();
        for (const SimRunResult& r : s.results) {
            w.StartObject();
            simPut(w, "run", r.run);
            simPut(w, "seed", r.seed);
            simPut(w, "outcome", r.outcome);
            simPut(w, "score", r.score);
            simPut(w, "stars", r.stars);
            simPut(w, "left", r.left);
            simPut(w, "frames", r.frames);
            simPut(w, "moves", r.moves);
            simPut(w, "refused", r.refused);
            simPut(w, "member", r.member);
            simPut(w, "playouts", r.playouts);
            if (!r.note.empty()) simPut(w, "note", r.note);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("totals");
    w.StartObject();
    simPut(w, "runs", runs);
    simPut(w, "wins", wins);
    simPut(w, "losses", losses);
    simPut(w, "faults", faults);
    simPut(w, "offCurve", flagged());
    w.EndObject();
    w.EndObject();
    return std::string(buf.GetString()) + "\n";
}

// SVG's y axis points down, so a share v is drawn at top + plotH - plotH * v: 50% lies at 70 + 300
// - 150 = 220. The bars, interval marks, grid and designed curve all use this scale and must
// change together. Later elements cover earlier ones, so the drawing order matters.
std::string SimReport::svg() const {
    // Per level: a win-rate bar coloured by grade and a stacked bar of the star shares.
    const int n = (int)levels_.size();
    const double left = 70, top = 70, plotH = 300, group = 56, bar = 20;
    // The chart is at least 720 wide: 11 levels would need 716 and get 720, while 12 need 772. The
    // extra 22 in height makes room for the third legend row, drawn when there is a designed
    // curve.
    const double width = std::max(720.0, left + group * n + 30),
                 height = top + plotH + 134 + (curve_.target.empty() ? 0 : 22);
    const char* starColours[4] = {"#d4d4d4", "#9ecae1", "#4292c6", "#08519c"};
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    o << "<text x=\"" << left
      << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">Win rate and stars per level</text>\n";
    // The player text comes from the options and must be escaped, or a special character in it
    // would break the document.
    o << "<text x=\"" << left << "\" y=\"42\" fill=\"#555555\">" << xmlEscape(options_.playerText()) << "; "
      << options_.runs << " runs per level</text>\n";
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = top + plotH - plotH * pct / 100.0;
        o << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << width - 20 << "\" y2=\"" << y
          << "\" stroke=\"#e0e0e0\"/>\n";
        o << "<text x=\"" << left - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << pct
          << "%</text>\n";
    }
    for (int i = 0; i < n; ++i) {
        const SimLevelStats& s = levels_[i];
        // A group is 56 wide: 6 of margin, a 20 wide bar, a gap of 2 and the second bar. For the
        // third level x is 70 + 112 + 6 = 188, so its bars start at 188 and 210, and the next
        // group's first bar at 244.
        const double x = left + group * i + 6;
        if (s.winRate >= 0) {
            const double h = plotH * s.winRate;
            const char* colour = kBands[3].colour;
            // Has to pick the same band as gradeFor, since the tooltip prints that grade beside
            // this colour.
            for (const Band& b : kBands)
                if (s.winRate >= b.minWinRate) {
                    colour = b.colour;
                    break;
                }
            o << "<rect class=\"winrate\" x=\"" << x << "\" y=\"" << top + plotH - h << "\" width=\"" << bar
              << "\" height=\"" << h << "\" fill=\"" << colour << "\"><title>level " << s.level
              << ": win rate " << fixed(s.winRate * 100, 1) << "% (" << s.grade << ")</title></rect>\n";
            // The upper bound of the interval has the smaller y, being higher on the page.
            const double yLow = top + plotH - plotH * s.low, yHigh = top + plotH - plotH * s.high;
            const double cx = x + bar / 2;
            o << "<g class=\"interval\" stroke=\"#222222\" stroke-width=\"1.5\"><title>level " << s.level
              << ": 95% interval " << fixed(s.low * 100, 1) << "% to " << fixed(s.high * 100, 1) << "% over "
              << s.wins + s.losses << " runs</title><line x1=\"" << cx << "\" y1=\"" << yLow << "\" x2=\""
              << cx << "\" y2=\"" << yHigh << "\"/><line x1=\"" << cx - 5 << "\" y1=\"" << yLow << "\" x2=\""
              << cx + 5 << "\" y2=\"" << yLow << "\"/><line x1=\"" << cx - 5 << "\" y1=\"" << yHigh
              << "\" x2=\"" << cx + 5 << "\" y2=\"" << yHigh << "\"/></g>\n";
            // Set above whichever reaches higher, the bar or the interval mark. With a rate of 50%
            // and an upper bound of 70% the bar ends at 220 and the mark at 160, so the label goes
            // to 156.
            o << "<text x=\"" << x + bar / 2 << "\" y=\"" << std::min(top + plotH - h, yHigh) - 4
              << "\" text-anchor=\"middle\" font-size=\"10\">" << (int)std::lround(s.winRate * 100)
              << "</text>\n";
        }
        if (!s.curveFlag.empty()) {
            const bool harder = s.curveFlag == "harder";
            // Centred over the pair of bars and just above the plot. The triangle points down for
            // harder than designed and up for easier, matching the legend.
            const double fx = x + bar + 1, fy = top - 6;
            o << "<g class=\"flag\"><title>level " << s.level << ": " << s.curveFlag
              << " than designed (target " << fixed(s.curveTarget * 100, 0) << "%)</title><path d=\"M"
              << fx - 6 << " " << fy - (harder ? 10 : 0) << " L" << fx + 6 << " " << fy - (harder ? 10 : 0)
              << " L" << fx << " " << fy - (harder ? 0 : 10) << " Z\" fill=\""
              << (harder ? "#b3261e" : "#1f6fb3") << "\"/></g>\n";
        }
        const int finished = s.wins + s.losses;
        double y = top + plotH;
        // Stacks upward from the base line, starting with zero stars. Each finished run is in
        // exactly one star counter, so the pieces add up to the full plot height: 2 of 8 runs take
        // 300 * 2 / 8 = 75. The test on finished also prevents a division by zero.
        for (int k = 0; k < 4 && finished > 0; ++k) {
            const double h = plotH * s.stars[k] / finished;
            if (h <= 0) continue;
            y -= h;
            o << "<rect class=\"stars\" x=\"" << x + bar + 2 << "\" y=\"" << y << "\" width=\"" << bar
              << "\" height=\"" << h << "\" fill=\"" << starColours[k] << "\"><title>level " << s.level
              << ": " << s.stars[k] << " of " << finished << " runs with " << k << " stars</title></rect>\n";
        }
        o << "<text x=\"" << x + bar + 1 << "\" y=\"" << top + plotH + 16 << "\" text-anchor=\"middle\">"
          << s.level << "</text>\n";
        if (s.faults)
            o << "<text x=\"" << x + bar + 1 << "\" y=\"" << top + plotH + 30
              << "\" text-anchor=\"middle\" fill=\"#b3261e\" font-size=\"10\">" << s.faults << " fault"
              << (s.faults == 1 ? "" : "s") << "</text>\n";
    }
    // The designed curve across the levels it names, drawn over the bars.
    std::string points;
    for (int i = 0; i < n; ++i) {
        // Levels the curve does not name are skipped, so the line runs straight from one named
        // level to the next. Points are centred on the win-rate bar, 10 to the right of its edge.
        if (levels_[i].curveTarget < 0) continue;
        const double cx = left + group * i + 6 + bar / 2, cy = top + plotH - plotH * levels_[i].curveTarget;
        points += (points.empty() ? "" : " ") + fixed(cx, 1) + "," + fixed(cy, 1);
        o << "<circle class=\"target\" cx=\"" << fixed(cx, 1) << "\" cy=\"" << fixed(cy, 1)
          << "\" r=\"3\" fill=\"#6a3d9a\"><title>level " << levels_[i].level << ": designed "
          << fixed(levels_[i].curveTarget * 100, 0) << "%</title></circle>\n";
    }
    // The line needs two points to be visible; a single named level still shows as its circle.
    if (!points.empty())
        o << "<polyline class=\"curve\" points=\"" << points
          << "\" fill=\"none\" stroke=\"#6a3d9a\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n";
    o << "<text x=\"" << left << "\" y=\"" << top + plotH + 48 << "\">level</text>\n";
    // Legend.
    double lx = left, ly = top + plotH + 70;
    for (const Band& b : kBands) {
        o << "<rect x=\"" << lx << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\"" << b.colour
          << "\"/><text x=\"" << lx + 16 << "\" y=\"" << ly << "\">win rate: " << b.grade << "</text>\n";
        lx += 160;
    }
    lx = left;
    ly += 22;
    for (int k = 0; k < 4; ++k) {
        o << "<rect x=\"" << lx << "\" y=\"" << ly - 10 << "\" width=\"12\" height=\"12\" fill=\""
          << starColours[k] << "\"/><text x=\"" << lx + 16 << "\" y=\"" << ly << "\">" << k
          << (k == 1 ? " star" : " stars") << "</text>\n";
        lx += 160;
    }
    if (!curve_.target.empty()) {
        lx = left;
        ly += 22;
        o << "<line x1=\"" << lx << "\" y1=\"" << ly - 4 << "\" x2=\"" << lx + 12 << "\" y2=\"" << ly - 4
          << "\" stroke=\"#6a3d9a\" stroke-width=\"2\" stroke-dasharray=\"4 2\"/><text x=\"" << lx + 16
          << "\" y=\"" << ly << "\">designed curve</text>\n";
        o << "<path d=\"M" << lx + 160 << " " << ly - 10 << " l12 0 l-6 10 Z\" fill=\"#b3261e\"/><text x=\""
          << lx + 176 << "\" y=\"" << ly << "\">harder than designed</text>\n";
        o << "<path d=\"M" << lx + 320 << " " << ly << " l12 0 l-6 -10 Z\" fill=\"#1f6fb3\"/><text x=\""
          << lx + 336 << "\" y=\"" << ly << "\">easier than designed</text>\n";
    }
    o << "<text x=\"" << left << "\" y=\"" << ly + 24
      << "\" fill=\"#555555\">left bar: win rate with its 95% interval; right bar: finished runs by "
         "stars</text>\n";
    o << "</svg>\n";
    return o.str();
}

// Opening truncates the file, so its old content is gone even if the writing then fails. On
// failure the error is one line that starts with the path.
bool SimReport::writeFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write the file";
        return false;
    }
    out << text;
    // Closed before the test because buffered text may reach the disk only now; a full disk would
    // otherwise go unnoticed until the destructor, which reports nothing.
    out.close();
    if (!out) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}
