#pragma once
// Command-line options of candy-sim, the difficulty simulator.
#include <string>
#include <vector>

enum class SimBotKind { Random, Greedy, Cautious, Lookahead };

// How the lookahead bot weighs what a candidate swap led to once the board rested: a named
// preset, so a cohort of styles can be described in one word each.
struct SimPersona {
    std::string name;
    double objective = 1;  // per percentage point of the objective met
    double specials = 0;   // per special piece made (line 1, cross 1.5, bomb or diagonal 2, ball 3)
    double left = 0;       // per move or second left
    double score = 0;      // per 1,000 points
    std::string about;
};

// The presets, the first being the default.
const std::vector<SimPersona>& simPersonas();
const SimPersona* findPersona(const std::string& name);

// One kind of player in a cohort: a plain bot, or the lookahead bot with a persona.
struct SimMember {
    SimBotKind bot = SimBotKind::Greedy;
    std::string persona;  // lookahead only
    int weight = 1;       // share of the runs
    // "greedy", or the persona's name for a lookahead member.
    std::string name() const;
};

enum class SimProgress { Auto, Bar, Lines, Json, None };

// What plays a run: the game's scene (Director, nodes, skeletons: what a player's screen runs) or
// the rules model alone. Both give the same results.
enum class SimPlay { Scene, Model };

struct SimOptions {
    std::vector<int> levels;  // empty: every level file
    int runs = 20;            // runs per level
    SimBotKind bot = SimBotKind::Greedy;
    std::string persona;            // lookahead persona (empty: the default one)
    int depth = 1;                  // lookahead: swaps played ahead
    int width = 0;                  // lookahead: candidates re-simulated per decision (0: all)
    std::vector<SimMember> cohort;  // mixed players (empty: the one bot above)
    int jobs = 0;                   // parallel runs (0: one per core)
    long seed = 1;                  // run i of a level uses seed + i
    std::string assets;             // content folder
    std::string levelFile;          // a level file played instead of the asset tree's
    double maxSeconds = 900;        // simulated seconds before a run is cut off
    double think = 0;               // simulated seconds the bot waits at rest before each move
    std::string json;               // machine-readable report (a partial one with --shard)
    std::string plot;               // SVG chart
    std::string replays;            // folder for replays of runs that end in a fault
    bool replaysAll = false;        // with `replays`: a replay of every run, not only the faulty ones
    std::string curve;              // designed curve: target win rate per level
    // Tuning.
    bool tune = false;
    double target = -1;   // target win rate for levels the curve does not name (-1: none)
    int tuneRuns = 0;     // runs per bisection step (0: --runs)
    std::string suggest;  // suggestion file (default tune.json)
    bool apply = false;   // write the suggestions into the level files
    std::string applyTo;  // ... or into copies in this folder
    // Cluster.
    int shard = -1, shards = 0;      // --shard I/N (I from 0)
    std::vector<std::string> merge;  // partial reports to combine
    SimProgress progress = SimProgress::Auto;
    SimPlay play = SimPlay::Model;
    bool quiet = false;    // no progress on stderr
    bool verbose = false;  // the game's log lines on stderr
    bool help = false;

    // The cohort the runs are dealt to: --cohort, or the one bot of --bot.
    std::vector<SimMember> members() const;
    // Which member plays run i of a level (the same on every machine and in every shard).
    int memberOfRun(int run) const;
    // "greedy", "lookahead objective-first, depth 1", or the cohort "greedy=1, special-hunter=2".
    std::string playerText() const;
};

const char* simBotName(SimBotKind kind);
// The bot of that name (as simBotName gives it); false for any other name.
bool simBotByName(const std::string& name, SimBotKind& kind);

// Parses "1-20", "3,5,8-10" into ascending distinct level numbers (each >= 1).
bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error);
// Parses "greedy,special-hunter=2,score-chaser": bots or personas, each with an optional weight.
bool parseCohort(const std::string& text, std::vector<SimMember>& out, std::string& error);

// Parses argv; on a bad option or value fills `error` (one line) and returns false.
bool parseSimOptions(int argc, const char* const* argv, SimOptions& out, std::string& error);
const char* simUsage();
