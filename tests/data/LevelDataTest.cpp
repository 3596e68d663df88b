#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DataFixture.h"
#include "support/TempDir.h"

namespace {

const std::string kFixtures = CANDY_FIXTURE_DIR;

// Flattens targets to "key=number" strings, so that one comparison checks keys, numbers and order
// together: key A with 12 becomes "A=12". The name is not part of it and needs its own check.
std::vector<std::string> keysOf(const std::vector<targetNum>& v) {
    std::vector<std::string> out;
    for (const targetNum& t : v) out.push_back(t.key + "=" + std::to_string(t.num));
    return out;
}

class LevelDataTest : public ::testing::Test {
protected:
    void SetUp() override { reloadTablesFrom(kFixtures + "/data"); }
    // Asks for the instance on each call, because reloadTablesFrom destroys the previous one.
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
    // Blank and unusual codes keep their slot in the list. Dropping one would shift the cells
    // behind it and break the rule that there are columns times rows codes.
    EXPECT_EQ(m->pieces, (std::vector<std::string>{"A", "B", "C", "@", " ", "Z"}));
    EXPECT_EQ(m->tiles.size(), 6u);
    EXPECT_EQ(m->subjoins.size(), 6u);
    EXPECT_EQ(m->GetGridTileById(5), "X");
    // A 3 x 2 board has ids 0 to 5, so 6 and -1 lie just outside either end and must read as an
    // empty code.
    EXPECT_EQ(m->GetGridTileById(6), "");
    EXPECT_EQ(m->GetGridTileById(-1), "");
    EXPECT_EQ(m->levelType, LEVEL_TIME);
    EXPECT_EQ(m->levelCondition, 60);
    EXPECT_EQ(m->targetType, TARGET_PIECES);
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
    // The lists have to be replaced, not appended to, or there would now be 12 pieces and 6
    // weights. The load refills the same instance, so m stays usable.
    level()->InitLveleData(1);
    EXPECT_EQ(m->pieces, pieces);
    EXPECT_EQ(m->spawnWeights.size(), 3u);
    EXPECT_EQ(m->pieceTargets.size(), 1u);
}

// A target number of -1 is replaced by the number of matching codes on the board, so the expected
// value depends on the level's layout.
TEST_F(LevelDataTest, MinusOneCountsPieceCodesByFirstCharacter) {
    level()->InitLveleData(2);
    EXPECT_EQ(level()->GetViewSize(), engine::Size(7, 9));                        // 7 columns, 9 rows
    EXPECT_EQ(keysOf(level()->pieceTargets), (std::vector<std::string>{"A=2"}));  // "A" and "A#B"
}

TEST_F(LevelDataTest, MinusOneSkipsPieceCodesWhoseCellLookupIsABarrier) {
    // Here the cell table has a barrier row keyed "A": the code "A" no longer counts, while
    // "A#B" (no such cell kind, so the plain last row) still does.
    engine::FileUtils::getInstance()->setAssetRoot(kFixtures + "/data-barriercells");
    // Only the cell table is rebuilt; the piece table is still the one from SetUp, which leaves
    // the barrier row as the table difference behind the lower count. The next test's SetUp puts
    // the root back.
    CandyGridData::destroyInstance();
    CandyGridData::SharedGridData()->initData();
    level()->InitLveleData(2);
    EXPECT_EQ(keysOf(level()->pieceTargets), (std::vector<std::string>{"A=1"}));
}

TEST_F(LevelDataTest, MinusOneCountsCellCodesByFirstCharacter) {
    // Level 1 goes first so that its piece targets, weights and chances are there for level 3 to
    // keep or clear.
    level()->InitLveleData(1);
    level()->InitLveleData(3);
    CandyLevelData* m = level();
    // "1", "12" and "1x" count for "1"; "W": 0 is dropped; order follows the cell table.
    EXPECT_EQ(keysOf(m->cellTargets), (std::vector<std::string>{"1=3", "X=4"}));
    EXPECT_EQ(m->cellTargets[0].name, "Candy_jelly");
    // The piece targets of the previous level are left as they were.
    EXPECT_EQ(keysOf(m->pieceTargets), (std::vector<std::string>{"A=12"}));
    // Weights and chances are emptied by the load, though level 1 had three and two of them. Piece
    // targets are not, so a filled pieceTargets does not prove that the current level asks for
    // pieces.
    EXPECT_TRUE(m->spawnWeights.empty());
    EXPECT_TRUE(m->actionChances.empty());
}

TEST_F(LevelDataTest, RejectedFilesLeaveThePreviousLevelWithALogLine) {
    level()->InitLveleData(1);
    struct Case {
        int level;
        const char* fault;
    } cases[] = {
        {4, "not a JSON object"}, {5, "not valid JSON"},   {6, "\"pieces\" holds 4 codes, 6 needed"},
        {7, "more than 81"},      {404, "cannot be read"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a line logged by an earlier file cannot satisfy
        // this check.
        LogCapture log;
        level()->InitLveleData(c.level);
        std::string file = "gameLevel/" + std::to_string(c.level) + ".json";
        EXPECT_TRUE(log.has(file, c.fault)) << file;
        // Loading is all or nothing. The board size, a list, the target type and a score are
        // sampled, so a load that stored some members before it met the fault would show here. As
        // no case loads, level 1 stays the reference throughout.
        EXPECT_EQ(level()->GetViewSize(), engine::Size(3, 2)) << file;
        EXPECT_EQ(level()->pieces.size(), 6u) << file;
        EXPECT_EQ(level()->targetType, TARGET_PIECES) << file;
        EXPECT_EQ(level()->masteryScores[1], 200) << file;
    }
}

// A table row repeated under the same key is never found by a lookup, which stops at the first:
// the level takes each kind once too (one objective entry, one spawn weight, one action chance),
// from the first row, however often the row repeats.
TEST_F(LevelDataTest, RepeatedTableRowsCountOnceAsTheirFirstRow) {
    const fixture::TempDir tmp("candy-dup-rows");
    ASSERT_EQ(std::system(("cp -r '" + kFixtures + "/data/.' '" + tmp.path() + "'").c_str()), 0);
    // Each repeat right after its first row, changed so a repeat taken instead would show.
    auto repeat = [&](const std::string& table, const std::string& row, const std::string& from,
                      const std::string& to, int times) {
        const std::string path = tmp / ("FileCSV/" + table);
        std::string text = fixture::readFile(path);
        const size_t at = text.find(row);
        ASSERT_NE(at, std::string::npos) << row;
        std::string copy = row;
        copy.replace(copy.find(from), from.size(), to);
        std::string copies;
        for (int i = 0; i < times; ++i) copies += copy + "\n";
        text.insert(at + row.size() + 1, copies);
        fixture::writeFile(path, text);
    };
    repeat("CandyGameObj.csv", "A,1,Candy_A,Y", "Candy_A", "Candy_again", 500);
    repeat("CandyGrid.csv", "1,Candy_jelly,N", "Candy_jelly", "Candy_again", 3);
    repeat("CandyGrid.csv", "X,Candy_cell,N", "Candy_cell", "Candy_again", 3);
    repeat("CandyAction.csv", "B,fx_zhadan", "fx_zhadan", "fx_again", 3);
    reloadTablesFrom(tmp.path());
    ASSERT_GT(CandyGameObjData::SharedGameObjData()->GetOBJData().size(), 500u);

    level()->InitLveleData(1);
    ASSERT_EQ(keysOf(level()->pieceTargets), (std::vector<std::string>{"A=12"}));
    EXPECT_EQ(level()->pieceTargets[0].name, "Candy_A");
    ASSERT_EQ(level()->spawnWeights.size(), 3u);
    EXPECT_EQ(level()->spawnWeights[0].key, "A");
    ASSERT_EQ(level()->actionChances.size(), 2u);
    EXPECT_EQ(level()->actionChances[0].key, "B");
    level()->InitLveleData(3);
    ASSERT_EQ(keysOf(level()->cellTargets), (std::vector<std::string>{"1=3", "X=4"}));
    EXPECT_EQ(level()->cellTargets[0].name, "Candy_jelly");
    EXPECT_EQ(level()->cellTargets[1].name, "Candy_cell");
}

TEST_F(LevelDataTest, MissingMembersReadAsZeroAndEmptyLists) {
    // Without level 1 loaded before, the zeros and empty lists below could simply be those of a
    // fresh model.
    level()->InitLveleData(1);
    LogCapture log;
    level()->InitLveleData(8);
    // Unlike the rejected files, this one is reported and still takes effect: the size falls from
    // 3 x 2 to 0 x 0.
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
    // An entry of the wrong type becomes an empty code instead of being skipped, since its index
    // in the list is its position on the board.
    EXPECT_EQ(m->pieces, (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(m->levelType, 0);  // "1" is a string
    // One unreadable member does not stop the others from being read.
    EXPECT_EQ(m->scoreTarget, 500);
    EXPECT_TRUE(log.has("gameLevel/9.json", "not a string"));
    EXPECT_TRUE(log.has("gameLevel/9.json", "\"levelTpye\" is not an integer"));
}

// The level inputs that once crashed the game, overflowed or never ended (kept in the fuzz
// corpus): each is refused or loaded with its numbers bounded, and the fault is said.
class LevelInputTest : public ::testing::Test {
protected:
    void SetUp() override { reloadTablesFrom(CANDY_ASSET_DIR); }
    // The tables outlive the test, so the small tree is put back for whatever runs next.
    void TearDown() override { reloadTablesFrom(kFixtures + "/data"); }
    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, which the
    // table test catches with its own assertion before the text is parsed.
    static std::string corpus(const std::string& name) {
        std::ifstream in(kFixtures + "/../fuzz/corpus/level/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LevelInputTest, FoundInputsAreRefusedOrBoundedWithTheirFault) {
    struct Case {
        const char* file;
        bool loads;
        const char* fault;  // in the error, or in a warning of a loaded level
    } cases[] = {
        {"regress-nested-150000.json", false, "nested more than 200 deep"},
        {"regress-board-65536.json", false, "65536 x 65536"},
        {"regress-spawn-int-max.json", true, "\"gemSpawnChance.A\" is 2147483647, outside"},
        {"regress-one-kind.json", true, "spawns only 1 kind that matches (A)"},
        {"regress-two-kinds.json", true, "spawns only 2 kinds that match (A, B)"},
        {"regress-all-walls.json", true, "every tile is a wall or void"},
        {"regress-numbers-out-of-range.json", true, "\"levelCondition\" is 2147483647, outside"},
    };
    for (const Case& c : cases) {
        const std::string text = corpus(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_EQ(CandyLevelData::getInstance()->loadText(text, &error, &warnings), c.loads)
            << c.file << ": " << error;
        // Joining the error and the warnings lets one search serve refused and loaded inputs
        // alike; which of the two happened is already checked above.
        std::string said = error;
        for (const std::string& w : warnings) said += "\n" + w;
        EXPECT_NE(said.find(c.fault), std::string::npos) << c.file << " said:\n" << said;
    }
    // Clamped numbers leave room for the sums the game makes of them.
    CandyLevelData* level = CandyLevelData::getInstance();
    ASSERT_TRUE(level->loadText(corpus("regress-spawn-int-max.json"), nullptr));
    // Summed in 64 bits, so that the check cannot overflow itself: two unclamped weights of
    // 2147483647 would make 4294967294.
    long long total = 0;
    for (const ObjProb& w : level->spawnWeights) total += w.weight;
    EXPECT_LT(total, 2147483647LL);
    ASSERT_TRUE(level->loadText(corpus("regress-numbers-out-of-range.json"), nullptr));
    EXPECT_LE(level->levelCondition, 9999);
    EXPECT_GE(level->masteryScores[0], 0);
    // With scores held to 1000000000, even the sum of two, 2000000000, still fits a 32-bit int.
    EXPECT_LE(level->masteryScores[2], 1000000000);
}

TEST_F(LevelInputTest, AHugeLevelCountIsBoundedToTheLevelsThatExist) {
    LogCapture log;
    const fixture::TempDir tmp("candy-maxlevel");
    const std::string& dir = tmp.path();
    std::system(
        ("cp -r '" CANDY_ASSET_DIR "/FileCSV' '" CANDY_ASSET_DIR "/gameLevel' '" + dir + "/'").c_str());
    // The row is appended so that tail -1 can pick it up below. The command then writes the
    // header, this row and the remaining rows without any older max_level. The temporary stream
    // closes at the end of this statement, so the row is on disk before the shell reads the file.
    std::ofstream(dir + "/FileCSV/Candyconfig.csv", std::ios::app) << "max_level,10000000,\n";
    // The first row of a key wins: put the huge value first.
    std::system(("cd '" + dir +
                 "/FileCSV' && (head -1 Candyconfig.csv; tail -1 Candyconfig.csv; "
                 "sed '1d;$d' Candyconfig.csv | grep -v '^max_level,') > c && mv c Candyconfig.csv")
                    .c_str());
    reloadTablesFrom(dir);
    // Two separate bounds: the configured number is cut to kMaxLevels, while the count of
    // available levels follows the files and must be updated here when levels are added.
    EXPECT_EQ(CandyConfigData::SharedConfigData()->getMaxLevel(), CandyConfigData::kMaxLevels);
    EXPECT_TRUE(log.has("max_level 10000000"));
    EXPECT_EQ(CandyLevelData::availableLevelCount(), 99);  // the shipped level files
}

}  // namespace
