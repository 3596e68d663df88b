// What candy-sim reads once, before its runs fork and share it.
#include <gtest/gtest.h>

#include "SimRun.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/storage/FileUtils.h"
#include "support/FixtureTree.h"

namespace {

// The shipped content instead of this program's board fixture, which is put back after.
class SimSharedContent : public ::testing::Test {
protected:
    // Instances filled earlier in this process would otherwise survive, and the test would see
    // their content rather than what simLoadSharedContent reads.
    void SetUp() override { forget(); }
    void TearDown() override {
        // Keeping is switched off and the tables dropped before the fixture tree returns, so that
        // later tests read their own board's tables.
        engine::FileUtils::getInstance()->setKeepContent(false);
        forget();
        fixture::useTree(fixtureRoot);
    }
    static void forget() {
        CandyGridData::destroyInstance();
        CandyGameObjData::destroyInstance();
        CandyGameSubjoinData::destroyInstance();
        ActionData::destroyInstance();
        engine::ArmatureDataManager::getInstance()->clear();
    }
    // Initialised when the fixture object is built, before SetUp and the test body, so it holds
    // the root in use before the shipped content is loaded.
    const std::string fixtureRoot = engine::FileUtils::getInstance()->getAssetRoot();
};

}  // namespace

TEST_F(SimSharedContent, TablesAndTheBoardsAnimationsAreReadBeforeTheRuns) {
    simLoadSharedContent(CANDY_ASSET_DIR);
    const auto& pieces = CandyGameObjData::SharedGameObjData()->GetOBJData();
    const auto& cells = CandyGridData::SharedGridData()->GetGridData();
    const auto& overlays = CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData();
    const auto& actions = ActionData::SharedActionData()->GetActionData();
    // An empty table would let its loop below pass without checking a single file.
    ASSERT_FALSE(pieces.empty());
    ASSERT_FALSE(cells.empty());
    ASSERT_FALSE(overlays.empty());
    ASSERT_FALSE(actions.empty());
    // Every animation file a table names is parsed here, not again in each run.
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    // Counts the names really checked; the final expectation fails if every entry was skipped.
    size_t named = 0;
    auto loaded = [&](const std::string& file) {
        // "N" and the empty string are not treated as file names, so they are neither looked up
        // nor counted.
        if (file == "N" || file.empty()) return;
        ++named;
        EXPECT_TRUE(armatures->isFileLoaded(file)) << file;
    };
    for (const auto& o : pieces)
        if (o.key != "Z") loaded(o.armatureFile);
    for (const auto& g : cells) loaded(g.armatureFile);
    for (const auto& s : overlays) loaded(s.armatureFile);
    for (const auto& a : actions) loaded(a.armatureFile);
    EXPECT_GT(named, 0u);
}
