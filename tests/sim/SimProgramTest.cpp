// The candy-sim program end to end: a small real simulation, its JSON report and chart, the same
// results from the same seed, and a clear refusal of a bad command line.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "SimTune.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class SimProgramTest : public ::testing::Test {
protected:
    // Exit status of candy-sim with `args`; its output goes to out.txt and err.txt.
    int sim(const std::string& args) {
        // Runs through a shell, so paths stand in single quotes; callers quote those inside `args`
        // themselves. ">" empties both files first, so they hold the last run only and must be
        // read before the next call.
        return fixture::runCommand(fixture::program("candy-sim") + " --assets '" + CANDY_ASSET_DIR + "' " +
                                   args + " > '" + dir + "/out.txt' 2> '" + dir + "/err.txt'");
    }
    // Declared before `dir`, which is initialised from it: members are built in declaration order.
    fixture::TempDir tmp{"candy-sim-test"};
    std::string dir = tmp.path();
};

// The job count may change only how the work is spread: three runs on two jobs and then on one
// must give the same JSON.
TEST_F(SimProgramTest, SmallSimulationReportsConsistentCounts) {
    // Level 3 has no tutorial and a short board; two jobs share three runs.
    ASSERT_EQ(sim("--levels 3 --runs 3 --jobs 2 --bot greedy --seed 4 --json '" + dir + "/a.json' --plot '" +
                  dir + "/a.svg'"),
              0)
        << fixture::readFile(dir + "/err.txt");
    // The closing throughput line a designer reads.
    EXPECT_NE(fixture::readFile(dir + "/err.txt").find("candy-sim: 3 runs in "), std::string::npos)
        << fixture::readFile(dir + "/err.txt");
    EXPECT_NE(fixture::readFile(dir + "/err.txt").find(" moves/s, "), std::string::npos);
    const std::string text = fixture::readFile(dir + "/a.json");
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
    // The stars entry is a tally of runs by star count, so its numbers add up to the runs, not to
    // the stars won.
    int stars = 0;
    for (const auto& n : level["stars"].GetArray()) stars += n.GetInt();
    EXPECT_EQ(stars, 3);
    EXPECT_DOUBLE_EQ(level["winRate"].GetDouble(), wins / 3.0);
    ASSERT_EQ(level["results"].Size(), 3u);
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        const rapidjson::Value& r = level["results"][i];
        EXPECT_EQ(r["run"].GetInt(), (int)i);
        // A run's seed is the base seed plus its index: 4, 5 and 6 here. The order in which jobs
        // finish has no say in it.
        EXPECT_EQ(r["seed"].GetInt(), 4 + (int)i);
        EXPECT_GT(r["moves"].GetInt(), 0);
        EXPECT_GT(r["frames"].GetInt(), 0);
    }
    if (wins) {
        EXPECT_EQ(level["leftOnWins"]["count"].GetInt(), wins);
    }
    EXPECT_EQ(d["totals"]["runs"].GetInt(), 3);

    const std::string table = fixture::readFile(dir + "/out.txt");
    EXPECT_NE(table.find("level"), std::string::npos);
    EXPECT_NE(table.find(level["grade"].GetString()), std::string::npos);
    const std::string svg = fixture::readFile(dir + "/a.svg");
    // rfind with position 0 matches only at the very start, so nothing may come before the tag.
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("class=\"winrate\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);

    // The same seeds, one job: the very same report.
    ASSERT_EQ(sim("--levels 3 --runs 3 --jobs 1 --bot greedy --seed 4 --json '" + dir + "/b.json'"), 0);
    // Text is compared, not parsed values, so timing or the job count must not show in the report,
    // and the results must be in run order.
    EXPECT_EQ(fixture::readFile(dir + "/b.json"), text);
}

