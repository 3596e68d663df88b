// Scripted input and the state dump.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "MatchTestSupport.h"
#include "ScriptRunner.h"
#include "StateDump.h"
#include "engine/base/Random.h"
#include "match/CanyGameObj.h"
#include "support/TempDir.h"

// Checks that the script parser rejects bad lines and counts good ones, then plays generated
// scripts on a real board. ScriptedRun turns a seed into script text, parses it, builds a level
// and lets the runner and the engine take turns frame by frame until the script is finished, then
// returns the state as JSON. The repeat test runs this same binary again as child processes,
// steered by environment variables, and compares the dumps they write. The last test pins the
// dump's text for a small hand-made board.
struct BadLine {
    friend void PrintTo(const BadLine& b, std::ostream* os) { *os << b.text; }
    const char* text;
    const char* fault;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFileLineAndFault) {
    ScriptRunner script;
    std::string err;
    EXPECT_FALSE(
        script.parse(std::string("wait-idle\n# fine so far\n") + GetParam().text + "\n", "s.txt", &err));
    EXPECT_NE(err.find("s.txt:3: "), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().fault), std::string::npos) << err;
    EXPECT_EQ(script.commandCount(), 0u);
}

// A wrong argument count, as in "swap 1 2" or "down 10", is reported as an unknown command, while
// a right count with a bad value names the argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(BadLine{"jump 1 2", "unknown command"}, BadLine{"swap 1 2 sideways", "direction"},
                      BadLine{"swap -1 2 up", "ROW COL"}, BadLine{"swap 1 2", "unknown command"},
                      BadLine{"wait -1", "seconds"}, BadLine{"wait soon", "seconds"},
                      BadLine{"wait 1e10", "seconds from 0 to 86400"}, BadLine{"wait nan", "seconds"},
                      BadLine{"down 10", "unknown command"}, BadLine{"move 10 y", "two numbers"}));

TEST(ScriptParse, CommentsAndBlankLinesAreSkipped) {
    ScriptRunner script;
    std::string err;
    ASSERT_TRUE(
        script.parse("# a level 1 check\n\nwait-idle   # settle first\nswap 0 0 right\n"
                     "down 10 20\nmove 10 30\nup 10 30\nback\nwait 0.5\n",
                     "s.txt", &err))
        << err;
    // Nine lines less one comment and one blank leave seven commands; the trailing comment on
    // wait-idle does not hide its command.
    EXPECT_EQ(script.commandCount(), 7u);
    EXPECT_FALSE(script.load("/nonexistent/script.txt", &err));
    EXPECT_NE(err.find("/nonexistent/script.txt"), std::string::npos);
}

// Editors that save UTF-8 may put a byte-order mark in front; it is no part of the first command.
TEST(ScriptParse, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    const fixture::TempDir tmp("candy-script");
    for (const char* first : {"wait-idle\n", "# note\n"}) {
        fixture::writeFile(tmp / "s.txt", std::string("\xEF\xBB\xBF") + first + "swap 0 0 right\n");
        ScriptRunner script;
        std::string err;
        EXPECT_TRUE(script.load(tmp / "s.txt", &err)) << first << err;
        // After "# note" only the swap counts, which also shows that the mark does not keep the #
        // from opening a comment.
        EXPECT_EQ(script.commandCount(), first[0] == '#' ? 1u : 2u) << first;
    }
}

class ScriptedRun : public MatchTest {
protected:
    // A 9 x 9 level of random pieces, played by `swaps` random swaps; returns the dump.
    std::string play(int swaps, unsigned scriptSeed) {
        std::mt19937 rng(scriptSeed);
        static const char* const dirs[4] = {"up", "down", "left", "right"};
        std::ostringstream text;
        // Directions are drawn without regard to the edges, so some swaps point off the board.
        for (int i = 0; i < swaps; ++i)
            text << "wait-idle\nswap " << rng() % 9 << " " << rng() % 9 << " " << dirs[rng() % 4] << "\n";
        ScriptRunner script;
        std::string err;
        EXPECT_TRUE(script.parse(text.str(), "random.txt", &err)) << err;
        BoardPicture level = matchPicture();
        for (int r = 0; r < 9; ++r) level.pieces.push_back("@ @ @ @ @ @ @ @ @");
        level.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
        build(level);
        // The frame cap keeps a script that never finishes from hanging the test; the check after
        // the loop then reports it.
        for (int frame = 0; frame < 400000 && !script.finished(); ++frame) {
            script.onFrame();
            engine::Director::getInstance()->step();
            if (frame % 97 == 0) expectConsistent();
        }
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(settle());
        expectConsistent();
        StateDumpOptions o;
        // This seed is fixed at 7 whatever CANDY_MATCH_SEED holds, so dumps of different seeds
        // must differ in the played state itself.
        o.seed = 7;
        o.board = board;
        return stateDumpJson(o);
    }
    // A failed ASSERT returns from this helper only, so play() carries on; empty cells are
    // allowed, as pieces may be missing mid-play.
    void expectConsistent() {
        std::set<CanyGameObj*> seen;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c)
                if (CanyGameObj* p = at(r, c)) {
                    ASSERT_TRUE(seen.insert(p).second) << "piece in two cells";
                    ASSERT_EQ(p->getRow(), r);
                    ASSERT_EQ(p->getCol(), c);
                    ASSERT_EQ(p->getParent(), board);
                }
    }
};

