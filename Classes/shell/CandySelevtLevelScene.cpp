/*
 * Builds the level map and routes what the player does on it. init lays down the background, the
 * layout with its buttons and the coin label, then buildMap fills a scroll view with level buttons
 * and opens it near the player's level. A level tap stores currentLevel and goes to the loading
 * screen or the gift box, which read it from there. The gift box and the coin prompt hang on the
 * running scene under fixed tags, by which the back key finds and closes them.
 */
#include "shell/CandySelevtLevelScene.h"

#include <cstdlib>
#include <string>

#include "data/CandyConfigData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TouchGroup.h"
#include "host/OpJni.h"
#include "level/CandylibaoLayer.h"
#include "profile/CandyUserData.h"
#include "screens/CandyVideoAndOffer.h"
#include "shell/CandyLevelMenu.h"
#include "shell/CandyPress.h"
#include "shell/CandyloadingLayer.h"
#include "shell/CandymajorScene.h"
#include "ui/CandySoundController.h"

using namespace engine;

namespace {
const char* kLayout = "Level_UI.ExportJson";
}

Scene* CandySelevtLevelScene::scene() {
    Scene* s = Scene::create();
    s->addChild(create());
    return s;
}

CandySelevtLevelScene* CandySelevtLevelScene::create() {
    auto* l = new CandySelevtLevelScene();
    l->autorelease();
    l->init();
    return l;
}

bool CandySelevtLevelScene::init() {
    setTag(kTag);
    CandyPress::addFullScreenBackground(this);

    ui::Widget* root = ui::LayoutReader::getInstance()->widgetFromJsonFile(kLayout);
    // create ignores this result, so the scene still appears; the scroll view, touch group and
    // coin label pointers stay null.
    if (!root) return false;  // only the background
    m_touchGroup = ui::TouchGroup::create();
    m_touchGroup->setTouchPriority(-1280);
    m_touchGroup->addWidget(root);
    addChild(m_touchGroup, 10);

    auto wire = [this](const char* name, int tag) {
        ui::Widget* w = m_touchGroup->getWidgetByName(name);
        if (!w) return (ui::Widget*)nullptr;
        // onButton tells buttons apart by this tag alone, so the three coin widgets share kCoins
        // and act alike.
        w->setTag(tag);
        w->addTouchEventListener([this](ui::Widget* s, ui::TouchEventType t) { onButton(s, t); });
        return w;
    };
    wire("btn_back", kBack);
    ui::Widget* freeCoins = wire("btn_FreeCoins", kCoins);
    ui::Widget* coins = wire("btn_coins", kCoins);
    // The "+" badge sticks out of the coin pill; all of it opens the prompt too.
    if (ui::Widget* add = wire("btn_add", kCoins)) add->setTouchEnabled(true);

    if (!OpJni::callIsVideoReady() && !OpJni::hasOffer() && freeCoins) {
        freeCoins->setVisible(false);
        freeCoins->setEnabled(false);
    }
    // With neither a video nor an offer to show, the coin pill stays visible but takes no press,
    // and its "+" goes away.
    if (!OpJni::callIsVideoReady() && !OpJni::hasOffer()) {
        if (coins) coins->setEnabled(false);
        if (ui::Widget* add = m_touchGroup->getWidgetByName("btn_add")) add->setVisible(false);
    }

    m_coinLabel = m_touchGroup->getWidgetByName("AtlasLabel_coins");
    refreshGoldLable();
    buildMap();
    setKeypadEnabled(true);
    setTouchEnabled(false);
    return true;
}

void CandySelevtLevelScene::refreshGoldLable() {
    // The cast gives null for a missing label as well as for another widget type, and the refresh
    // is then skipped.
    if (auto* label = dynamic_cast<ui::LabelAtlas*>(m_coinLabel))
        label->setStringValue(std::to_string(UserDefault::getInstance()->getIntegerForKey("USER_GOLD", 0)));
}

float CandySelevtLevelScene::initialOffsetY(int M, int U, int current) {
    // F is the level to bring into view: normally the unlocked level, but two past the one just
    // played when that lies more than two behind. With U 20 and current 10, F is 12.
    int F = U;
    if (current != 0 && U - current > 2) F = current + 2;
    // b holds the map at its top edge for low levels. With M 60 and F 2 the result is (3 - 19) *
    // 220 = -3520, and the 4400 high map then ends exactly at the 880 high window's top.
    int b = (F > 5 && U > 5) ? 1 : (F <= 2 || U <= 2) ? 3 : 2;
    int D = M - F;
    // Integer division truncates towards zero, as the map's arithmetic expects.
    if (((D + 1) / -3) * 220 >= -659) return 0;
    return (float)((b + (D - 1) / -3) * 220);
}

Vec2 CandySelevtLevelScene::buttonCentre(int i, int M, float w, float visibleWidth) {
    float h = w / 2;
    // Three buttons leave four equal gaps. At width 720 with buttons 120 wide the gap is 90 and
    // the centres are at 150, 360 and 570.
    float gap = (visibleWidth - 6 * h) / 4;
    float x = i % 3 == 1 ? gap + h : i % 3 == 2 ? 2 * gap + 3 * h : 3 * gap + 5 * h;
    // Rows count up from the bottom, so low levels are at the top: with M 60, levels 1 to 3 get y
    // 4290 and levels 58 to 60 get 110.
    float y = (float)(((M - i) / 3) * 220 + 110);
    return Vec2(x, y);
}

