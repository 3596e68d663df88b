/*
 * Turns the command line into a SimOptions and answers which player each run gets. parseSimOptions
 * walks the arguments once, hands lists, rates and names to the small parsers above it, and checks
 * the combinations of options at the end. A parser that fails returns false, and those with an
 * `error` parameter leave the message there for the caller to show. The bot and persona tables
 * serve both parsing and printing, so a name that is read in is also the name that is reported.
 */
#include "SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "data/CandyLevelData.h"

namespace {
// Takes the whole string or nothing: "12" gives 12, while "12x" stops at the x and is refused. On
// failure `out` keeps its old value.
bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an earlier error would otherwise make
    // a good number look bad.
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
    // strtod also accepts "inf" and "nan", which would slip past or upset the range checks of the
    // callers, so only finite values pass.
    if (errno || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "0.45" or "45%".
bool parseRate(std::string s, double& out) {
    // The string is a copy, so the sign can be cut off before the number is read.
    bool percent = false;
    if (!s.empty() && s.back() == '%') {
        percent = true;
        s.pop_back();
    }
    double v = 0;
    if (!toDouble(s, v)) return false;
    if (percent) v /= 100;
    // The range is tested after the division: "45%" becomes 0.45 and passes, "150%" becomes 1.5
    // and fails, and so does a plain "45", as only the percent sign scales it.
    if (v < 0 || v > 1) return false;
    out = v;
    return true;
}

// Levels above this are surely a typo; it also keeps "1-999999999" from filling memory.
constexpr long kMaxLevel = CandyLevelData::kMaxLevelNumber;
}  // namespace

namespace {
// The one list of bot names, read in both directions by the two functions below. A kind left out
// of it prints as "?" and cannot be chosen by name.
const std::pair<SimBotKind, const char*> kBotNames[] = {
    {SimBotKind::Random, "random"},
    {SimBotKind::Greedy, "greedy"},
    {SimBotKind::Cautious, "cautious"},
    {SimBotKind::Lookahead, "lookahead"},
};
}  // namespace

const char* simBotName(SimBotKind kind) {
    for (const auto& b : kBotNames)
        if (b.first == kind) return b.second;
    return "?";
}

// The match is exact, case included, and `kind` is left as it was when no name fits.
bool simBotByName(const std::string& name, SimBotKind& kind) {
    for (const auto& b : kBotNames)
        if (name == b.second) {
            kind = b.first;
            return true;
        }
    return false;
}

// The first entry is the default persona wherever none is named, so reordering the list changes
// what a plain lookahead bot plays. The list is built on the first call and lives until the
// program ends, which keeps the pointers from findPersona valid.
const std::vector<SimPersona>& simPersonas() {
    // Weights per unit of each measure; a won level outweighs them all (see SimLookahead).
    static const std::vector<SimPersona> personas = {
        {"objective-first", 1.0, 0.5, 3.0, 0.05, "the objective first, specials and moves second"},
        {"special-hunter", 0.4, 4.0, 1.0, 0.05, "makes specials whenever it can"},
        {"score-chaser", 0.2, 0.5, 1.0, 1.0, "the biggest score now"},
        {"move-saver", 1.0, 0.3, 10.0, 0.02, "never spends more moves or seconds than it must"},
    };
    return personas;
}

// Returns a pointer into the shared list, which the caller must not free, or null when no persona
// has that name.
const SimPersona* findPersona(const std::string& name) {
    for (const SimPersona& p : simPersonas())
        if (p.name == name) return &p;
    return nullptr;
}

// A lookahead member goes by its persona, never by "lookahead", and an empty persona counts as the
// default one. The other bots go by their own name, whatever their persona field holds.
std::string SimMember::name() const {
    return bot == SimBotKind::Lookahead ? (persona.empty() ? simPersonas().front().name : persona)
                                        : simBotName(bot);
}

// A cohort overrides --bot and --persona altogether. Without one the result is a single member, so
// the list is never empty and index 0 from memberOfRun fits it.
std::vector<SimMember> SimOptions::members() const {
    if (!cohort.empty()) return cohort;
    SimMember m;
    m.bot = bot;
    // The persona is filled in for the lookahead bot alone; a --persona given with another bot has
    // no effect here.
    if (bot == SimBotKind::Lookahead) m.persona = persona.empty() ? simPersonas().front().name : persona;
    return {m};
}

int SimOptions::memberOfRun(int run) const {
    // Dealt round-robin by weight: "a=2,b=1" plays a, a, b, a, a, b, ...
    int total = 0;
    for (const SimMember& m : cohort) total += m.weight;
    // Without a cohort the sum is 0, and the early return both picks the sole member and keeps the
    // modulo below from dividing by zero.
    if (total <= 0) return 0;
    // With weights 2 and 1, run 4 gives slot 1, which is below 2, so member 0 plays. Run 5 gives
    // slot 2, which passes the first member, drops to 0 and lands on member 1. The result depends
    // on the run number alone, so a run gets the same player whatever order the runs are played
    // in.
    int slot = run % total;
    for (size_t i = 0; i < cohort.size(); ++i) {
        if (slot < cohort[i].weight) return (int)i;
        slot -= cohort[i].weight;
    }
    // With weights above zero the slot is below their sum, so the loop has already returned by
    // now.
    return 0;
}

// Gives "greedy" for a single plain bot, and for "greedy=1,special-hunter=2" at depth 1 with no
// width "cohort greedy=1, special-hunter=2, depth 1, width all".
std::string SimOptions::playerText() const {
    const std::vector<SimMember> ms = members();
    bool ahead = false;
    std::string text;
    for (const SimMember& m : ms) {
        ahead = ahead || m.bot == SimBotKind::Lookahead;
        if (!text.empty()) text += ", ";
        if (cohort.empty())
            text += m.bot == SimBotKind::Lookahead ? "lookahead " + m.name() : m.name();
        else
            text += m.name() + "=" + std::to_string(m.weight);
    }
    // The word is put in front only after the loop, which takes an empty text as the sign that no
    // comma is due yet.
    if (!cohort.empty()) text = "cohort " + text;
    // Depth and width mean something to the lookahead bot only, so they are told once, when at
    // least one member is one. A width of 0 stands for no limit.
    if (ahead)
        text += ", depth " + std::to_string(depth) + ", width " + (width ? std::to_string(width) : "all");
    return text;
}

// Members are added as they are read, so after a failure `out` holds those before the bad item.
bool parseCohort(const std::string& text, std::vector<SimMember>& out, std::string& error) {
    out.clear();
    size_t start = 0;
    // The `<=` lets an empty last item be looked at: in "greedy," the second round starts at 7,
    // the length of the text, finds an empty name and fails. An empty text fails in the same way.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        start = comma + 1;
        SimMember m;
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            long w = 0;
            // An empty weight, as in "greedy=", is refused by toLong. The item is cut only after
            // this check, so the message quotes it as it was typed.
            if (!toLong(item.substr(eq + 1), w) || w < 1 || w > 1000) {
                error = "--cohort: \"" + item + "\": the weight must be a whole number from 1 to 1000";
                return false;
            }
            m.weight = (int)w;
            item = item.substr(0, eq);
        }
        // A persona name alone selects the lookahead bot. Plain "lookahead" has to be caught here
        // too, since simBotByName would accept it but leave the persona empty.
        if (item == "lookahead" || findPersona(item)) {
            m.bot = SimBotKind::Lookahead;
            m.persona = item == "lookahead" ? simPersonas().front().name : item;
        } else if (!simBotByName(item, m.bot)) {
            std::string names;
            for (const SimPersona& p : simPersonas()) names += ", " + p.name;
            error = "--cohort: \"" + item + "\" is no bot or persona (random, greedy, cautious" + names + ")";
            return false;
        }
        // Members are compared by the name they are reported under, so "lookahead,objective-first"
        // is refused: both are the lookahead bot with the default persona.
        for (const SimMember& o : out)
            if (o.name() == m.name()) {
                error = "--cohort: \"" + m.name() + "\" is named twice";
                return false;
            }
        out.push_back(m);
    }
    return true;
}

