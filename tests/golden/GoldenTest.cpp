// The golden corpus: every replay in replays/ played back by the built candy on the shipped
// content (with the crafted levels of levels/ beside the shipped ones) must end in its recorded
// state dump, byte for byte; a small candy-sim report must equal sim-report.json. A change meant
// to keep results (speed, structure) keeps these green; a change of a rule records them again
// with record.sh in a commit of its own that says which change it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> corpus() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(std::string(CANDY_GOLDEN_DIR) + "/replays", ec))
        if (e.path().extension() == ".replay") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The shipped asset tree with the crafted level files copied in beside the shipped ones (copies:
// the game refuses links that lead out of its content folder).
std::string makeTree(const std::string& root) {
    const std::string tree = root + "/assets";
    fs::copy(CANDY_ASSET_DIR, tree, fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(CANDY_GOLDEN_DIR "/levels"))
        fs::copy(e.path(), tree + "/gameLevel/" + e.path().filename().string(),
                 fs::copy_options::overwrite_existing);
    return tree;
}

int run(const std::string& cmd) {
    return std::system((cmd + " > /dev/null 2>&1").c_str());
}

// The first differing line, so a failure says where the run went another way.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea && eb) return "identical";
        if (ea != eb || la != lb)
            return "line " + std::to_string(line) + ": recorded \"" + (ea ? "<end>" : la) + "\", now \"" +
                   (eb ? "<end>" : lb) + "\"";
    }
}

// Screen shapes every replay is played at: the design screen, tall and wide phones, a tablet and
// a landscape window. The recorded dump holds for each, byte for byte. One case plays all five on
// one copy of the content: the design screen with the build's candy (sanitized in ./test), the
// others with its optimised twin where there is one, since they check that the screen's shape
// changes nothing, not memory faults.
const struct {
    const char* frame;
    const char* program;
} kShapes[] = {{"720x1280", "candy"},
               {"390x844", CANDY_SHAPES_PROGRAM},
               {"1080x2400", CANDY_SHAPES_PROGRAM},
               {"768x1024", CANDY_SHAPES_PROGRAM},
               {"1280x720", CANDY_SHAPES_PROGRAM}};

// Replays the game model cannot play yet, drawn by the scene (--model-scene), and why. Every other
// replay also ends in its recorded dump when the model plays it and the scene draws it.
const struct {
    const char* name;
    const char* why;
} kNotModelPlayed[] = {
    {"910", "it uses tools"},
};

const char* notModelPlayed(const std::string& name) {
    for (const auto& skip : kNotModelPlayed)
        if (name == skip.name) return skip.why;
    return nullptr;
}

class GoldenReplayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReplayTest, EndsInItsRecordedDumpAtEveryScreenShape) {
    const std::string base = std::string(CANDY_GOLDEN_DIR) + "/replays/" + GetParam();
    const fixture::TempDir dir("candy-golden");
    const std::string tree = makeTree(dir.path());
    const std::string want = fixture::readFile(base + ".dump.json");
    ASSERT_FALSE(want.empty()) << base << ".dump.json is missing";
    for (const auto& shape : kShapes) {
        const char* frame = shape.frame;
        SCOPED_TRACE(std::string(frame) + " by " + shape.program);
        const std::string run_dir = dir.path() + "/" + frame;
        ASSERT_EQ(run(std::string(CANDY_BIN_DIR) + "/" + shape.program + " --headless --frame " + frame +
                      " --assets '" + tree + "' --replay '" + base + ".replay' --profile '" + run_dir +
                      "/save' --dump-state '" + run_dir + ".json'"),
                  0);
        const std::string got = fixture::readFile(run_dir + ".json");
        EXPECT_TRUE(want == got) << GetParam() << " at " << frame << " by " << shape.program << ": "
                                 << firstDifference(want, got);
    }
    // The same replay played by the game model and drawn by the scene, on the design screen (by
    // the optimised twin: the model's own tests run sanitized).
    if (notModelPlayed(GetParam())) return;
    SCOPED_TRACE("--model-scene");
    const std::string modelRun = dir.path() + "/model";
    ASSERT_EQ(std::system((std::string(CANDY_BIN_DIR) + "/" + CANDY_SHAPES_PROGRAM +
                           " --headless --model-scene --assets '" + tree + "' --replay '" + base +
                           ".replay' --profile '" + modelRun + "/save' --dump-state '" + modelRun +
                           ".json' > '" + modelRun + ".log' 2>&1")
                              .c_str()),
              0);
    const std::string log = fixture::readFile(modelRun + ".log");
    ASSERT_EQ(log.find("is played by the scene"), std::string::npos) << log;
    const std::string got = fixture::readFile(modelRun + ".json");
    EXPECT_TRUE(want == got) << GetParam() << " played by the model: " << firstDifference(want, got);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoldenReplayTest, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = "level_" + info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A headless run without a snapshot never draws and leaves out what only shapes pictures (poses,
// the tutorial veil, label glyphs); one with a snapshot does it all. Both end alike.
TEST(GoldenTest, DrawnRunsEndInTheSameDumps) {
    for (const char* name : {"3", "911"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(CANDY_GOLDEN_DIR) + "/replays/" + name;
        const fixture::TempDir dir("candy-golden");
        const std::string tree = makeTree(dir.path());
        ASSERT_EQ(run(std::string(CANDY_BIN_DIR) + "/candy --headless --assets '" + tree + "' --replay '" +
                      base + ".replay' --profile '" + dir.path() + "/save' --dump-state '" + dir.path() +
                      "/dump.json' --snapshot '" + dir.path() + "/last.png'"),
                  0);
        const std::string want = fixture::readFile(base + ".dump.json"),
                          got = fixture::readFile(dir.path() + "/dump.json");
        EXPECT_TRUE(want == got) << firstDifference(want, got);
        EXPECT_TRUE(fs::file_size(dir.path() + "/last.png") > 0);
    }
}

TEST(GoldenTest, CorpusCoversEveryShippedLevel) {
    const std::vector<std::string> names = corpus();
    for (const auto& e : fs::directory_iterator(CANDY_ASSET_DIR "/gameLevel")) {
        const std::string stem = e.path().stem().string();
        // Level files are "N.json"; the folder also holds the designed curve and drafts.
        if (e.path().extension() != ".json" || stem.empty() ||
            stem.find_first_not_of("0123456789") != std::string::npos)
            continue;
        EXPECT_TRUE(std::find(names.begin(), names.end(), stem) != names.end())
            << "no golden replay of shipped level " << stem << " (tests/golden/record.sh records them)";
    }
}

// The simulator's own pipeline (worker start-up, bots, report) on the shipped levels.
TEST(GoldenTest, SimulatorReportIsUnchanged) {
    const fixture::TempDir dir("candy-golden");
    ASSERT_EQ(run(std::string(CANDY_BIN_DIR) +
                  "/candy-sim --assets '" CANDY_ASSET_DIR
                  "' --levels 1-20 --runs 1 --seed 11 --jobs 2 --quiet --json '" +
                  dir.path() + "/report.json'"),
              0);
    const std::string want = fixture::readFile(CANDY_GOLDEN_DIR "/sim-report.json"),
                      got = fixture::readFile(dir.path() + "/report.json");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(want == got) << firstDifference(want, got);
}

}  // namespace
