// Every shipped board step, played on its shipped level for many seeds: the demonstrated swap
// must teach what its text says (a plain line, a striped candy, a crate or ice hit), whatever
// the random pieces around it.
#include <rapidjson/document.h>

#include <fstream>
#include <set>
#include <sstream>

#include "TutorialTestSupport.h"
#include "board/CandyGameSubjoin.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Random.h"
#include "match/CanyGameObj.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

enum class Made { Nothing, Striped, Ball };

struct Demo {
    int level;
    int run;         // pieces in the line the swap makes
    Made made;       // the special it earns
    Cells crates;    // crate pieces it must hit
    Cells overlays;  // overlays (ice) it must hit
};

void useTables(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
    CandyGridData::destroyInstance();
    CandyGameObjData::destroyInstance();
    CandyGameSubjoinData::destroyInstance();
    ActionData::destroyInstance();
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

// The two "1" positions of the first board step of a shipped script.
Cells demonstratedSwap(int level) {
    // The asset folder's path is as long as the checkout's: only the file name has a fixed size.
    char name[40];
    std::snprintf(name, sizeof name, "/FileJSON/tutorial_%04d.json", level);
    std::ifstream in(std::string(CANDY_ASSET_DIR) + name);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    Cells out;
    if (!doc.IsObject() || !doc.HasMember("steps")) return out;
    for (const auto& step : doc["steps"].GetArray()) {
        if (!step.HasMember("disabledGemsArray")) continue;
        const auto& gems = step["disabledGemsArray"];
        for (int r = 0; r < (int)gems.Size(); ++r) {
            const std::string line = gems[r].GetString();
            for (int c = 0; c < (int)line.size(); ++c)
                if (line[c] == '1') out.emplace_back(r, c);
        }
        break;
    }
    return out;
}

class TutorialDemo : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        fixtureRoot = engine::FileUtils::getInstance()->getAssetRoot();
        useTables(CANDY_ASSET_DIR);
    }
    void TearDown() override {
        TutorialTest::TearDown();
        useTables(fixtureRoot);
    }
    // The shipped level's board on the running scene, wired as MatchTest::build wires its own.
    void buildShipped(int level) {
        if (board) {
            board->removeFromParentAndCleanup(true);
            scene->unschedule("board");
            engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(&touches);
        }
        show(CandyMapLayer::create(level, levelTutorial()));
    }
    std::string fixtureRoot;
};

std::string where(int r, int c) {
    return "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
}

}  // namespace

TEST_F(TutorialDemo, EveryDemonstratedSwapTeachesWhatItsTextSaysOnEverySeed) {
    const Demo demos[] = {
        {1, 3, Made::Nothing, {}, {}},                         // "line up three"
        {2, 4, Made::Striped, {}, {}},                         // "four makes a striped candy"
        {5, 3, Made::Nothing, {{6, 0}, {6, 1}}, {}},           // crates break next to a match
        {6, 3, Made::Nothing, {}, {{4, 3}, {4, 4}, {4, 5}}},   // ice breaks under a match
        {21, 3, Made::Nothing, {}, {{3, 1}, {3, 2}, {3, 3}}},  // double ice cracks under a match
        {24, 3, Made::Nothing, {}, {{6, 0}, {7, 0}}},          // caged candies still match
        {33, 3, Made::Nothing, {}, {}},                        // a line beside the walls
        {40, 3, Made::Nothing, {}, {{5, 0}, {6, 0}}},          // syrup washes away under a match
        {49, 3, Made::Nothing, {}, {}},                        // a line through a bomb candy
        {50, 3, Made::Nothing, {{3, 2}, {3, 3}, {3, 4}}, {}},  // double crates take a hit
        {59, 3, Made::Nothing, {}, {}},                        // a line through a clock candy
        {61, 3, Made::Nothing, {}, {}},                        // red candy on red tiles
    };
    std::set<int> covered;
    for (const Demo& demo : demos) {
        const Cells swap = demonstratedSwap(demo.level);
        ASSERT_EQ(swap.size(), 2u) << "level " << demo.level;
        covered.insert(demo.level);
        const int dr = swap[1].first - swap[0].first, dc = swap[1].second - swap[0].second;
        for (int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE("level " + std::to_string(demo.level) + " seed " + std::to_string(seed));
            engine::randomSeed(seed);
            buildShipped(demo.level);
            ASSERT_TRUE(settle());
            std::vector<engine::RefPtr<CanyGameObj>> crates;
            for (const auto& [r, c] : demo.crates) {
                ASSERT_NE(at(r, c), nullptr);
                ASSERT_TRUE(at(r, c)->getKey() == "G" || at(r, c)->getKey() == "H")
                    << "crate at " << where(r, c);
                crates.emplace_back(at(r, c));
            }
            std::vector<engine::RefPtr<CandyGameSubjoin>> ice;
            std::vector<int> iceLevels;
            for (const auto& [r, c] : demo.overlays) {
                ASSERT_NE(board->subjoinAt(r, c), nullptr) << "overlay at " << where(r, c);
                ice.emplace_back(board->subjoinAt(r, c));
                iceLevels.push_back(ice.back()->getLevel());
            }
            MatchTest::swap(swap[0].first, swap[0].second, dr, dc);
            ASSERT_TRUE(stepUntil(
                [&] {
                    for (int r = 0; r < board->getRows(); ++r)
                        for (int c = 0; c < board->getCols(); ++c)
                            if (hit(r, c)) return true;
                    return false;
                },
                120))
                << "the demonstrated swap made no line";
            // The first scan: the line, and the special its anchor piece turns into.
            int hits = 0, made = 0;
            Made kind = Made::Nothing;
            for (int r = 0; r < board->getRows(); ++r)
                for (int c = 0; c < board->getCols(); ++c) {
                    if (!hit(r, c)) continue;
                    ++hits;
                    const SkillType becomes = at(r, c)->getRemoveSkillType();
                    if (becomes == SKILL_NONE) continue;
                    ++made;
                    kind = becomes == SKILL_HOMOCHROMY ? Made::Ball : Made::Striped;
                }
            EXPECT_EQ(hits, demo.run);
            EXPECT_EQ(kind, demo.made);
            EXPECT_LE(made, 1);
            // What the line hits lands within half a second.
            seconds(0.5f);
            for (size_t i = 0; i < crates.size(); ++i) {
                const auto [r, c] = demo.crates[i];
                EXPECT_TRUE(crates[i]->getIsRemoveing() || crates[i]->getIsNeedRemove() ||
                            at(r, c) != crates[i].get())
                    << "crate at " << where(r, c) << " not hit";
            }
            for (size_t i = 0; i < ice.size(); ++i) {
                const auto [r, c] = demo.overlays[i];
                EXPECT_TRUE(ice[i]->getIsRemoveing() || ice[i]->getLevel() != iceLevels[i] ||
                            board->subjoinAt(r, c) != ice[i].get())
                    << "overlay at " << where(r, c) << " not hit";
            }
        }
    }
    // Every shipped script with a board step is in the table.
    CandyTutorialManager::destroyInstance();
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    for (int level : CandyTutorialManager::getInstance()->getTutorialLevels())
        if (!demonstratedSwap(level).empty()) {
            EXPECT_TRUE(covered.count(level)) << "level " << level;
        }
}
