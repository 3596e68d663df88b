// The editor's level files and its reading of simulator reports, without the server or a browser.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>

#include "EditorOptions.h"
#include "LevelStore.h"
#include "SimAdvice.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks LevelStore against real files in a temporary folder, then the tuning advice and the
// option parser on literals alone. Each store test builds its own Folder, opens a store on the
// gameLevel inside it, and compares both the returned status and the text on disk. Revisions tie
// the steps together: the one a load or save hands back goes into the next save, which succeeds or
// conflicts depending on what the file holds by then. Steps within a test therefore build on each
// other and cannot be reordered freely.
struct Folder {
    fixture::TempDir dir{"editor-store"};
    // Members are initialised in declaration order, so dir has to stay above root, and the
    // constructor body can then rely on both.
    std::string root = dir.path();
    // Only gameLevel is made here; the first draft save has to create drafts itself.
    Folder() { fs::create_directory(root + "/gameLevel"); }
    std::string read(const std::string& rel) const { return fixture::readFile(root + "/" + rel); }
    void write(const std::string& rel, const std::string& text) const {
        fixture::writeFile(root + "/" + rel, text);
    }
};

// Parse copies strings into the document, unlike ParseInsitu, so the result may outlive a
// temporary text such as the report string assembled in a test below.
rapidjson::Document parse(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

}  // namespace

TEST(EditorLevelStore, SavesByNumberAndNeverOverAChangedFile) {
    Folder f;
    LevelStore store(f.root + "/gameLevel");
    // A new level: written whole, no temporary file left beside it.
    LevelStore::SaveResult r = store.save(7, false, "{\"a\": 1}\n", "", false);
    ASSERT_EQ(r.status, LevelStore::Status::Saved) << r.error;
    EXPECT_EQ(f.read("gameLevel/7.json"), "{\"a\": 1}\n");
    // The revision depends on the text alone, so a caller can chain saves without loading the file
    // again.
    EXPECT_EQ(r.revision, LevelStore::revisionOf("{\"a\": 1}\n"));
    // Counts every entry, hidden ones included: 7.json alone gives 1, and a forgotten temporary
    // file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.root + "/gameLevel"), fs::directory_iterator()), 1);

    // Saving "a new level" over an existing one, or from a stale revision, is refused.
    EXPECT_EQ(store.save(7, false, "{}", "", false).status, LevelStore::Status::Conflict);
    // Written behind the store's back, which makes r.revision stale for the next save.
    f.write("gameLevel/7.json", "{\"changed\": true}");
    LevelStore::SaveResult stale = store.save(7, false, "{}", r.revision, false);
    EXPECT_EQ(stale.status, LevelStore::Status::Conflict);
    // A conflict reports the revision now on disk, and the save that follows passes exactly that
    // value to get through.
    EXPECT_EQ(stale.revision, LevelStore::revisionOf("{\"changed\": true}"));
    EXPECT_EQ(f.read("gameLevel/7.json"), "{\"changed\": true}");
    // From the revision on disk, or told to overwrite, it goes through.
    EXPECT_EQ(store.save(7, false, "{\"b\": 2}", stale.revision, false).status, LevelStore::Status::Saved);
    // "whatever" is the revision of no text here; the last argument alone lets this save pass.
    EXPECT_EQ(store.save(7, false, "{\"c\": 3}", "whatever", true).status, LevelStore::Status::Saved);
    EXPECT_EQ(f.read("gameLevel/7.json"), "{\"c\": 3}");

    // Both ends of the range: numbers below 1 and the first one above kMaxLevel. They fail
    // outright and are not reported as conflicts, since no file is involved.
    for (int bad : {0, -3, LevelStore::kMaxLevel + 1}) {
        EXPECT_EQ(store.save(bad, false, "{}", "", false).status, LevelStore::Status::Failed) << bad;
    }
}

