/*
 * Checks the CSV reader and the shared game tables against folders of fixture files. The reader
 * tests call HCSVFile directly; the table tests call reloadTablesFrom with a folder and then ask
 * the shared instances for records by key. Those instances outlive a single test, so a table test
 * starts with its own reload and depends on nothing an earlier one left behind. LogCapture has to
 * exist before the read whose log line is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataFixture.h"
#include "data/HCSVFile.h"
#include "support/TempDir.h"

namespace {

const std::string kFixtures = CANDY_FIXTURE_DIR;

// Quotes may open and close inside a field: in "a""b"c the doubled quote becomes one quote and the
// c after the closing quote joins the same field, giving a"bc. An empty line has no fields, while
// a lone pair of quotes is one empty field.
TEST(HCSVFileTest, SplitsLinesTheKernighanPikeWay) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"A,\"x,y\",3", {"A", "x,y", "3"}},
        {"\"a\"\"b\"c,d", {"a\"bc", "d"}},
        {"A,B,", {"A", "B", ""}},
        {"A,B\r", {"A", "B\r"}},
        {",", {"", ""}},
        {"\"\"", {""}},
        {"\"unterminated,still one", {"unterminated,still one"}},
        {"plain", {"plain"}},
        {"", {}},
    };
    HCSVFile csv;
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        // The return value must agree with the number of fields stored.
        EXPECT_EQ(csv.split(fields, c.line), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(fields, c.fields) << c.line;
    }
}

TEST(HCSVFileTest, LineSplittingSkipsEmptyLinesAndKeepsCarriageReturns) {
    HCSVFile csv;
    std::vector<std::string> lines;
    csv.StringSplit("\n\nh1,h2\r\n\nx,y\r\nlast", lines, '\n');
    EXPECT_EQ(lines, (std::vector<std::string>{"h1,h2\r", "x,y\r", "last"}));
}

TEST(HCSVFileTest, CellsAndSearchesOutsideTheTableAreEmpty) {
    LogCapture log;
    engine::FileUtils::getInstance()->setAssetRoot(kFixtures + "/data");
    HCSVFile csv;
    ASSERT_TRUE(csv.openFile("FileCSV/CandyGameObj.csv"));
    EXPECT_EQ(csv.getRows(), 6);  // the empty line is skipped
    EXPECT_EQ(csv.getCols(), 23);
    // Row first, then column, both counted from zero; row 0 is the header.
    EXPECT_STREQ(csv.getData(3, 1), "9");
    EXPECT_STREQ(csv.getData(3, 5), "");  // short line
    EXPECT_STREQ(csv.getData(99, 0), "");
    // Searches one row for a cell's text and returns its column; -1 stands both for no match and
    // for a row past the end.
    EXPECT_EQ(csv.findColsData(0, "C"), 4);
    EXPECT_EQ(csv.findColsData(0, "nope"), -1);
    EXPECT_EQ(csv.findColsData(40, "C"), -1);

    HCSVFile missing;
    EXPECT_FALSE(missing.openFile("FileCSV/Absent.csv"));
    EXPECT_EQ(missing.getRows(), 0);
    EXPECT_TRUE(log.has("FileCSV/Absent.csv"));
}

TEST(TablesTest, RecordsTakeTheirColumnsAndLookupsFallBackToTheLastRow) {
    reloadTablesFrom(kFixtures + "/data");
    CandyGameObjData* objs = CandyGameObjData::SharedGameObjData();
    ASSERT_EQ(objs->GetOBJData().size(), 5u);  // header skipped
    OBJ b = objs->GetOBJByKey("B");
    EXPECT_EQ(b.colour, "2");
    EXPECT_EQ(b.animName, "Candy_B");
    EXPECT_EQ(b.armatureFile, "Effects/armB/armB.ExportJson");
    EXPECT_EQ(b.scoreColour, "255;0;0");
    EXPECT_EQ(b.armatureName, "armB");  // column 22; column 21 skipped
    OBJ q = objs->GetOBJByKey("Q");
    EXPECT_EQ(q.colour, "9");
    EXPECT_EQ(q.canMatch, "");  // missing columns read empty
    // F is the key of the last row. An unknown key yields a filled record, so a caller that must
    // detect a miss has to compare the key.
    EXPECT_EQ(objs->GetOBJByKey("Nope").key, "F");
    EXPECT_EQ(objs->GetOBJByKey("").key, "F");
    EXPECT_EQ(objs->GetOBJByKey("AB").key, "F");  // exact match only

    Grid cell = CandyGridData::SharedGridData()->GetGridByKey("1");
    EXPECT_EQ(cell.turnsInto, "X");
    EXPECT_EQ(cell.removeSound, "jellyBreak");
    EXPECT_EQ(cell.armatureName, "jelly");  // column 11; 9 and 10 skipped
    EXPECT_EQ(CandyGridData::SharedGridData()->GetGridByKey("Q").key, "X");

    Subjoin ice = CandyGameSubjoinData::SharedGameSubjoinData()->GetSubjoinForKey("I");
    EXPECT_EQ(ice.hitsPiece, "Y");
    EXPECT_EQ(ice.removeSound, "iceBreak");
    EXPECT_EQ(ice.armatureName, "ice");  // column 13

    ObjAction bomb = ActionData::SharedActionData()->GetObjActionByKey("B");
    EXPECT_EQ(bomb.armatureName, "fx_zhadan");
    EXPECT_EQ(bomb.armatureFile, "N");
    EXPECT_EQ(ActionData::SharedActionData()->GetObjActionByKey("LIUXING").key, "T");
}

TEST(TablesTest, NarrowFileLeavesArmatureNameEmptyAndMissingFileGivesEmptyRecords) {
    LogCapture log;
    reloadTablesFrom(kFixtures + "/data-narrow");
    OBJ a = CandyGameObjData::SharedGameObjData()->GetOBJByKey("A");
    EXPECT_EQ(a.scoreColour, "255;0;0");
    EXPECT_EQ(a.armatureName, "");

    // No cell table in this tree: empty table, empty records, a log line naming the file.
    EXPECT_TRUE(CandyGridData::SharedGridData()->GetGridData().empty());
    // With no rows there is no last row to fall back on, so the lookup returns a record whose
    // strings are empty.
    Grid none = CandyGridData::SharedGridData()->GetGridByKey("X");
    EXPECT_EQ(none.key, "");
    EXPECT_EQ(none.isBarrier, "");
    EXPECT_TRUE(log.has("FileCSV/CandyGrid.csv"));
    EXPECT_EQ(CandyConfigData::SharedConfigData()->getValueByKey("speed"), "");
}

TEST(TablesTest, InitDataLoadsOnlyOnce) {
    reloadTablesFrom(kFixtures + "/data");
    // The root moves before the second initData, so a real second read would go to the other
    // folder.
    engine::FileUtils::getInstance()->setAssetRoot(kFixtures + "/data-narrow");
    CandyGameObjData::SharedGameObjData()->initData();
    EXPECT_EQ(CandyGameObjData::SharedGameObjData()->GetOBJData().size(), 5u);
}

TEST(TablesTest, ConfigFirstRowWinsForTextLastRowWinsForPrices) {
    reloadTablesFrom(kFixtures + "/data");
    // Marks both prices after the reload and before the table is fetched: 45 and 0 below then
    // prove that the load wrote them.
    CandyConfigData::gold[0] = CandyConfigData::gold[3] = -1;
    CandyConfigData* cfg = CandyConfigData::SharedConfigData();
    EXPECT_EQ(cfg->getValueByKey("speed"), "2");
    EXPECT_EQ(cfg->getValueByKey("chuizi"), "Hammer, big");
    EXPECT_EQ(cfg->getValueByKey("missing"), "");
    EXPECT_EQ(CandyConfigData::gold[0], 45);
    EXPECT_EQ(CandyConfigData::gold[3], 0);  // "lots" is not a number
}

}  // namespace

namespace {
// armatureName is the last column, index 22, so it is the field that would keep a trailing
// carriage return. StringSplit leaves that character in place, so it has to be removed elsewhere
// on the way to the record.
TEST(TablesTest, WindowsLineEndingsAreStrippedOnRead) {
    const fixture::TempDir root("candy-crlf");
    fixture::writeFile(
        root / "FileCSV/CandyGameObj.csv",
        "key,colour,animName,canMatch,canMove,canFall,turnsInto,kind,neighbourHit,hitsNeighbours,"
        "hitsNeighboursWhenKilled,hitsCell,canBecomeSpecial,canBonus,canBeBlasted,canCarryAction,"
        "compoundMode,compoundTurnsInto,armatureFile,removeSound,scoreColour,description,armatureName\r\n"
        "A,1,Candy_A,Y,Y,Y,N,plain,0,Y,N,Y,Y,Y,Y,Y,1,N,Effects/Candy_A/"
        "Candy_A.ExportJson,pop,255;96;96,red,Candy_A\r\n"
        "B,2,Candy_B,Y,Y,Y,N,plain,0,Y,N,Y,Y,Y,Y,Y,1,N,Effects/Candy_B/"
        "Candy_B.ExportJson,pop,255;96;96,orange,Candy_B\r\n");
    reloadTablesFrom(root.path());
    const auto& rows = CandyGameObjData::SharedGameObjData()->GetOBJData();
    // Two records: the final line break adds no third one.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].armatureName, "Candy_A");
    EXPECT_EQ(CandyGameObjData::SharedGameObjData()->GetOBJByKey("B").armatureName, "Candy_B");
}
}  // namespace
