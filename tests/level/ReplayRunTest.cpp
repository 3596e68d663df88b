// The desktop program end to end: a scripted headless run of a shipped level, recorded, and its
// replay, which must end in the very same state dump.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Program.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

int run(const std::string& args) {
    return fixture::runCommand(fixture::program("candy") + " --headless --assets '" + CANDY_ASSET_DIR + "' " +
                               args + " > /dev/null 2>&1");
}

TEST(ReplayRunTest, ReplayOfARecordedRunEndsInTheSameDump) {
    const fixture::TempDir tmp("candy-replay-run");
    const std::string& dir = tmp.path();
    // Level 3 with seed 5: a tap closes the level's one-page tutorial, then the top-left swap
    // lines up three.
    std::ofstream(dir + "/s.txt")
        << "wait 3\ndown 360 640\nup 360 640\nwait 1\nwait-idle\nswap 0 1 down\nwait-idle\nwait 1\n";
    ASSERT_EQ(run("--level 3 --seed 5 --script " + dir + "/s.txt --record " + dir +
                  "/r.replay --dump-state " + dir + "/d1.json --profile " + dir + "/p1"),
              0);
    ASSERT_EQ(run("--replay " + dir + "/r.replay --dump-state " + dir + "/d2.json --profile " + dir + "/p2"),
              0);
    const std::string first = fixture::readFile(dir + "/d1.json"),
                      second = fixture::readFile(dir + "/d2.json");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    rapidjson::Document d;
    d.Parse(first.c_str());
    ASSERT_TRUE(d.IsObject());
    ASSERT_TRUE(d.HasMember("attempt") && d["attempt"].IsObject());
    const rapidjson::Value& level = d["attempt"];
    EXPECT_EQ(level["level"].GetInt(), 3);
    EXPECT_STREQ(level["state"].GetString(), "playing");
    EXPECT_EQ(level["movesLeft"].GetInt(), 14);  // level 3 gives 15 moves; the script made one
    EXPECT_GT(level["score"].GetInt(), 0);
    ASSERT_TRUE(d.HasMember("profile") && d["profile"].IsObject());
    EXPECT_EQ(d["profile"]["tools"]["PRO_3_CONT"].GetInt(), 2);
}

// A replay carries the profile values it depends on (switches, coins, tool stocks, losses of
// the level) and plays on them, whatever profile it is played on; that profile keeps its own.
TEST(ReplayRunTest, ReplayPlaysOnTheSettingsItRecorded) {
    const fixture::TempDir tmp("candy-replay-set");
    const std::string& dir = tmp.path();
    ASSERT_EQ(run("--level 3 --seed 5 --frames 30 --record " + dir + "/r.replay --profile " + dir + "/p1"),
              0);
    std::string replay = fixture::readFile(dir + "/r.replay");
    for (const char* line : {"setting sound 1\n", "setting coins 50\n", "setting losses 0\n"})
        ASSERT_NE(replay.find(line), std::string::npos) << line << replay;
    replay.replace(replay.find("setting coins 50"), 16, "setting coins 777");
    // Beyond what the game ever counts (9): played as 9, never kept.
    replay.replace(replay.find("setting losses 0"), 16, "setting losses 11");
    std::ofstream(dir + "/r.replay") << replay;
    ASSERT_EQ(run("--replay " + dir + "/r.replay --dump-state " + dir + "/d.json --profile " + dir + "/p2"),
              0);
    ASSERT_EQ(run("--level 3 --frames 1 --dump-state " + dir + "/own.json --profile " + dir + "/p2"), 0);
    rapidjson::Document d, own;
    d.Parse(fixture::readFile(dir + "/d.json").c_str());
    own.Parse(fixture::readFile(dir + "/own.json").c_str());
    ASSERT_TRUE(d.IsObject() && own.IsObject());
    EXPECT_EQ(d["profile"]["coins"].GetInt(), 777);
    EXPECT_EQ(d["profile"]["loseCount"].GetInt(), 9);
    EXPECT_EQ(own["profile"]["coins"].GetInt(), 50);
    EXPECT_EQ(own["profile"]["loseCount"].GetInt(), 0);
}

}  // namespace
