#include <stdlib.h>

#include "ShellFixture.h"
#include "engine/base/Random.h"

namespace {

using Calls = std::vector<std::string>;

class SoundTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Each test starts far from the others' last plays; the last-played table is process-wide.
        now = base;
        base += 1000000;
        CandySoundController::setClock([this] { return now; });
        sound = CandySoundController::shareSoundController();
        sound->InitSoundData("FileJSON/audio.json");
    }
    static long base;
    long now = 0;
    CandySoundController* sound = nullptr;
};
long SoundTest::base = 1000000;

TEST_F(SoundTest, TableKeepsTheFirstEntryOfAKeyAndTheFirstMemberOfAnEntry) {
    EXPECT_EQ(sound->getSoundPath("btnClick"), "music/click.wav");
    EXPECT_EQ(sound->getSoundPath("win"), "music/win.wav");
    EXPECT_EQ(sound->getSoundPath("lose"), "");
    EXPECT_EQ(sound->getSoundPath("bgm2"), "music/level.wav");
    EXPECT_TRUE(logged("FileJSON/audio.json", "entry 4"));
}

TEST_F(SoundTest, RestartsOfOneFileAreThrottled) {
    sound->effectSound("nothing-here");
    EXPECT_TRUE(rec->calls.empty());

    sound->effectSound("btnClick");
    now += 50;
    sound->effectSound("btnClick");
    now += 20;
    sound->effectSound("tap");  // another key naming the same file shares its throttle
    EXPECT_EQ(rec->calls, (Calls{"effect:music/click.wav"}));
    now += 150;
    sound->effectSound("btnClick");
    sound->effectSound("win");  // another file is not held back
    EXPECT_EQ(rec->calls,
              (Calls{"effect:music/click.wav", "effect:music/click.wav", "effect:music/win.wav"}));
}

TEST_F(SoundTest, ThrottleSurvivesTheClockWrapping) {
    now = 0x7fffffff - 10;
    sound->effectSound("win");
    now = 200;  // 211 ms later, after the 31-bit clock wrapped
    sound->effectSound("win");
    EXPECT_EQ(rec->calls, (Calls{"effect:music/win.wav", "effect:music/win.wav"}));
}

// The throttle's draw comes from the game's generator, so it must be the same with sound on and
// off: a run's boards may not depend on a setting.
TEST_F(SoundTest, SoundSwitchedOffPlaysNothingButDrawsAsWhenOn) {
    long next[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        CandySoundController::forgetPlays();
        CandyUserData::sharedUserData()->SetIsSoundOn(on == 1);
        engine::randomSeed(7);
        for (int i = 0; i < 6; ++i) {
            sound->effectSound(i % 2 ? "win" : "btnClick");
            now += 60;
        }
        next[on] = lrand48();
        if (!on) {
            EXPECT_TRUE(rec->calls.empty());
        }
    }
    EXPECT_EQ(next[0], next[1]);
    EXPECT_GE(rec->calls.size(), 2u);
}

// A game model draws the throttle's gap itself: a sound played with its gap given, or while the
// controller's draws are off, takes no number from the game's generator and keeps to that gap.
TEST_F(SoundTest, GivenGapPlaysWithoutADraw) {
    CandySoundController::forgetPlays();
    engine::randomSeed(7);
    const long first = lrand48();
    engine::randomSeed(7);
    CandySoundController::playEffectWithGap("win", 100);
    now += 100;
    CandySoundController::playEffectWithGap("win", 100);  // within the gap: held back
    now += 1;
    CandySoundController::playEffectWithGap("win", 100);
    CandySoundController::setGapDraws(false);
    now += 124;
    CandySoundController::playEffect("win");  // the middle gap, 124 ms: held back
    now += 1;
    CandySoundController::playEffect("win");
    CandySoundController::setGapDraws(true);
    EXPECT_EQ(rec->calls, (Calls{"effect:music/win.wav", "effect:music/win.wav", "effect:music/win.wav"}));
    EXPECT_EQ(lrand48(), first);
}

TEST_F(SoundTest, MusicSwitching) {
    sound->backgroundSound(101, true);
    sound->backgroundSound(101, true);
    EXPECT_EQ(rec->calls, (Calls{"music:music/menu.wav:loop", "resume"}));
    sound->backgroundSound(102, true);
    EXPECT_EQ(rec->calls.back(), "music:music/level.wav:loop");
    EXPECT_EQ(CandySoundController::m_bgmId, 102);

    // Music off: the level tune is started and paused, and comes back when music is switched on.
    rec->calls.clear();
    CandyUserData::sharedUserData()->SetIsMusicOn(false);
    sound->backgroundSound(101, true);
    sound->backgroundSound(102, true);
    sound->backgroundSound(102, true);  // same tune, music off: nothing
    EXPECT_EQ(rec->calls,
              (Calls{"music:music/menu.wav:loop", "pause", "music:music/level.wav:loop", "pause"}));
    CandyUserData::sharedUserData()->SetIsMusicOn(true);
    sound->setBackgroundSound(true);
    EXPECT_EQ(rec->calls.back(), "resume");
    EXPECT_TRUE(rec->musicPlaying);

    rec->calls.clear();
    sound->backgroundSound(7, true);  // another id only changes the id
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(CandySoundController::m_bgmId, 7);
    sound->setEffectSound(false);
    sound->setEffectSound(true);
    sound->stopAllSound();
    EXPECT_EQ(rec->calls, (Calls{"stopEffects", "resumeEffects", "stop", "stopEffects", "shutdown"}));
}

TEST_F(SoundTest, MissingOrBrokenTableLeavesEverythingSilent) {
    struct Case {
        const char* file;
        const char* fault;
    } cases[] = {
        {"FileJSON/absent.json", "not loaded"},
        {"FileCSV/Candyconfig.csv", "not valid JSON"},
        {"gameLevel/8.json", "no \"soundUrl\""},
    };
    for (const Case& c : cases) {
        CandySoundController::destroyInstance();
        rec->calls.clear();
        CandySoundController* s = CandySoundController::shareSoundController();
        s->InitSoundData(c.file);
        EXPECT_TRUE(logged(c.file, c.fault)) << c.file;
        s->effectSound("btnClick");
        s->backgroundSound(CandySoundController::m_bgmId == 101 ? 102 : 101, true);
        ASSERT_EQ(rec->calls.size(), 1u) << c.file;
        EXPECT_EQ(rec->calls[0], "music::loop") << c.file;  // the engine is handed an empty path
    }
}

}  // namespace
