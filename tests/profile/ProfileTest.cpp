/*
 * Checks the player's saved profile, from scrambling one value up to joining two profiles.
 * CandyUserData's setters write to the key-value store UserDefault, several values passing through
 * the XOR scrambling on the way, and the tests read them back through the getters or straight from
 * the store. Both are singletons, so a restart is played by destroying the two and asking for them
 * again. Tests that open the profile share a fixture with a new save folder for each; those for
 * scrambling, splitting and merging pass plain values and need no store.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "host/CandySimulatedHost.h"
#include "profile/CandyEncrytionUtil.h"
#include "profile/CandyProfileMerge.h"
#include "profile/CandyStringUtil.h"
#include "profile/CandyUserData.h"
#include "support/FixtureTree.h"

namespace {

using engine::UserDefault;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        save = fixture::SaveFolder("candy-profile");
        dir = save.path();
        // The simulated host is a singleton whose call record outlives a test, so it is emptied
        // here; otherwise hostEvents would also count calls made by earlier tests.
        CandySimulatedHost::getInstance()->clearCalls();
    }
    void TearDown() override { save = fixture::SaveFolder(); }
    // Counts the recorded host calls whose text contains the given words. A call adds one however
    // often the words occur in it.
    int hostEvents(const std::string& what) {
        int n = 0;
        for (const std::string& c : CandySimulatedHost::getInstance()->getCalls())
            n += c.find(what) != std::string::npos;
        return n;
    }
    // Asks for the singleton on every call instead of keeping a pointer, because a pointer taken
    // before destroyInstance() must not be used after it.
    CandyUserData* user() { return CandyUserData::sharedUserData(); }
    fixture::SaveFolder save;
    std::string dir;
};

TEST(CandyEncrytionUtilTest, ScramblesReversiblyAndRefusesBadRanges) {
    std::string text = "1234567890-42";
    std::string copy = text;
    ASSERT_EQ(CandyEncrytionUtil::XORM(copy, 0, static_cast<int>(copy.size()) - 1, "qomel"), 0);
    EXPECT_NE(copy, text);
    EXPECT_EQ(copy.size(), text.size());
    ASSERT_EQ(CandyEncrytionUtil::XORM(copy, 0, static_cast<int>(copy.size()) - 1, "qomel"), 0);
    EXPECT_EQ(copy, text);

    // A character equal to its key character stays; the key restarts for every call.
    std::string same = "qomelq";
    // The range is inclusive, so 0..5 covers all six characters. The sixth, q, meets the first key
    // character again because the five-character key wraps around.
    CandyEncrytionUtil::XORM(same, 0, 5, "qomel");
    EXPECT_EQ(same, "qomelq");

    struct Case {
        std::string text;
        int from, to;
        const char* key;
    } refused[] = {
        {"", 0, -1, "qomel"},   {"abc", 2, 1, "qomel"}, {"abc", -1, 2, "qomel"},
        {"abc", 0, 3, "qomel"}, {"abc", 0, 2, ""},
    };
    // Each case breaks one rule: no text, start after end, negative start, end one past the last
    // index, empty key. The copy c is needed because XORM works in place, and a refusal must leave
    // the text as it was.
    for (Case c : refused) {
        std::string before = c.text;
        EXPECT_EQ(CandyEncrytionUtil::XORM(c.text, c.from, c.to, c.key), -1)
            << before << " " << c.from << ".." << c.to;
        EXPECT_EQ(c.text, before);
    }
}

TEST(CandyStringUtilTest, SplitsTheWayTheCallersExpect) {
    // A separator ends a piece only when the piece already has a character. So "a,,b" gives "a"
    // and then ",b", the second comma staying in the text, while a trailing separator adds no
    // empty piece.
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"abc", {"abc"}},
        {"", {}},
        {"a,", {"a"}},
        {",a", {",a"}},
        {"a,,b", {"a", ",b"}},
        {"255;128;0", {"255", "128", "0"}},
    };
    CandyStringUtil* util = CandyStringUtil::shareStringUtil();
    for (const Case& c : cases) {
        std::string sep = std::string(c.text).find(';') != std::string::npos ? ";" : ",";
        EXPECT_EQ(util->split(c.text, sep), c.pieces) << c.text;
    }
}

TEST_F(ProfileTest, FreshStoreReadsDefaults) {
    CandyUserData* u = user();
    // Read straight from the store, and only after user() has opened the profile.
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("INIT_DATA"));
    EXPECT_EQ(u->currentLevel, 1);
    EXPECT_EQ(u->GetUnlockLevel(), 0);
    EXPECT_EQ(u->GetLevelStarNum(1), 0);
    EXPECT_EQ(u->GetLevelHighScore(4), 0);
    EXPECT_EQ(u->GetLastUseLifeTime(), 0);
    EXPECT_EQ(u->GetPropCnt(2), 0);
    EXPECT_EQ(u->getLifeRecoverTime(), 300);
    EXPECT_EQ(u->getLevelLoseTimes(3), 0);
    EXPECT_TRUE(u->GetIsSoundOn());
    EXPECT_TRUE(u->GetIsMusicOn());
    EXPECT_FALSE(u->getisGameFinished());
    EXPECT_FALSE(u->getisGameCompleted());
}

TEST_F(ProfileTest, ScrambledValuesRoundTripAndAreStoredScrambled) {
    CandyUserData* u = user();
    u->SetLevelStarNum(3, 2);
    u->SetUserLives(-7);
    // Close to the lowest value a 32-bit long can hold (-2147483648), so sign and full length must
    // survive the trip through text.
    u->SetLastLoginTime(-2000000000L);
    u->SetTalentLevel(2, 123456);
    u->SetLifeRecoverTime(45);
    EXPECT_EQ(u->GetLevelStarNum(3), 2);
    EXPECT_EQ(u->GetUserLives(), -7);
    EXPECT_EQ(u->GetLastLoginTime(), -2000000000L);
    EXPECT_EQ(u->GetTalentLevel(2), 123456);
    EXPECT_EQ(u->getLifeRecoverTime(), 45);

    std::string stored = UserDefault::getInstance()->getStringForKey("TALENT_2_LEVEL");
    EXPECT_NE(stored, "123456");
    // Scrambling replaces character by character, so the six digits of 123456 stay six characters.
    EXPECT_EQ(stored.size(), 6u);
    // The stored form is what existing saves hold: "300" under the key "qomel".
    u->SetLifeRecoverTime(300);
    // Traced by XOR: '3' with 'q' is 0x33 ^ 0x71 = 0x42, 'B'; '0' with 'o' gives '_'; '0' with 'm'
    // gives ']'. A change of key or method would make existing saves unreadable.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("LIFE_RECOVER_TIME"), "B_]");

    // Flushed and scrambled values come back after a restart.
    CandyUserData::destroyInstance();
    // The store has to go as well as the profile object; otherwise the values could come from its
    // memory and not from the save.
    UserDefault::destroyInstance();
    EXPECT_EQ(user()->GetTalentLevel(2), 123456);
    EXPECT_EQ(user()->GetUserLives(), -7);
}

TEST_F(ProfileTest, UnlockLevelOnlyRisesAndReportsEachRise) {
    CandyUserData* u = user();
    u->SetUnlockLevel(7);
    EXPECT_EQ(hostEvents("max_unlock_level"), 1);
    u->SetUnlockLevel(5);
    EXPECT_EQ(u->GetUnlockLevel(), 7);
    // Setting the level already reached is no rise, so the host still has one report; only 8
    // brings the second.
    u->SetUnlockLevel(7);
    EXPECT_EQ(hostEvents("max_unlock_level"), 1);
    u->SetUnlockLevel(8);
    EXPECT_EQ(u->GetUnlockLevel(), 8);
    EXPECT_EQ(hostEvents("max_unlock_level"), 2);
}

TEST_F(ProfileTest, LevelScoreKeepsTheHigherHighScore) {
    CandyUserData* u = user();
    u->SetLevelScore(3, 950);
    u->SetLevelScore(3, 900);
    EXPECT_EQ(u->GetLevelScore(3), 900);
    EXPECT_EQ(u->GetLevelHighScore(3), 950);
    u->SetLevelScore(3, 1200);
    EXPECT_EQ(u->GetLevelHighScore(3), 1200);
    u->SetLevelStarNum(3, 3);
    u->SetLevelStarNum(3, 1);  // the latest win replaces
    EXPECT_EQ(u->GetLevelStarNum(3), 1);
}

TEST_F(ProfileTest, LoseCounterFreezesAboveTen) {
    CandyUserData* u = user();
    // Written directly to the store to set the starting count without going through the setter
    // under test.
    UserDefault::getInstance()->setIntegerForKey("LEVEL_4_LOSE_TIMES", 11);
    u->setLevelLoseTimes(4, 12);
    EXPECT_EQ(u->getLevelLoseTimes(4), 11);
    UserDefault::getInstance()->setIntegerForKey("LEVEL_4_LOSE_TIMES", 10);
    // The stored count decides, not the new one: at 11 a write is dropped, at 10 it still goes
    // through, even when it lowers the count to 3.
    u->setLevelLoseTimes(4, 3);
    EXPECT_EQ(u->getLevelLoseTimes(4), 3);
}

TEST_F(ProfileTest, ReduceLivesStampsTheTime) {
    CandyUserData* u = user();
    u->SetUserLives(5);
    u->reduceLives(2);
    EXPECT_EQ(u->GetUserLives(), 3);
    long stamped = u->GetLastUseLifeTime();
    long now = u->getCurrentTime();
    // 0 is what a fresh profile returns, so it would mean that no time was stamped.
    EXPECT_NE(stamped, 0);
    // Comparing modulo 2^32 tolerates a clock value that wraps between the two readings. With a
    // 64-bit long, a stamp of 2147483640 and a now of -2147483640 differ by -4294967280, which
    // masks to 16.
    EXPECT_LE(static_cast<unsigned long>(now - stamped) & 0xffffffffUL, 60000UL);
}

TEST_F(ProfileTest, SwitchesPersist) {
    // Both switches start on, so off is the value that shows a lost write.
    user()->SetIsSoundOn(false);
    user()->SetIsMusicOn(false);
    CandyUserData::destroyInstance();
    UserDefault::destroyInstance();
    EXPECT_FALSE(user()->GetIsSoundOn());
    EXPECT_FALSE(user()->GetIsMusicOn());
}

// A run that started on a locked store joins the profile it finds once the store opens: nothing
// earned elsewhere is undone, and a stand-in's first-launch seeding never counts as the player's.
TEST(CandyProfileMergeTest, ChangesOfALockedRunJoinTheStoredProfile) {
    using V = CandyProfileMerge::Value;
    const V none;
    auto n = [](long long x) {
        V v;
        v.present = true;
        v.number = x;
        return v;
    };
    // Builds a value as the store holds it: scrambled text in str, with text set, where n() fills
    // number instead.
    auto scrambled = [](std::string text) {
        CandyEncrytionUtil::XORM(text, 0, static_cast<int>(text.size()) - 1, "qomel");
        V v;
        v.present = true;
        v.text = true;
        v.str = text;
        return v;
    };
    struct Case {
        const char* key;
        // The change of a count is mine minus base, or mine minus first when base is absent. With
        // base 777 and mine 717 the run spent 60, so 900 becomes 840; without a base, first 50 and
        // mine 20 give -30, so 777 becomes 747. Levels and scores compare as numbers after
        // unscrambling, since as text "3" would beat "12".
        V base, first, mine, theirs, kept;
    } cases[] = {
        // counts: the run's change is added to the stored count
        {"USER_GOLD", none, n(50), n(20), n(777), n(747)},  // seeded on a stand-in, then 30 spent
        {"USER_GOLD", n(777), n(747), n(717), n(900), n(840)},
        {"USER_GOLD", n(100), n(0), n(0), n(50), n(0)},  // never below 0
        {"PRO_2_CONT", none, n(2), n(1), n(5), n(4)},
        {"LEVEL_7_LOSE_TIMES", none, n(1), n(2), n(8), n(9)},  // the counter stops at 9
        {"LEVEL_7_LOSE_TIMES", n(3), n(4), n(4), n(11), n(11)},
        // the higher level and score stay
        {"UNLOCK_LEVEL", scrambled("2"), scrambled("3"), scrambled("3"), scrambled("12"), scrambled("12")},
        {"UNLOCK_LEVEL", scrambled("2"), scrambled("13"), scrambled("13"), scrambled("12"), scrambled("13")},
        {"LEVEL_HIGH_SCORE_4", none, scrambled("900"), scrambled("900"), scrambled("950"), scrambled("950")},
        // the seeding flags are the profile's own
        {"INIT_PROP_CNT", none, n(1), n(1), n(0), n(0)},
        {"HAVE_RATE_LEVEL", none, n(6), n(6), n(9), n(9)},
        // everything else: the run's latest value
        {"LEVEL_STAR_4", none, scrambled("1"), scrambled("1"), scrambled("3"), scrambled("1")},
        {"SOUND_ON", n(1), n(0), n(0), n(1), n(0)},
        {"LEVEL_X_LOSE_TIMES", none, n(1), n(1), n(5), n(1)},
        {"USER_GOLD", none, n(50), n(60), none, n(60)},  // nothing stored: the run's value
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CandyProfileMerge::merge(c.key, c.base, c.first, c.mine, c.theirs) == c.kept)
            << c.key << " theirs " << c.theirs.number << c.theirs.str;
}

}  // namespace
