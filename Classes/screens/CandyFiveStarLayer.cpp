/*
 * Turns the answer to the rating prompt into stored settings and the next screen. Both answers
 * lock presses and push the next prompt level on, then branch on the revival flag in the store.
 * Closing acts at once, while rating first calls the host's market and continues a second later in
 * afterRating().
 */
#include "screens/CandyFiveStarLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyWinLayer.h"

namespace {
engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}
bool isRevivalOffer() {
    return store()->getBoolForKey("IS_FUHUO", false);
}

void pushRateLevel(int levels) {
    // A missing key counts as 6, so a first rating stores 16 and a first close stores 11.
    store()->setIntegerForKey("HAVE_RATE_LEVEL", store()->getIntegerForKey("HAVE_RATE_LEVEL", 6) + levels);
    store()->flush();
}
}  // namespace

CandyFiveStarLayer* CandyFiveStarLayer::create() {
    auto* w = new CandyFiveStarLayer();
    w->autorelease();
    return w;
}

CandyFiveStarLayer::CandyFiveStarLayer() : CandyUIWindow("Rate_UI.ExportJson") {
    pressStyle_.clickOnEnd = true;
}

void CandyFiveStarLayer::onEnter() {
    CandyUIWindow::onEnter();
    if (!buildWindow()) return;
    wirePress("btn_rate", 55, [this] { rate(); });
    wirePress("btn_close", 56, [this] { closePrompt(); });
    const bool revival = isRevivalOffer();
    setWidgetVisible("Image_fuhuo", revival);
    setWidgetVisible("Image_rate", !revival);
}

void CandyFiveStarLayer::rate() {
    lockPresses();
    pushRateLevel(10);
    store()->setBoolForKey("HAVE_RATE", true);
    store()->flush();
    // The answer is flushed before control passes to the host, so it is kept even if the player
    // does not come back.
    OpJni::callToMarket();
    scheduleOnce([this](float) { afterRating(); }, 1.0f, "CandyFiveStarLayer.rated");
}

void CandyFiveStarLayer::afterRating() {
    if (isRevivalOffer()) {
        store()->setIntegerForKey("GAME_RESURRECTION", store()->getIntegerForKey("GAME_RESURRECTION", 0) + 1);
        store()->flush();
        removeFromParent();
        // The level is looked up through the running scene, so nothing of this window is needed
        // after its removal.
        if (CandyLevelBridge* level = CandyLevelBridge::running()) level->gameResurrection();
    } else {
        // Runs before the removal because openWinScreen() still reads gameScene_.
        openWinScreen();
        removeFromParent();
    }
}

void CandyFiveStarLayer::closePrompt() {
    lockPresses();
    pushRateLevel(5);
    if (isRevivalOffer()) {
        removeFromParent();
        CandyLoseLayer::openOn(CandyLevelBridge::runningGameScene());
    } else {
        openWinScreen();
        removeFromParent();
    }
}

void CandyFiveStarLayer::openWinScreen() {
    CandyLevelBridge* level = CandyLevelBridge::running();
    // True means the level has shown its own win screen; going on would put a second one on top.
    if (level && level->toWinlayer()) return;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    OpJni::onEvent("win_level", "level_id", CandyUserData::sharedUserData()->currentLevel);
    CandyWinLayer* win = CandyWinLayer::create();
    win->setCandyGameScene(gameScene_);
    running->addChild(win, CandyWinLayer::kZOrder, CandyWinLayer::kTag);
}
