// The pause window: its switches and its three ways out.
#include "ScreensFixture.h"
#include "engine/ui/CheckBox.h"
#include "screens/CandysuspendLayer.h"

namespace {

// Opens the pause window over the fixture's game scene, presses its switches and buttons, and
// checks what each one changed. Settings are read back from the shared user data, music commands
// from the recorded audio calls, and requests to the level from the recorded game calls. The
// switches change a setting and leave the window open; the three buttons make one final choice and
// remove it. Frames are stepped between presses, since a press that follows too closely is
// ignored.
class PauseTest : public ScreensTest {
protected:
    CandysuspendLayer* openPause() {
        CandysuspendLayer* w = CandysuspendLayer::create();
        w->setCandyGameScene(gameScene);
        return open(w, gameScene, CandysuspendLayer::kZOrder, CandysuspendLayer::kTag);
    }
    // A selected box means that the setting is off, so the expected values in these tests are the
    // reverse of the user data's getters.
    bool selected(CandyUIWindow* w, const char* name) {
        return dynamic_cast<engine::ui::CheckBox*>(widget(w, name))->getSelectedState();
    }
    CandyUserData* user() { return CandyUserData::sharedUserData(); }
};

TEST_F(PauseTest, SwitchesShowSelectedWhenOffAndFlipOneSettingEach) {
    user()->SetIsSoundOn(false);
    CandySoundController::shareSoundController()->backgroundSound(102, true);
    CandysuspendLayer* w = openPause();
    EXPECT_TRUE(selected(w, "CheckBox_sound"));
    EXPECT_FALSE(selected(w, "CheckBox_music"));

    // Drops what starting the background music recorded, so the list holds only the effect of the
    // presses.
    audio->calls.clear();
    press(w, "CheckBox_music");
    EXPECT_FALSE(user()->GetIsMusicOn());
    EXPECT_FALSE(user()->GetIsSoundOn());
    EXPECT_TRUE(selected(w, "CheckBox_music"));
    EXPECT_EQ(audio->calls, std::vector<std::string>{"pause"});

    // Waits out the short time after an action in which a new press would be ignored.
    seconds(0.3f);
    press(w, "CheckBox_music");
    EXPECT_TRUE(user()->GetIsMusicOn());
    EXPECT_FALSE(selected(w, "CheckBox_music"));
    EXPECT_EQ(audio->calls.back(), "resume");

    seconds(0.3f);
    press(w, "CheckBox_sound");
    EXPECT_TRUE(user()->GetIsSoundOn());
    EXPECT_TRUE(user()->GetIsMusicOn());
    EXPECT_FALSE(selected(w, "CheckBox_sound"));
    EXPECT_EQ(gameScene->getChildByTag(CandysuspendLayer::kTag), w);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PauseTest, APressDuringTheScaleBackIsIgnoredAndTheSwitchKeepsItsLook) {
    CandysuspendLayer* w = openPause();
    // Sound starts on. One accepted tap turns it off; if both counted, it would be on again at the
    // end and the box unselected.
    tap(w, "CheckBox_sound");
    tap(w, "CheckBox_sound");  // ends 1 frame later: the first press is still scaling back
    step(10);
    EXPECT_FALSE(user()->GetIsSoundOn());
    EXPECT_TRUE(selected(w, "CheckBox_sound"));
}

TEST_F(PauseTest, ChoicesLeaveOrResume) {
    struct Case {
        const char* button;
        std::vector<std::string> calls;
        bool gift;
    };
    const Case cases[] = {
        {"btn_resume", {"resumeGame"}, false},
        {"btn_menu", {"deleteArmature", "hideMask", "loading"}, false},
        {"btn_restart", {"deleteArmature", "hideMask", "loading"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        calls.clear();
        // Both flags and the end state are put back for each case, because they are shared and the
        // previous button may have changed them.
        CandyConfigData::isShowGameOrLevel = true;
        CandyConfigData::isShowGiftLayer = false;
        user()->EndGameState(0);
        CandysuspendLayer* w = openPause();
        // The press removes the window from its parent. This reference keeps it alive, so that its
        // parent can still be read afterwards.
        engine::RefPtr<CandysuspendLayer> keep(w);
        press(w, c.button);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(CandyConfigData::isShowGiftLayer, c.gift);
        EXPECT_EQ(CandyConfigData::isShowGameOrLevel, std::string(c.button) == "btn_resume");
        EXPECT_EQ(user()->GetEndGameState(), std::string(c.button) == "btn_restart" ? 1 : 0);
        // Menu and restart leave for the loading screen, so the level scene is restored before the
        // next case opens its window there.
        backToLevel();
    }
}

// Presses are accepted again 0.2 s after an action, while "Remove" may still play; a choice
// already made holds.
TEST_F(PauseTest, ASecondChoiceWhileTheWindowLeavesIsIgnored) {
    CandysuspendLayer* w = openPause();
    engine::RefPtr<CandysuspendLayer> keep(w);
    tap(w, "btn_resume");
    step(6);  // the choice is made, "Remove" starts
    tap(w, "btn_menu");
    tap(w, "CheckBox_music");
    step(30);
    EXPECT_EQ(calls, std::vector<std::string>{"resumeGame"});
    EXPECT_TRUE(user()->GetIsMusicOn());
    // The recorded choice is still that of the resume button, so the later tap on menu did not
    // overwrite it.
    EXPECT_EQ(w->getChoice(), 3);
}

TEST_F(PauseTest, TellsTheHostAboutThePause) {
    openPause();
    const std::vector<std::string>& host = CandySimulatedHost::getInstance()->getCalls();
    const std::vector<std::string> expected = {
        "callShowInterstitial(PAGE_PAUES)", "onEvent(into_pause_level,into_pause_level,1)",
        "usableNativeAds()", "callShowInterstitialByAfter(PAGE_PAUES)"};
    // The whole list is compared, so the order of the host calls matters and any extra call made
    // on opening fails the test.
    EXPECT_EQ(host, expected);
}

}  // namespace