TEST_F(ScriptedRun, TwoHundredSwapsOnANineByNineBoard) {
    const std::string dump = play(200, 11);
    EXPECT_GT(events.moves, 0);
    EXPECT_NE(dump.find("\"atRest\": true"), std::string::npos);
    EXPECT_NE(dump.find("\"rows\": 9"), std::string::npos);
}

// A short scripted run that ends at rest. The test below also runs it in processes of their own,
// with the seed in CANDY_MATCH_SEED and the dump written to CANDY_MATCH_DUMP.
TEST_F(ScriptedRun, TwentyFiveSwapsEndAtRest) {
    const char* path = std::getenv("CANDY_MATCH_DUMP");
    const char* seed = std::getenv("CANDY_MATCH_SEED");
    // Seeding has to come before play(), which builds the random board.
    engine::randomSeed(seed ? std::atol(seed) : 7);
    const std::string dump = play(25, 5);
    EXPECT_NE(dump.find("\"atRest\": true"), std::string::npos);
    // Binary mode keeps the bytes as they are for the comparison; without the variable no file is
    // written.
    if (path) std::ofstream(path, std::ios::binary) << dump;
}

// Each run starts in a fresh process, as the game does: the same seed and script give the same
// dump byte for byte, another seed another one.
TEST(ScriptedRepeat, SameSeedAndScriptGiveTheSameDump) {
    char self[4096];
    // readlink adds no terminator, so one byte is held back for the one set below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const fixture::TempDir dir("candy-repeat");
    auto run = [&](const char* seed, const std::string& out) {
        // The assignments in front of the command reach only the child, and the filter keeps it
        // from running this test again and starting children without end.
        const std::string cmd = std::string("CANDY_MATCH_DUMP=") + out + " CANDY_MATCH_SEED=" + seed + " '" +
                                self +
                                "' --gtest_filter=ScriptedRun.TwentyFiveSwapsEndAtRest"
                                " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return fixture::readFile(out);
    };
    const std::string& base = dir.path();
    const std::string first = run("7", base + "/a.json");
    const std::string second = run("7", base + "/b.json");
    const std::string other = run("8", base + "/c.json");
    // Two missing dumps could read as equal empty strings, so the first must hold something.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST_F(MatchTest, StateDumpDescribesEveryPosition) {
    BoardPicture level = matchPicture({"A:H N", "G _"});
    level.cells = {"X X", "X 0"};
    level.overlays = {"@ @", "I @"};
    build(level);
    addStateDumpSection("extra", [](StateDumpWriter& w) { w.Int(42); });
    StateDumpOptions o;
    o.seed = 99;
    o.board = board;
    const std::string dump = stateDumpJson(o);
    // The dump is already taken, so 42 is still expected below although the section now writes
    // null.
    addStateDumpSection("extra", [](StateDumpWriter& w) { w.Null(); });
    // The longer strings also pin key order, line breaks and indentation, so a change of layout in
    // the writer fails here.
    for (const char* expected :
         {"\"level\": 1", "\"seed\": 99", "\"rows\": 2", "\"cols\": 2", "\"extra\": 42",
          "\"kind\": \"A\",\n        \"skill\": 2,\n        \"action\": 1",
          "\"kind\": \"N\",\n        \"skill\": 5",
          "\"cell\": \"0\",\n      \"overlay\": null,\n      \"piece\": null", "\"overlay\": \"I\"",
          "\"atRest\": true"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
}
