// The shipped tutorials: every listed level has a playable script, its texts exist, and every
// demonstrated swap lines up a chain on the level's fixed pieces.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/UINameUtil.h"

namespace {
// Checks the shipped tutorial scripts against the shipped level boards by reading both as data,
// without playing a board. The fixture points the asset root at the shipped assets and drops the
// tutorial and text-name singletons, so that they are built afresh on that root. For each listed
// level the manager sets up its tutorial, then readJson parses the script and the board
// separately. Tap pages need existing texts, and board steps need a swap that makes a line where
// there was none.
rapidjson::Document readJson(const std::string& path) {
    std::ifstream in(std::string(CANDY_ASSET_DIR) + "/" + path);
    std::stringstream text;
    // A file that cannot be opened adds no text, so the parse fails and the document stays null,
    // which the test catches with IsObject().
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    return doc;
}

bool plain(const std::string& key) {
    return key.size() == 1 && key[0] >= 'A' && key[0] <= 'F';
}

// The colour a piece code matches as: a plain colour, or one carrying a bomb or clock ("A#B").
std::string colourOf(const std::string& code) {
    // "A#B" counts as "A", while "G#B" comes back whole because "G" is not plain, and so it never
    // joins a line.
    return code.size() == 3 && code[1] == '#' && plain(code.substr(0, 1)) ? code.substr(0, 1) : code;
}

// Whether (r, c) is part of a line of three or more equal plain pieces.
bool inChain(const std::vector<std::vector<std::string>>& g, int r, int c) {
    const std::string k = colourOf(g[r][c]);
    if (!plain(k)) return false;
    // Counts the piece itself, then walks away from it in both directions until the edge or
    // another colour: from the middle of A A A that is 1 + 1 + 1 = 3.
    auto run = [&](int dr, int dc) {
        int n = 1;
        for (int s : {-1, 1})
            for (int i = 1;; ++i) {
                const int rr = r + s * dr * i, cc = c + s * dc * i;
                // The bounds come first because the indexing after them relies on them. The width
                // is taken per row, so rows may differ in length.
                if (rr < 0 || cc < 0 || rr >= (int)g.size() || cc >= (int)g[rr].size() ||
                    colourOf(g[rr][cc]) != k)
                    break;
                ++n;
            }
        return n;
    };
    return run(0, 1) >= 3 || run(1, 0) >= 3;
}
}  // namespace

class TutorialContent : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot = engine::FileUtils::getInstance()->getAssetRoot();
        engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
        CandyTutorialManager::destroyInstance();
        UINameUtil::destroyInstance();
        UINameUtil::sharedUINameUtil()->initData();
    }
    void TearDown() override {
        // Drops what was loaded for the shipped assets, so that a later test does not pick it up
        // once the old root is back.
        CandyTutorialManager::destroyInstance();
        UINameUtil::destroyInstance();
        engine::FileUtils::getInstance()->setAssetRoot(previousRoot);
    }
    std::string previousRoot;
};

TEST_F(TutorialContent, EveryScriptPlaysAndEveryDemonstratedSwapMakesAChain) {
    CandyTutorialManager* manager = CandyTutorialManager::getInstance();
    const std::vector<int> levels = manager->getTutorialLevels();
    ASSERT_FALSE(levels.empty());
    int boardSteps = 0;
    for (int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        manager->InitTutorialData(level);
        EXPECT_TRUE(manager->getIsTutorial());

        char path[64];
        std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
        const rapidjson::Document script = readJson(path);
        ASSERT_TRUE(script.IsObject());
        // The script's number is padded to four digits, the board's is not: level 7 has
        // tutorial_0007.json but 7.json.
        const rapidjson::Document board = readJson("gameLevel/" + std::to_string(level) + ".json");
        ASSERT_TRUE(board.IsObject());
        std::vector<std::vector<std::string>> pieces;
        for (const auto& row : board["board"]["pieces"].GetArray()) {
            pieces.emplace_back();
            for (const auto& code : row.GetArray()) pieces.back().push_back(code.GetString());
        }
        auto named = [&](const rapidjson::Value& key) {
            EXPECT_FALSE(UINameUtil::sharedUINameUtil()->getUIName(key.GetString()).empty())
                << key.GetString();
        };
        for (const auto& step : script["steps"].GetArray()) {
            if (step.HasMember("tapLayer")) {
                ASSERT_GT(step["tapLayer"]["tutorialText"].Size(), 0u);
                for (const auto& page : step["tapLayer"]["tutorialText"].GetArray()) named(page);
                if (step["tapLayer"].HasMember("GridCoord")) {
                    const auto& at = step["tapLayer"]["GridCoord"];
                    ASSERT_EQ(at.Size(), 2u);
                    const int r = at[0].GetInt(), c = at[1].GetInt();
                    ASSERT_TRUE(r >= 0 && r < (int)pieces.size() && c >= 0 && c < (int)pieces[r].size());
                    EXPECT_NE(pieces[r][c], " ") << "\"GridCoord\" names a position that holds a piece";
                }
                continue;
            }
            ++boardSteps;
            if (step.HasMember("hintOverlay")) named(step["hintOverlay"]["tutorialText"]);
            const auto& gems = step["disabledGemsArray"];
            ASSERT_EQ(gems.Size(), pieces.size());
            std::vector<std::pair<int, int>> swap;
            for (int r = 0; r < (int)gems.Size(); ++r) {
                const std::string line = gems[r].GetString();
                // The mask has to match the board cell for cell, because its positions index
                // pieces below.
                ASSERT_EQ(line.size(), pieces[r].size());
                for (int c = 0; c < (int)line.size(); ++c)
                    if (line[c] == '1') swap.emplace_back(r, c);
            }
            ASSERT_EQ(swap.size(), 2u);
            const auto [r1, c1] = swap[0];
            const auto [r2, c2] = swap[1];
            // (2, 2) and (3, 2) give 1 + 0 = 1, while a diagonal pair would give 2.
            EXPECT_EQ(std::abs(r1 - r2) + std::abs(c1 - c2), 1) << "the swap is between neighbours";
            // This looks at the raw code, so a bomb or clock piece such as "A#B" may stand in the
            // line but may not be one of the two swapped.
            EXPECT_TRUE(plain(pieces[r1][c1]) && plain(pieces[r2][c2])) << "the swapped pieces are fixed";
            std::vector<std::vector<std::string>> after = pieces;
            std::swap(after[r1][c1], after[r2][c2]);
            // Only these two cells changed, so a new line has to run through one of them.
            EXPECT_TRUE(inChain(after, r1, c1) || inChain(after, r2, c2));
            for (int r = 0; r < (int)pieces.size(); ++r)
                for (int c = 0; c < (int)pieces[r].size(); ++c)
                    EXPECT_FALSE(inChain(pieces, r, c)) << "no chain before the swap at " << r << "," << c;
        }
    }
    // If every step were a tap page, none of the swap checks above would have run.
    EXPECT_GT(boardSteps, 0);
}
