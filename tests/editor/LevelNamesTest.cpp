// Which file of a content tree is a level, asked of each designer tool on one tree: the simulator
// plays, candy-lint checks and the editor lists the same levels, and each says the same of a file
// the game would never open under its name.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LevelStore.h"
#include "data/CandyLevelData.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct NamesCase {
    const char* what;
    std::vector<std::string> files;  // in gameLevel/, each a copy of a shipped level
    std::set<int> levels;            // the levels every tool takes
    std::vector<std::string> notLevels;
    const char* missing;  // lint's line for the first missing level
};

const NamesCase kCases[] = {
    {"a second spelling beside the level", {"1.json", "2.json", "02.json"}, {1, 2}, {"02.json"}, "3.json"},
    {"only the second spelling", {"1.json", "02.json"}, {1}, {"02.json"}, "2.json"},
    {"zero and other spellings",
     {"1.json", "0.json", "+2.json", "2.JSON.json", "1.json.json"},
     {1},
     {"+2.json", "0.json", "1.json.json", "2.JSON.json"},
     "2.json"},
};

std::string lines(const std::string& text, const std::string& needle) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(needle) != std::string::npos) out += line + "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(LevelFileNames, EveryToolTakesTheSameFilesForLevels) {
    const std::string shipped = CANDY_ASSET_DIR;
    for (const NamesCase& c : kCases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir tmp("level-names");
        const std::string root = tmp.path() + "/assets";
        fs::copy(shipped, root, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(root + "/gameLevel"))
            if (entry.is_regular_file()) fs::remove(entry.path());
        // Level 1's content under every name: only the name decides.
        for (const std::string& name : c.files)
            fs::copy_file(shipped + "/gameLevel/1.json", root + "/gameLevel/" + name);

        // The simulator, over the whole tree: each level once, with its seeds 1 and 2.
        const std::string out = tmp.path() + "/sim";
        const int simStatus =
            fixture::runCommand(fixture::program("candy-sim") + " --assets '" + root +
                                "' --runs 2 --jobs 2 --bot greedy --max-seconds 2 --progress none"
                                " --json '" +
                                out + ".json' > '" + out + ".txt' 2> '" + out + ".err'");
        const std::string simErr = fixture::readFile(out + ".err");
        EXPECT_EQ(simStatus, 0) << simErr;
        rapidjson::Document report;
        report.Parse(fixture::readFile(out + ".json").c_str());
        ASSERT_TRUE(report.IsObject() && report.HasMember("levels")) << simErr;
        std::set<int> played;
        for (const auto& level : report["levels"].GetArray()) {
            EXPECT_TRUE(played.insert(level["level"].GetInt()).second) << "level " << level["level"].GetInt();
            std::vector<int> seeds;
            for (const auto& r : level["results"].GetArray()) seeds.push_back(r["seed"].GetInt());
            EXPECT_EQ(seeds, (std::vector<int>{1, 2})) << "level " << level["level"].GetInt();
        }
        EXPECT_EQ(played, c.levels);

        // candy-lint.
        const std::string lint = tmp.path() + "/lint.txt";
        fixture::runCommand(fixture::program("candy-lint") + " --assets '" + root + "' > '" + lint +
                            "' 2>&1");
        const std::string lintOut = fixture::readFile(lint);
        EXPECT_NE(lintOut.find("max_level is 99 but gameLevel/" + std::string(c.missing) + " is missing"),
                  std::string::npos)
            << lintOut;

        // The editor's level list.
        LevelStore store(root + "/gameLevel");
        std::set<int> listed;
        for (const LevelStore::Entry& e : store.list()) listed.insert(e.number);
        EXPECT_EQ(listed, c.levels);

        // A file that is no level: the same words from both tools that look at the whole tree.
        for (const std::string& name : c.notLevels) {
            const std::string said = "gameLevel/" + name + ": not a level number";
            EXPECT_NE(lines(lintOut, said), "") << lintOut;
            EXPECT_NE(lines(simErr, said), "") << simErr;
        }
    }
}

TEST(LevelFileNames, OnlyTheGamesOwnSpellingIsALevel) {
    const struct {
        const char* name;
        int level;
    } cases[] = {
        {"2.json", 2},
        {"gameLevel/12.json", 12},
        {"/somewhere/drafts/100000.json", 100000},
        {"02.json", 0},
        {"0.json", 0},
        {"00.json", 0},
        {"+2.json", 0},
        {"-2.json", 0},
        {" 2.json", 0},
        {"2 .json", 0},
        {"2.JSON", 0},
        {"2.json.bak", 0},
        {"2", 0},
        {".json", 0},
        {"100001.json", 0},
        {"99999999999999999999.json", 0},
        {"1e3.json", 0},
        {"0x10.json", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CandyLevelData::levelOfFileName(c.name), c.level) << c.name;
        // Whatever is a level name is the very name the game opens for that level.
        if (c.level) {
            EXPECT_EQ("gameLevel/" + fs::path(c.name).filename().string(),
                      CandyLevelData::levelPath(c.level));
        }
    }
    EXPECT_EQ(CandyLevelData::levelNumberOf("7"), 7);
    EXPECT_EQ(CandyLevelData::levelNumberOf("07"), 0);
    EXPECT_EQ(CandyLevelData::levelNumberOf(""), 0);
}
