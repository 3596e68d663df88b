#include "SimReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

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
    return levelType == 2 ? "seconds" : levelType == 1 ? "moves" : "unknown";
}

std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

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

SimSummary SimReport::summarize(std::vector<double> v) {
    SimSummary s;
    s.count = (int)v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto at = [&v](double p) {
        const double pos = p * (double)(v.size() - 1);
        const size_t lo = (size_t)std::floor(pos);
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
    return kBands[3].grade;
}

SimReport::SimReport(const SimOptions& options, const std::vector<SimRunResult>& results)
    : options_(options) {
    std::map<int, SimLevelStats> byLevel;
    for (const SimRunResult& r : results) {
        SimLevelStats& s = byLevel[r.level];
        s.level = r.level;
        s.results.push_back(r);
    }
    for (auto& kv : byLevel) {
        SimLevelStats& s = kv.second;
        std::sort(s.results.begin(), s.results.end(),
                  [](const SimRunResult& a, const SimRunResult& b) { return a.run < b.run; });
        std::vector<double> left, score;
        double frames = 0, moves = 0;
        for (const SimRunResult& r : s.results) {
            ++s.runs;
            if (r.levelType) s.levelType = r.levelType;
            frames += (double)r.frames;
            moves += r.moves;
            if (r.won()) {
                ++s.wins;
                left.push_back(r.left);
            } else if (r.outcome == "lost") {
                ++s.losses;
            } else {
                ++s.faults;
                ++s.faultCounts[r.outcome];
                continue;
            }
            score.push_back(r.score);
            ++s.stars[std::clamp(r.stars, 0, 3)];
        }
        const int finished = s.wins + s.losses;
        if (finished > 0) {
            s.winRate = (double)s.wins / finished;
            s.grade = gradeFor(s.winRate);
        }
        s.left = summarize(left);
        s.score = summarize(score);
        s.meanFrames = s.runs ? frames / s.runs : 0;
        s.meanMoves = s.runs ? moves / s.runs : 0;
        levels_.push_back(s);
    }
}

int SimReport::totalFaults() const {
    int n = 0;
    for (const SimLevelStats& s : levels_) n += s.faults;
    return n;
}

void SimReport::writeTable(std::FILE* out) const {
    std::fprintf(out, "candy-sim: bot %s, %d runs per level, seeds from %ld\n\n", simBotName(options_.bot),
                 options_.runs, options_.seed);
    std::fprintf(out, "%5s %-7s %5s %5s %6s  %-9s  %-31s %-27s %-15s %7s %6s\n", "level", "limit", "runs",
                 "wins", "win%", "grade", "left on wins: mean [quartiles]", "score: mean [quartiles]",
                 "stars 0/1/2/3", "frames", "faults");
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
        std::fprintf(out, "%5d %-7s %5d %5d %6s  %-9s  %-31s %-27s %-15s %7.0f %6d\n", s.level,
                     limitName(s.levelType), s.runs, s.wins,
                     s.winRate < 0 ? "-" : fixed(s.winRate * 100, 1).c_str(),
                     s.grade.empty() ? "-" : s.grade.c_str(), left.c_str(), score.c_str(), stars.c_str(),
                     s.meanFrames, s.faults);
    }
    bool header = false;
    for (const SimLevelStats& s : levels_) {
        for (const SimRunResult& r : s.results) {
            if (r.finished()) continue;
            if (!header) {
                std::fprintf(
                    out, "\nfaults (replay one with: candy-sim --levels L --runs 1 --seed SEED --bot %s):\n",
                    simBotName(options_.bot));
                header = true;
            }
            std::fprintf(out, "  level %d run %d seed %ld: %s%s%s\n", r.level, r.run, r.seed,
                         r.outcome.c_str(), r.note.empty() ? "" : ": ", r.note.c_str());
        }
    }
    std::fprintf(out, "\ngrades by win rate: easy >= 80%%, medium >= 50%%, hard >= 20%%, very hard < 20%%\n");
}