void CandySelevtLevelScene::buildMap() {
    Size visible = Director::getInstance()->getVisibleSize();
    // Only levels that exist get a button: "max_level" may promise more than ship.
    int M = CandyLevelData::availableLevelCount();
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setMaxLevel(M);

    // The map's arithmetic lays out whole rows of three: a count that is not a multiple of three
    // is laid out as the next one, so level 1 still opens the top row and rows read 1 2 3.
    const int rowsOfThree = (M + 2) / 3 * 3;
    m_scrollView = ui::ScrollView::create();
    m_scrollView->setContentSize(Size(visible.width, kWindowHeight));
    m_scrollView->setInnerContainerSize(Size(visible.width, (float)(rowsOfThree * 220 / 3)));
    m_scrollView->setPosition(0, 200);
    m_scrollView->setTouchPriority(-350);
    addChild(m_scrollView, 5);

    int U = user->GetUnlockLevel();
    for (int i = 1; i <= M; ++i) {
        // The level after U is open too, so level 1 can be played while U is 0.
        CandyLevelMenu* button = CandyLevelMenu::create(i, i <= U + 1);
        button->setPosition(buttonCentre(i, rowsOfThree, button->getContentSize().width, visible.width));
        m_scrollView->addChild(button);
    }
    m_scrollView->setContentOffset(Vec2(0, initialOffsetY(rowsOfThree, U, user->currentLevel)));

    // Delayed because openGiftBox adds to the running scene, and while this map is being built
    // that is still the scene before it.
    if (CandyConfigData::isShowGiftLayer) scheduleOnce([this](float) { openGiftBox(); }, 0.2f, "giftBox");
}

void CandySelevtLevelScene::levelTapped(CandyLevelMenu* button) {
    // Adding the scroll offset turns the map position into one in the window. A button 120 high
    // has hh 40, so a tap counts for centres from -40 to 920, which leaves at least 20 of its
    // height in view.
    float y = button->getPositionY() + m_scrollView->getContentOffset().y;
    float hh = button->getContentSize().height / 2 - 20;
    if (y > kWindowHeight + hh || y < -hh) return;  // scrolled out of sight
    CandySoundController::playEffect("btnClick");
    CandyUserData::sharedUserData()->currentLevel = button->getLevel();
    // Levels 1 to 5 skip the gift box and go straight to loading, where the flag set below selects
    // the game.
    if (button->getLevel() > 5) {
        openGiftBox();
        return;
    }
    CandyConfigData::isShowGameOrLevel = true;
    Director::getInstance()->replaceScene(CandyloadingLayer::scene());
}

void CandySelevtLevelScene::openGiftBox() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running || running->getChildByTag(kGiftBoxTag)) return;
    if (Node* box = CandylibaoLayer::createForCurrentLevel(&CandyloadingLayer::scene))
        running->addChild(box, 500, kGiftBoxTag);
}

void CandySelevtLevelScene::openVideoAndOffer() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running || running->getChildByTag(kVideoAndOfferTag)) return;
    running->addChild(CandyVideoAndOffer::create(), 1000, kVideoAndOfferTag);
}

void CandySelevtLevelScene::onButton(ui::Widget* sender, ui::TouchEventType type) {
    if (!CandyPress::handle(sender, type, m_isBusy)) return;
    m_isBusy = true;
    CandySoundController::playEffect("btnClick");
    int tag = sender->getTag();
    // goBack takes this layer off its parent, which could free it while this method is still
    // running.
    RefPtr<CandySelevtLevelScene> keep(this);
    if (tag == kBack) {
        goBack();
        return;
    }
    if (tag == kCoins) openVideoAndOffer();
    // Half a second of busy time keeps a quick second tap from being handled. The way back returns
    // earlier and stays busy, as the layer is leaving.
    scheduleOnce([this](float) { m_isBusy = false; }, 0.5f, "busy");
}

void CandySelevtLevelScene::goBack() {
    // Made before the removal; afterwards goBack uses just this local, because keyBackClicked
    // calls it without holding an extra reference.
    Scene* menu = CandymajorScene::scene(0);
    removeFromParentAndCleanup(true);
    Director::getInstance()->replaceScene(menu, 0.1f);
}

void CandySelevtLevelScene::keyBackClicked() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    // The prompt lies above the gift box (z 1000 against 500), so it is closed first; one press
    // closes one of them.
    if (Node* prompt = running->getChildByTag(kVideoAndOfferTag)) {
        if (auto* p = dynamic_cast<CandyVideoAndOffer*>(prompt))
            p->removecallBack();
        else
            prompt->removeFromParent();
        return;
    }
    if (Node* box = running->getChildByTag(kGiftBoxTag)) {
        if (auto* layer = dynamic_cast<CandylibaoLayer*>(box))
            layer->closegiftbox();
        else
            box->removeFromParent();
        return;
    }
    goBack();
}
