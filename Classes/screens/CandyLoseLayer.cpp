#include "screens/CandyLoseLayer.h"

#include <string>

#include "data/CandyConfigData.h"
#include "engine/audio/AudioEngine.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "shell/CandySoundController.h"

CandyLoseLayer* CandyLoseLayer::create() { auto* w = new CandyLoseLayer();
    w->autorelease();
    return w; }

CandyLoseLayer::CandyLoseLayer() : CandyUIWindow("Lose_UI.ExportJson") {
    musicWasOn = CandyUserData::sharedUserData()->GetIsMusicOn();
    if (musicWasOn) engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    CandySoundController::shareSoundController()->effectSound("lose");
}

void CandyLoseLayer::onEnter() {
    CandyUIWindow::onEnter();
    CandyAnalytics::failLevel(std::to_string(CandyUserData::sharedUserData()->currentLevel));
    if (!buildWindow()) return;
    const struct {
        const char* name;
        int tag;
        int choice;
    } buttons[] = {{"btn_restart", 50021, 2}, {"btn_menu", 50022, 1}};
    for (const auto& b : buttons) {
        const int c = b.choice;
        wirePress(b.name, b.tag, [this, c] {
            choice = c;
            lockPresses();
            playLayout("Remove", [this] { runChoice(); });
        });
    }
    showNativeAdUnder("lose_panel", "Panel_btn_restart", "btn_restart");
}

void CandyLoseLayer::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add", [this] {
        scheduleOnce([](float) { OpJni::mustbeShowInterstitial(); }, 0.5f, "CandyLoseLayer.interstitial");
    });
}

void CandyLoseLayer::runChoice() {
    engine::Node* scene = gameScene_;
    if (choice == 1) {
        OpJni::hiddenNativeAd();
        CandyLevelBridge::hideBoardMask(scene);
        CandyLevelBridge::emptyEffectPool();
        playClick();
        removeFromParent();
        CandyConfigData::isShowGiftLayer = false;
        CandyConfigData::isShowGameOrLevel = false;
    } else if (choice == 2) {
        CandyLevelBridge::hideBoardMask(scene);
        CandyLevelBridge::emptyEffectPool();
        playClick();
        removeFromParent();
        OpJni::hiddenNativeAd();
        CandyConfigData::isShowGiftLayer = true;
        CandyConfigData::isShowGameOrLevel = false;
    } else {
        return;
    }
    CandyLevelBridge::leaveLevel();
    CandySoundController::shareSoundController()->backgroundSound(101, true);
}

void CandyLoseLayer::onExit() {
    if (musicWasOn) engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    CandyUIWindow::onExit();
}
