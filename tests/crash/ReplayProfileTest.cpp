// A replay plays on values of its own and leaves the player's profile as it was, whether it ends
// normally, is stopped by a signal or killed outright: the coins, tool stocks and progress on the
// disk are the player's before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyUserData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

constexpr int kLevel = 40;

struct Profile {
    int coins = 0, hammers = 0, unlock = 0, stars = 0, losses = 0, score = 0;
    std::string str() const {
        return std::to_string(coins) + " coins, " + std::to_string(hammers) + " hammers, unlock " +
               std::to_string(unlock) + ", level " + std::to_string(kLevel) + ": " + std::to_string(stars) +
               " stars, score " + std::to_string(score) + ", " + std::to_string(losses) + " losses";
    }
    bool operator==(const Profile& o) const { return str() == o.str(); }
};

class ReplayProfile : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = fixture::TempDir("candy-replay-profile");
        profile = tmp / "save";
        replay = fixture::readFile(CANDY_GOLDEN_REPLAYS "/40.replay");
        ASSERT_NE(replay.find("setting coins 50\n"), std::string::npos);
        // The player's own profile: a first launch, then 777 coins, 5 hammers and level 1 open.
        ASSERT_EQ(std::system((std::string(CANDY_BIN_DIR) + "/candy --headless --frames 1 --assets '" +
                               CANDY_ASSET_DIR + "' --profile '" + profile + "' > /dev/null 2>&1")
                                  .c_str()),
                  0);
        openStore();
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->setIntegerForKey("USER_GOLD", 777);
        store->setIntegerForKey("PRO_1_CONT", 5);
        CandyUserData::sharedUserData()->SetUnlockLevel(1);
        store->flush();
        own = read();
        ASSERT_EQ(own.coins, 777);
        ASSERT_EQ(own.unlock, 1);
    }
    void TearDown() override {
        closeStore();
        engine::FileUtils::getInstance()->setWritablePath("");
    }

    void openStore() {
        closeStore();
        engine::FileUtils::getInstance()->setWritablePath(profile);
    }
    static void closeStore() {
        engine::UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
    }

    Profile read() {
        openStore();
        engine::UserDefault* store = engine::UserDefault::getInstance();
        CandyUserData* user = CandyUserData::sharedUserData();
        Profile p{store->getIntegerForKey("USER_GOLD", 0),
                  store->getIntegerForKey("PRO_1_CONT", 0),
                  user->GetUnlockLevel(),
                  user->GetLevelStarNum(kLevel),
                  user->getLevelLoseTimes(kLevel),
                  user->GetLevelHighScore(kLevel)};
        closeStore();
        return p;
    }

    // Starts candy on the replay with its log on a pipe; the store is closed here meanwhile.
    pid_t start(const std::string& replayFile, int* logFd) {
        closeStore();
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            const std::string bin = std::string(CANDY_BIN_DIR) + "/candy";
            execl(bin.c_str(), bin.c_str(), "--headless", "--verbose", "--assets", CANDY_ASSET_DIR,
                  "--profile", profile.c_str(), "--replay", replayFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        *logFd = fds[0];
        return pid;
    }

    // Reads the log until `line` shows (true) or the program ends (false); the rest is drained
    // by a pipe that is simply closed later.
    static bool waitForLine(int fd, const std::string& line) {
        std::string seen;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            seen.append(buf, static_cast<size_t>(n));
            if (seen.find(line) != std::string::npos) return true;
            if (seen.size() > 8192) seen.erase(0, seen.size() - 1024);
        }
        return false;
    }

    fixture::LogCapture logs;  // keeps the store's lines off the console
    fixture::TempDir tmp;
    std::string profile, replay;
    Profile own;
};

TEST_F(ReplayProfile, AReplayPlayedToItsEndLeavesTheProfileAlone) {
    // The recorded run wins level 40 on 50 coins and 2 of each tool.
    const std::string file = tmp / "40.replay", dump = tmp / "dump.json";
    fixture::writeFile(file, replay);
    ASSERT_EQ(std::system((std::string(CANDY_BIN_DIR) + "/candy --headless --assets '" + CANDY_ASSET_DIR +
                           "' --profile '" + profile + "' --replay '" + file + "' --dump-state '" + dump +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    // The dump tells what the replay played with ...
    const std::string played = fixture::readFile(dump);
    EXPECT_NE(played.find("\"coins\": 50,"), std::string::npos) << played;
    EXPECT_NE(played.find("\"unlockedLevel\": 40,"), std::string::npos) << played;
    // ... and none of it is the player's.
    const Profile after = read();
    EXPECT_TRUE(after == own) << "before: " << own.str() << "; after: " << after.str();
}

TEST_F(ReplayProfile, AReplayStoppedBySignalLeavesTheProfileAlone) {
    // The same replay, made long enough to be stopped while it plays.
    std::string longer = replay;
    longer.replace(longer.rfind("\nend "), std::string::npos, "\nend 5000000\n");
    const std::string file = tmp / "long.replay";
    fixture::writeFile(file, longer);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        int logFd = -1;
        const pid_t pid = start(file, &logFd);
        ASSERT_GT(pid, 0);
        // The level is on the screen: its objective sound plays once the board is built.
        const bool inLevel = waitForLine(logFd, "effectsound name is showTarget");
        int status = 0;
        const bool running = waitpid(pid, &status, WNOHANG) == 0;
        kill(pid, sig);
        waitpid(pid, &status, 0);
        close(logFd);
        ASSERT_TRUE(inLevel && running) << "the replay ended before it could be stopped";
        const Profile after = read();
        EXPECT_TRUE(after == own) << "before: " << own.str() << "; after: " << after.str();
    }
}

}  // namespace
