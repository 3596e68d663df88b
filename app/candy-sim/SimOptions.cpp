#include "SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {
bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Levels above this are surely a typo; it also keeps "1-999999999" from filling memory.
constexpr long kMaxLevel = 100000;
}  // namespace

const char* simBotName(SimBotKind kind) {
    switch (kind) {
        case SimBotKind::Random:
            return "random";
        case SimBotKind::Greedy:
            return "greedy";
        case SimBotKind::Cautious:
            return "cautious";
    }
    return "?";
}

bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error) {
    std::set<int> levels;
    size_t start = 0;
    if (text.empty()) {
        error = "--levels needs a list such as 1-20 or 3,5,8-10";
        return false;
    }
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        long lo = 0, hi = 0;
        const size_t dash = item.find('-', 1);
        bool ok;
        if (dash == std::string::npos) {
            ok = toLong(item, lo);
            hi = lo;
        } else {
            ok = toLong(item.substr(0, dash), lo) && toLong(item.substr(dash + 1), hi);
        }
        if (!ok) {
            error = "--levels: \"" + item + "\" is not a level number or a range A-B";
            return false;
        }
        if (lo < 1 || hi < 1 || lo > kMaxLevel || hi > kMaxLevel) {
            error = "--levels: \"" + item + "\": level numbers run from 1 to " + std::to_string(kMaxLevel);
            return false;
        }
        if (hi < lo) {
            error = "--levels: \"" + item + "\": the range ends before it starts";
            return false;
        }
        for (long l = lo; l <= hi; ++l) levels.insert((int)l);
        start = comma + 1;
    }
    out.assign(levels.begin(), levels.end());
    return true;
}

const char* simUsage() {
    return "usage: candy-sim [options]\n"
           "Plays levels headless with a bot player and reports how hard each level is.\n"
           "  --levels LIST       levels to play: 1-20, 3,5,8-10 (default: every level file)\n"
           "  --runs N            runs per level (default 20)\n"
           "  --bot NAME          random, greedy or cautious (default greedy)\n"
           "  --jobs N            runs played at once (default: one per core)\n"
           "  --seed S            base seed; run i of a level uses S + i (default 1)\n"
           "  --assets DIR        content folder (default: the build's asset tree)\n"
           "  --max-seconds S     simulated seconds before a run is cut off (default 900)\n"
           "  --think S           simulated seconds the bot waits before each move (default 0)\n"
           "  --json FILE         write the report as JSON\n"
           "  --plot FILE.svg     write a chart of win rate and stars per level\n"
           "  --replays DIR       write a replay (for candy --replay) of every run that ends in a fault\n"
           "  --replays-all       with --replays: a replay of every run (a golden corpus)\n"
           "  --quiet             no progress lines\n"
           "  --verbose           show the game's log lines\n"
           "  --help              this text\n";
}

bool parseSimOptions(int argc, const char* const* argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        // Both "--opt value" and "--opt=value".
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                v = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
        }
        auto value = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        auto flag = [&]() -> bool {
            if (!inlineValue) return true;
            error = a + " takes no value";
            return false;
        };
        auto positive = [&](int& out, long max) -> bool {
            long n = 0;
            if (!value()) return false;
            if (!toLong(v, n) || n < 1 || n > max) {
                error = a + " needs a whole number from 1 to " + std::to_string(max) + ", not \"" + v + "\"";
                return false;
            }
            out = (int)n;
            return true;
        };
        auto seconds = [&](double& out, double min) -> bool {
            double d = 0;
            if (!value()) return false;
            if (!toDouble(v, d) || d < min || d > 86400) {
                error = a + " needs a number of seconds" + (min > 0 ? " above 0" : " from 0") +
                        " to 86400, not \"" + v + "\"";
                return false;
            }
            out = d;
            return true;
        };

        if (a == "--help" || a == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (a == "--quiet") {
            if (!flag()) return false;
            o.quiet = true;
        } else if (a == "--replays-all") {
            if (!flag()) return false;
            o.replaysAll = true;
        } else if (a == "--verbose") {
            if (!flag()) return false;
            o.verbose = true;
        } else if (a == "--levels") {
            if (!value() || !parseLevelList(v, o.levels, error)) return false;
        } else if (a == "--runs") {
            if (!positive(o.runs, 1000000)) return false;
        } else if (a == "--jobs") {
            if (!positive(o.jobs, 1024)) return false;
        } else if (a == "--bot") {
            if (!value()) return false;
            if (v == "random")
                o.bot = SimBotKind::Random;
            else if (v == "greedy")
                o.bot = SimBotKind::Greedy;
            else if (v == "cautious")
                o.bot = SimBotKind::Cautious;
            else {
                error = "--bot must be random, greedy or cautious, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            long s = 0;
            if (!value()) return false;
            if (!toLong(v, s) || s < 0) {
                error = "--seed needs a whole number >= 0, not \"" + v + "\"";
                return false;
            }
            o.seed = s;
        } else if (a == "--assets") {
            if (!value()) return false;
            if (v.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            o.assets = v;
        } else if (a == "--max-seconds") {
            if (!seconds(o.maxSeconds, 1e-9)) return false;
        } else if (a == "--think") {
            if (!seconds(o.think, 0)) return false;
        } else if (a == "--json" || a == "--plot" || a == "--replays") {
            if (!value()) return false;
            if (v.empty()) {
                error = a + (a == "--replays" ? " needs a folder" : " needs a file name");
                return false;
            }
            (a == "--json" ? o.json : a == "--plot" ? o.plot : o.replays) = v;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}