TEST(EditorLevelStore, DraftsLiveApartAndGoWithTheCleanSave) {
    Folder f;
    LevelStore store(f.root + "/gameLevel");
    f.write("gameLevel/3.json", "{\"old\": 1}");
    f.write("gameLevel/03.json", "{}");  // not the game's spelling of a level number
    f.write("gameLevel/notes.json", "{}");
    ASSERT_EQ(store.save(3, true, "{\"draft\": 1}", "", false).status, LevelStore::Status::Saved);
    EXPECT_EQ(f.read("gameLevel/3.json"), "{\"old\": 1}");
    EXPECT_EQ(f.read("gameLevel/drafts/3.json"), "{\"draft\": 1}");
    // Level 9 exists only as a draft, so its entry below must have draft set and saved clear.
    ASSERT_EQ(store.save(9, true, "{}", "", false).status, LevelStore::Status::Saved);

    std::vector<LevelStore::Entry> list = store.list();
    // Three files, 3.json, drafts/3.json and drafts/9.json, merge into two entries, one per number
    // and in ascending order.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].number == 3 && list[0].saved && list[0].draft);
    EXPECT_TRUE(list[1].number == 9 && !list[1].saved && list[1].draft);

    LevelStore::File draft = store.load(3, true);
    ASSERT_TRUE(draft.found);
    EXPECT_EQ(draft.text, "{\"draft\": 1}");
    // The clean file and the draft have separate revisions, so the base here comes from loading
    // the clean one. The draft's revision would not match it and the save would conflict.
    ASSERT_EQ(store.save(3, false, "{\"new\": 1}", store.load(3, false).revision, false).status,
              LevelStore::Status::Saved);
    EXPECT_FALSE(fs::exists(f.root + "/gameLevel/drafts/3.json"));
    EXPECT_FALSE(store.load(4, false).found);
}

TEST(EditorLevelStore, AFailedWriteSaysWhyAndChangesNothing) {
    Folder f;
    LevelStore store(f.root + "/gameLevel");
    f.write("gameLevel/2.json", "{\"kept\": 1}");
    // A plain file where the folder must go makes the write fail for any user, whereas permission
    // bits would not stop root.
    f.write("gameLevel/drafts", "not a folder");
    LevelStore::SaveResult r = store.save(2, true, "{}", "", false);
    EXPECT_EQ(r.status, LevelStore::Status::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(f.read("gameLevel/2.json"), "{\"kept\": 1}");
    EXPECT_EQ(f.read("gameLevel/drafts"), "not a folder");

    // Opening a store on a missing folder is allowed; the save reports it. Unlike drafts, the
    // level folder itself is not created on demand.
    LevelStore nowhere(f.root + "/missing/gameLevel");
    r = nowhere.save(1, false, "{}", "", false);
    EXPECT_EQ(r.status, LevelStore::Status::Failed);
    EXPECT_NE(r.error.find("no level folder"), std::string::npos) << r.error;
}

TEST(EditorLevelStore, AFileDeletedSinceItWasOpenedIsNotRecreatedUnasked) {
    Folder f;
    LevelStore store(f.root + "/gameLevel");
    f.write("gameLevel/4.json", "{}\n");
    const LevelStore::File opened = store.load(4, false);
    fs::remove(f.root + "/gameLevel/4.json");
    // A non-empty revision says the page once read this file, so its absence means a deletion. An
    // empty one, as for level 5 below, says the level is new.
    LevelStore::SaveResult r = store.save(4, false, "{\"x\": 1}", opened.revision, false);
    EXPECT_EQ(r.status, LevelStore::Status::Conflict);
    EXPECT_NE(r.error.find("deleted on disk"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(f.root + "/gameLevel/4.json"));
    // Told to, it writes the level again; a level the page knows to be new needs no telling.
    EXPECT_EQ(store.save(4, false, "{\"x\": 1}", opened.revision, true).status, LevelStore::Status::Saved);
    EXPECT_EQ(store.save(5, false, "{}", "", false).status, LevelStore::Status::Saved);
}

TEST(EditorLevelStore, LinksOutOfTheLevelFolderAreNeitherReadNorWrittenThrough) {
    Folder f;
    fixture::TempDir elsewhere{"editor-outside"};
    const std::string out = elsewhere.path();
    fixture::writeFile(out + "/secret.json", "{\"secret\": 1}");
    fs::create_directory(out + "/drafts");
    fs::create_directory(out + "/playtests");
    LevelStore store(f.root + "/gameLevel");
    fs::create_symlink(out + "/secret.json", f.root + "/gameLevel/150.json");
    fs::create_directory_symlink(out + "/drafts", f.root + "/gameLevel/drafts");
    fs::create_directory_symlink(out + "/playtests", f.root + "/gameLevel/playtests");

    const LevelStore::File read = store.load(150, false);
    EXPECT_TRUE(read.refused);
    EXPECT_EQ(read.text, "");
    // The revision matches the link's target and overwriting is allowed, so nothing but the link
    // itself can cause this refusal.
    LevelStore::SaveResult over =
        store.save(150, false, "{}", LevelStore::revisionOf("{\"secret\": 1}"), true);
    EXPECT_EQ(over.status, LevelStore::Status::Failed);
    EXPECT_NE(over.error.find("link out of the level folder"), std::string::npos) << over.error;
    EXPECT_EQ(store.save(7, true, "{}", "", false).status, LevelStore::Status::Failed);
    std::string error;
    // savePlaytest signals failure by returning an empty string and puts the reason in error.
    EXPECT_EQ(store.savePlaytest(7, 3, "swap 1 1 right\n", error), "");
    EXPECT_NE(error.find("link out of the level folder"), std::string::npos) << error;
    // A clean save writes its level but leaves a linked drafts folder alone.
    fixture::writeFile(out + "/drafts/8.json", "{}");
    // A clean save normally removes the level's draft. Here that path leads through the link to
    // the outside 8.json, which must survive.
    EXPECT_EQ(store.save(8, false, "{}", "", false).status, LevelStore::Status::Saved);
    EXPECT_EQ(fixture::readFile(out + "/secret.json"), "{\"secret\": 1}");
    EXPECT_TRUE(fs::exists(out + "/drafts/8.json"));
    EXPECT_TRUE(fs::is_empty(out + "/playtests"));
    // A link that stays inside the folder is an ordinary file.
    fs::create_symlink("8.json", f.root + "/gameLevel/9.json");
    EXPECT_FALSE(store.load(9, false).refused);
    EXPECT_TRUE(store.load(9, false).found);
}

TEST(EditorLevelStore, LeftoversOfInterruptedSavesGoAtStart) {
    Folder f;
    // The store's temporary names are a dot, the final name, another dot and six characters. One
    // is planted in each folder it writes to, with a second for a two-digit level.
    for (const char* rel : {"gameLevel/.3.json.Ab12Cd", "gameLevel/.12.json.XXXXXX",
                            "gameLevel/drafts/.3.json.q1w2e3", "gameLevel/playtests/.3-seed-5.txt.zzzzzz"}) {
        fs::create_directories(fs::path(f.root + "/" + rel).parent_path());
        f.write(rel, "");
    }
    // Only the store's own temporary names: a designer's hidden files and the levels stay.
    for (const char* keep :
         {"gameLevel/3.json", "gameLevel/.notes.md", "gameLevel/.3.json", "gameLevel/curve.txt"})
        f.write(keep, "x");
    LevelStore store(f.root + "/gameLevel");
    // One for each planted name; .3.json stays because it lacks the six-character ending.
    EXPECT_EQ(store.removeLeftovers(), 4);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(f.root + "/gameLevel"))
        if (e.is_regular_file()) left.push_back(fs::relative(e.path(), f.root).string());
    // Directory iteration has no fixed order, so the paths are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"gameLevel/.3.json", "gameLevel/.notes.md", "gameLevel/3.json",
                                              "gameLevel/curve.txt"}));
}

