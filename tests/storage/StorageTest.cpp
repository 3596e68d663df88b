#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

std::string makeTempDir() {
    char tmpl[] = "/tmp/candy-storage-XXXXXX";
    char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

std::string readAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        UserDefault::destroyInstance();
        FileUtils::getInstance()->setWritablePath(dir);
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        engine::setLogSink({});
        engine::setLogQuiet(false);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
    std::vector<std::string> logLines;
};

TEST_F(StorageTest, TypedValuesSurviveReopeningAndDefaultsApplyToMissingKeys) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_FALSE(ud->hasKey("USER_GOLD"));
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 7), 7);
    EXPECT_TRUE(ud->getBoolForKey("SOUND_ON", true));
    EXPECT_EQ(ud->getStringForKey("LEVEL_STAR_1", "dflt"), "dflt");

    ud->setIntegerForKey("USER_GOLD", -50);
    ud->setBoolForKey("SOUND_ON", false);
    ud->setStringForKey("it's \"quoted\"; DROP TABLE settings", std::string("a\0b", 3));
    ud->setIntegerForKey("PRO_1_CONT", 2);
    ud->setIntegerForKey("PRO_1_CONT", 3);  // overwrite
    // visible at once, before any flush
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), -50);
    EXPECT_EQ(ud->getIntegerForKey("PRO_1_CONT"), 3);

    UserDefault::destroyInstance();  // closes without an explicit flush
    ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->hasKey("USER_GOLD"));
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), -50);
    EXPECT_FALSE(ud->getBoolForKey("SOUND_ON", true));
    EXPECT_EQ(ud->getStringForKey("it's \"quoted\"; DROP TABLE settings"), std::string("a\0b", 3));
    EXPECT_EQ(ud->getIntegerForKey("PRO_1_CONT"), 3);
    EXPECT_TRUE(exists(dir + "/settings.db"));
}

TEST_F(StorageTest, KilledProcessKeepsEverythingFlushed) {
    int ready[2];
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
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    UserDefault* ud = UserDefault::getInstance();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ud->getIntegerForKey("LEVEL_" + std::to_string(i) + "_LOSE_TIMES", -1), i);
    EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "scrambled");
}

// Reads are cached, but a value written meanwhile by another process on the same save folder is
// seen by the next read, and so is this process's own write.
TEST_F(StorageTest, CachedReadsSeeOwnWritesAndAnotherProcesssCommit) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();  // before this process opens the store, so the child opens its own
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        UserDefault::getInstance()->setIntegerForKey("USER_GOLD", 77);
        UserDefault::getInstance()->setStringForKey("LEVEL_STAR_1", "x");
        _exit(0);
    }
    close(go[0]);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 5);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 5);
    EXPECT_FALSE(ud->hasKey("LEVEL_STAR_1"));
    ud->setIntegerForKey("USER_GOLD", 6);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 6);
    EXPECT_EQ(ud->getStringForKey("USER_GOLD"), "6");
    char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    close(go[1]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 77);
    EXPECT_TRUE(ud->hasKey("LEVEL_STAR_1"));
}

// A store for a throw-away profile: every write visible at once, nothing in the save folder.
TEST_F(StorageTest, InMemoryStoreKeepsWritesVisibleAndWritesNoFile) {
    UserDefault::setMemoryOnly(true);
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 40);
    ud->setStringForKey("UNLOCK_LEVEL", "x");
    ud->flush();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 40);
    EXPECT_EQ(ud->getStringForKey("UNLOCK_LEVEL"), "x");
    EXPECT_FALSE(exists(dir + "/settings.db"));
    UserDefault::destroyInstance();
    UserDefault::setMemoryOnly(false);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", -1), -1);
}

TEST_F(StorageTest, CorruptStoreIsMovedAsideAndAFreshOneStarts) {
    const std::string garbage(4096, '\x5a');
    { std::ofstream(dir + "/settings.db", std::ios::binary) << garbage; }

    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD", 0), 0);
    ud->setIntegerForKey("USER_GOLD", 50);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 50);

    ASSERT_TRUE(exists(dir + "/settings.db.corrupt-1"));
    EXPECT_EQ(readAll(dir + "/settings.db.corrupt-1"), garbage);
    bool logged = false;
    for (const std::string& l : logLines) logged |= l.find("corrupt-1") != std::string::npos;
    EXPECT_TRUE(logged);

    // A second broken file does not overwrite the first one kept aside.
    UserDefault::destroyInstance();
    { std::ofstream(dir + "/settings.db", std::ios::binary | std::ios::trunc) << "not a database"; }
    UserDefault::getInstance()->setBoolForKey("INIT_DATA", true);
    EXPECT_TRUE(exists(dir + "/settings.db.corrupt-2"));
    EXPECT_EQ(readAll(dir + "/settings.db.corrupt-1"), garbage);
}

