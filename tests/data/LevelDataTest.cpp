#include <gtest/gtest.h>

#include "DataFixture.h"

namespace {

const std::string kFixtures = CANDY_FIXTURE_DIR;

std::vector<std::string> keysOf(const std::vector<targetNum>& v) {
    std::vector<std::string> out;
    for (const targetNum& t : v) out.push_back(t.key + "=" + std::to_string(t.num));
    return out;
}

class LevelDataTest : public ::testing::Test {
protected:
    void SetUp() override { reloadTablesFrom(kFixtures + "/data"); }
    CandyLevelData* level() { return CandyLevelData::getInstance(); }
};

TEST_F(LevelDataTest, FreshModelIsEmpty) {
    CandyLevelData* m = level();
    EXPECT_TRUE(m->tiles.empty());
    EXPECT_EQ(m->GetViewSize(), engine::Size(0, 0));
    EXPECT_EQ(m->targetType, 0);
    EXPECT_EQ(m->GetGridTileById(0), "");
}

TEST_F(LevelDataTest, CollectLevelReadsEveryMemberInTableOrder) {
    level()->InitLveleData(1);
    CandyLevelData* m = level();
    EXPECT_EQ(m->GetViewSize(), engine::Size(3, 2));
    EXPECT_EQ(m->pieces, (std::vector<std::string>{"A", "B", "C", "@", " ", "Z"}));
    EXPECT_EQ(m->tiles.size(), 6u);
    EXPECT_EQ(m->subjoins.size(), 6u);
    EXPECT_EQ(m->GetGridTileById(5), "X");
    EXPECT_EQ(m->GetGridTileById(6), "");
    EXPECT_EQ(m->GetGridTileById(-1), "");
    EXPECT_EQ(m->levelType, 2);
    EXPECT_EQ(m->levelCondition, 60);
    EXPECT_EQ(m->targetType, 2);
    // "B": 0 dropped, unknown "Nope" ignored.
    ASSERT_EQ(keysOf(m->pieceTargets), (std::vector<std::string>{"A=12"}));
    EXPECT_EQ(m->pieceTargets[0].name, "Candy_A");
    // Table order, not file order; zero weights kept.
    ASSERT_EQ(m->spawnWeights.size(), 3u);
    EXPECT_EQ(m->spawnWeights[0].key, "A");
    EXPECT_EQ(m->spawnWeights[0].weight, 3);
    EXPECT_EQ(m->spawnWeights[1].key, "C");
    EXPECT_EQ(m->spawnWeights[2].key, "F");
    EXPECT_EQ(m->spawnWeights[2].weight, 0);
    ASSERT_EQ(m->actionChances.size(), 2u);
    EXPECT_EQ(m->actionChances[0].key, "B");
    EXPECT_EQ(m->actionChances[0].chance, 3);
    EXPECT_EQ(m->actionChances[1].key, "T");
    EXPECT_EQ(m->masteryScores[0], 100);
    EXPECT_EQ(m->masteryScores[2], 300);

    // Loading the same level again gives the same model.
    std::vector<std::string> pieces = m->pieces;
    level()->InitLveleData(1);
    EXPECT_EQ(m->pieces, pieces);
    EXPECT_EQ(m->spawnWeights.size(), 3u);
    EXPECT_EQ(m->pieceTargets.size(), 1u);
}

TEST_F(LevelDataTest, MinusOneCountsPieceCodesByFirstCharacter) {
    level()->InitLveleData(2);
    EXPECT_EQ(level()->GetViewSize(), engine::Size(7, 9));  // 7 columns, 9 rows
    EXPECT_EQ(keysOf(level()->pieceTargets), (std::vector<std::string>{"A=2"}));  // "A" and "A#B"
}

TEST_F(LevelDataTest, MinusOneSkipsPieceCodesWhoseCellLookupIsABarrier) {
    // Here the cell table has a barrier row keyed "A": the code "A" no longer counts, while
    // "A#B" (no such cell kind, so the plain last row) still does.
    engine::FileUtils::getInstance()->setAssetRoot(kFixtures + "/data-barriercells");
    CandyGridData::destroyInstance();
    CandyGridData::SharedGridData()->initData();
    level()->InitLveleData(2);
    EXPECT_EQ(keysOf(level()->pieceTargets), (std::vector<std::string>{"A=1"}));
}

TEST_F(LevelDataTest, MinusOneCountsCellCodesByFirstCharacter) {
    level()->InitLveleData(1);
    level()->InitLveleData(3);
    CandyLevelData* m = level();
    // "1", "12" and "1x" count for "1"; "W": 0 is dropped; order follows the cell table.
    EXPECT_EQ(keysOf(m->cellTargets), (std::vector<std::string>{"1=3", "X=4"}));
    EXPECT_EQ(m->cellTargets[0].name, "Candy_jelly");
    // The piece targets of the previous level are left as they were.
    EXPECT_EQ(keysOf(m->pieceTargets), (std::vector<std::string>{"A=12"}));
    EXPECT_TRUE(m->spawnWeights.empty());
    EXPECT_TRUE(m->actionChances.empty());
}

TEST_F(LevelDataTest, RejectedFilesLeaveThePreviousLevelWithALogLine) {
    level()->InitLveleData(1);
    struct Case {
        int level;
        const char* fault;
    } cases[] = {
        {4, "not a JSON object"},
        {5, "not valid JSON"},
        {6, "\"pieces\" holds 4 codes, 6 needed"},
        {7, "more than 81"},
        {404, "cannot be read"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        level()->InitLveleData(c.level);
        std::string file = "gameLevel/" + std::to_string(c.level) + ".json";
        EXPECT_TRUE(log.has(file, c.fault)) << file;
        EXPECT_EQ(level()->GetViewSize(), engine::Size(3, 2)) << file;
        EXPECT_EQ(level()->pieces.size(), 6u) << file;
        EXPECT_EQ(level()->targetType, 2) << file;
        EXPECT_EQ(level()->masteryScores[1], 200) << file;
    }
}

TEST_F(LevelDataTest, MissingMembersReadAsZeroAndEmptyLists) {
    level()->InitLveleData(1);
    LogCapture log;
    level()->InitLveleData(8);
    EXPECT_TRUE(log.has("gameLevel/8.json", "the board has no positions"));
    CandyLevelData* m = level();
    EXPECT_EQ(m->GetViewSize(), engine::Size(0, 0));
    EXPECT_TRUE(m->tiles.empty());
    EXPECT_TRUE(m->pieces.empty());
    EXPECT_TRUE(m->spawnWeights.empty());
    EXPECT_TRUE(m->actionChances.empty());
    EXPECT_EQ(m->levelType, 0);
    EXPECT_EQ(m->targetType, 0);
    EXPECT_EQ(m->masteryScores[0], 0);
}

TEST_F(LevelDataTest, WrongTypesKeepPositionsAndAreReported) {
    LogCapture log;
    level()->InitLveleData(9);
    CandyLevelData* m = level();
    EXPECT_EQ(m->pieces, (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(m->levelType, 0);  // "1" is a string
    EXPECT_EQ(m->scoreTarget, 500);
    EXPECT_TRUE(log.has("gameLevel/9.json", "not a string"));
    EXPECT_TRUE(log.has("gameLevel/9.json", "\"levelTpye\" is not an integer"));
}

}  // namespace