TEST(EditorAdvice, WilsonInterval) {
    // Bounds at 95 % confidence, z about 1.96. For 12 of 12 the low end is 12 / (12 + 3.84) =
    // 0.7575, and for 0 of 10 the high end is 3.84 / 13.84 = 0.2775. No runs at all give the full
    // range 0 to 1 instead of a division by zero.
    struct Case {
        int wins, n;
        double low, high;
    } cases[] = {{12, 12, 0.7575, 1.0},
                 {9, 12, 0.4677, 0.9111},
                 {0, 10, 0.0, 0.2775},
                 {50, 100, 0.4038, 0.5962},
                 {0, 0, 0, 1}};
    for (const Case& c : cases) {
        WilsonInterval w = wilsonInterval(c.wins, c.n);
        EXPECT_NEAR(w.low, c.low, 1e-4) << c.wins << "/" << c.n;
        EXPECT_NEAR(w.high, c.high, 1e-4) << c.wins << "/" << c.n;
    }
}

// Two significant digits are kept: 8962 becomes 9000 and 12345 becomes 12000, while 95 already
// fits. A positive score below 1 comes out as 1, not 0.
TEST(EditorAdvice, RoundsScoresAsDesignersWriteThem) {
    EXPECT_EQ(roundScore(8962), 9000);
    EXPECT_EQ(roundScore(12345), 12000);
    EXPECT_EQ(roundScore(95), 95);
    EXPECT_EQ(roundScore(0.2), 1);
}

