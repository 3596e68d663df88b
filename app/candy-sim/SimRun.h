#pragma once
// One simulated attempt at a level, played in this process: the game starts as the desktop
// program does (application launch, a fresh save folder, the run's seed), opens the level's game
// scene, waits out the intro, taps through tutorial pages, and lets a bot drag pieces until the
// level is won or first lost (a revival is never taken), or the simulated time runs out.
//
// The engine and the game are process-wide singletons, so a process plays one scene run only; the
// pool (SimPool) forks a fresh process for every one. Runs on the rules model share a process.
#include <string>

#include "SimOptions.h"

struct SimRunConfig {
    int level = 1;
    int run = 0;
    long seed = 1;
    SimBotKind bot = SimBotKind::Greedy;
    int member = 0;             // index of the cohort member playing
    SimPersona persona;         // lookahead: what it values
    int depth = 1, width = 0;   // lookahead: swaps ahead, candidates per decision (0: all)
    std::string assets;         // content folder
    std::string levelText;      // played instead of gameLevel/<level>.json when not empty
    std::string saveDir;        // an empty folder for this run's profile
    std::string replayFile;     // where a replay of the run goes if it ends in a fault (empty: none)
    bool replayAlways = false;  // the replay is written whatever the outcome
    double maxSeconds = 900;
    double think = 0;
    bool verbose = false;
    SimPlay play = SimPlay::Model;
};

struct SimRunResult {
    // won, lost; faults: timeout (still playing at the cap), stuck (the board rests but no swap
    // the game accepts is left), noscene (the level never opened), crash, hang (no frame progress
    // in wall time), error.
    std::string outcome = "error";
    int level = 0;
    int run = 0;
    long seed = 0;
    int levelType = 0;  // a LevelType
    int score = 0;
    int stars = 0;
    int left = 0;  // moves or seconds left when the objective was met (wins only)
    long frames = 0;
    int moves = 0;      // swaps the game took
    int refused = 0;    // swaps the bot fed that the game did not take
    int member = 0;     // cohort member that played
    long playouts = 0;  // lookahead: swaps played out on copies of the game
    std::string note;   // what went wrong, for faults

    bool won() const { return outcome == "won"; }
    bool finished() const { return outcome == "won" || outcome == "lost"; }

    // One line of text (no newline in it), and back.
    std::string serialize() const;
    static bool parse(const std::string& line, SimRunResult& out);
};

SimRunResult simulateRun(const SimRunConfig& config);

// The run is played by the rules model alone (SimModelRun), which may play many in one process.
bool simRunsOnModel(const SimRunConfig& config);

// Loads, in the pool's parent before it forks any run, the content every run reads the same way:
// the asset tree's files, the tables, the boards' animation files and the tutorial font. Runs
// forked afterwards share it instead of each loading it again; no game state is touched.
void simLoadSharedContent(const std::string& assets);