TEST_F(SimProgramTest, TutorialLevelIsPlayedThrough) {
    // Level 1 opens with tutorial pages and a guided swap before the bot is free.
    ASSERT_EQ(sim("--levels 1 --runs 1 --bot random --seed 2 --json '" + dir + "/t.json'"), 0)
        << fixture::readFile(dir + "/err.txt");
    rapidjson::Document d;
    d.Parse(fixture::readFile(dir + "/t.json").c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& r = d["levels"][0]["results"][0];
    EXPECT_TRUE(std::string(r["outcome"].GetString()) == "won" ||
                std::string(r["outcome"].GetString()) == "lost")
        << r["outcome"].GetString();
    // Stays 0 only if the game took the swaps it was offered, the guided one included.
    EXPECT_EQ(r["refused"].GetInt(), 0);
}

TEST_F(SimProgramTest, LevelWhoseWeightsKeepReFormingRunsStillEnds) {
    // A draft of level 19 whose refills are nearly all of two colours: runs re-form after every
    // refill and the specials they make keep firing, in play and in the end-of-level bonus.
    rapidjson::Document level;
    level.Parse(fixture::readFile(std::string(CANDY_ASSET_DIR) + "/gameLevel/19.json").c_str());
    ASSERT_TRUE(level.IsObject());
    rapidjson::Document weights(&level.GetAllocator());
    weights.Parse("{\"D\": 100, \"E\": 100, \"B\": 1}");
    level["gemSpawnChance"].CopyFrom(weights, level.GetAllocator());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    level.Accept(writer);
    std::ofstream(dir + "/19.json") << text.GetString();
    ASSERT_EQ(sim("--level-file '" + dir + "/19.json' --runs 1 --seed 1 --max-seconds 300 --quiet --json '" +
                  dir + "/w.json'"),
              0)
        << fixture::readFile(dir + "/err.txt");
    rapidjson::Document d;
    d.Parse(fixture::readFile(dir + "/w.json").c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& r = d["levels"][0]["results"][0];
    const std::string outcome = r["outcome"].GetString();
    EXPECT_TRUE(outcome == "won" || outcome == "lost") << outcome << ": " << r["note"].GetString();
}

TEST_F(SimProgramTest, UnplayableLevelIsAFaultNotAHang) {
    // A copy of the content whose level 3 the game cannot build a board from.
    const std::string assets = dir + "/assets";
    // Copied because the level is about to be overwritten, and other tests play from the shared
    // assets.
    fs::copy(CANDY_ASSET_DIR, assets, fs::copy_options::recursive);
    // Well-formed JSON with a number where the board belongs, so parsing alone does not catch it.
    std::ofstream(assets + "/gameLevel/3.json", std::ios::trunc) << "{\"board\": 5}";
    const std::string cmd = std::string(CANDY_BIN_DIR) + "/candy-sim --assets '" + assets +
                            "' --levels 3 --runs 2 --jobs 2 --json '" + dir + "/u.json' --replays '" + dir +
                            "/replays' > /dev/null 2>&1";
    // Faulty runs are results to report, so the program still ends with 0.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    rapidjson::Document d;
    d.Parse(fixture::readFile(dir + "/u.json").c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& level = d["levels"][0];
    EXPECT_EQ(level["faults"].GetInt(), 2);
    EXPECT_EQ(level["faultKinds"]["badlevel"].GetInt(), 2);
    // Both runs were faults, so there are 0 wins out of 0 decided runs; null says there is no
    // rate, where 0 would read as a level that is lost each time.
    EXPECT_TRUE(level["winRate"].IsNull());
    // Found as soon as the level opens, not at the end of the simulated time.
    EXPECT_LT(level["meanFrames"].GetDouble(), 60 * 30);
    // Each faulty run left a replay for the desktop program.
    const std::string replay = fixture::readFile(dir + "/replays/level-3-seed-2.replay");
    EXPECT_EQ(replay.rfind("candy-replay 1\nseed 2\nlevel 3\n", 0), 0u) << replay;
    // No seed was given. Run 1 has seed 2, so the seeds start from 1, and the note of run 1 names
    // the file with its own seed.
    EXPECT_NE(std::string(level["results"][1]["note"].GetString()).find("level-3-seed-2.replay"),
              std::string::npos);
}

TEST_F(SimProgramTest, BadCommandLinesExitWithTwo) {
    struct Case {
        std::string args, message;
    };
    // Files that are no files: read, a FIFO would wait for a writer and a device never ends.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    for (const Case& c : {Case{"--runs 0", "--runs needs a whole number"},
                          Case{"--levels 999", "level 999: no file gameLevel/999.json"},
                          Case{"--bot clever", "--bot must be random, greedy, cautious or lookahead"},
                          Case{"--levels 1 --level-file '" + dir + "/fifo'", "cannot read the level file"},
                          Case{"--levels 1 --level-file '" + dir + "'", "cannot read the level file"},
                          Case{"--levels 1 --curve /dev/zero", "/dev/zero: cannot read the curve file"}}) {
        EXPECT_EQ(sim(c.args), 2) << c.args;
        EXPECT_NE(fixture::readFile(dir + "/err.txt").find(c.message), std::string::npos)
            << fixture::readFile(dir + "/err.txt");
    }
}

TEST_F(SimProgramTest, LookaheadCohortPlaysTheRealGameAndShardsMergeToTheSameReport) {
    // A cohort of greedy and the lookahead bot on level 3, played whole and in three shards.
    const std::string args =
        "--levels 3 --runs 3 --cohort greedy,special-hunter --width 3 --seed 4 --progress none";
    ASSERT_EQ(sim(args + " --json '" + dir + "/whole.json' --plot '" + dir + "/whole.svg'"), 0)
        << fixture::readFile(dir + "/err.txt");
    // The table is saved now, because the shard runs below overwrite out.txt.
    const std::string whole = fixture::readFile(dir + "/whole.json"),
                      table = fixture::readFile(dir + "/out.txt");
    rapidjson::Document d;
    d.Parse(whole.c_str());
    ASSERT_TRUE(d.IsObject()) << whole;
    EXPECT_STREQ(d["bot"].GetString(), "cohort");
    const rapidjson::Value& level = d["levels"][0];
    EXPECT_EQ(level["faults"].GetInt(), 0) << whole;
    ASSERT_EQ(level["members"].Size(), 2u);
    EXPECT_STREQ(level["members"][1]["name"].GetString(), "special-hunter");
    // Equal weights deal runs 0 and 2 to greedy and run 1 to special-hunter.
    EXPECT_EQ(level["members"][0]["runs"].GetInt(), 2);
    const rapidjson::Value& results = level["results"];
    EXPECT_EQ(results[0]["member"].GetInt(), 0);
    EXPECT_EQ(results[0]["playouts"].GetInt(), 0);
    EXPECT_EQ(results[1]["member"].GetInt(), 1);
    // The lookahead run tried up to three swaps at each of its moves.
    EXPECT_GE(results[1]["playouts"].GetInt(), results[1]["moves"].GetInt()) << whole;
    // Width 3 caps the swaps tried per choice at three. The extra 3 leaves room for one choice
    // beyond the counted moves: 10 moves allow 33 playouts.
    EXPECT_LE(results[1]["playouts"].GetInt(), 3 * results[1]["moves"].GetInt() + 3) << whole;
    EXPECT_TRUE(level["winRateLow"].GetDouble() <= level["winRate"].GetDouble() &&
                level["winRate"].GetDouble() <= level["winRateHigh"].GetDouble());

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sim(args + " --shard " + std::to_string(i) + "/3 --json '" + dir + "/p" +
                      std::to_string(i) + ".json'"),
                  0)
            << fixture::readFile(dir + "/err.txt");
    // Given out of order: the merge has to sort the shards itself to match the whole report.
    const std::string parts = "'" + dir + "/p2.json' '" + dir + "/p0.json' '" + dir + "/p1.json'";
    ASSERT_EQ(sim("--merge " + parts + " --json '" + dir + "/merged.json' --plot '" + dir + "/merged.svg'"),
              0)
        << fixture::readFile(dir + "/err.txt");
    EXPECT_EQ(fixture::readFile(dir + "/merged.json"), whole);
    EXPECT_EQ(fixture::readFile(dir + "/merged.svg"), fixture::readFile(dir + "/whole.svg"));
    EXPECT_EQ(fixture::readFile(dir + "/out.txt"), table);

    // Merges that cannot give the whole report are refused.
    struct Case {
        std::string files, message;
    };
    std::ofstream(dir + "/other.json") << "{\"tool\": \"candy-sim\"}";
    // The shards must be complete and distinct: two of three are refused by naming 2/3, and a
    // fourth file that repeats shard 1 is refused although nothing is missing.
    for (const Case& c : {Case{"'" + dir + "/p0.json' '" + dir + "/p1.json'", "shard 2/3 is missing"},
                          Case{parts + " '" + dir + "/p1.json'", "is given twice"},
                          Case{"'" + dir + "/other.json'", "not a partial report"},
                          Case{"'" + dir + "/none.json'", "cannot read"}}) {
        EXPECT_EQ(sim("--merge " + c.files), 2) << c.files;
        EXPECT_NE(fixture::readFile(dir + "/err.txt").find(c.message), std::string::npos)
            << fixture::readFile(dir + "/err.txt");
    }
}