TEST(EditorAdvice, SuggestionsFromOneRun) {
    // Ten runs: eight won with 2..9 moves to spare, two lost; the level gives 20 moves.
    std::string results;
    // The two lost runs carry the highest scores, 9000 and 10000, and the most moves left, 10 and
    // 11. Counting them would shift the percentiles and make 7 runs, not 5, with 5 or more to
    // spare.
    for (int i = 0; i < 10; ++i) {
        results += std::string(i ? "," : "") + "{\"outcome\":\"" + (i < 8 ? "won" : "lost") +
                   "\",\"score\":" + std::to_string(1000 * (i + 1)) + ",\"left\":" + std::to_string(i + 2) +
                   "}";
    }
    rapidjson::Document report = parse(("{\"wins\":8,\"losses\":2,\"results\":[" + results + "]}").c_str());
    rapidjson::Document level = parse(
        "{\"Objective\":{\"levelTpye\":1,\"levelCondition\":20},\"levelMasteryScore1\":1000,"
        "\"levelMasteryScore2\":4500,\"levelMasteryScore3\":9000}");
    std::vector<Suggestion> s = suggestTuning(report, level, 0.5);
    // Stars from the won scores 1000..8000: the 10th percentile 1700, the median 4500 (unchanged),
    // the 85th 6950 -> 7000. The limit: runs with 5 or more to spare are 5 of 10, so 5 moves fewer.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].field, "levelMasteryScore1");
    EXPECT_EQ(s[0].value, 1700);
    // The second star already equals the median, so it is left out and the third star moves up to
    // index 1.
    EXPECT_EQ(s[1].field, "levelMasteryScore3");
    EXPECT_EQ(s[1].value, 7000);
    EXPECT_EQ(s[2].field, "levelCondition");
    EXPECT_EQ(s[2].was, 20);
    // With 5 moves fewer, the wins that had 5 to 9 left still succeed: 5 of 10, the target of 0.5,
    // hence 20 - 5 = 15.
    EXPECT_EQ(s[2].value, 15);

    // A bot that mostly loses gets a longer limit; too few wins give no star advice.
    rapidjson::Document hard = parse("{\"wins\":1,\"losses\":9,\"results\":[]}");
    // One win in ten against a target of 0.5 lengthens the limit from the totals alone, as results
    // is empty.
    s = suggestTuning(hard, level, 0.5);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].field, "levelCondition");
    EXPECT_GT(s[0].value, 20);
    EXPECT_TRUE(suggestTuning(parse("{\"wins\":0,\"losses\":0}"), level, 0.5).empty());
}

TEST(EditorAdvice, SuggestionsFromTheTuneFile) {
    rapidjson::Document tune = parse(
        "{\"levels\":[{\"target\":0.6,\"suggested\":{\"limit\":8,\"stars\":[2400,4200,6000],"
        "\"measured\":{\"winRate\":0.75,\"winRateLow\":0.47,\"winRateHigh\":0.91}}}]}");
    rapidjson::Document level = parse(
        "{\"Objective\":{\"levelTpye\":1,\"levelCondition\":25},\"levelMasteryScore1\":2000,"
        "\"levelMasteryScore2\":4000,\"levelMasteryScore3\":6000}");
    std::vector<Suggestion> s = suggestionsFromTune(tune, level);
    // The limit and the first two stars differ from the level; the third is 6000 in both, so it
    // yields no suggestion. Here the limit comes first, while suggestTuning puts it last.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].field, "levelCondition");
    EXPECT_EQ(s[0].value, 8);
    EXPECT_NE(s[0].why.find("wins 75 % (47 % to 91 %)"), std::string::npos) << s[0].why;
    EXPECT_EQ(s[1].value, 2400);
    EXPECT_EQ(s[2].value, 4200);
    // The root is an array, so it must be recognised as holding no levels before a member is
    // looked up.
    EXPECT_TRUE(suggestionsFromTune(parse("[]"), level).empty());
}

TEST(EditorOptions, ParsesAndRefuses) {
    EditorOptions o;
    std::string error;
    const char* good[] = {"candy-editor", "--assets", "/a", "--port", "0"};
    ASSERT_TRUE(parseEditorOptions(5, good, o, error)) << error;
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.port, 0);
    // Each vector's size becomes the argument count, so the third case really ends after --port
    // with no value to read. The others are a port above 65535, a number with trailing text and an
    // unknown option.
    for (std::vector<const char*> bad :
         std::vector<std::vector<const char*>>{{"candy-editor", "--port", "70000"},
                                               {"candy-editor", "--port", "8x"},
                                               {"candy-editor", "--port"},
                                               {"candy-editor", "--what"}}) {
        // Fresh options each time, so no case starts from values an earlier one set.
        EditorOptions x;
        EXPECT_FALSE(parseEditorOptions(static_cast<int>(bad.size()), bad.data(), x, error)) << bad[1];
        EXPECT_FALSE(error.empty());
    }
}
