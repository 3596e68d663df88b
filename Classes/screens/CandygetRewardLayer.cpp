/*
 * Pays out a coin reward and shows it on top of whatever screen is running. Once the layer enters
 * a scene, two timers drive it: credit() after 1 s and removal after 4 s. credit() adds the coins
 * first and then refreshes the open windows, so the balances and buy buttons they show reflect the
 * new total. The plaque with the amount pops in last and goes away with the layer, which is its
 * parent.
 */
#include "screens/CandygetRewardLayer.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "host/OpJni.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyCoinDisplay.h"
#include "screens/CandyCoins.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyResurrection.h"
#include "screens/CandyVideoAndOffer.h"
#include "ui/CandySoundController.h"

CandygetRewardLayer* CandygetRewardLayer::create() {
    // Takes the amount the host bridge holds at this moment; later changes to it do not affect
    // this layer, which keeps its own copy.
    return create(OpJni::_coinsReward);
}

CandygetRewardLayer* CandygetRewardLayer::create(int coins) {
    auto* w = new CandygetRewardLayer(coins);
    w->autorelease();
    return w;
}

CandygetRewardLayer::CandygetRewardLayer(int coins) : coins_(coins) {
    setMenuButton(engine::Menu::create());
    setTouchEnabled(true);
    setKeypadEnabled(true);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(visible.width / 2, visible.height / 2);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("gold/Candycoin.ExportJson");
}

void CandygetRewardLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    touchRegistered_ = true;
}

bool CandygetRewardLayer::ccTouchBegan(engine::Touch*) {
    // Claims each touch offered to the layer, wherever it lands, so the player cannot work the
    // windows below through it.
    return true;
}

void CandygetRewardLayer::onEnter() {
    engine::Layer::onEnter();
    // Both timers start on entering, so the credited display has about 3 s on screen between
    // second 1 and second 4.
    scheduleOnce([this](float) { removeFromParent(); }, 4.0f, "CandygetRewardLayer.remove");
    scheduleOnce([this](float) { credit(); }, 1.0f, "CandygetRewardLayer.credit");
}

void CandygetRewardLayer::credit() {
    // The flag is set before any coins move, so a repeated call cannot pay the same reward twice.
    if (credited_) return;
    credited_ = true;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 50), visible.width, visible.height));
    CandyCoins::add(coins_);
    CandySoundController::playEffect("goldDeduction");
    if (engine::Armature* coin = engine::Armature::create("coin")) {
        coin->setPosition(visible.width / 2, visible.height);
        addChild(coin, 1000);
        coin->getAnimation()->play("coin_add", 0);
    }
    refreshCoinDisplays();
    showPlaque();
}

void CandygetRewardLayer::refreshCoinDisplays() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    // The level select is looked for first, and the game scene only when it is absent. In a level,
    // both the revival window and the tool purchase may be open, so each is checked.
    if (engine::Node* levelSelect = running->getChildByTag(CandyLevelBridge::kLevelSelectTag)) {
        if (auto* display = dynamic_cast<CandyCoinDisplay*>(levelSelect)) display->refreshGoldLable();
    } else if (engine::Node* game = running->getChildByTag(CandyLevelBridge::kGameSceneTag)) {
        // The window is looked up by tag and then checked by type, so an absent window or another
        // node under the same tag is skipped.
        if (auto* revival = dynamic_cast<CandyResurrection*>(game->getChildByTag(CandyResurrection::kTag)))
            revival->refreshGold();
        if (auto* purchase = dynamic_cast<CandyBuyToolLayer*>(game->getChildByTag(CandyBuyToolLayer::kTag)))
            purchase->refreshGold();
    }
    // The video prompt is a child of the running scene itself, not of the level, so it needs its
    // own lookup under each of the tags its openers use.
    for (int tag : {CandyVideoAndOffer::kTagFromLevelSelect, CandyVideoAndOffer::kTagFromGame}) {
        if (auto* prompt = dynamic_cast<CandyVideoAndOffer*>(running->getChildByTag(tag)))
            prompt->RefreshOffer();
    }
}

void CandygetRewardLayer::showPlaque() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* plaque = engine::Sprite::create("UI/Candycoins_reward/Candy_reward_bottom.png");
    // The coins are already credited here, so a missing image costs only the display.
    if (!plaque) return;
    plaque->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    plaque->setPosition(visible.width / 2, visible.height / 2);
    addChild(plaque, 100);
    const engine::Size size = plaque->getContentSize();
    if (engine::Sprite* coins = engine::Sprite::create("UI/Candycoins_reward/Candy_coins.png")) {
        // Offsets from the plaque's centre put the coin picture 72 to the left and the amount 25
        // to the right, so the two read as one line.
        coins->setPosition(size.width / 2 - 72, size.height / 2);
        plaque->addChild(coins);
    }
    // ":" is the glyph after "9" in the digit font: it draws the multiplication sign.
    engine::LabelAtlas* amount = engine::LabelAtlas::create(
        ":" + std::to_string(coins_), "UI/Candycoins_reward/Candy_coins_font.png", 34, 38, '0');
    if (amount) {
        amount->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        amount->setPosition(size.width / 2 + 25, size.height / 2);
        amount->setName("amount");
        plaque->addChild(amount);
    }
    plaque->setName("plaque");
    // Grows from nothing, is stretched wide and then tall, and settles at 1.3 after 0.1 + 0.1 +
    // 0.1 + 0.2 = 0.5 s. The coin picture and the amount are children, so they scale along.
    plaque->setScale(0);
    plaque->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.3f), engine::ScaleTo::create(0.1f, 1.5f, 1.1f),
         engine::ScaleTo::create(0.1f, 1.1f, 1.5f), engine::ScaleTo::create(0.2f, 1.3f)}));
}
