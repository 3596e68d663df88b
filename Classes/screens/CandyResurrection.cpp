/*
 * Offers to continue a lost level for coins or a watched video. The stored counter sets the price,
 * and refreshGold compares it with the balance to enable the buy button. Buying and the video
 * reward both end in revive, which raises the counter, removes the window and hands control back
 * to the level. Closing opens the lose screen instead.
 */
#include "screens/CandyResurrection.h"

#include <string>

#include "data/CandyLevelData.h"
#include "engine/core/Director.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Widget.h"
#include "host/OpJni.h"
#include "screens/CandyCoins.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyLoseLayer.h"

namespace {
const char* const kCounterKey = "GAME_RESURRECTION";

void raiseCounter() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // A missing value reads as 0, so the first revival stores 1.
    store->setIntegerForKey(kCounterKey, store->getIntegerForKey(kCounterKey, 0) + 1);
    store->flush();
}
}  // namespace

CandyResurrection* CandyResurrection::create() {
    auto* w = new CandyResurrection();
    w->autorelease();
    return w;
}

CandyResurrection::CandyResurrection() : CandyUIWindow("Reborn_UI.ExportJson") {}

// Only counters 2 and 3 cost more: 0 and 1 give 10, 2 gives 15, 3 gives 20, and 4 gives 10 again.
int CandyResurrection::priceForCounter(int counter) {
    switch (counter) {
        case 2:
            return 15;
        case 3:
            return 20;
        default:
            return 10;
    }
}

int CandyResurrection::currentPrice() {
    return priceForCounter(engine::UserDefault::getInstance()->getIntegerForKey(kCounterKey, 0));
}

void CandyResurrection::onEnter() {
    CandyUIWindow::onEnter();
    if (!buildWindow()) return;
    if (engine::ui::Widget* panel = getWidget("reborn_panel"))
        panel->setScaleX(engine::Director::getInstance()->getVisibleSize().width / 720);

    setBackButton("btn_close");
    wirePress("btn_close", 50023, [this] {
        playClick();
        chooseAndLeave(1, [this] { closeToLoseScreen(); });
    });
    // Starting the video neither locks nor closes the window; the revival waits for the host to
    // call callvedioCallFunc.
    wirePress("btn_free", 50024, [] {
        playClick();
        OpJni::callVideoPlay();
    });
    wirePress("btn_offer", 50025, [] {
        playClick();
        OpJni::callOfferWall();
    });
    wirePress("reborn_btn_buy", 50026, [this] {
        playClick();
        chooseAndLeave(3, [this] { buy(); });
    });
    wirePress("btn_coins", 50027, [this] {
        playClick();
        chooseAndLeave(2, [this] { openCoinPrompt(); });
    });

    setWidgetEnabled("btn_coins", false);
    setWidgetVisible("btn_add", false);
    setWidgetVisible("btn_free", true);
    // Readiness is asked once, as the window enters.
    setWidgetEnabled("btn_free", OpJni::callIsVideoReady());
    setWidgetVisible("btn_offer", false);
    setWidgetEnabled("btn_offer", false);
    refreshGold();

    const bool timed = CandyLevelData::getInstance()->levelType == LEVEL_TIME;
    setWidgetVisible("reborn_moves", !timed);
    setWidgetVisible("reborn_time", timed);
}

void CandyResurrection::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add");
}

void CandyResurrection::refreshGold() {
    const int gold = CandyCoins::balance();
    const int price = currentPrice();
    setLabelText("AtlasLabel_coins", std::to_string(gold));
    setLabelText("AtlasLabel_321", std::to_string(price));
    setWidgetEnabled("reborn_btn_buy", gold >= price);
}

void CandyResurrection::callvedioCallFunc() {
    // The revival is decided: nothing else this window offers may act while it waits.
    lockPresses();
    scheduleOnce([this](float) { revive(); }, 1.0f, "CandyResurrection.video");
}

// After the removal only static calls follow, because the window may already be freed.
void CandyResurrection::closeToLoseScreen() {
    removeFromParent();
    CandyLoseLayer::openOn(CandyLevelBridge::runningGameScene());
}

void CandyResurrection::buy() {
    // Read before revive raises the counter. With counter 1 and 12 coins, 10 are spent and 2
    // remain; the counter becomes 2, so the next offer costs 15.
    const int price = currentPrice();
    if (CandyCoins::balance() < price) {
        // The balance changed under the open window: show it again rather than leave an empty,
        // paused screen.
        locked_ = false;
        refreshGold();
        playLayout("Add");
        return;
    }
    // revive() raises the counter: one revival is one step, however it was paid for.
    engine::UserDefault::Batch purchase;
    CandyCoins::spend(price);
    // Must come before revive, which may free the window.
    refreshGold();
    revive();
}

void CandyResurrection::openCoinPrompt() {
    // When the prompt closes without a reward having revived the player, the offer comes back.
    openCoinPromptOver([this] {
        // chooseAndLeave has locked the presses and played "Remove", so both are undone here.
        locked_ = false;
        refreshGold();
        playLayout("Add");
    });
}

void CandyResurrection::revive() {
    raiseCounter();
    removeFromParent();
    // The level is looked up through the running scene, since the window's own members may be
    // gone.
    if (CandyLevelBridge* level = CandyLevelBridge::running()) level->gameResurrection();
}