TEST_F(StorageTest, UnusableSaveFolderKeepsTheGameGoingWithoutMovingAnything) {
    // The save folder is a plain file: nothing can be stored there, and nothing is broken either.
    { std::ofstream(dir + "/blocker") << "keep me"; }
    FileUtils::getInstance()->setWritablePath(dir + "/blocker");
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("USER_GOLD", 12);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 12);
    ud->flush();
    EXPECT_EQ(readAll(dir + "/blocker"), "keep me");
    EXPECT_FALSE(exists(dir + "/blocker.corrupt-1"));
    bool logged = false;
    for (const std::string& l : logLines) logged |= l.find("will not be saved") != std::string::npos;
    EXPECT_TRUE(logged);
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
    EXPECT_EQ(fu->keepAllContent([](const std::string& p) { return p.find(".wav") == std::string::npos; }), 2u);
    { std::ofstream(dir + "/tree/a.json") << "two"; }
    { std::ofstream(dir + "/tree/sub/c.wav") << "new"; }
    bool ok = false;
    EXPECT_EQ(fu->getFileData("a.json", &ok), "one");
    EXPECT_TRUE(ok);
    EXPECT_EQ(fu->getFileData("sub/b.png"), "pic");
    EXPECT_EQ(fu->getFileData("sub/c.wav"), "new");  // left out of the preload, read when asked
    EXPECT_EQ(fu->getFileData("missing.json", &ok), "");
    EXPECT_FALSE(ok);
    fu->setKeepContent(false);
    EXPECT_EQ(fu->getFileData("a.json"), "two");
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, PathsAreResolvedUnderTheAssetRootOnly) {
    { std::ofstream(dir + "/inside.txt") << "hello"; }
    mkdir((dir + "/sub").c_str(), 0755);
    FileUtils* fu = FileUtils::getInstance();
    const std::string saved = fu->getAssetRoot();
    fu->setAssetRoot(dir + "/sub");
    { std::ofstream(dir + "/sub/a.txt") << "in sub"; }

    struct Case {
        const char* path;
        bool readable;
    } cases[] = {
        {"a.txt", true},       {"./a.txt", true},          {"x/../a.txt", true},     {"../inside.txt", false},
        {"x/../../inside.txt", false}, {"/etc/hostname", false}, {"..", false},     {"", false},
        {"missing.txt", false},
    };
    for (const Case& c : cases) {
        logLines.clear();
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
    fu->setOverride("./x/../level.json", "draft");
    fu->setOverride("unsaved/9.json", "new level");
    logLines.clear();
    fu->setOverride("../outside.json", "refused");
    EXPECT_FALSE(logLines.empty());
    bool ok = false;
    EXPECT_EQ(fu->getFileData("level.json", &ok), "draft");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fu->isFileExist("unsaved/9.json"));  // no such file on disk
    EXPECT_EQ(fu->getFileData("unsaved//9.json"), "new level");
    EXPECT_EQ(fu->getFileData("../outside.json", &ok), "");
    EXPECT_FALSE(ok);
    fu->clearOverrides();
    EXPECT_EQ(fu->getFileData("level.json"), "on disk");
    EXPECT_FALSE(fu->isFileExist("unsaved/9.json"));
    fu->setAssetRoot(saved);
}

TEST_F(StorageTest, DefaultSaveFolderFollowsXdgAndIsCreated) {
    FileUtils* fu = FileUtils::getInstance();
    fu->setWritablePath("");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(fu->getWritablePath(), dir + "/xdg/candy/");
    EXPECT_TRUE(exists(dir + "/xdg/candy"));
    unsetenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string keepHome = oldHome ? oldHome : "";
    setenv("HOME", (dir + "/home").c_str(), 1);
    EXPECT_EQ(fu->getWritablePath(), dir + "/home/.local/share/candy/");
    EXPECT_TRUE(exists(dir + "/home/.local/share/candy"));
    if (oldHome) setenv("HOME", keepHome.c_str(), 1);
    if (oldXdg) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    fu->setWritablePath(dir);
}

}  // namespace
