// The game run as a player runs it while another process holds its store's lock: the level won
// is saved once the lock ends, at the latest while the game closes, onto the player's profile.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "profile/CandyEncrytionUtil.h"
#include "storage/LockHolder.h"
#include "support/BoardPicture.h"
#include "support/FixtureTree.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace {

constexpr int kLevel = 14;  // a level without a tutorial

// The value a raw reader of the store sees for `key`, unscrambled when `scrambled`; "" when none.
std::string stored(const std::string& file, const std::string& key, bool scrambled) {
    std::string v = fixture::rawSetting(file, key);
    if (scrambled) CandyEncrytionUtil::XORM(v, 0, static_cast<int>(v.size()) - 1, "qomel");
    return v;
}

class LockedGame : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = fixture::TempDir("candy-locked");
        dir = tmp.path();
        ASSERT_EQ(std::system(("cp -r '" + std::string(CANDY_ASSET_DIR) + "' '" + dir + "/assets'").c_str()),
                  0);
        fixture::writeFile(dir + "/assets/gameLevel/" + std::to_string(kLevel) + ".json",
                           fixture::levelJson(fixture::oneSwapWin()));
        fixture::writeFile(dir + "/win.txt", "wait-idle\nswap 0 2 right\n");
    }

    // Plays the level to its end (the winning script with `frames`); the game's exit status.
    int play(const std::string& profile, long frames, const std::string& log) {
        return fixture::runCommand("ASAN_OPTIONS=detect_leaks=0 " + fixture::program("candy") +
                                   " --headless --seed 3 --assets " + dir + "/assets --profile " + profile +
                                   " --level " + std::to_string(kLevel) + " --script " + dir +
                                   "/win.txt --frames " + std::to_string(frames) + " > " + log + " 2>&1");
    }

    fixture::TempDir tmp;
    std::string dir;
};

TEST_F(LockedGame, ALevelWonWhileAnotherProcessHoldsTheStoreIsSavedOntoTheProfile) {
    struct Case {
        const char* what;
        const char* lockSql;
    } cases[] = {
        {"locked for writing while the level is won", ""},
        {"locked from the launch on", "PRAGMA locking_mode=EXCLUSIVE;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string profile = dir + "/profile" + std::to_string(++n), file = profile + "/settings.db",
                          log = profile + ".log";
        ASSERT_EQ(play(profile, 1, log), 0) << c.what;  // the first launch made the profile
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 777 WHERE key = 'USER_GOLD'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);

        fixture::LockHolder other(file);
        ASSERT_TRUE(other.lock(c.lockSql, 1500)) << c.what;
        EXPECT_EQ(play(profile, 900, log), 0) << c.what;
        other.release();
        const std::string said = fixture::readFile(log);
        EXPECT_EQ(stored(file, "UNLOCK_LEVEL", true), std::to_string(kLevel)) << c.what << "\n" << said;
        EXPECT_EQ(stored(file, "LEVEL_STAR_" + std::to_string(kLevel), true), "3") << c.what;
        EXPECT_EQ(stored(file, "USER_GOLD", false), "777") << c.what;
        EXPECT_EQ(said.find("not saved"), std::string::npos) << c.what << "\n" << said;
    }
}

}  // namespace