TEST_F(SimProgramTest, TuneAnUnsavedLevelFileAndApplyTheSuggestion) {
    // The designer's copy of level 3 outside the asset tree, tuned towards a 50 % win rate.
    const std::string level = dir + "/draft.json";
    fs::copy_file(std::string(CANDY_ASSET_DIR) + "/gameLevel/3.json", level);
    // Read before the run, because --apply rewrites the file in place.
    const std::string before = fixture::readFile(level);
    ASSERT_EQ(
        sim("--level-file '" + level + "' --levels 3 --runs 3 --seed 2 --tune --target 50% --suggest '" +
            dir + "/tune.json' --apply --progress json"),
        0)
        << fixture::readFile(dir + "/err.txt");
    rapidjson::Document d;
    d.Parse(fixture::readFile(dir + "/tune.json").c_str());
    ASSERT_TRUE(d.IsObject()) << fixture::readFile(dir + "/tune.json");
    EXPECT_STREQ(d["kind"].GetString(), "tune");
    const rapidjson::Value& t = d["levels"][0];
    EXPECT_EQ(t["level"].GetInt(), 3);
    EXPECT_DOUBLE_EQ(t["target"].GetDouble(), 0.5);
    const int limit = t["current"]["limit"].GetInt(), suggested = t["suggested"]["limit"].GetInt();
    EXPECT_GE(t["steps"].Size(), 2u);
    // With three runs a step, the rate can be 0, 1/3, 2/3 or 1, so reaching 0.5 takes at least two
    // wins.
    EXPECT_GE(t["suggested"]["measured"]["winRate"].GetDouble(), 0.5);
    const auto& stars = t["suggested"]["stars"];
    EXPECT_LT(stars[0].GetInt(), stars[1].GetInt());
    EXPECT_LT(stars[1].GetInt(), stars[2].GetInt());

    // The level file now holds the suggestion; the diff was shown first.
    const std::string after = fixture::readFile(level);
    rapidjson::Document l;
    l.Parse(after.c_str());
    ASSERT_TRUE(l.IsObject());
    EXPECT_EQ(l["Objective"]["levelCondition"].GetInt(), suggested);
    EXPECT_EQ(l["levelMasteryScore3"].GetInt(), stars[2].GetInt());
    const std::string out = fixture::readFile(dir + "/out.txt");
    // If the level already has the suggested limit, the diff need not show it, so the old value is
    // looked for only when the two differ. The diff must be printed before the file is written.
    if (suggested != limit) {
        EXPECT_NE(out.find("\"levelCondition\": " + std::to_string(limit)), std::string::npos) << out;
        EXPECT_LT(out.find("+++ "), out.find("written: "));
    }
    // ... and nothing else changed.
    const int wanted[3] = {stars[0].GetInt(), stars[1].GetInt(), stars[2].GetInt()};
    std::string expected, error;
    // Applies the same edit to the saved text; equality with the file shows that formatting and
    // the other fields were left alone.
    ASSERT_TRUE(SimTune::edit(before, suggested, wanted, expected, error)) << error;
    EXPECT_EQ(after, expected);

    // One JSON object per line of progress, a "run" line for every run played.
    std::istringstream err(fixture::readFile(dir + "/err.txt"));
    int runLines = 0, tuneLines = 0;
    // Any other text on the error stream would break a reader of the progress lines, so each line
    // has to parse as an object with an event.
    for (std::string line; std::getline(err, line);) {
        rapidjson::Document e;
        e.Parse(line.c_str());
        ASSERT_TRUE(e.IsObject() && e.HasMember("event")) << line;
        runLines += std::string(e["event"].GetString()) == "run";
        tuneLines += std::string(e["event"].GetString()) == "tune";
    }
    EXPECT_EQ(tuneLines, (int)t["steps"].Size());
    // Tuning plays the full three runs at each step: 4 steps would give 4 tune lines and 12 run
    // lines.
    EXPECT_EQ(runLines, 3 * (int)t["steps"].Size());
}

}  // namespace