// The set sorts the levels and drops repeats: "5,3-4,3" gives 3, 4, 5. `out` is written only once
// the whole list has been read, so a bad item leaves it untouched.
bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error) {
    std::set<int> levels;
    size_t start = 0;
    // Caught ahead of the loop, which would complain about an item "" instead of showing what a
    // list looks like.
    if (text.empty()) {
        error = "--levels needs a list such as 1-20 or 3,5,8-10";
        return false;
    }
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        long lo = 0, hi = 0;
        // The search skips the first character so that a leading minus stays a sign: "-5" is read
        // as the number -5 and meets the message about level numbers, not the one about ranges.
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
        // Both ends are checked before the range is expanded, which bounds the loop below and
        // makes the casts to int lossless.
        if (lo < 1 || hi < 1 || lo > kMaxLevel || hi > kMaxLevel) {
            error = "--levels: \"" + item + "\": level numbers run from 1 to " + std::to_string(kMaxLevel);
            return false;
        }
        // Equal ends are fine: "5-5" is level 5 alone.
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

// Returns a literal that the caller must not free. Defaults, limits and names are written out by
// hand here, so a change to the parser or the persona list has to be repeated in this text.
const char* simUsage() {
    return "usage: candy-sim [options]\n"
           "Plays levels headless with a bot player and reports how hard each level is.\n"
           "  --levels LIST       levels to play: 1-20, 3,5,8-10 (default: every level file)\n"
           "  --runs N            runs per level (default 20)\n"
           "  --bot NAME          random, greedy, cautious or lookahead (default greedy)\n"
           "  --persona NAME      what the lookahead bot values: objective-first (default),\n"
           "                      special-hunter, score-chaser or move-saver\n"
           "  --depth N           lookahead: swaps played ahead per decision (default 1)\n"
           "  --width N           lookahead: best-looking swaps re-simulated per decision (default all)\n"
           "  --cohort LIST       mix players, e.g. greedy,special-hunter=2: run i goes to the members\n"
           "                      in turn, each as often as its weight\n"
           "  --jobs N            runs played at once (default: one per core)\n"
           "  --seed S            base seed; run i of a level uses S + i (default 1)\n"
           "  --assets DIR        content folder (default: the build's asset tree)\n"
           "  --level-file FILE   play this level file instead (as level N of --levels N, or of its name "
           "N.json)\n"
           "  --max-seconds S     simulated seconds before a run is cut off (default 900)\n"
           "  --think S           simulated seconds the bot waits before each move (default 0)\n"
           "  --scene, --model    play on the game's scene or on the rules model alone (the default)\n"
           "  --json FILE         write the report as JSON\n"
           "  --plot FILE.svg     write a chart of win rate and stars per level\n"
           "  --replays DIR       write a replay (for candy --replay) of every run that ends in a fault\n"
           "  --replays-all       with --replays: a replay of every run (a golden corpus)\n"
           "  --curve FILE        designed curve (lines \"LEVEL RATE\"): flag levels whose win rate\n"
           "                      interval misses it\n"
           "  --tune              suggest star thresholds and the move or time limit per level\n"
           "  --target RATE       tuning target win rate where the curve names none (0.5 or 50%)\n"
           "  --tune-runs N       runs per bisection step (default --runs)\n"
           "  --suggest FILE      the suggestion file (default tune.json)\n"
           "  --apply             write the suggestions into the level files (a diff is shown first)\n"
           "  --apply-to DIR      write changed copies of the level files into DIR instead\n"
           "  --shard I/N         play slice I (0 to N-1) of the runs; --json gets a partial report\n"
           "  --merge FILE...     combine partial reports into the report of one whole run\n"
           "  --progress KIND     bar, lines, json (one line per run) or none (default: bar on a\n"
           "                      terminal, else lines)\n"
           "  --quiet             no progress lines\n"
           "  --verbose           show the game's log lines\n"
           "  --help              this text\n";
}

// Stops at the first fault, with the options before it already stored in `o`, so the result is of
// use only when this returns true. A repeated option replaces its earlier value, except --merge,
// which gathers more files. --help does not end the loop, so a bad option after it still fails.
bool parseSimOptions(int argc, const char* const* argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        // Both "--opt value" and "--opt=value".
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            // The split is at the first equals sign, so the value may contain more of them:
            // "--cohort=greedy=2" gives the value "greedy=2".
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                v = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
        }
        // Fetches the option's value into `v`. It steps `i` past a separate argument, so it must
        // run once per option at most. The next argument is taken whatever it looks like, which
        // lets the -1 of "--seed -1" reach the seed's own check.
        auto value = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Refuses forms such as "--quiet=1", whose value would otherwise be dropped without a
        // word.
        auto flag = [&]() -> bool {
            if (!inlineValue) return true;
            error = a + " takes no value";
            return false;
        };
        // Reads a count and stores it. The comparison with `max` is made on the long, before the
        // cast, so a large number is refused instead of wrapping round.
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
        // The smallest value allowed also picks the wording: --max-seconds passes a tiny minimum
        // that stands for "above 0", so 0 is refused, while --think passes 0 and accepts it.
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
        } else if (a == "--scene") {
            if (!flag()) return false;
            // Shares one field with --model, so the later of the two on the command line decides.
            o.play = SimPlay::Scene;
        } else if (a == "--model") {
            if (!flag()) return false;
            o.play = SimPlay::Model;
        } else if (a == "--levels") {
            // No message is set here: whichever of the two calls fails has already written its
            // own, and a missing value keeps the list from being parsed.
            if (!value() || !parseLevelList(v, o.levels, error)) return false;
        } else if (a == "--runs") {
            if (!positive(o.runs, 1000000)) return false;
        } else if (a == "--jobs") {
            if (!positive(o.jobs, 1024)) return false;
        } else if (a == "--bot") {
            if (!value()) return false;
            if (!simBotByName(v, o.bot)) {
                error = "--bot must be random, greedy, cautious or lookahead, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--persona") {
            if (!value()) return false;
            // The name is checked but the bot is not switched: outside a cohort the persona counts
            // only together with --bot lookahead.
            if (!findPersona(v)) {
                std::string names;
                for (const SimPersona& p : simPersonas()) names += (names.empty() ? "" : ", ") + p.name;
                error = "--persona must be one of " + names + ", not \"" + v + "\"";
                return false;
            }
            o.persona = v;
        } else if (a == "--depth") {
            // Each further level has every resting copy play its own candidates, so the work grows
            // as a power: 10 swaps a decision mean up to 10 playouts at depth 1 and 10,000 at the
            // deepest level of depth 4.
            if (!positive(o.depth, 4)) return false;
        } else if (a == "--width") {
            // A width of 0 is refused here; playing every swap is asked for by leaving the option
            // out.
            if (!positive(o.width, 200)) return false;
        } else if (a == "--cohort") {
            if (!value() || !parseCohort(v, o.cohort, error)) return false;
        } else if (a == "--tune") {
            if (!flag()) return false;
            o.tune = true;
        } else if (a == "--apply") {
            if (!flag()) return false;
            o.apply = true;
        } else if (a == "--tune-runs") {
            if (!positive(o.tuneRuns, 100000)) return false;
        } else if (a == "--target") {
            if (!value()) return false;
            if (!parseRate(v, o.target)) {
                error = "--target needs a win rate from 0 to 1 (or 0% to 100%), not \"" + v + "\"";
                return false;
            }
        } else if (a == "--shard") {
            if (!value()) return false;
            const size_t slash = v.find('/');
            // This `i` is the slice number and hides the argument index until the end of the
            // branch. Slices count from 0, so "3/4" is the last of four and "4/4" is refused.
            long i = -1, n = 0;
            if (slash == std::string::npos || !toLong(v.substr(0, slash), i) ||
                !toLong(v.substr(slash + 1), n) || n < 1 || n > 100000 || i < 0 || i >= n) {
                error = "--shard needs I/N with 0 <= I < N, such as 0/4, not \"" + v + "\"";
                return false;
            }
            // A shard count of 0 means the run is not split, which is what the checks after the
            // loop test, since slice 0 is a valid slice.
            o.shard = (int)i;
            o.shards = (int)n;
        } else if (a == "--merge") {
            // Every following argument that is no option is a partial report.
            if (inlineValue) o.merge.push_back(v);
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) o.merge.push_back(argv[++i]);
            // True for a bare --merge at the end of the line or straight before another option,
            // when no earlier --merge gave a file.
            if (o.merge.empty()) {
                error = "--merge needs the partial reports to combine";
                return false;
            }
        } else if (a == "--progress") {
            if (!value()) return false;
            if (v == "auto")
                o.progress = SimProgress::Auto;
            else if (v == "bar")
                o.progress = SimProgress::Bar;
            else if (v == "lines")
                o.progress = SimProgress::Lines;
            else if (v == "json")
                o.progress = SimProgress::Json;
            else if (v == "none")
                o.progress = SimProgress::None;
            else {
                error = "--progress must be auto, bar, lines, json or none, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seed") {
            long s = 0;
            if (!value()) return false;
            // Zero is a valid seed; negative ones are refused.
            if (!toLong(v, s) || s < 0) {
                error = "--seed needs a whole number >= 0, not \"" + v + "\"";
                return false;
            }
            o.seed = s;
        } else if (a == "--assets") {
            if (!value()) return false;
            // Reached by "--assets=" or an empty quoted argument, which value() passes on as a
            // value.
            if (v.empty()) {
                error = "--assets needs a folder";
                return false;
            }
            o.assets = v;
        } else if (a == "--max-seconds") {
            if (!seconds(o.maxSeconds, 1e-9)) return false;
        } else if (a == "--think") {
            if (!seconds(o.think, 0)) return false;
        } else if (a == "--json" || a == "--plot" || a == "--replays" || a == "--curve" || a == "--suggest" ||
                   a == "--apply-to" || a == "--level-file") {
            // These options differ only in the field they fill. The chain below picks that field
            // and assigns to it, with --level-file as the fallback, so an option added to the
            // condition needs its own arm or its value would end up in levelFile.
            if (!value()) return false;
            const bool folder = a == "--replays" || a == "--apply-to";
            if (v.empty()) {
                error = a + (folder ? " needs a folder" : " needs a file name");
                return false;
            }
            (a == "--json"       ? o.json
             : a == "--plot"     ? o.plot
             : a == "--replays"  ? o.replays
             : a == "--curve"    ? o.curve
             : a == "--suggest"  ? o.suggest
             : a == "--apply-to" ? o.applyTo
                                 : o.levelFile) = v;
        } else {
            // A plain word ends here too, unless an option before it took it as its value or
            // --merge gathered it.
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Combinations are checked only after the loop, because the options may come in any order and
    // a later one can complete or break a pair.
    if (o.shards && !o.merge.empty()) {
        error = "--shard and --merge do not go together: shards play, the merge combines";
        return false;
    }
    if (o.shards && o.tune) {
        error = "--tune plays its bisection steps itself and cannot run as a shard";
        return false;
    }
    // Either option without --tune would have nothing to write, so it is refused instead of being
    // ignored.
    if ((o.apply || !o.applyTo.empty()) && !o.tune) {
        error = "--apply and --apply-to write what --tune suggests: add --tune";
        return false;
    }
    // By now --tune is known to be set, so the only question left is where the suggestions go.
    if (o.apply && !o.applyTo.empty()) {
        error = "--apply writes the level files themselves, --apply-to copies: choose one";
        return false;
    }
    return true;
}
