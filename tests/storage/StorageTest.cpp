/*
 * Runs the settings store and the asset reader against real files in a temporary folder, with
 * second processes and connections where locks, kills or a full disk matter. The store tests
 * mostly prepare or damage settings.db, let UserDefault::getInstance() open it, then judge the
 * outcome through the game's interface, a separate SQLite connection and the captured log.
 * UserDefault and FileUtils are shared by the whole process, so a test drops the store instance
 * before replacing files beneath it and puts back the asset root it changed. Forks happen before
 * the parent opens the store or after it has closed it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/ReadWholeFile.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyProfileMerge.h"
#include "storage/LockHolder.h"
#include "support/FixtureTree.h"
#include "support/LogCapture.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

// True for a folder as well as a file. stat follows links, and a failure for another reason, such
// as a folder that may not be searched, also counts as absent.
bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Gives a test its own save folder, with the path in dir, and a capture of the log. SetUp calls no
// getInstance(), so a test can still lay down files, fork or choose the memory-only mode before
// the store is first used.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        save = fixture::SaveFolder("candy-storage");
        dir = save.path();
    }
    void TearDown() override { save = fixture::SaveFolder(); }
    fixture::SaveFolder save;
    std::string dir;
    fixture::LogCapture capture;
    // Refers into capture, which therefore has to be declared first: members are initialised in
    // declaration order. Tests clear this list just before a step so that they count the lines of
    // that step alone.
    std::vector<std::string>& logLines = capture.lines();
};

TEST_F(StorageTest, TypedValuesSurviveReopeningAndDefaultsApplyToMissingKeys) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_FALSE(ud->hasKey("USER_GOLD"));
    // The fallback is 7 rather than 0, so a getter that ignored its default argument would be
    // noticed.
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 7), 7);
    EXPECT_TRUE(ud->getBoolForKey("SOUND_ON", true));
    EXPECT_EQ(ud->getStringForKey("LEVEL_STAR_1", "dflt"), "dflt");

    ud->setIntegerForKey("USER_GOLD", -50);
    ud->setBoolForKey("SOUND_ON", false);
    // The quotes in the key would end the literal if it were pasted into the SQL text. The value
    // holds a zero byte, so its length 3 is given explicitly; treated as a C string it would
    // shrink to "a".
    ud->setStringForKey("it's \"quoted\"; DROP TABLE settings", std::string("a\0b", 3));
    ud->setIntegerForKey("PRO_1_CONT", 2);
    ud->setIntegerForKey("PRO_1_CONT", 3);  // overwrite
    // visible at once, before any flush
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), -50);
    EXPECT_EQ(ud->getIntegerForKey("PRO_1_CONT"), 3);

    // The next instance starts without this one's memory, so the values read below have to come
    // from the file. This shows that closing is enough to save them.
    UserDefault::destroyInstance();  // closes without an explicit flush
    ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->hasKey("USER_GOLD"));
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), -50);
    // Asked with the default true, so a false answer can come only from the stored value.
    EXPECT_FALSE(ud->getBoolForKey("SOUND_ON", true));
    EXPECT_EQ(ud->getStringForKey("it's \"quoted\"; DROP TABLE settings"), std::string("a\0b", 3));
    EXPECT_EQ(ud->getIntegerForKey("PRO_1_CONT"), 3);
    EXPECT_TRUE(exists(dir + "/settings.db"));
}

TEST_F(StorageTest, KilledProcessKeepsEverythingFlushed) {
    int ready[2];
    // The pipe carries one byte from child to parent, sent after flush() has returned. The parent
    // therefore cannot kill the child before the values are meant to be on disk.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        UserDefault* ud = UserDefault::getInstance();
        for (int i = 0; i < 200; ++i) ud->setIntegerForKey("LEVEL_" + std::to_string(i) + "_LOSE_TIMES", i);
        ud->setStringForKey("UNLOCK_LEVEL", "scrambled");
        ud->flush();
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        for (;;) pause();  // killed here, no clean shutdown
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child dies early.
    // Left open, it would keep the pipe alive and the test would hang.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before this process opens
    // the same store.
    waitpid(child, &status, 0);
    close(ready[0]);
    // Tells the intended kill from a child that left by itself through _exit(2).
    ASSERT_TRUE(WIFSIGNALED(status));

    UserDefault* ud = UserDefault::getInstance();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ud->getIntegerForKey("LEVEL_" + std::to_string(i) + "_LOSE_TIMES", -1), i);
    EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "scrambled");
}

// Reads are cached, but a value written meanwhile by another process on the same save folder is
// seen by the next read, and so is this process's own write.
TEST_F(StorageTest, CachedReadsSeeOwnWritesAndAnotherProcesssCommit) {
    // The child waits on this pipe until the parent has read and cached its values. Its writes
    // thus land after the caching, which is the case under test.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();  // before this process opens the store, so the child opens its own
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Drops the child's copy of the write end, so that its read() ends with 0 instead of
        // blocking if the parent leaves without sending the byte.
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        UserDefault::getInstance()->setIntegerForKey("USER_GOLD", 77);
        UserDefault::getInstance()->setStringForKey("LEVEL_STAR_1", "x");
        // _exit runs no destructors or exit handlers, so the two values must have reached the file
        // through the setters alone.
        _exit(0);
    }
    close(go[0]);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 5);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 5);
    // Asks for the key while it is missing. That answer may be remembered too, and it has to turn
    // true at the end of the test once the child has written the key.
    EXPECT_FALSE(ud->hasKey("LEVEL_STAR_1"));
    ud->setIntegerForKey("USER_GOLD", 6);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 6);
    EXPECT_EQ(ud->getStringForKey("USER_GOLD"), "6");
    char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    // The child's writes are finished once it has been reaped, so the reads below do not race with
    // it.
    waitpid(child, &status, 0);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 77);
    EXPECT_TRUE(ud->hasKey("LEVEL_STAR_1"));
}

// A store for a throw-away profile: every write visible at once, nothing in the save folder.
TEST_F(StorageTest, InMemoryStoreKeepsWritesVisibleAndWritesNoFile) {
    // Set before the first getInstance() of the test, so that the instance is created in this
    // mode.
    UserDefault::setMemoryOnly(true);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 40);
    ud->setStringForKey("UNLOCK_LEVEL", "x");
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 40);
    EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "x");
    EXPECT_FALSE(exists(dir + "/settings.db"));
    // The order matters: the memory store goes first, then the mode is switched off, and the next
    // getInstance() makes a store of the ordinary kind. Getting -1 back shows that the 40 did not
    // travel with it.
    UserDefault::destroyInstance();
    UserDefault::setMemoryOnly(false);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", -1), -1);
}

TEST_F(StorageTest, CorruptStoreIsMovedAsideAndAFreshOneStarts) {
    // These bytes lack the header of a SQLite file. SQLite reads the file lazily, so sqlite3_open
    // alone can succeed on such content and the damage shows at the first statement.
    const std::string garbage(4096, '\x5a');
    { std::ofstream(dir + "/settings.db", std::ios::binary) << garbage; }

    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 0);
    ud->setIntegerForKey("USER_GOLD", 50);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 50);

    ASSERT_TRUE(exists(dir + "/settings.db.corrupt-1"));
    EXPECT_EQ(fixture::readFile(dir + "/settings.db.corrupt-1"), garbage);
    bool logged = false;
    for (const std::string& l : logLines) logged |= l.find("corrupt-1") != std::string::npos;
    EXPECT_TRUE(logged);

    // A second broken file does not overwrite the first one kept aside.
    UserDefault::destroyInstance();
    { std::ofstream(dir + "/settings.db", std::ios::binary | std::ios::trunc) << "not a database"; }
    // The name ending in corrupt-1 is already taken from the first round, so the number goes up to
    // 2.
    UserDefault::getInstance()->setBoolForKey("INIT_DATA", true);
    EXPECT_TRUE(exists(dir + "/settings.db.corrupt-2"));
    EXPECT_EQ(fixture::readFile(dir + "/settings.db.corrupt-1"), garbage);
}

TEST_F(StorageTest, UnusableSaveFolderKeepsTheGameGoingWithoutMovingAnything) {
    // The save folder is a plain file: nothing can be stored there, and nothing is broken either.
    { std::ofstream(dir + "/blocker") << "keep me"; }
    // The folder path now names a plain file, so no settings.db can be created below it.
    FileUtils::getInstance()->setWritablePath(dir + "/blocker");
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 12);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 12);
    ud->flush();
    EXPECT_EQ(fixture::readFile(dir + "/blocker"), "keep me");
    EXPECT_FALSE(exists(dir + "/blocker.corrupt-1"));
    bool logged = false;
    for (const std::string& l : logLines) logged |= l.find("will not be saved") != std::string::npos;
    EXPECT_TRUE(logged);
    // Drops the instance that was opened on the unusable path before the good path returns, so
    // that the next one starts in the real folder.
    UserDefault::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dir);
}

// Kept content is read from disk once; without keeping, every read sees the file as it is now.
TEST_F(StorageTest, KeptContentIsReadOnceAndFilteredWhenPreloaded) {
    mkdir((dir + "/tree").c_str(), 0755);
    mkdir((dir + "/tree/sub").c_str(), 0755);
    { std::ofstream(dir + "/tree/a.json") << "one"; }
    { std::ofstream(dir + "/tree/sub/b.png") << "pic"; }
    { std::ofstream(dir + "/tree/sub/c.wav") << "snd"; }
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir + "/tree");
    fu->setKeepContent(true);
    // Of the three files, a.json and sub/b.png pass the filter and sub/c.wav does not, hence the
    // count of 2.
    EXPECT_EQ(fu->keepAllContent([](const std::string& p) { return p.find(".wav") == std::string::npos; }),
              2u);
    { std::ofstream(dir + "/tree/a.json") << "two"; }
    { std::ofstream(dir + "/tree/sub/c.wav") << "new"; }
    bool ok = false;
    // The file on disk already says "two" here, so "one" can come only from the content kept by
    // the preload.
    EXPECT_EQ(fu->getFileData("a.json", &ok), "one");
    EXPECT_TRUE(ok);
    EXPECT_EQ(fu->getFileData("sub/b.png"), "pic");
    EXPECT_EQ(fu->getFileData("sub/c.wav"), "new");  // left out of the preload, read when asked
    EXPECT_EQ(fu->getFileData("missing.json", &ok), "");
    EXPECT_FALSE(ok);
    // Turning the mode off must also stop the kept "one" from being served: the next read has to
    // go to disk and find "two".
    fu->setKeepContent(false);
    EXPECT_EQ(fu->getFileData("a.json"), "two");
    fu->setAssetRoot(saved);
}

// Runs SQL on a store file through a connection of its own, as another program would.
bool rawExec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // The && stops at the first failure, so no SQL runs on a database that did not open.
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Needed after a failed open as well, because SQLite usually hands out a handle even then.
    // Closing a null handle does nothing.
    sqlite3_close(db);
    return ok;
}

// The value a raw reader of the file sees for `key`, or -1.
int rawValue(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the key, so the binding does not
        // depend on how long the string lives.
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // sqlite3_column_int turns text that does not start with a number into 0, so -1 here
        // normally means that no row was found rather than that the value was unreadable.
        // Scrambled values are therefore compared through rawText.
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open. Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// The text a raw reader of the file sees for `key`, or "(none)".
std::string rawText(const std::string& file, const std::string& key) {
    return fixture::rawSetting(file, key, "(none)");
}

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds 1.
// Tests use it to check that a message was given exactly once.
int countLines(const std::vector<std::string>& lines, const char* part) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

TEST_F(StorageTest, StoresOfAnotherShapeAreMovedAsideAndWhatTheyHoldIsKept) {
    // Each sql makes a sound SQLite file whose "settings" is not the table the store expects. The
    // values can still be taken over where something like a key and a value can be found, whatever
    // the columns are called; the table with a single column has no value to offer, so its gold is
    // 0.
    struct Case {
        const char* shape;
        const char* sql;
        int gold;  // what the fresh store still offers
    } cases[] = {
        {"other columns",
         "CREATE TABLE settings (key TEXT PRIMARY KEY, value, changed INTEGER);"
         "INSERT INTO settings VALUES ('USER_GOLD', 9, 0);",
         9},
        {"a view",
         "CREATE TABLE t (key TEXT PRIMARY KEY, value); INSERT INTO t VALUES ('USER_GOLD', 3);"
         "CREATE VIEW settings AS SELECT key, value FROM t;",
         3},
        {"one column", "CREATE TABLE settings (key TEXT); INSERT INTO settings VALUES ('USER_GOLD');", 0},
        {"columns k and v",
         "CREATE TABLE settings (k TEXT PRIMARY KEY, v); INSERT INTO settings VALUES ('USER_GOLD', 777);",
         777},
        {"a key and a value of other names",
         "CREATE TABLE settings (name TEXT PRIMARY KEY, \"a\"\"b\"); INSERT INTO settings VALUES "
         "('USER_GOLD', 5);",
         5},
    };
    const std::string file = dir + "/settings.db";
    for (const Case& c : cases) {
        UserDefault::destroyInstance();
        // The pattern also matches the -wal and -shm files and the copies set aside by the
        // previous round. Without that, the next old store would become corrupt-2 and the checks
        // for corrupt-1 would look at the wrong file.
        std::system(("rm -f '" + dir + "'/settings.db*").c_str());
        ASSERT_TRUE(rawExec(file, c.sql)) << c.shape;
        logLines.clear();
        UserDefault* ud = UserDefault::getInstance();
        EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), c.gold) << c.shape;
        EXPECT_TRUE(exists(file + ".corrupt-1")) << c.shape << ": the old store is kept aside";
        EXPECT_EQ(countLines(logLines, "moved it to"), 1) << c.shape;
        // The player is told whether the profile came along.
        EXPECT_EQ(countLines(logLines, c.gold ? "values over" : "nothing of the old profile"), 1) << c.shape;
        // Unlike before, what is written now is saved.
        ud->setIntegerForKey("USER_GOLD", 77);
        // Reopening rules out that the 77 is answered from memory.
        UserDefault::destroyInstance();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", 0), 77) << c.shape;
    }
}

TEST_F(StorageTest, AnEmptyStoreFileIsMovedAsideWithItsLogAndNothingIsDeleted) {
    const std::string file = dir + "/settings.db";
    for (bool withLog : {false, true}) {
        UserDefault::destroyInstance();
        std::system(("rm -f '" + dir + "'/settings.db*").c_str());
        { std::ofstream(file, std::ios::binary); }
        // These bytes are not a valid log, so there is nothing to recover from them. They still
        // have to be kept beside the emptied file, under the matching name.
        if (withLog) std::ofstream(file + "-wal", std::ios::binary) << "the log of a store";
        logLines.clear();
        UserDefault* ud = UserDefault::getInstance();
        ud->setIntegerForKey("USER_GOLD", 5);
        EXPECT_TRUE(ud->isPersistent());
        EXPECT_TRUE(exists(file + ".corrupt-1"));
        if (withLog) {
            EXPECT_EQ(fixture::readFile(file + ".corrupt-1-wal"), "the log of a store");
        }
        EXPECT_EQ(countLines(logLines, "the file is empty"), 1) << "with log: " << withLog;
        UserDefault::destroyInstance();
        // Read by a fresh instance, this proves that the replacement store saves to disk after the
        // empty file was put aside.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", 0), 5);
    }
}

TEST_F(StorageTest, AnEmptyStoreFileBesideItsLogGetsTheLoggedProfileBack) {
    // A store whose writes all still sit in its log, as after a kill before any checkpoint...
    const std::string file = dir + "/settings.db", saved = dir + "/saved";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // With automatic checkpoints off, the table and its two rows stay in the -wal file and are not
    // copied into the main file while this connection is open.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                           "INSERT INTO settings VALUES ('USER_GOLD', 321), ('UNLOCK_LEVEL', 'qz');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copied while the connection is still open: when the last connection closes, SQLite normally
    // checkpoints the log into the main file and deletes it.
    ASSERT_EQ(std::system(("cp '" + file + "-wal' '" + saved + "-wal'").c_str()), 0);
    sqlite3_close(db);
    // ... whose main file was then lost.
    std::system(("rm -f '" + dir + "'/settings.db*").c_str());
    { std::ofstream(file, std::ios::binary); }
    // Puts the saved log beside the empty main file. The log holds the schema as well as the rows,
    // so the whole profile can be rebuilt from it.
    ASSERT_EQ(std::system(("cp '" + saved + "-wal' '" + file + "-wal'").c_str()), 0);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 321);
    EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "qz");
    EXPECT_EQ(countLines(logLines, "took 2 values over"), 1);
    EXPECT_EQ(fixture::readFile(file + ".corrupt-1-wal"),
              fixture::readFile(saved + "-wal"));  // kept as found
}

// A store killed after its last checkpoint keeps its later writes in the log only; when the main
// file is then lost (emptied), the log still holds the pages they are on. A small profile is on
// one page; a large one keeps its other pages, and the table's root, in the main file alone.
TEST_F(StorageTest, AnEmptyStoreFileBesideALogOfLaterWritesGetsTheLoggedValuesBack) {
    const std::string file = dir + "/settings.db";
    for (int otherKeys : {0, 400}) {
        UserDefault::destroyInstance();
        std::system(("rm -f '" + dir + "'/settings.db*").c_str());
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefault* ud = UserDefault::getInstance();
            {
                // Groups up to 402 writes, so that they go to the store together when the scope
                // ends instead of one by one.
                UserDefault::Batch all;
                ud->setIntegerForKey("USER_GOLD", 50);
                ud->setStringForKey("UNLOCK_LEVEL", "a");
                for (int i = 0; i < otherKeys; ++i)
                    ud->setIntegerForKey("LEVEL_" + std::to_string(i) + "_LOSE_TIMES", 1);
            }
            ud->flush();  // the table and these values are checkpointed into the main file
            // These three writes come after the checkpoint and no flush follows, so they are what
            // the log holds when the child is killed.
            ud->setIntegerForKey("USER_GOLD", 77);
            ud->setStringForKey("UNLOCK_LEVEL", "q");
            ud->setStringForKey("LEVEL_STAR_3", "3");
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(2);
            // Stays alive with the store open until the kill. A clean close could checkpoint the
            // log into the main file and remove the situation under test.
            for (;;) pause();
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
        // The premise: no frame of the log holds the first page (the schema).
        const std::string log = fixture::readFile(file + "-wal");
        // The header of a write-ahead log takes 32 bytes; the reads at offsets 8 and 16 below rely
        // on it being there.
        ASSERT_GE(log.size(), 32u);
        // Reads four bytes as a big-endian number, the order used in the log's headers. The bytes
        // 00 00 10 00, for example, give 4096.
        auto be32 = [&](size_t at) {
            const auto* b = reinterpret_cast<const unsigned char*>(log.data()) + at;
            return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        };
        const uint32_t pageSize = be32(8);
        int frames = 0;
        bool schema = false, root = false;
        // A frame is a 24-byte header followed by one page. With pages of 4096 bytes the frames
        // start at 32, 4152, 8272 and so on. The condition leaves out a last frame that was cut
        // short.
        for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
            // Compares the two salts in the frame header with those in the log's header. They
            // change when the log is started over, so the first mismatch marks the end of the
            // current frames.
            if (log.compare(at + 8, 8, log, 16, 8) != 0) break;  // a frame of an older round
            // A frame header begins with the number of the page it carries. Page 1 holds the
            // schema, and the table's root is page 2 here because it is the first thing created in
            // the file.
            schema |= be32(at) == 1;
            root |= be32(at) == 2;
            ++frames;
        }
        ASSERT_GT(frames, 0);
        ASSERT_FALSE(schema) << "the log holds the schema page";
        // With no other keys the rows fit on the root page itself, so the log must contain it. The
        // absence of the root can be asked for only when the table has grown over several pages.
        if (otherKeys > 0) {
            ASSERT_FALSE(root) << "the log holds the table's root page";
        }
        // Empties the main file but leaves the log beside it, which is the loss to recover from.
        ASSERT_EQ(truncate(file.c_str(), 0), 0);

        logLines.clear();
        UserDefault* ud = UserDefault::getInstance();
        EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 77) << otherKeys;
        EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "q") << otherKeys;
        EXPECT_EQ(ud->getStringForKey("LEVEL_STAR_3"), "3") << otherKeys;
        // The small store has just the three keys written above. In the large one the logged pages
        // also carry neighbouring keys, so the exact number depends on how the rows are spread and
        // is not checked.
        EXPECT_EQ(countLines(logLines, otherKeys ? "values over" : "took 3 values over"), 1) << otherKeys;
        EXPECT_TRUE(fixture::readFile(file + ".corrupt-1-wal") == log);  // kept as found
        UserDefault::destroyInstance();
        // The instance is closed first, so this reads the value from the new file and not from the
        // recovered copy in memory.
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 77) << otherKeys;
    }
}

// What is not a settings store is moved aside as it is (never written into) and the player is
// told; the new store saves.
TEST_F(StorageTest, WhatIsNotASettingsStoreIsKeptAsItIsAndANewStoreSaves) {
    const std::string file = dir + "/settings.db";
    struct Case {
        const char* what;
        const char* said;
    } cases[] = {
        {"another program's database", "another program's database (tables scores)"},
        {"a folder", "it is a folder"},
    };
    for (const Case& c : cases) {
        UserDefault::destroyInstance();
        std::system(("rm -rf '" + dir + "'/settings.db*").c_str());
        std::string before;
        if (std::string(c.what) == "a folder") {
            ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
            { std::ofstream(file + "/inside") << "kept"; }
        } else {
            ASSERT_TRUE(rawExec(file,
                                "CREATE TABLE scores (who TEXT, points INTEGER);"
                                "INSERT INTO scores VALUES ('ann', 3);"));
            // Keeps the exact bytes for the comparison below. In the folder case this stays empty,
            // and that is how the checks further down tell the two cases apart.
            before = fixture::readFile(file);
        }
        logLines.clear();
        UserDefault* ud = UserDefault::getInstance();
        ud->setIntegerForKey("USER_GOLD", 12);
        EXPECT_TRUE(ud->isPersistent()) << c.what;
        EXPECT_EQ(countLines(logLines, c.said), 1) << c.what;
        if (before.empty()) {
            EXPECT_EQ(fixture::readFile(file + ".corrupt-1/inside"), "kept");
        } else {
            // Byte for byte the same: even a changed header or an added table would show that the
            // store had opened the foreign database for writing.
            EXPECT_TRUE(fixture::readFile(file + ".corrupt-1") == before) << c.what << " was written into";
        }
        UserDefault::destroyInstance();
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 12) << c.what;
    }
}

TEST_F(StorageTest, WritesWaitingForALockAreSavedWhenTheStoreClosesOrNamed) {
    const std::string file = dir + "/settings.db";
    struct Case {
        const char* what;
        // How long the other process keeps the lock, against how long closing may wait for it.
        // With 700 against 5000 the lock ends in time and the writes are saved; with 5000 against
        // 200 the wait runs out first and they are reported as lost.
        int holdMillis, exitWaitMillis;
        bool saved;
    } cases[] = {
        {"the lock ends while the store closes", 700, 5000, true},
        {"the lock outlasts the wait", 5000, 200, false},
    };
    for (const Case& c : cases) {
        UserDefault::destroyInstance();
        std::system(("rm -f '" + dir + "'/settings.db*").c_str());
        UserDefault::getInstance()->setIntegerForKey("USER_GOLD", 777);
        // Closes the store before LockHolder forks, so that no open SQLite connection is carried
        // into the child.
        UserDefault::destroyInstance();
        fixture::LockHolder other(file);
        ASSERT_TRUE(other.lock("", c.holdMillis)) << c.what;
        UserDefault* ud = UserDefault::getInstance();
        {
            UserDefault::Batch win;
            ud->setStringForKey("UNLOCK_LEVEL", "14");
            ud->setStringForKey("LEVEL_STAR_14", "3");
        }
        // Leaving the batch tried to write and met the lock, so the two values are still waiting.
        // Closing the store is their last chance.
        EXPECT_EQ(ud->pendingWrites(), 2u) << c.what;
        logLines.clear();
        UserDefault::setExitWait(c.exitWaitMillis);
        UserDefault::destroyInstance();
        // The wait applies to the whole process, so the short one must not leak into later
        // closings.
        UserDefault::setExitWait(5000);
        // Waits for the lock holder to end, so the raw reads below are not disturbed by its lock.
        other.release();
        EXPECT_EQ(rawText(file, "UNLOCK_LEVEL"), c.saved ? "14" : "(none)") << c.what;
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 777) << c.what;
        EXPECT_EQ(countLines(logLines, "2 writes to"), c.saved ? 0 : 1) << c.what;
        if (!c.saved) {
            // The message lists the keys in sorted order: LEVEL_STAR_14 comes first although it
            // was written second.
            EXPECT_EQ(countLines(logLines,
                                 "were not saved: the store stayed locked by another process: "
                                 "LEVEL_STAR_14, UNLOCK_LEVEL"),
                      1);
        }
    }
}

// Played on while another process keeps the store locked from the launch on: the game shows the
// player's own profile, and what this run changed is saved onto it once the lock ends.
TEST_F(StorageTest, AStoreLockedAtLaunchShowsTheProfileAndSavesOnceTheLockEnds) {
    const std::string file = dir + "/settings.db";
    struct Case {
        const char* what;
        bool rollbackJournal;  // a store another tool turned back from WAL
        const char* lockSql;
    } cases[] = {
        {"a store in rollback mode with a writer", true, ""},
        {"a store held in exclusive locking mode", false, "PRAGMA locking_mode=EXCLUSIVE;"},
    };
    for (const Case& c : cases) {
        UserDefault::destroyInstance();
        std::system(("rm -f '" + dir + "'/settings.db*").c_str());
        UserDefault* ud = UserDefault::getInstance();
        ud->setIntegerForKey("USER_GOLD", 777);
        ud->setStringForKey("UNLOCK_LEVEL", "x");
        UserDefault::destroyInstance();
        if (c.rollbackJournal) {
            // Leaving WAL mode needs the file to itself, so this runs after the store has closed
            // and before the lock holder starts.
            ASSERT_TRUE(rawExec(file, "PRAGMA journal_mode=DELETE;"));
        }
        fixture::LockHolder other(file);
        // The 20 seconds are an upper limit that outlasts the checks made under the lock;
        // release() below ends it sooner.
        ASSERT_TRUE(other.lock(c.lockSql, 20000)) << c.what;
        logLines.clear();
        ud = UserDefault::getInstance();
        EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 777) << c.what;
        // The profile is readable, but changes cannot reach the file yet. isPersistent() is what
        // tells the two states apart.
        EXPECT_FALSE(ud->isPersistent()) << c.what;
        EXPECT_EQ(countLines(logLines, "locked by another process"), 1) << c.what;
        ud->setIntegerForKey("USER_GOLD", 747);
        ud->setStringForKey("LEVEL_STAR_14", "3");
        EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 747) << c.what;
        other.release();
        // The next use after the retry interval opens the file.
        for (int i = 0; i < 40 && !ud->isPersistent(); ++i) {
            // At most 40 rounds of 100 ms, about 4 seconds. The flush is the "next use" that lets
            // the store try the file again, and the loop stops as soon as that has worked.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ud->flush();
        }
        ASSERT_TRUE(ud->isPersistent()) << c.what;
        // The changes of this run, 747 and the star, are laid over the file, while UNLOCK_LEVEL,
        // which the run did not touch, keeps its value.
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 747) << c.what;
        EXPECT_EQ(rawText(file, "LEVEL_STAR_14"), "3") << c.what;
        EXPECT_EQ(rawText(file, "UNLOCK_LEVEL"), "x") << c.what;
        ud->setIntegerForKey("USER_GOLD", 700);  // straight to the file from now on
        // Read through another connection with no flush in between, so the setter itself must have
        // written it.
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 700) << c.what;
    }
}

// The lock holder changed the profile before the run could read it (only an older copy was to
// be had): the run's own change is added to what the file holds.
TEST_F(StorageTest, ChangesMadeOnAnOlderCopyJoinTheProfileByItsRule) {
    const std::string file = dir + "/settings.db";
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 777);
    ud->setIntegerForKey("PRO_1_CONT", 2);
    UserDefault::destroyInstance();
    fixture::LockHolder other(file);
    // With checkpoints off, the 900 sits in the log while the main file still says 777. The
    // exclusive lock keeps the log out of reach, so the run starts from the older value.
    ASSERT_TRUE(
        other.lock("PRAGMA locking_mode=EXCLUSIVE; PRAGMA wal_autocheckpoint=0;"
                   "UPDATE settings SET value = 900 WHERE key = 'USER_GOLD';",
                   20000));
    // Installed before the store is opened, so that the rule is in place for the whole run.
    CandyProfileMerge::install();
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 777);  // the main file's, from before the 900
    ud->setIntegerForKey("USER_GOLD", 747);                // a tool bought for 30
    ud->setIntegerForKey("PRO_1_CONT", 3);
    other.release();
    // Nothing uses the store between the release and this call, so closing has to take in the
    // newer file and merge the changes by itself.
    UserDefault::destroyInstance();
    UserDefault::setMergeRule(nullptr);
    // The run went from 777 to 747, a change of -30, and the file had moved to 900: 900 - 30 =
    // 870. Simply overwriting would give 747 and lose the 123 gained meanwhile. For the other key,
    // 2 to 3 is +1 on an unchanged 2, which makes 3.
    EXPECT_EQ(rawValue(file, "USER_GOLD"), 870);
    EXPECT_EQ(rawValue(file, "PRO_1_CONT"), 3);
}

TEST_F(StorageTest, AStoreThatCannotBeWrittenKeepsItsProfileForTheRun) {
    // Permissions do not bind root: the store is used by an unprivileged child then.
    const std::string file = dir + "/settings.db";
    ASSERT_TRUE(rawExec(file,
                        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value);"
                        "INSERT INTO settings VALUES ('USER_GOLD', 40);"));
    for (const char* what : {"folder", "file"}) {
        // In the "folder" round no new file, such as a log or a journal, can be made next to the
        // store either. In the "file" round the folder is open to everybody and just the store
        // itself is read-only.
        chmod(dir.c_str(), std::string(what) == "folder" ? 0555 : 0777);
        chmod(file.c_str(), 0444);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed first because a process that has given up root may no longer
            // change it. Exit code 90 stays clear of the fault counts, which reach 5 at most.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
            // A failed expectation inside the child would not reach the parent's test result. The
            // child adds up its failed checks instead and returns the sum as its exit status,
            // where 0 means that everything held.
            int faults = 0;
            UserDefault::destroyInstance();
            UserDefault* ud = UserDefault::getInstance();
            faults += ud->getIntegerForKey("USER_GOLD", 0) != 40;  // the profile, not a fresh one
            faults += ud->isPersistent();
            ud->setIntegerForKey("USER_GOLD", 41);
            ud->flush();
            faults += ud->getIntegerForKey("USER_GOLD", 0) != 41;      // play goes on with it
            faults += countLines(logLines, "cannot be written") != 1;  // said once
            _exit(faults);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Permissions are restored before the raw read and before the next round sets its own.
        chmod(dir.c_str(), 0755);
        chmod(file.c_str(), 0644);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "read-only " << what;
        // Still 40: the 41 lived in the child's memory and went away with it.
        EXPECT_EQ(rawValue(file, "USER_GOLD"), 40) << "read-only " << what;
        EXPECT_FALSE(exists(file + ".corrupt-1")) << "read-only " << what;
    }
}

TEST_F(StorageTest, AFullDiskKeepsWhatWasWrittenForTheRunAndSaysSoOnce) {
    UserDefault::getInstance()->setIntegerForKey("USER_GOLD", 40);
    // Leaves a complete store on disk and no open connection, so the child starts from the saved
    // 40.
    UserDefault::destroyInstance();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file of this process may grow past 64 KiB: the disk is full as far as it can tell.
        signal(SIGXFSZ, SIG_IGN);
        // Writing past the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored, the write fails with an error that SQLite can report.
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int faults = 0;
        UserDefault* ud = UserDefault::getInstance();
        const std::string big(4096, 'x');
        // 64 values of 4096 bytes are 256 KiB, four times the limit, so writing must fail well
        // before the loop ends and many values come after the failure.
        for (int i = 0; i < 64; ++i) {
            ud->setStringForKey("BIG_" + std::to_string(i), big);
            ud->flush();
        }
        faults += ud->isPersistent();                          // it noticed
        faults += ud->getIntegerForKey("USER_GOLD", 0) != 40;  // the profile is still there
        faults += ud->getStringForKey("BIG_63") != big;        // and so is what came after
        faults += countLines(logLines, "cannot be written") != 1;
        _exit(faults);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The file is as sound as before the disk filled up.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", 0), 40);
    // A failed write is not damage, so the store must not have been set aside as corrupt.
    EXPECT_FALSE(exists(dir + "/settings.db.corrupt-1"));
}

TEST_F(StorageTest, AStoreLockedElsewhereNeitherStallsTheGameNorLosesWrites) {
    const std::string file = dir + "/settings.db";
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock, and with no COMMIT the lock stays. It works between
    // two connections of one process just as between two programs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO settings VALUES ('X', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        ud->setIntegerForKey("LEVEL_" + std::to_string(i) + "_LOSE_TIMES", i);
        ud->flush();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 30 writes in one second leave about 33 ms each, so the store cannot sit out a long lock wait
    // on every write.
    EXPECT_LT(seconds, 1.0) << "30 writes to a locked store took " << seconds << " s";
    EXPECT_EQ(ud->getIntegerForKey("LEVEL_29_LOSE_TIMES", -1), 29);
    EXPECT_GT(ud->pendingWrites(), 0u);
    // One line for 30 blocked writes: the player is told once, not at each attempt.
    EXPECT_EQ(countLines(logLines, "locked by another process"), 1);
    // Ends the transaction and frees the lock, so the close below can still write the waiting
    // values.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    UserDefault::destroyInstance();  // the last attempt, with the lock gone
    for (int i = 0; i < 30; ++i) EXPECT_EQ(rawValue(file, "LEVEL_" + std::to_string(i) + "_LOSE_TIMES"), i);
}

TEST_F(StorageTest, TheWritesOfABatchReachTheFileTogether) {
    const std::string file = dir + "/settings.db";
    UserDefault* ud = UserDefault::getInstance();
    {
        UserDefault::Batch batch;
        ud->setIntegerForKey("LEVEL_SCORE", 900);
        // A flush inside a batch must not break it up. The raw read below still finds nothing in
        // the file, and the values arrive when the scope ends.
        ud->flush();
        ud->setIntegerForKey("LEVEL_STAR", 3);
        EXPECT_EQ(ud->getIntegerForKey("LEVEL_SCORE"), 900);  // visible at once
        EXPECT_EQ(rawValue(file, "LEVEL_SCORE"), -1);         // not in the file yet
    }
    EXPECT_EQ(rawValue(file, "LEVEL_SCORE"), 900);
    EXPECT_EQ(rawValue(file, "LEVEL_STAR"), 3);
}

TEST_F(StorageTest, LinksOutOfTheAssetRootAreRefusedLikeClimbingNames) {
    mkdir((dir + "/root").c_str(), 0755);
    mkdir((dir + "/root/sub").c_str(), 0755);
    { std::ofstream(dir + "/secret.txt") << "outside"; }
    { std::ofstream(dir + "/root/sub/a.txt") << "inside"; }
    // The first link names a file outside the root and the second a folder outside it, so that an
    // ordinary-looking name passes through it. The third is relative and stays inside, which shows
    // that links as such are allowed.
    ASSERT_EQ(symlink((dir + "/secret.txt").c_str(), (dir + "/root/out.txt").c_str()), 0);
    ASSERT_EQ(symlink(dir.c_str(), (dir + "/root/up").c_str()), 0);
    ASSERT_EQ(symlink("sub/a.txt", (dir + "/root/in.txt").c_str()), 0);
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir + "/root");
    struct Case {
        const char* path;
        bool readable;
    } cases[] = {{"out.txt", false}, {"up/secret.txt", false}, {"in.txt", true}, {"sub/a.txt", true}};
    // Kept content resolves each path once: the second ask comes from what the first found.
    for (const bool keep : {false, true, true}) {
        // The first round reads without keeping, the second fills the kept content and the third
        // is answered from it. A refusal has to survive being remembered.
        fu->setKeepContent(keep);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (keep ? " kept" : ""));
            logLines.clear();
            bool ok = false, shared = false;
            const std::string data = fu->getFileData(c.path, &ok);
            EXPECT_EQ(ok, c.readable);
            // The pointer is followed for refused paths as well, so getFileShared must hand back
            // an empty string there and not a null pointer.
            EXPECT_EQ(*fu->getFileShared(c.path, &shared), data);
            EXPECT_EQ(shared, c.readable);
            EXPECT_EQ(fu->isRefused(c.path), !c.readable);
            EXPECT_EQ(fu->isFileExist(c.path), c.readable);
            if (!c.readable) {
                EXPECT_EQ(data, "");
                // Four lookups are made above but three lines are expected, and the number must
                // stay the same when the answer comes from kept content.
                EXPECT_EQ(countLines(logLines, "outside the asset root"), 3);
            }
        }
    }
    fu->setKeepContent(false);
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, KeptContentIsHandedOutWithoutACopy) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir);
    { std::ofstream(dir + "/picture.png") << std::string(4096, 'p'); }
    fu->setKeepContent(true);
    bool ok = false;
    const auto first = fu->getFileShared("picture.png", &ok);
    ASSERT_TRUE(ok);
    // The same address means the same object: the second caller shares the content instead of
    // getting a copy.
    EXPECT_EQ(fu->getFileShared("picture.png").get(), first.get());
    // Read once: a change on disk is not seen while the content is kept, and is once it is not.
    { std::ofstream(dir + "/picture.png") << "new"; }
    EXPECT_EQ(*fu->getFileShared("picture.png"), std::string(4096, 'p'));
    fu->setKeepContent(false);
    EXPECT_EQ(*fu->getFileShared("picture.png"), "new");
    // The two temporary pointers live until the end of the full expression, so the first buffer
    // cannot be freed and its address used again for the second. Different addresses therefore
    // prove two separate reads.
    EXPECT_NE(fu->getFileShared("picture.png").get(), fu->getFileShared("picture.png").get());
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, PathsAreResolvedUnderTheAssetRootOnly) {
    { std::ofstream(dir + "/inside.txt") << "hello"; }
    mkdir((dir + "/sub").c_str(), 0755);
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir + "/sub");
    { std::ofstream(dir + "/sub/a.txt") << "in sub"; }

    // The folder x does not exist, so "x/../a.txt" works only if the path is tidied as text before
    // the disk is asked. "x/../../inside.txt" ends one level above the root, where inside.txt does
    // exist: its refusal is not just a missing file.
    struct Case {
        const char* path;
        bool readable;
    } cases[] = {
        {"a.txt", true},
        {"./a.txt", true},
        {"x/../a.txt", true},
        {"../inside.txt", false},
        {"x/../../inside.txt", false},
        {"/etc/hostname", false},
        {"..", false},
        {"", false},
        {"missing.txt", false},
    };
    for (const Case& c : cases) {
        logLines.clear();
        // Starts as true, so a refused or missing path must actively set it to false.
        bool ok = true;
        std::string data = fu->getFileData(c.path, &ok);
        EXPECT_EQ(ok, c.readable) << c.path;
        EXPECT_EQ(data, c.readable ? "in sub" : "") << c.path;
        if (!c.readable) {
            EXPECT_FALSE(logLines.empty()) << "no log line for " << c.path;
        }
    }
    EXPECT_EQ(fu->fullPathForFilename("../inside.txt"), "");
    EXPECT_FALSE(fu->isFileExist("../inside.txt"));
    EXPECT_TRUE(fu->isFileExist("x/../a.txt"));
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, OverriddenAssetIsServedFromMemoryUnderTheRootRules) {
    { std::ofstream(dir + "/level.json") << "on disk"; }
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir);
    // Stored under the tidied name: the dot and the x/.. drop out, and the later question for
    // "level.json" finds it.
    fu->setOverride("./x/../level.json", "draft");
    fu->setOverride("unsaved/9.json", "new level");
    logLines.clear();
    // Overrides obey the same border as files on disk. This one is dropped with a log line, and
    // the read below finds nothing under its name.
    fu->setOverride("../outside.json", "refused");
    EXPECT_FALSE(logLines.empty());
    bool ok = false;
    EXPECT_EQ(fu->getFileData("level.json", &ok), "draft");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fu->isFileExist("unsaved/9.json"));  // no such file on disk
    // The doubled slash is tidied when reading too, so it meets the name the override was stored
    // under.
    EXPECT_EQ(fu->getFileData("unsaved//9.json"), "new level");
    EXPECT_EQ(fu->getFileData("../outside.json", &ok), "");
    EXPECT_FALSE(ok);
    // Afterwards the disk decides again: level.json shows its file, and the name that existed only
    // in memory is gone.
    fu->clearOverrides();
    EXPECT_EQ(fu->getFileData("level.json"), "on disk");
    EXPECT_FALSE(fu->isFileExist("unsaved/9.json"));
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, DefaultSaveFolderFollowsXdgAndIsCreated) {
    FileUtils* fu = FileUtils::getInstance();
    // With no folder set, getWritablePath() works one out from the environment.
    fu->setWritablePath("");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer from getenv may stop being valid when setenv or unsetenv
    // changes the variable.
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(fu->getWritablePath(), dir + "/xdg/candy/");
    EXPECT_TRUE(exists(dir + "/xdg/candy"));
    unsetenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string keepHome = oldHome ? oldHome : "";
    setenv("HOME", (dir + "/home").c_str(), 1);
    // Without XDG_DATA_HOME the folder falls back to .local/share below HOME. The missing folders
    // in between have to be created as well, since not even dir/home exists yet.
    EXPECT_EQ(fu->getWritablePath(), dir + "/home/.local/share/candy/");
    EXPECT_TRUE(exists(dir + "/home/.local/share/candy"));
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
    if (oldXdg) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    fu->setWritablePath(dir);
}

}  // namespace

TEST_F(StorageTest, WholeFilesAreReadOnlyFromRegularFilesOfBoundedSize) {
    { std::ofstream(dir + "/text.txt") << "some text"; }
    { std::ofstream(dir + "/empty.txt"); }
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
    // reader that opened it carelessly would hang the test.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        // The limit is inclusive: "some text" has 9 bytes, so 9 lets it through and 8 refuses it.
        size_t maxBytes;
        bool ok;
        std::string text, why;
    } cases[] = {
        {dir + "/text.txt", engine::kMaxWholeFileBytes, true, "some text", ""},
        {dir + "/text.txt", 9, true, "some text", ""},
        {dir + "/text.txt", 8, false, "", "9 bytes, more than 8"},
        {dir + "/empty.txt", engine::kMaxWholeFileBytes, true, "", ""},
        {dir + "/missing.txt", engine::kMaxWholeFileBytes, false, "", "No such file"},
        {dir, engine::kMaxWholeFileBytes, false, "", "not a regular file"},
        // Neither waits for a writer nor reads for ever.
        {dir + "/fifo", engine::kMaxWholeFileBytes, false, "", "not a regular file"},
        {"/dev/zero", engine::kMaxWholeFileBytes, false, "", "not a regular file"},
    };
    for (const Case& c : cases) {
        // Starts with old content, so the checks also show that a failed read empties the output
        // instead of leaving it as it was.
        std::string text = "left over", why;
        EXPECT_EQ(engine::readWholeFile(c.path, text, &why, c.maxBytes), c.ok) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
    }
}
