// candy-sim plays a run on the game's scene or on the rules model alone: both ways must write the
// same report, byte for byte, for the plain bots and for the lookahead (copies of the model in
// place of forked copies of the scene), and the model's way must give the golden report.
#include <gtest/gtest.h>

#include <string>

#include "support/Program.h"
#include "support/TempDir.h"

namespace {

std::string report(const fixture::TempDir& dir, const std::string& name, const std::string& args) {
    const std::string json = dir / (name + ".json");
    const int status =
        fixture::runCommand(fixture::program("candy-sim") + " --assets '" + CANDY_ASSET_DIR + "' --quiet " +
                            args + " --json '" + json + "' 2> '" + (dir / (name + ".err")) + "'");
    EXPECT_EQ(status, 0) << name << ": " << fixture::readFile(dir / (name + ".err"));
    return fixture::readFile(json);
}

struct Way {
    const char* name;
    const char* args;
};

class BothWays : public ::testing::TestWithParam<Way> {};

TEST_P(BothWays, WriteTheSameReport) {
    const fixture::TempDir dir("candy-sim-ways");
    const std::string scene = report(dir, "scene", std::string("--scene ") + GetParam().args);
    const std::string model = report(dir, "model", std::string("--model ") + GetParam().args);
    ASSERT_FALSE(scene.empty());
    EXPECT_TRUE(scene == model) << "the reports differ; scene:\n" << scene << "\nmodel:\n" << model;
}

// Moves and time limits, specials, blockers; the tutorial levels with their pages tapped through
// and their board steps played, by the plain bot and by the lookahead's copies.
INSTANTIATE_TEST_SUITE_P(
    Bots, BothWays,
    ::testing::Values(Way{"greedy", "--levels 12,14-20 --runs 2 --seed 5 --jobs 4"},
                      Way{"tutorials", "--levels 1-13 --runs 1 --seed 3 --jobs 4"},
                      Way{"tutorialLookahead", "--levels 4,11 --runs 1 --bot lookahead --width 2 --jobs 2"},
                      Way{"cautious", "--levels 15,19 --runs 2 --bot cautious --jobs 4"},
                      Way{"think", "--levels 17 --runs 2 --think 1.5 --jobs 2"},
                      Way{"lookahead", "--levels 12,16 --runs 1 --bot lookahead --width 3 --jobs 2"},
                      Way{"deeper",
                          "--levels 14 --runs 1 --bot lookahead --width 2 "
                          "--depth 2 --persona special-hunter --jobs 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two colour balls clear the board; the first ball's own removal has ended when its meteors'
// callback reaches it, and the scene removes it once more off the board (scores it, plays its
// sound): the model keeps such a piece for the callback that still holds it.
TEST(ModelWay, PlaysTheTwoBallClearAsTheScene) {
    const fixture::TempDir dir("candy-sim-ways");
    const std::string args = "--levels 16 --runs 1 --seed 4 --jobs 1";
    EXPECT_EQ(report(dir, "scene", "--scene " + args), report(dir, "model", "--model " + args));
}

TEST(ModelWay, WritesTheGoldenReport) {
    const fixture::TempDir dir("candy-sim-ways");
    const std::string got = report(dir, "golden", "--model --levels 1-20 --runs 1 --seed 11 --jobs 2");
    EXPECT_TRUE(got == fixture::readFile(CANDY_GOLDEN_DIR "/sim-report.json"));
}

}  // namespace
