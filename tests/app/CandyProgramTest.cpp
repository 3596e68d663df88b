// The candy program as a user runs it: options, exit statuses and the snapshot it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/TempDir.h"

namespace {
int run(const std::string& args) {
    return fixture::runCommand(fixture::program("candy") + " " + args + " > /dev/null 2>&1");
}

// Width and height from a PNG file's header chunk.
bool pngSize(const std::string& path, unsigned& w, unsigned& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    if (b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}
}  // namespace

TEST(CandyProgram, BadOptionsExitWithStatusTwo) {
    const char* cases[] = {
        "--bogus", "--frames", "--frames -3", "--seconds soon", "--seed x", "--level 0", "--snapshot",
        "--record a --replay b", "--renderer vulkan",
        // numbers outside what a run can be
        "--headless --seconds nan", "--headless --seconds inf", "--headless --seconds 1e23",
        "--headless --frames 9223372036854775807", "--headless --frames 5184001",
        // screen shapes that are not WIDTHxHEIGHT in whole pixels from 1 to 16384
        "--headless --frame", "--headless --frame 720", "--headless --frame 720x", "--headless --frame x1280",
        "--headless --frame 0x1280", "--headless --frame 720x-1", "--headless --frame 720X1280",
        "--headless --frame 720x1280x3", "--headless --frame 16385x100", "--headless --frame ' 720x1280'",
        // a trace that cannot be written
        "--headless --trace", "--headless --trace ''", "--headless --trace /nonexistent-folder/trace.txt"};
    for (const char* args : cases) EXPECT_EQ(run(args), 2) << args;
    EXPECT_EQ(run("--help"), 0);
}

TEST(CandyProgram, HeadlessSnapshotIsTheDesignCanvas) {
    const fixture::TempDir tmp("candy-app");
    const std::string& dir = tmp.path();
    for (const char* start : {"--demo", "", "--level 1"}) {
        std::string png = dir + "/shot.png";
        std::remove(png.c_str());
        ASSERT_EQ(run(std::string("--headless ") + start + " --frames 60 --snapshot " + png + " --profile " +
                      dir + "/profile"),
                  0)
            << start;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(pngSize(png, w, h)) << start;
        EXPECT_EQ(w, 720u) << start;
        EXPECT_EQ(h, 1280u) << start;
    }
}

// A snapshot holds the whole visible area, a design point a pixel: a tall phone shows more height, a
// landscape window more width.
TEST(CandyProgram, HeadlessSnapshotFollowsTheFrameShape) {
    const fixture::TempDir tmp("candy-app");
    const struct {
        const char* frame;
        unsigned w, h;
    } cases[] = {{"390x844", 720, 1559}, {"1280x720", 2276, 1280}, {"720x1280", 720, 1280}};
    for (const auto& c : cases) {
        const std::string png = tmp.path() + "/shot.png";
        std::remove(png.c_str());
        ASSERT_EQ(run(std::string("--headless --level 1 --frames 30 --frame ") + c.frame + " --snapshot " +
                      png + " --profile " + tmp.path() + "/profile"),
                  0)
            << c.frame;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(pngSize(png, w, h)) << c.frame;
        EXPECT_EQ(w, c.w) << c.frame;
        EXPECT_EQ(h, c.h) << c.frame;
    }
}

// Forty swaps on levels 3 and 7 (a score level and a collecting one) end alike on a tall phone and on
// the design screen: falls and the flights the win test waits for once took their time from the
// visible height and from where the HUD stood on it.
TEST(CandyProgram, OneScriptEndsAlikeOnEveryScreenShape) {
    const fixture::TempDir tmp("candy-app");
    const char* swaps =
        "52r 01d 50d 01r 61d 16u 13u 60d 02l 62u 42u 35u 10d 76l 77l 43d 31l 75r 41u 62l "
        "27l 01l 55r 71u 47u 04r 46l 07l 21r 03l 23r 67u 27l 42r 46l 63d 12d 33u 72l 40d";
    std::string script;
    for (const char* p = swaps; *p; p += p[3] ? 4 : 3) {
        const char* dir = p[2] == 'r' ? "right" : p[2] == 'l' ? "left" : p[2] == 'u' ? "up" : "down";
        script += std::string("wait-idle\nswap ") + p[0] + " " + p[1] + " " + dir + "\n";
    }
    const std::string scriptFile = tmp.path() + "/swaps.txt";
    std::ofstream(scriptFile) << script;
    for (const char* level : {"3", "7"}) {
        std::string dumps[2];
        int i = 0;
        for (const char* frame : {"720x1280", "390x844"}) {
            const std::string dump = tmp.path() + "/dump-" + level + "-" + frame + ".json";
            ASSERT_EQ(run(std::string("--headless --level ") + level + " --seed 5 --frame " + frame +
                          " --script " + scriptFile + " --profile " + tmp.path() + "/p-" + level + "-" +
                          frame + " --dump-state " + dump),
                      0);
            std::ifstream in(dump);
            dumps[i++].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_FALSE(dumps[0].empty());
        EXPECT_TRUE(dumps[0] == dumps[1]) << "level " << level << " ends otherwise at 390x844";
    }
}

TEST(CandyProgram, AScriptThatCannotBeReadIsRefused) {
    const fixture::TempDir tmp("candy-app");
    const std::string& dir = tmp.path();
    std::ofstream(dir + "/bad.txt") << "swap 1 2 sideways\n";
    EXPECT_EQ(run("--headless --script " + dir + "/bad.txt --profile " + dir + "/p"), 2);
    EXPECT_EQ(run("--headless --script " + dir + "/missing.txt --profile " + dir + "/p"), 2);
    // A folder, a device or a file without commands is a mistaken path, not an empty script.
    EXPECT_EQ(run("--headless --script " + dir + " --profile " + dir + "/p"), 2);
    EXPECT_EQ(run("--headless --script /dev/null --profile " + dir + "/p"), 2);
    std::ofstream(dir + "/comments.txt") << "# nothing to do\n";
    EXPECT_EQ(run("--headless --script " + dir + "/comments.txt --profile " + dir + "/p"), 2);
}

namespace {
// Exit status and what the program printed.
int runCapturing(const std::string& env, const std::string& args, std::string& output) {
    const fixture::TempDir tmp("candy-app-out");
    const std::string out = tmp / "out.txt";
    const int status =
        fixture::runCommand(env + " " + fixture::program("candy") + " " + args + " > " + out + " 2>&1");
    output = fixture::readFile(out);
    return status;
}
}  // namespace

TEST(CandyProgram, WhatCannotBeStartedIsSaidBeforeAnyWindowOpens) {
    // No --headless: each fault must be found before the window would open (the test machine
    // has no display, so a window would fail differently).
    const fixture::TempDir tmp("candy-app");
    const std::string& dir = tmp.path();
    struct Case {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"--level 9999", 2, "gameLevel/9999.json"},
        {"--level 500 --headless", 2, "level 500 cannot be played"},
        {"--script " + dir + "/none.txt", 2, "cannot read the script"},
        {"--assets " + dir + "/no-such-folder", 2, "no such folder"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(runCapturing("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=",
                               c.args + " --profile " + dir + "/p", out),
                  c.status)
            << c.args;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
        EXPECT_EQ(out.find("window"), std::string::npos) << c.args << ": " << out;
    }
    // With nothing wrong but no display, the program says so and stops instead of running unseen.
    std::string out;
    EXPECT_EQ(runCapturing("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy",
                           "--profile " + dir + "/p", out),
              1);
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
}

TEST(CandyProgram, TheDefaultLogShowsNoSoundLinesAndVerboseDoes) {
    const fixture::TempDir tmp("candy-app");
    const std::string& dir = tmp.path();
    std::string quiet, verbose;
    ASSERT_EQ(runCapturing("", "--headless --level 12 --seconds 5 --profile " + dir + "/a", quiet), 0);
    ASSERT_EQ(
        runCapturing("", "--headless --level 12 --seconds 5 --verbose --profile " + dir + "/b", verbose), 0);
    EXPECT_EQ(quiet.find("effectsound"), std::string::npos) << quiet;
    EXPECT_NE(verbose.find("effectsound name is showTarget"), std::string::npos) << verbose;
}

// Scripts and replays are read by one reader: only a regular file of at most 16 MB. A device
// that never ends, a FIFO that never gets a writer or a huge file is refused at once, never read
// until memory runs out or waited on for ever.
TEST(CandyProgram, InputThatIsNotAFileOrTooLargeIsRefusedAtOnce) {
    const fixture::TempDir tmp("candy-app");
    const std::string& dir = tmp.path();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::ofstream(dir + "/huge").close();
    std::filesystem::resize_file(dir + "/huge", (16u << 20) + 1);  // sparse: no disk used
    struct Case {
        std::string path;
        const char* fault;  // followed by "script file" or "replay file" where it is the file's type
    } cases[] = {
        {"/dev/zero", "not a"},
        {dir + "/fifo", "not a"},
        {dir, "not a"},
        {dir + "/huge", "more than 16777216 bytes"},
    };
    for (const char* option : {"script", "replay"}) {
        for (const Case& c : cases) {
            std::string out;
            EXPECT_EQ(
                runCapturing(
                    "timeout 60",
                    std::string("--headless --") + option + " " + c.path + " --profile " + dir + "/p", out),
                2)
                << option << " " << c.path << ": " << out;
            std::string fault = c.fault;
            if (fault == "not a") fault += std::string(" ") + option + " file";
            EXPECT_NE(out.find(c.path + ": " + fault), std::string::npos)
                << option << " " << c.path << ": " << out;
        }
    }
}

namespace {
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}
}  // namespace

// A recorded replay traced at two screen shapes: a line every frame up to the replay's end, each
// board line with a piece a position, every swap taken followed by its frame with pieces moving,
// and the two traces identical line for line.
TEST(CandyProgram, TraceWritesEveryFrameAndRepeatsWithItsReplay) {
    const fixture::TempDir tmp("candy-app");
    const std::string replay = std::string(CANDY_SOURCE_DIR) + "/tests/golden/replays/3.replay";
    std::string traces[2];
    int i = 0;
    for (const char* frame : {"720x1280", "390x844"}) {
        const std::string file = tmp.path() + "/trace-" + frame + ".txt";
        ASSERT_EQ(run(std::string("--headless --frame ") + frame + " --replay " + replay + " --profile " +
                      tmp.path() + "/p-" + frame + " --trace " + file),
                  0);
        traces[i++] = fixture::readFile(file);
    }
    EXPECT_TRUE(traces[0] == traces[1]) << "the trace differs at 390x844";

    long endFrame = 0;
    for (const std::string& line : lines(fixture::readFile(replay)))
        if (line.rfind("end ", 0) == 0) endFrame = std::stol(line.substr(4));
    ASSERT_GT(endFrame, 0);
    long frame = 0, swaps = 0;
    const std::vector<std::string> all = lines(traces[0]);
    for (size_t n = 0; n < all.size(); ++n) {
        const std::vector<std::string> w = words(all[n]);
        ASSERT_GE(w.size(), 2u) << all[n];
        if (w[0] == "swap") {
            ++swaps;
            ASSERT_EQ(w.size(), 6u) << all[n];
            ASSERT_LT(n + 1, all.size());
            const std::vector<std::string> next = words(all[n + 1]);
            EXPECT_EQ(next[0], w[1]) << "a swap is written just before its frame";
            EXPECT_NE(all[n + 1].find(":1"), std::string::npos)
                << "no piece moves after a swap: " << all[n + 1];
            continue;
        }
        EXPECT_EQ(std::stol(w[0]), ++frame);
        if (w[1] == "-") continue;
        ASSERT_GE(w.size(), 6u) << all[n];
        const int rows = std::stoi(w[5]), cols = std::stoi(w[5].substr(w[5].find('x') + 1));
        EXPECT_EQ(w.size(), 6u + (size_t)rows * cols) << all[n];
    }
    EXPECT_EQ(frame, endFrame);
    EXPECT_GT(swaps, 0);
}

// The trace tool names the first frame where two traces part and what differs there.
TEST(CandyProgram, TraceDiffNamesTheFirstDifferingFrame) {
    const fixture::TempDir tmp("candy-app");
    const std::string a =
        "1 -\n"
        "2 playing 0 10 0 2x2 A:0:0:0 . B:0:0:0 C:1:0:0\n"
        "swap 3 0 0 0 1\n"
        "3 playing 0 9 0 2x2 . A:0:0:1 B:0:0:0 C:1:0:0\n"
        "4 playing 60 9 0 2x2 . . . C:1:0:0\n";
    struct Case {
        const char* name;
        std::string b;
        int status;
        std::vector<std::string> says;
    } cases[] = {
        {"same", a, 0, {"identical (4 frames)"}},
        {"piece",
         a.substr(0, a.find("4 playing")) + "4 playing 60 9 0 2x2 . . B:0:0:1 C:1:0:0\n",
         1,
         {"frame 4", "(1, 0): A ., B B:0:0:1"}},
        {"score and motion",
         a.substr(0, a.find("3 playing")) + "3 playing 30 9 0 2x2 . A:0:0:0 B:0:0:0 C:1:0:0\n",
         1,
         {"frame 3", "score: A 0, B 30", "(0, 1): A A:0:0:1, B A:0:0:0"}},
        {"no swap",
         "1 -\n2 playing 0 10 0 2x2 A:0:0:0 . B:0:0:0 C:1:0:0\n3 playing 0 9 0 2x2 . A:0:0:1 B:0:0:0 "
         "C:1:0:0\n",
         1,
         {"frame 3", "swap: A swap 0 0 0 1, B no swap"}},
        {"shorter", a.substr(0, a.find("swap")), 1, {"frame 3", "B ends after frame 2"}},
        {"not a trace", "1 -\nhello\n", 2, {"2: not a trace line"}},
    };
    const std::string fileA = tmp / "a.txt", fileB = tmp / "b.txt", out = tmp / "out.txt";
    std::ofstream(fileA) << a;
    for (const Case& c : cases) {
        std::ofstream(fileB) << c.b;
        const int status = fixture::runCommand(std::string(CANDY_SOURCE_DIR) + "/tools/trace-diff.py " +
                                               fileA + " " + fileB + " > " + out + " 2>&1");
        const std::string said = fixture::readFile(out);
        EXPECT_EQ(status, c.status) << c.name << ": " << said;
        for (const std::string& s : c.says)
            EXPECT_NE(said.find(s), std::string::npos) << c.name << ": " << said;
    }
}
