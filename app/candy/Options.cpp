/*
 * Turns the command line into a CandyOptions, or into one error sentence for the user.
 * parseCandyOptions() walks argv once from left to right and reads numbers through strict helpers,
 * which refuse text that the C library would read in part. Rules that join several options are
 * checked after the walk, so for them the order on the command line doesn't matter. A failed parse
 * may leave some fields already filled, so they mean nothing after a false return.
 */
#include "Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Writes out only when the whole text was a number. strtol() stops at the first character it can't
// use, so anything left at end, as in 12x or a bare word, is refused.
bool toLong(const char* s, long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    // strtol() sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}
bool toDouble(const char* s, double& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    // strtod() also reads inf and nan. A nan would pass the caller's range checks, since its
    // comparisons with < and > are false, so it has to stop here.
    if (errno || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}
// "WxH": two whole numbers from 1 to kMaxFrameSide.
bool toFrame(const char* s, int& w, int& h) {
    // Splits at the first x, so 720x1280 gives 720 and 1280, while 1x2x3 leaves 2x3 on the right
    // and fails the digit check.
    const char* x = s ? std::strchr(s, 'x') : nullptr;
    if (!x) return false;
    const std::string left(s, x);
    long a = 0, b = 0;
    // toLong() would take a sign or a leading blank; the digit checks refuse both on either side.
    if (left.empty() || left.find_first_not_of("0123456789") != std::string::npos) return false;
    if (!*(x + 1) || std::string(x + 1).find_first_not_of("0123456789") != std::string::npos) return false;
    if (!toLong(left.c_str(), a) || !toLong(x + 1, b)) return false;
    // Compared as long before the casts, so no large value can wrap into range. w and h stay as
    // they were unless both sides pass.
    if (a < 1 || b < 1 || a > kMaxFrameSide || b > kMaxFrameSide) return false;
    w = (int)a;
    h = (int)b;
    return true;
}
}  // namespace

const char* candyUsage() {
    return "usage: candy [options]\n"
           "  --headless            run without window or sound\n"
           "  --frames F            end the run after F frames (1 frame = 1/60 s)\n"
           "  --seconds S           end the run after S seconds\n"
           "  --seed S              seed of the random generator\n"
           "  --frame WxH           screen shape in pixels (window: its first size; default 720x1280)\n"
           "  --snapshot FILE.png   write the last frame as a picture\n"
           "  --snapshot-at N,M     headless, with --snapshot: frames N, M ... as FILE-N.png too\n"
           "  --assets DIR          content folder (default: the build's asset tree)\n"
           "  --profile DIR         save folder (default: $XDG_DATA_HOME/candy or ~/.local/share/candy)\n"
           "  --level N             start in level N\n"
           "  --script FILE         feed input commands from FILE\n"
           "  --record FILE         write a replay of the run\n"
           "  --replay FILE         play a recorded replay back\n"
           "  --dump-state FILE     write board, score and profile as JSON at the end\n"
           "  --trace FILE          write a line a frame: state, score, limits, every piece\n"
           "  --model-scene         with --level: the game model plays, the scene draws it\n"
           "  --gallery             show every picture and animation\n"
           "  --renderer gl|software  what draws the frames (window: gl; headless snapshots: software)\n"
           "  --demo                the engine's demo scene\n"
           "  --verbose             print the game's informational and debug log lines too\n"
           "  --help                this text\n";
}

bool parseCandyOptions(int argc, char** argv, CandyOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value, so the loop doesn't read it as an option. The next
        // word is taken whatever it looks like: --snapshot --headless names a file --headless. At
        // the end of argv it fills error and returns false.
        auto value = [&](const char*& v) -> bool {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--gallery") {
            o.gallery = true;
        } else if (a == "--model-scene") {
            o.modelScene = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // 0 is accepted, but negative numbers are refused, since -1 in o.frames means that the
            // option was not given.
            if (!toLong(v, o.frames) || o.frames < 0 || o.frames > kMaxRunFrames) {
                error = std::string("--frames: not a frame count from 0 to ") +
                        std::to_string(kMaxRunFrames) + ": " + v;
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            // Compared in frames: 86400 seconds times 60 is 5184000, just the limit, and anything
            // longer is refused.
            if (!toDouble(v, o.seconds) || o.seconds < 0 || o.seconds * 60 > kMaxRunFrames) {
                error = std::string("--seconds: not a number of seconds from 0 to ") +
                        std::to_string(kMaxRunFrames / 60) + ": " + v;
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!toLong(v, o.seed) || o.seed < 0) {
                error = std::string("--seed: not a non-negative integer: ") + v;
                return false;
            }
        } else if (a == "--level") {
            if (!value(v)) return false;
            long n = 0;
            if (!toLong(v, n) || n < 1 || n > 9999) {
                error = std::string("--level: not a level number: ") + v;
                return false;
            }
            o.level = (int)n;
        } else if (a == "--frame") {
            if (!value(v)) return false;
            if (!toFrame(v, o.frameWidth, o.frameHeight)) {
                error = std::string("--frame: not WIDTHxHEIGHT in pixels, each from 1 to ") +
                        std::to_string(kMaxFrameSide) + ": " + v;
                return false;
            }
        } else if (a == "--snapshot-at") {
            if (!value(v)) return false;
            o.snapshotAt.clear();
            std::string list = v;
            // The <= gives an empty last item its turn: "5," is read as 5 and then as nothing,
            // which toLong() refuses. For "5,9" start goes 0, 2, 4 and the loop ends, being past
            // the size of 3.
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                long n = -1;
                if (!toLong(list.substr(start, comma - start).c_str(), n) || n < 1 || n > kMaxRunFrames) {
                    error = std::string("--snapshot-at: not a list of frame numbers from 1 to ") +
                            std::to_string(kMaxRunFrames) + ": " + v;
                    return false;
                }
                o.snapshotAt.push_back(n);
                start = comma + 1;
            }
        } else if (a == "--renderer") {
            if (!value(v)) return false;
            if (std::strcmp(v, "gl") != 0 && std::strcmp(v, "software") != 0) {
                error = std::string("--renderer: not gl or software: ") + v;
                return false;
            }
            o.renderer = v;
        } else if (a == "--snapshot" || a == "--assets" || a == "--profile" || a == "--script" ||
                   a == "--record" || a == "--replay" || a == "--dump-state" || a == "--trace") {
            if (!value(v)) return false;
            // An empty string in CandyOptions means not given, so an empty path would otherwise be
            // dropped without a word.
            if (!*v) {
                error = a + " needs a non-empty value";
                return false;
            }
            // An option added to the condition above needs its own arm here, or its value lands in
            // dumpState.
            std::string* slot = a == "--snapshot"  ? &o.snapshot
                                : a == "--assets"  ? &o.assets
                                : a == "--profile" ? &o.profile
                                : a == "--script"  ? &o.script
                                : a == "--record"  ? &o.record
                                : a == "--replay"  ? &o.replay
                                : a == "--trace"   ? &o.trace
                                                   : &o.dumpState;
            *slot = v;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    if (!o.snapshotAt.empty() && (o.snapshot.empty() || !o.headless)) {
        error = "--snapshot-at needs --headless and --snapshot";
        return false;
    }
    if (!o.record.empty() && !o.replay.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}
