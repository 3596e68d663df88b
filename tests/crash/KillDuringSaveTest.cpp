// The game killed (SIGKILL) at random instants of a scripted win: every store left behind opens
// as it is and holds either the profile from before the level or the one after it, never a mix
// of the two. The instants are drawn among the store's own writes (seen through inotify), so
// the kills land where the saving happens rather than in the frames around it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyUserData.h"
#include "support/BoardPicture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

constexpr int kLevel = 14;  // a level without a tutorial

struct Profile {
    int score = 0, high = 0, stars = 0, unlock = 0, endState = 0;
    bool operator==(const Profile& o) const {
        return score == o.score && high == o.high && stars == o.stars && unlock == o.unlock &&
               endState == o.endState;
    }
    std::string str() const {
        return "score " + std::to_string(score) + ", high " + std::to_string(high) + ", stars " +
               std::to_string(stars) + ", unlock " + std::to_string(unlock) + ", end state " +
               std::to_string(endState);
    }
};

int sh(const std::string& cmd) {
    return std::system(cmd.c_str());
}

class KillDuringSave : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = fixture::TempDir("candy-kill");
        dir = tmp.path();
        ASSERT_EQ(sh("cp -r '" + std::string(CANDY_ASSET_DIR) + "' '" + dir + "/assets'"), 0);
        fixture::writeFile(dir + "/assets/gameLevel/" + std::to_string(kLevel) + ".json",
                           fixture::levelJson(fixture::oneSwapWin()));
        fixture::writeFile(dir + "/win.txt", "wait-idle\nswap 0 2 right\n");
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath("");
        tmp = fixture::TempDir();
    }

    // Starts the game on the level with the winning script and the save folder `profile`.
    pid_t start(const std::string& profile, long frames) {
        pid_t pid = fork();
        if (pid == 0) {
            const std::string bin = std::string(CANDY_BIN_DIR) + "/candy";
            const std::string assets = dir + "/assets", script = dir + "/win.txt",
                              level = std::to_string(kLevel), limit = std::to_string(frames);
            freopen("/dev/null", "w", stderr);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(bin.c_str(), bin.c_str(), "--headless", "--assets", assets.c_str(), "--profile",
                  profile.c_str(), "--level", level.c_str(), "--script", script.c_str(), "--frames",
                  limit.c_str(), "--seed", "3", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Runs the game to its end and returns its status.
    int runToEnd(const std::string& profile, long frames) {
        pid_t pid = start(profile, frames);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // The store's writes (modifications in the save folder) of a run killed after the `kill`-th
    // of them plus `delayMicros`; returns the number of writes seen. kill = 0: never killed.
    int runWatched(const std::string& profile, int killAfter, int delayMicros, bool* killed) {
        mkdir(profile.c_str(), 0755);
        int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd, profile.c_str(), IN_MODIFY | IN_CREATE);
        pid_t pid = start(profile, 900);
        int seen = 0;
        *killed = false;
        int status = 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                alignas(inotify_event) char buf[4096];
                ssize_t n = ::read(fd, buf, sizeof buf);
                for (ssize_t off = 0; off < n;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                    off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                    if (++seen == killAfter && !*killed) {
                        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
                        kill(pid, SIGKILL);
                        *killed = true;
                    }
                }
            }
            if (waitpid(pid, &status, WNOHANG) == pid) break;
        }
        close(fd);
        return seen;
    }

    Profile read(const std::string& profile, std::string* fault) {
        engine::UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(profile);
        fixture::LogCapture capture;
        engine::UserDefault* store = engine::UserDefault::getInstance();
        CandyUserData* user = CandyUserData::sharedUserData();
        Profile p{user->GetLevelScore(kLevel), user->GetLevelHighScore(kLevel), user->GetLevelStarNum(kLevel),
                  user->GetUnlockLevel(), user->GetEndGameState()};
        const std::vector<std::string> lines = capture.take();
        if (!store->isPersistent() || !lines.empty())
            *fault = lines.empty() ? "the store is not writable" : lines[0];
        engine::UserDefault::destroyInstance();
        CandyUserData::destroyInstance();
        return p;
    }

    fixture::LogCapture logs;  // keeps the game's lines off the console
    fixture::TempDir tmp;
    std::string dir;
};

TEST_F(KillDuringSave, EveryKilledStoreHoldsTheOldOrTheNewProfile) {
    // The profile before the level: the game started once and left.
    const std::string before = dir + "/before";
    ASSERT_EQ(runToEnd(before, 1), 0);
    std::string fault;
    const Profile old = read(before, &fault);
    ASSERT_EQ(fault, "");

    // The profile after it, and how many writes a whole run makes.
    const std::string after = dir + "/after";
    ASSERT_EQ(sh("cp -r '" + before + "' '" + after + "'"), 0);
    bool killed = false;
    const int writes = runWatched(after, 0, 0, &killed);
    const Profile won = read(after, &fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(won.endState, 1) << "the scripted run did not win: " << won.str();
    ASSERT_EQ(won.unlock, kLevel);
    ASSERT_GT(writes, 0);

    const char* env = std::getenv("CANDY_KILL_COUNT");
    const int kills = env ? std::atoi(env) : 300;
    std::mt19937 rng(20261224);
    int landed = 0, sawOld = 0, sawNew = 0;
    // A few runs at once: each mostly waits on its own process.
    constexpr int kAtOnce = 3;
    for (int first = 0; first < kills; first += kAtOnce) {
        struct Trial {
            std::string dir;
            int after = 0, delay = 0;
            bool killed = false;
        } trials[kAtOnce];
        const int n = std::min(kAtOnce, kills - first);
        for (int k = 0; k < n; ++k) {
            Trial& t = trials[k];
            t.dir = dir + "/trial" + std::to_string(k);
            sh("rm -rf '" + t.dir + "' && cp -r '" + before + "' '" + t.dir + "'");
            t.after = std::uniform_int_distribution<int>(1, writes)(rng);
            t.delay = std::uniform_int_distribution<int>(0, 1500)(rng);
        }
        std::vector<std::thread> running;
        for (int k = 0; k < n; ++k)
            running.emplace_back([this, &t = trials[k]] { runWatched(t.dir, t.after, t.delay, &t.killed); });
        for (std::thread& th : running) th.join();
        for (int k = 0; k < n; ++k) {
            const Trial& t = trials[k];
            const int i = first + k;
            landed += t.killed;
            fault.clear();
            const Profile p = read(t.dir, &fault);
            EXPECT_EQ(fault, "") << "kill " << i << " after write " << t.after << " + " << t.delay << " us";
            const bool isOld = p == old, isNew = p == won;
            EXPECT_TRUE(isOld || isNew) << "kill " << i << " after write " << t.after << " + " << t.delay
                                        << " us left a mix: " << p.str() << " (before: " << old.str()
                                        << "; after: " << won.str() << ")";
            sawOld += isOld;
            sawNew += isNew;
        }
    }
    std::printf("%d kills (%d landed before the run ended): %d left the old profile, %d the new one\n", kills,
                landed, sawOld, sawNew);
    // Both outcomes must occur, or the kills missed the save.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
