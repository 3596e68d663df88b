// The candy-sim program end to end: a small real simulation, its JSON report and chart, the same
// results from the same seed, and a clear refusal of a bad command line.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SimProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/candy-sim-test-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Exit status of candy-sim with `args`; its output goes to out.txt and err.txt.
    int sim(const std::string& args) {
        const std::string cmd = std::string(CANDY_BIN_DIR) + "/candy-sim --assets '" + CANDY_ASSET_DIR +
                                "' " + args + " > '" + dir + "/out.txt' 2> '" + dir + "/err.txt'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string dir;
};

TEST_F(SimProgramTest, SmallSimulationReportsConsistentCounts) {
    // Level 3 has no tutorial and a short board; two jobs share three runs.
    ASSERT_EQ(sim("--levels 3 --runs 3 --jobs 2 --bot greedy --seed 4 --json '" + dir + "/a.json' --plot '" +
                  dir + "/a.svg'"),
              0)
        << readAll(dir + "/err.txt");
    const std::string text = readAll(dir + "/a.json");
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_TRUE(d.IsObject()) << text;
    EXPECT_STREQ(d["bot"].GetString(), "greedy");
    ASSERT_EQ(d["levels"].Size(), 1u);
    const rapidjson::Value& level = d["levels"][0];
    EXPECT_EQ(level["level"].GetInt(), 3);
    EXPECT_STREQ(level["limit"].GetString(), "moves");
    EXPECT_EQ(level["runs"].GetInt(), 3);
    const int wins = level["wins"].GetInt(), losses = level["losses"].GetInt();
    EXPECT_EQ(level["faults"].GetInt(), 0) << text;
    EXPECT_EQ(wins + losses, 3);
    int stars = 0;
    for (const auto& n : level["stars"].GetArray()) stars += n.GetInt();
    EXPECT_EQ(stars, 3);
    EXPECT_DOUBLE_EQ(level["winRate"].GetDouble(), wins / 3.0);
    ASSERT_EQ(level["results"].Size(), 3u);
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        const rapidjson::Value& r = level["results"][i];
        EXPECT_EQ(r["run"].GetInt(), (int)i);
        EXPECT_EQ(r["seed"].GetInt(), 4 + (int)i);
        EXPECT_GT(r["moves"].GetInt(), 0);
        EXPECT_GT(r["frames"].GetInt(), 0);
    }
    if (wins) {
        EXPECT_EQ(level["leftOnWins"]["count"].GetInt(), wins);
    }
    EXPECT_EQ(d["totals"]["runs"].GetInt(), 3);

    const std::string table = readAll(dir + "/out.txt");
    EXPECT_NE(table.find("level"), std::string::npos);
    EXPECT_NE(table.find(level["grade"].GetString()), std::string::npos);
    const std::string svg = readAll(dir + "/a.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("class=\"winrate\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);

    // The same seeds, one job: the very same report.
    ASSERT_EQ(sim("--levels 3 --runs 3 --jobs 1 --bot greedy --seed 4 --json '" + dir + "/b.json'"), 0);
    EXPECT_EQ(readAll(dir + "/b.json"), text);
}

TEST_F(SimProgramTest, TutorialLevelIsPlayedThrough) {
    // Level 1 opens with tutorial pages and a guided swap before the bot is free.
    ASSERT_EQ(sim("--levels 1 --runs 1 --bot random --seed 2 --json '" + dir + "/t.json'"), 0)
        << readAll(dir + "/err.txt");
    rapidjson::Document d;
    d.Parse(readAll(dir + "/t.json").c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& r = d["levels"][0]["results"][0];
    EXPECT_TRUE(std::string(r["outcome"].GetString()) == "won" ||
                std::string(r["outcome"].GetString()) == "lost")
        << r["outcome"].GetString();
    EXPECT_EQ(r["refused"].GetInt(), 0);
}

TEST_F(SimProgramTest, UnplayableLevelIsAFaultNotAHang) {
    // A copy of the content whose level 3 the game cannot build a board from.
    const std::string assets = dir + "/assets";
    fs::copy(CANDY_ASSET_DIR, assets, fs::copy_options::recursive);
    std::ofstream(assets + "/gameLevel/3.json", std::ios::trunc) << "{\"board\": 5}";
    const std::string cmd = std::string(CANDY_BIN_DIR) + "/candy-sim --assets '" + assets +
                            "' --levels 3 --runs 2 --jobs 2 --json '" + dir + "/u.json' --replays '" + dir +
                            "/replays' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    rapidjson::Document d;
    d.Parse(readAll(dir + "/u.json").c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& level = d["levels"][0];
    EXPECT_EQ(level["faults"].GetInt(), 2);
    EXPECT_EQ(level["faultKinds"]["badlevel"].GetInt(), 2);
    EXPECT_TRUE(level["winRate"].IsNull());
    // Found as soon as the level opens, not at the end of the simulated time.
    EXPECT_LT(level["meanFrames"].GetDouble(), 60 * 30);
    // Each faulty run left a replay for the desktop program.
    const std::string replay = readAll(dir + "/replays/level-3-seed-2.replay");
    EXPECT_EQ(replay.rfind("candy-replay 1\nseed 2\nlevel 3\n", 0), 0u) << replay;
    EXPECT_NE(std::string(level["results"][1]["note"].GetString()).find("level-3-seed-2.replay"),
              std::string::npos);
}

TEST_F(SimProgramTest, BadCommandLinesExitWithTwo) {
    struct Case {
        std::string args, message;
    };
    for (const Case& c : {Case{"--runs 0", "--runs needs a whole number"},
                          Case{"--levels 999", "level 999: no file gameLevel/999.json"},
                          Case{"--bot clever", "--bot must be random, greedy, cautious or lookahead"}}) {
        EXPECT_EQ(sim(c.args), 2) << c.args;
        EXPECT_NE(readAll(dir + "/err.txt").find(c.message), std::string::npos) << readAll(dir + "/err.txt");
    }
}

}  // namespace
