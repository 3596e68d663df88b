/*
 * Runs the window that sells one tool for coins. scene hands the pressed tool button to the
 * constructor, which takes the tool kind from it; onEnter then wires the buttons and fills in
 * picture, text, price and balance. A purchase spends the coins, adds one to the button's count,
 * resumes the game and removes the window. When coins are short, the coin prompt takes the
 * window's place if there is a way to earn some.
 */
#include "screens/CandyBuyToolLayer.h"

#include <string>

#include "data/CandyConfigData.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/ImageView.h"
#include "host/OpJni.h"
#include "screens/CandyCoins.h"
#include "screens/CandyLevelBridge.h"
#include "ui/CandySoundController.h"

namespace {
// Texts and prices are kept by stock id, in this order.
const char* const kStockKeys[4] = {"chuizi", "chanzi", "daodan", "pingzi"};
}  // namespace

engine::Node* CandyBuyToolLayer::m_propSprite = nullptr;

CandyBuyToolLayer* CandyBuyToolLayer::scene(engine::Node* button) {
    // Must be set before the constructor runs, since that takes no argument and reads the button
    // from here.
    m_propSprite = button;
    auto* w = new CandyBuyToolLayer();
    w->autorelease();
    return w;
}

CandyBuyToolLayer::CandyBuyToolLayer() : CandyUIWindow("Item_UI.ExportJson"), button_(m_propSprite) {
    // A button of another type gives kind 0.
    auto* prop = dynamic_cast<ToolButton*>(button_.get());
    kind_ = prop ? prop->getPropsSpriteType() : 0;
}

int CandyBuyToolLayer::listedPrice(int kind) {
    // Stock ids count from 1, so id 1 reads gold[0]; an id of 0 has no price and lists as 0.
    const int id = CandyConfigData::stockIdOfTool(kind);
    return id ? CandyConfigData::gold[id - 1] : 0;
}

int CandyBuyToolLayer::chargedPrice(int kind) {
    const int price = listedPrice(kind);
    return price == 0 ? 10 : price;
}

bool CandyBuyToolLayer::canEarnCoins() const {
    // Both questions are asked, as the host may refresh its answers on each.
    const bool video = OpJni::callIsVideoReady();
    const bool offer = OpJni::hasOffer();
    return video || offer;
}

void CandyBuyToolLayer::onEnter() {
    CandyUIWindow::onEnter();
    CandyConfigData* config = CandyConfigData::SharedConfigData();  // loads the prices
    // Without its layout the window has no widgets to wire or fill, so the rest is skipped.
    if (!buildWindow()) return;
    setBackButton("item_btn_close");
    wirePress("item_btn_close", 50034, [this] { closeWindow(); });
    wirePress("reborn_btn_buy", 50035, [this] { buy(); });
    wirePress(
        "btn_coins", 50037,
        [this] {
            if (canEarnCoins()) openCoinPrompt();
        },
        "btn_add");
    // Off until the balance and the price have been compared at the end of this method.
    setWidgetEnabled("reborn_btn_buy", false);

    const bool earn = canEarnCoins();
    if (!earn) {
        setWidgetEnabled("btn_coins", false);
        setWidgetVisible("btn_add", false);
    }
    const int id = CandyConfigData::stockIdOfTool(kind_);
    if (id) {
        if (auto* image = dynamic_cast<engine::ui::ImageView*>(getWidget("item_a")))
            image->loadTexture(CandyConfigData::pictureOfTool(kind_));
        setLabelText("item_text", config->getValueByKey(kStockKeys[id - 1]));
    } else {
        engine::log("CandyBuyToolLayer: tool kind %d is not 1 to 4; the layout's picture stays", kind_);
    }
    const int price = listedPrice(kind_);
    setLabelText("AtlasLabel_321", std::to_string(price));
    // Off only when coins are short and none can be earned. With 5 coins, a price of 20 and an
    // offer, it stays on, and pressing it leads to the coin prompt.
    setWidgetEnabled("reborn_btn_buy", !(CandyCoins::balance() < price && !earn));
    refreshGold();
}

void CandyBuyToolLayer::refreshGold() {
    setLabelText("AtlasLabel_coins", std::to_string(CandyCoins::balance()));
}

void CandyBuyToolLayer::buy() {
    playClick();
    const int price = chargedPrice(kind_);
    // Compared again on each press, as the balance may have changed since onEnter. If coins are
    // short and none can be earned, the press does nothing beyond the click.
    if (CandyCoins::balance() < price) {
        if (canEarnCoins()) openCoinPrompt();
        return;
    }
    // Comes after the balance check, because a press that buys nothing leaves the window open for
    // another.
    lockPresses();
    CandySoundController::playEffect("goldDeduction");
    {
        // Coins and tool stock change together or not at all.
        engine::UserDefault::Batch purchase;
        CandyCoins::spend(price);
        if (auto* prop = dynamic_cast<ToolButton*>(button_.get())) prop->updatePropCnt(1);
    }
    if (CandyLevelBridge* level = CandyLevelBridge::of(gameScene_)) level->resumeGame();
    // Kept last: leaving the parent can drop the last hold on this window, so no member is used
    // afterwards.
    removeFromParent();
}

void CandyBuyToolLayer::openCoinPrompt() {
    // The prompt takes this window's place while it is open: one window never shows through
    // another. The purchase comes back, with the new balance, when the prompt closes.
    const bool opened = openCoinPromptOver([this] {
        // Only the coin label is refreshed; buy reads the new balance itself.
        setVisible(true);
        refreshGold();
    });
    // Hidden only if the prompt opened, as otherwise no closing prompt would bring the window
    // back.
    if (opened) setVisible(false);
}

void CandyBuyToolLayer::closeWindow() {
    lockPresses();
    playClick();
    // Leaving without buying has to resume the game just as a purchase does.
    if (CandyLevelBridge* level = CandyLevelBridge::of(gameScene_)) level->resumeGame();
    removeFromParent();
}