std::string SimReport::json() const {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    auto summary = [&w](const char* key, const SimSummary& s) {
        w.Key(key);
        if (!s.count) {
            w.Null();
            return;
        }
        w.StartObject();
        w.Key("count");
        w.Int(s.count);
        w.Key("mean");
        w.Double(s.mean);
        w.Key("min");
        w.Double(s.min);
        w.Key("q1");
        w.Double(s.q1);
        w.Key("median");
        w.Double(s.median);
        w.Key("q3");
        w.Double(s.q3);
        w.Key("max");
        w.Double(s.max);
        w.EndObject();
    };

    w.StartObject();
    w.Key("tool");
    w.String("candy-sim");
    w.Key("bot");
    w.String(simBotName(options_.bot));
    w.Key("seed");
    w.Int64(options_.seed);
    w.Key("runsPerLevel");
    w.Int(options_.runs);
    w.Key("maxSeconds");
    w.Double(options_.maxSeconds);
    w.Key("thinkSeconds");
    w.Double(options_.think);
    w.Key("gradeBands");
    w.StartArray();
    for (const Band& b : kBands) {
        w.StartObject();
        w.Key("grade");
        w.String(b.grade);
        w.Key("minWinRate");
        w.Double(b.minWinRate);
        w.EndObject();
    }
    w.EndArray();

    int runs = 0, wins = 0, losses = 0, faults = 0;
    w.Key("levels");
    w.StartArray();
    for (const SimLevelStats& s : levels_) {
        runs += s.runs;
        wins += s.wins;
        losses += s.losses;
        faults += s.faults;
        w.StartObject();
        w.Key("level");
        w.Int(s.level);
        w.Key("limit");
        w.String(limitName(s.levelType));
        w.Key("runs");
        w.Int(s.runs);
        w.Key("wins");
        w.Int(s.wins);
        w.Key("losses");
        w.Int(s.losses);
        w.Key("faults");
        w.Int(s.faults);
        w.Key("winRate");
        if (s.winRate < 0)
            w.Null();
        else
            w.Double(s.winRate);
        w.Key("grade");
        if (s.grade.empty())
            w.Null();
        else
            w.String(s.grade.c_str());
        summary("leftOnWins", s.left);
        summary("score", s.score);
        w.Key("stars");
        w.StartArray();
        for (int n : s.stars) w.Int(n);
        w.EndArray();
        w.Key("meanFrames");
        w.Double(s.meanFrames);
        w.Key("meanSeconds");
        w.Double(s.meanFrames / 60.0);
        w.Key("meanMoves");
        w.Double(s.meanMoves);
        w.Key("faultKinds");
        w.StartObject();
        for (const auto& kv : s.faultCounts) {
            w.Key(kv.first.c_str());
            w.Int(kv.second);
        }
        w.EndObject();
        w.Key("results");
        w.StartArray();
        for (const SimRunResult& r : s.results) {
            w.StartObject();
            w.Key("run");
            w.Int(r.run);
            w.Key("seed");
            w.Int64(r.seed);
            w.Key("outcome");
            w.String(r.outcome.c_str());
            w.Key("score");
            w.Int(r.score);
            w.Key("stars");
            w.Int(r.stars);
            w.Key("left");
            w.Int(r.left);
            w.Key("frames");
            w.Int64(r.frames);
            w.Key("moves");
            w.Int(r.moves);
            w.Key("refused");
            w.Int(r.refused);
            if (!r.note.empty()) {
                w.Key("note");
                w.String(r.note.c_str());
            }
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("totals");
    w.StartObject();
    w.Key("runs");
    w.Int(runs);
    w.Key("wins");
    w.Int(wins);
    w.Key("losses");
    w.Int(losses);
    w.Key("faults");
    w.Int(faults);
    w.EndObject();
    w.EndObject();
    return std::string(buf.GetString()) + "\n";
}

std::string SimReport::svg() const {
    // Per level: a win-rate bar coloured by grade and a stacked bar of the star shares.
    const int n = (int)levels_.size();
    const double left = 70, top = 60, plotH = 300, group = 56, bar = 20;
    const double width = std::max(520.0, left + group * n + 30), height = top + plotH + 110;
    const char* starColours[4] = {"#d4d4d4", "#9ecae1", "#4292c6", "#08519c"};
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    o << "<text x=\"" << left
      << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">Win rate and stars per level ("
      << xmlEscape(simBotName(options_.bot)) << " bot, " << options_.runs << " runs each)</text>\n";
    o << "<text x=\"" << left
      << "\" y=\"42\" fill=\"#555555\">left bar: win rate, coloured by grade; right bar: "
         "finished runs by stars</text>\n";
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = top + plotH - plotH * pct / 100.0;
        o << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << width - 20 << "\" y2=\"" << y
          << "\" stroke=\"#e0e0e0\"/>\n";
        o << "<text x=\"" << left - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << pct
          << "%</text>\n";
    }
    for (int i = 0; i < n; ++i) {
        const SimLevelStats& s = levels_[i];
        const double x = left + group * i + 6;
        if (s.winRate >= 0) {
            const double h = plotH * s.winRate;
            const char* colour = kBands[3].colour;
            for (const Band& b : kBands)
                if (s.winRate >= b.minWinRate) {
                    colour = b.colour;
                    break;
                }
            o << "<rect class=\"winrate\" x=\"" << x << "\" y=\"" << top + plotH - h << "\" width=\"" << bar
              << "\" height=\"" << h << "\" fill=\"" << colour << "\"><title>level " << s.level
              << ": win rate " << fixed(s.winRate * 100, 1) << "% (" << s.grade << ")</title></rect>\n";
            o << "<text x=\"" << x + bar / 2 << "\" y=\"" << top + plotH - h - 4
              << "\" text-anchor=\"middle\" font-size=\"10\">" << (int)std::lround(s.winRate * 100)
              << "</text>\n";
        }
        const int finished = s.wins + s.losses;
        double y = top + plotH;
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
    o << "</svg>\n";
    return o.str();
}

bool SimReport::writeFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write the file";
        return false;
    }
    out << text;
    out.close();
    if (!out) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}
