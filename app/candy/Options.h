#pragma once
// Command-line options of the candy program.
#include <string>
#include <vector>

struct CandyOptions {
    bool headless = false;
    long frames = -1;              // end of the run in frames (-1: not set)
    double seconds = -1;           // end of the run in seconds (-1: not set)
    long seed = -1;                // -1: chosen from the clock (window) or 1 (headless)
    std::string snapshot;          // PNG of the last frame
    std::vector<long> snapshotAt;  // headless: pictures of these frames too (FILE-N.png)
    std::string assets;            // content folder
    std::string profile;           // save folder
    int level = 0;                 // start in this level (0: normal start)
    std::string script;            // scripted input
    std::string record;            // replay file to write
    std::string replay;            // replay file to play back
    std::string dumpState;         // JSON state at the end
    std::string trace;             // one text line a frame (FrameTrace.h)
    bool gallery = false;          // show every picture and animation
    bool modelScene = false;       // --level played by the game model, drawn by the scene
    std::string renderer;          // "gl" or "software"; empty: gl in the window, software headless
    bool demo = false;             // the engine's demo scene
    bool verbose = false;          // log lines below warnings too
    int frameWidth = 0;            // --frame: the screen in pixels (0: not set)
    int frameHeight = 0;
    bool help = false;
};

// The longest run the options accept: a day of frames at 60 a second.
constexpr long kMaxRunFrames = 60L * 60 * 60 * 24;
// The largest side --frame accepts (the off-screen surfaces' limit).
constexpr int kMaxFrameSide = 16384;

// Parses argv; on a bad option or value fills `error` and returns false.
bool parseCandyOptions(int argc, char** argv, CandyOptions& out, std::string& error);
const char* candyUsage();
