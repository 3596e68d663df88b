/*
 * Connects the pause buttons and the two sound switches to the profile, and carries out the way
 * out that the player picks. The switches hold no state of their own: a press changes the profile,
 * and syncSwitches then redraws both from it. Map, replay and resume pass through choose, which
 * stores the number that runChoice later acts on. Map and replay set the navigation flags before
 * they leave the level, while resume hands control back to the running game.
 */
#include "screens/CandysuspendLayer.h"

#include "data/CandyConfigData.h"
#include "engine/ui/CheckBox.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "ui/CandySoundController.h"

namespace {
const char* const kPage = "PAGE_PAUES";
}

CandysuspendLayer* CandysuspendLayer::create() {
    auto* w = new CandysuspendLayer();
    w->autorelease();
    return w;
}

CandysuspendLayer::CandysuspendLayer() : CandyUIWindow("Paused_UI.ExportJson") {
    pressStyle_.clickOnEnd = true;
    pressStyle_.clearAtOnce = true;
    pressStyle_.busyFor = 0.2f;
    OpJni::callShowInterstitial(kPage);
}

void CandysuspendLayer::onEnter() {
    CandyUIWindow::onEnter();
    OpJni::onEvent("into_pause_level", "into_pause_level", 1);
    // When the layout can't be built the wiring is skipped, but the interstitial call below is
    // still made for the page announced in the constructor.
    if (buildWindow()) {
        wirePress("btn_menu", 50018, [this] { choose(1); });
        wirePress("btn_restart", 50020, [this] { choose(2); });
        setBackButton("btn_resume");
        wirePress("btn_resume", 50019, [this] { choose(3); });
        wirePress("CheckBox_sound", -1, [this] {
            CandyUserData* user = CandyUserData::sharedUserData();
            // The profile is flipped first because syncSwitches reads the new value back from it.
            user->SetIsSoundOn(!user->GetIsSoundOn());
            syncSwitches();
        });
        wirePress("CheckBox_music", -1, [this] {
            CandyUserData* user = CandyUserData::sharedUserData();
            const bool on = !user->GetIsMusicOn();
            user->SetIsMusicOn(on);
            // Storing the setting is followed by telling the sound controller, so the music reacts
            // while the window is still open.
            CandySoundController::shareSoundController()->setBackgroundSound(on);
            syncSwitches();
        });
        syncSwitches();
        showNativeAdUnder("paused_panel", "Panel_btn_menu", "btn_menu");
    }
    OpJni::callShowInterstitialByAfter(kPage);
}

void CandysuspendLayer::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add");
}

// Safe to call at any time after the layout is built: a switch that is missing or is not a check
// box is passed over.
void CandysuspendLayer::syncSwitches() {
    CandyUserData* user = CandyUserData::sharedUserData();
    // A switch shows selected when its sound is off.
    if (auto* sound = dynamic_cast<engine::ui::CheckBox*>(getWidget("CheckBox_sound")))
        sound->setSelectedState(!user->GetIsSoundOn());
    if (auto* music = dynamic_cast<engine::ui::CheckBox*>(getWidget("CheckBox_music")))
        music->setSelectedState(!user->GetIsMusicOn());
}

// An ignored press runs no handler, so the profile has not changed. Redrawing from it puts a check
// box that has already flipped its picture back in step.
void CandysuspendLayer::pressIgnored(engine::ui::Widget*) {
    syncSwitches();
}

void CandysuspendLayer::choose(int c) {
    // Once a way out is chosen the window is leaving: a second choice during "Remove" would act
    // on a window, or a scene, that is already gone.
    chooseAndLeave(c, [this] { runChoice(); });
}

void CandysuspendLayer::runChoice() {
    // Looked up before the window is removed and kept in a local. Removal can release this window,
    // so the code after removeFromParent uses only this local and static calls. The level may be
    // null, hence the checks.
    CandyLevelBridge* level = CandyLevelBridge::of(gameScene_);
    switch (choice) {
        case 1:
            OpJni::hiddenNativeAd();
            if (level) level->emptyEffectPool();
            if (level) level->hideBoardMask();
            removeFromParent();
            // Both flags must be set before the level is left, since the loading screen picks its
            // destination from them. Replay differs from this case in the gift flag, which it sets
            // to true.
            CandyConfigData::isShowGiftLayer = false;
            CandyConfigData::isShowGameOrLevel = false;
            CandyLevelBridge::leave(level);
            CandySoundController::shareSoundController()->backgroundSound(101, true);
            break;
        case 2:
            if (level) level->emptyEffectPool();
            if (level) level->hideBoardMask();
            removeFromParent();
            // Called only for a replay; the map choice leaves the level without it.
            CandyUserData::sharedUserData()->EndGameState(1);
            OpJni::hiddenNativeAd();
            CandyConfigData::isShowGiftLayer = true;
            CandyConfigData::isShowGameOrLevel = false;
            CandyLevelBridge::leave(level);
            CandySoundController::shareSoundController()->backgroundSound(101, true);
            break;
        case 3:
            OpJni::hiddenNativeAd();
            removeAllChildren();
            removeFromParent();
            // The game resumes only after the window has been taken off the scene. Resume leaves
            // the navigation flags untouched.
            if (level) level->resumeGame();
            break;
        default:
            break;
    }
}
