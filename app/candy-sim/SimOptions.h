#pragma once
// Command-line options of candy-sim, the difficulty simulator.
#include <string>
#include <vector>

enum class SimBotKind { Random, Greedy, Cautious };

struct SimOptions {
    std::vector<int> levels;  // empty: every level file of the asset tree
    int runs = 20;            // runs per level
    SimBotKind bot = SimBotKind::Greedy;
    int jobs = 0;             // parallel runs (0: one per core)
    long seed = 1;            // run i of a level uses seed + i
    std::string assets;       // content folder
    double maxSeconds = 900;  // simulated seconds before a run is cut off
    double think = 0;         // simulated seconds the bot waits at rest before each move
    std::string json;         // machine-readable report
    std::string plot;         // SVG chart
    std::string replays;      // folder for replays of runs that end in a fault
    bool replaysAll = false;  // with `replays`: a replay of every run, not only the faulty ones
    bool quiet = false;       // no per-level progress on stderr
    bool verbose = false;     // the game's log lines on stderr
    bool help = false;
};

const char* simBotName(SimBotKind kind);

// Parses "1-20", "3,5,8-10" into ascending distinct level numbers (each >= 1).
bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error);

// Parses argv; on a bad option or value fills `error` (one line) and returns false.
bool parseSimOptions(int argc, const char* const* argv, SimOptions& out, std::string& error);
const char* simUsage();
