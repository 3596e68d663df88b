/*
 * Shows a loading picture for a moment between scenes and then decides where to go. onEnter builds
 * the picture and starts a timer; tick counts it down, removes the layer and replaces the scene
 * with the one nextScene picks. That choice rests on currentLevel and the two CandyConfigData
 * flags, so whoever opens this screen must set them beforehand. Games started here are told to
 * return through this same screen.
 */
#include "shell/CandyloadingLayer.h"

#include <algorithm>
#include <string>

#include "data/CandyConfigData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"
#include "shell/CandySelevtLevelScene.h"
#include "ui/CandySoundController.h"

using namespace engine;

CandyloadingLayer* CandyloadingLayer::create() {
    auto* l = new CandyloadingLayer();
    l->autorelease();
    l->setMenuButton(Menu::create());
    l->setTouchEnabled(true);
    return l;
}

CandyloadingLayer::~CandyloadingLayer() = default;

void CandyloadingLayer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -128, true);
    touchRegistered_ = true;
}

// Claims each touch offered to it, so that taps do not reach what lies behind while loading.
bool CandyloadingLayer::ccTouchBegan(Touch*) {
    return true;
}

void CandyloadingLayer::onEnter() {
    Layer::onEnter();
    CandySoundController::shareSoundController()->backgroundSound(101, true);
    OpJni::showNativeAdByUp();

    Size win = Director::getInstance()->getVisibleSize();
    Sprite* bg = Sprite::create("BGimages/bg_game&level&main.jpg");
    bg->setPosition(win.width / 2, win.height / 2);
    bg->setScaleX(win.width / 720);
    bg->setScaleY(win.height / 1280);
    addChild(bg);
    // Children of the background sit in its own (unscaled) space.
    Size bs = bg->getContentSize();
    // Undoes the background's scale for a window position. In a 720 x 1600 window with a 720 x
    // 1280 picture, y 450 becomes 640 + (450 - 800) / 1.25 = 360.
    auto toBg = [&](float x, float y) {
        return Vec2(bs.width / 2 + (x - win.width / 2) / bg->getScaleX(),
                    bs.height / 2 + (y - win.height / 2) / bg->getScaleY());
    };
    Sprite* text = Sprite::create("UI/Candyother/Candy_loading.png");
    text->setPosition(toBg(win.width / 2, win.height * 0.25f + 50));
    bg->addChild(text);
    Sprite* spinner = Sprite::create("UI/Candyother/Candy_load_imge.png");
    // Above the caption, clear of it whatever the two pictures' sizes.
    const float captionTop = win.height * 0.25f + 50 + text->getContentSize().height * 0.5f * bg->getScaleY();
    const float spinnerHalf = spinner->getContentSize().height * 0.5f * bg->getScaleY();
    // Uses the usual height unless the caption is too tall. In a 1280 high window with a caption
    // 40 high and a spinner 100 high, the caption ends at 390, so the spinner goes to 390 + 16 +
    // 50 = 456 instead of 440.
    spinner->setPosition(
        toBg(win.width / 2, std::max(win.height * 0.25f + 120, captionTop + 16 + spinnerHalf)));
    bg->addChild(spinner);
    // RotateTo aims at an absolute angle, so the full turn is cut into quarters; one turn takes 2
    // s.
    spinner->runAction(
        RepeatForever::create(Sequence::create({RotateTo::create(0.5f, 90), RotateTo::create(0.5f, 180),
                                                RotateTo::create(0.5f, 270), RotateTo::create(0.5f, 360)})));

    loadNum = 0;
    schedule([this](float) { tick(); }, "load", 0.1f);
}

Scene* CandyloadingLayer::scene() {
    Scene* s = Scene::create();
    s->addChild(create());
    return s;
}

Scene* CandyloadingLayer::gameScene(int level) {
    CandyGameServices services = CandyGameServices::standard();
    // Leaving the level comes back through this screen, where the flags set on the way out choose
    // between a replay and the map.
    services.leaveLevelScene = &CandyloadingLayer::scene;
    return CandyGameScene::createScene(level, std::move(services));
}

Scene* CandyloadingLayer::nextScene(int level, bool showGameOrLevel, bool showGiftLayer) {
    // The gift flag alone leads into the game just for levels up to 5; from level 6 on it leads to
    // the map, which opens the gift box first.
    bool toGame = showGameOrLevel || (level <= 5 && showGiftLayer);
    // A level that cannot be loaded never opens: the map is the safe place to land.
    std::string error;
    if (toGame && !CandyLevelData::isPlayable(level, &error)) {
        engine::log("level %d cannot be played (%s); back to the level map", level, error.c_str());
        toGame = false;
    }
    if (toGame) return gameScene(level);
    return CandySelevtLevelScene::scene();
}

void CandyloadingLayer::tick() {
    ++loadNum;
    // 15 ticks of 0.1 s keep the screen up for about 1.5 s.
    if (loadNum < 15) return;
    unschedule("load");
    // Holds the layer until tick returns, since the removal below drops its parent's reference.
    RefPtr<CandyloadingLayer> keep(this);
    removeFromParentAndCleanup(true);
    int level = CandyUserData::sharedUserData()->currentLevel;
    CandyAnalytics::startLevel(std::to_string(level));
    OpJni::hiddenNativeAd();
    // Repeats the first test of nextScene, so the two have to change together.
    bool toGame = CandyConfigData::isShowGameOrLevel || (level <= 5 && CandyConfigData::isShowGiftLayer);
    if (level > 5 && toGame) OpJni::setLevel(level);
    Director::getInstance()->replaceScene(
        nextScene(level, CandyConfigData::isShowGameOrLevel, CandyConfigData::isShowGiftLayer));
    if (level > 5 && toGame) OpJni::hiddenNativeAd();
}
