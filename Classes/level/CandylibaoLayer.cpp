/*
 * Shows the gift box before a level and draws the gift for the next board. onEnter builds the box
 * once; tapping it or the open button runs palyGiftAnimation, which swaps the buttons and calls
 * CreateGift. That draws a colour and a gift row, stores them in the shared CandyConfigData fields
 * and shows a preview, and tapping the preview draws again. The start button closes the box and
 * replaces the scene with the loading screen, while the close button only closes it. The level
 * data must be loaded before a colour is drawn, and createForCurrentLevel skips the box when the
 * level offers none.
 */
#include "level/CandylibaoLayer.h"

#include <cstdio>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"
#include "host/OpJni.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "ui/CandySoundController.h"

using engine::Director;
using engine::Size;
using engine::Vec2;
using engine::ui::TouchEventType;
using engine::ui::Widget;

// Static, so its value carries over from one box to the next. refreshBtn clears it and the timer
// set by CreateGift raises it again half a second later.
bool CandylibaoLayer::Can_click_refresh = true;
float CandylibaoLayer::sca = 1.0f;

namespace {
const char* const kColourKeys[6] = {"A", "B", "C", "D", "E", "F"};
const char* const kGiftSkeletonFile = "UI/CandyADplay/Candygift/fx_libaohe1.ExportJson";
const char* const kLayout = "Play_UI.ExportJson";

// The width of a bracket is its chance: the first row covers 15 of the 99 draws (0 to 14), the
// second 12 (15 to 26). Rows must stay in ascending order of last, because giftFor takes the first
// match.
struct GiftRow {
    int last;  // highest draw of the bracket
    int kind;
    int count;
};
// A draw d in 0..98 falls in the first bracket whose `last` is at least d.
const GiftRow kGiftTable[] = {
    {14, GIFT_ROW, 1},      {26, GIFT_ROW, 2},         {34, GIFT_ROW, 3},         {49, GIFT_COLUMN, 1},
    {61, GIFT_COLUMN, 2},   {69, GIFT_COLUMN, 3},      {81, GIFT_DIAGONAL, 1},    {89, GIFT_DIAGONAL, 2},
    {94, GIFT_DIAGONAL, 3}, {97, GIFT_COLOUR_BALL, 1}, {98, GIFT_COLOUR_BALL, 2},
};

const GiftRow& giftFor(int d) {
    for (const GiftRow& row : kGiftTable)
        if (d <= row.last) return row;
    // Reached only by a draw above the last bracket; the final row then serves as the answer.
    return kGiftTable[sizeof kGiftTable / sizeof kGiftTable[0] - 1];
}

// The six colour flags of the loaded level's spawn weights, whatever the weights.
void colourFlags(bool flags[6]) {
    for (int i = 0; i < 6; ++i) flags[i] = false;
    for (const ObjProb& p : CandyLevelData::getInstance()->spawnWeights)
        for (int i = 0; i < 6; ++i)
            if (p.key == kColourKeys[i]) flags[i] = true;
}

// The level file names its kinds by the tables' keys: they must be read before a level is.
void loadLevel(int level) {
    CandyGameObjData::SharedGameObjData()->initData();
    ActionData::SharedActionData()->initData();
    CandyLevelData::getInstance()->InitLveleData(level);
}

// An empty function and one that returns null are treated alike: the current scene stays and a
// line is logged.
void goToLoading(const std::function<engine::Scene*()>& loadingScene) {
    engine::Scene* scene = loadingScene ? loadingScene() : nullptr;
    if (!scene) {
        engine::log("CandylibaoLayer: no loading screen to start the level from");
        return;
    }
    Director::getInstance()->replaceScene(scene);
}
}  // namespace

CandylibaoLayer::CandylibaoLayer() {
    CandyConfigData::isShowGiftLayer = false;
    CandyConfigData::isShowGameOrLevel = true;
}

// The layer comes back autoreleased, so the caller has to attach or retain it before the pool is
// drained.
CandylibaoLayer* CandylibaoLayer::create(std::function<engine::Scene*()> loadingScene) {
    CandylibaoLayer* layer = new CandylibaoLayer();
    layer->autorelease();
    layer->loadingScene = std::move(loadingScene);
    layer->setTouchEnabled(true);
    return layer;
}

// Not a plain query: it loads the level into the shared CandyLevelData, replacing whatever was
// loaded there.
bool CandylibaoLayer::levelHasGiftColour(int level) {
    loadLevel(level);
    bool flags[6];
    colourFlags(flags);
    for (bool f : flags)
        if (f) return true;
    return false;
}

CandylibaoLayer* CandylibaoLayer::createForCurrentLevel(std::function<engine::Scene*()> loadingScene) {
    const int level = CandyUserData::sharedUserData()->currentLevel;
    if (!levelHasGiftColour(level)) {
        // No colour to draw a gift in: the level starts without a gift box.
        engine::log(
            "CandylibaoLayer: gameLevel/%d.json: the spawn weights name none of the colours A to F; "
            "the level starts without a gift",
            level);
        // The same two values that the constructor sets, so the flags end up alike with or without
        // a box.
        CandyConfigData::isShowGiftLayer = false;
        CandyConfigData::isShowGameOrLevel = true;
        goToLoading(loadingScene);
        // Null tells the caller that there is no box to attach; the change to the loading screen
        // has already been requested.
        return nullptr;
    }
    return create(std::move(loadingScene));
}

void CandylibaoLayer::registerWithTouchDispatcher() {
    // The widget group in onEnter uses the same priority, -1280, so neither outranks the other by
    // number. Change the two together.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, -1280, true);
    touchRegistered_ = true;
}

// Gives null for an unknown name and also while no layout is loaded, so callers check the result.
Widget* CandylibaoLayer::getWidget(const std::string& name) const {
    return root ? engine::ui::seekWidgetByName(root.get(), name) : nullptr;
}

void CandylibaoLayer::onEnter() {
    // A layer can enter the stage again after leaving it. Without this flag the box, the widgets
    // and the dark cover would be added a second time.
    if (built) {
        engine::Layer::onEnter();
        return;
    }
    built = true;
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    CandyGameObjData::SharedGameObjData()->initData();
    for (const OBJ& kind : CandyGameObjData::SharedGameObjData()->GetOBJData())
        if (kind.key != "Z" && !kind.armatureFile.empty()) armatures->addArmatureFileInfo(kind.armatureFile);
    armatures->addArmatureFileInfo("Effects/fx_skillAnimation/fx_skillAnimation.ExportJson");
    armatures->addArmatureFileInfo("Effects/fx_Light_skill/fx_Light_skill.ExportJson");
    CandyUserData* user = CandyUserData::sharedUserData();
    // Needed here even if createForCurrentLevel has loaded the level, since create() can be called
    // directly and CreateGift reads the spawn weights.
    loadLevel(user->currentLevel);
    armatures->addArmatureFileInfo(kGiftSkeletonFile);

    engine::Layer::onEnter();

    const Size win = Director::getInstance()->getWinSize();
    const Size visible = Director::getInstance()->getVisibleSize();
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), win.width, win.height));

    engine::ui::Widget* layout = engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(kLayout);
    if (!layout) return;  // the reader has logged the fault; the box stays dark and can be closed by back
    root = layout;
    engine::ui::TouchGroup* group = engine::ui::TouchGroup::create();
    group->addWidget(layout);
    addChild(group);
    group->setTouchPriority(-1280);

    engine::Armature* skeleton = engine::Armature::create("fx_libaohe1");
    if (skeleton) skeleton->getAnimation()->play("fx_libaohe1_Static");

    Widget* panel = getWidget("play_panel");
    // Shifts by half the difference between 1280 and the visible height: at 1136 a panel at 640
    // puts the box at 640 - 72 = 568. The preview is later placed at the same height.
    boxY = (panel ? panel->getPositionY() : visible.height * 0.5f) - (1280 - visible.height) * 0.5f;

    boxNode = engine::Sprite::create();
    // Without a skeleton the box has no size and so practically no area to tap; the open button,
    // if the layout has one, still opens it.
    const Size ss = skeleton ? skeleton->getContentSize() : Size();
    boxNode->setContentSize(ss);
    boxNode->setPosition(win.width * 0.5f, boxY);
    addChild(boxNode);
    if (skeleton) {
        skeleton->setPosition(ss.width * 0.5f, ss.height * 0.5f - 10);
        boxNode->addChild(skeleton);
    }

    // Binds a member function as a listener and skips a missing widget, so a layout without one of
    // the buttons does no harm.
    auto listen = [this](Widget* w, void (CandylibaoLayer::*handler)(Widget*, TouchEventType)) {
        if (!w) return;
        w->addTouchEventListener(
            [this, handler](Widget* sender, TouchEventType type) { (this->*handler)(sender, type); });
    };
    startButton = getWidget("btn_ADplay");
    if (startButton) {
        listen(startButton, &CandylibaoLayer::toPlayGame);
        // Both buttons share toPlayGame, which tells them apart by this tag.
        startButton->setTag(kStartTag);
        // Hidden and disabled until palyGiftAnimation runs, so the level cannot be started from
        // here before the box is opened.
        startButton->setVisible(false);
        startButton->setEnabled(false);
    }
    openButton = getWidget("get_it");
    if (openButton) {
        openButton->setTag(kOpenTag);
        listen(openButton, &CandylibaoLayer::toPlayGame);
        openButton->setTouchEnabled(true);
    }
    if (Widget* close = getWidget("btn_close")) {
        listen(close, &CandylibaoLayer::closeGiftBox);
        close->setTouchEnabled(true);
    }
    // The cast also covers a widget of this name that is of another type: the level number is then
    // left out.
    if (auto* label = dynamic_cast<engine::ui::LabelAtlas*>(getWidget("AtlasLabel_23")))
        label->setStringValue(std::to_string(user->currentLevel));
}

// Works in two phases, told apart by boxNode: while the box exists a tap can only open it,
// afterwards a tap can only redraw the preview. Every touch is claimed, whether it hits something
// or not.
bool CandylibaoLayer::ccTouchBegan(engine::Touch* touch) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (boxNode) {
        const Vec2 pos = boxNode->getPosition();
        const Size size = boxNode->getContentSize();
        const float s = boxNode->getScale();
        const engine::Rect hit(pos.x - size.width * 0.5f * s, pos.y - size.height * 0.5f * s, size.width,
                               size.height);
        if (hit.containsPoint(p)) {
            removeChild(boxNode, true);
            // The removed node may be gone, so the pointer must not be kept. Null also switches
            // this handler to its preview phase.
            boxNode = nullptr;
            palyGiftAnimation();
        }
        return true;
    }
    if (engine::Node* preview = getChildByTag(kPreviewTag)) {
        const float y = preview->getPositionY();
        const float h = preview->getContentSize().height;
        const float s = preview->getScale();
        const float w = Director::getInstance()->getVisibleSize().width;
        // The band spans the whole visible width, so a tap beside the piece counts too. A preview
        // at y 500, 100 high and scaled by 2, gives a band from 380 to 660.
        const engine::Rect band(0, y - h * 0.5f * s - 20, w, h * s + 80);
        if (band.containsPoint(p)) refreshBtn(this);
    }
    return true;
}

// Runs for the first opening and again for each redraw; repeating the button swap changes nothing.
void CandylibaoLayer::palyGiftAnimation() {
    if (openButton) {
        openButton->setVisible(false);
        openButton->setEnabled(false);
    }
    if (startButton) {
        startButton->setVisible(true);
        startButton->setEnabled(true);
    }
    CandySoundController::playEffect("ui_open_chest");
    const Size visible = Director::getInstance()->getVisibleSize();
    // The burst is decoration: if its skeleton cannot be created, the gift is still drawn below.
    if (engine::Armature* burst = engine::Armature::create("fx_libaohe1")) {
        burst->getAnimation()->play("fx_libaohe1_Lizi");
        burst->setPosition(visible.width * 0.5f, visible.height * 0.5f);
        addChild(burst, 10000);
        burst->getAnimation()->setMovementEventCallFunc(
            [this](engine::Armature* a, engine::MovementEventType type, const std::string& name) {
                movementCallback(a, static_cast<int>(type), name);
            });
    }
    CreateGift(this);
}

// Acts on the first movement event, whatever its type. The callback is cleared before the skeleton
// is detached, so no later event calls back into this layer.
void CandylibaoLayer::movementCallback(engine::Armature* skeleton, int, const std::string&) {
    if (!skeleton) return;
    skeleton->getAnimation()->setMovementEventCallFunc(nullptr);
    skeleton->removeFromParent();
}

void CandylibaoLayer::CreateGift(engine::Ref*) {
    // Comes before the colour check, so it is called on every redraw and also when no gift
    // follows.
    OpJni::showGiftAd();
    bool flags[6];
    colourFlags(flags);
    bool any = false;
    for (bool f : flags) any = any || f;
    if (!any) {
        // Drawing a colour would never end; the start button still leads to the level.
        engine::log(
            "CandylibaoLayer: gameLevel/%d.json: the spawn weights name none of the colours A to F; no gift",
            CandyUserData::sharedUserData()->currentLevel);
        return;
    }
    // Redraws until a listed colour comes up, which keeps the listed ones equally likely: with
    // only A and C flagged, c ends as 0 or 2.
    int c = engine::randomIndex(6);
    while (!flags[c]) c = engine::randomIndex(6);
    CandyConfigData::GameCanGift = true;

    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 at(visible.width / 3 + 55, boxY);
    // The index runs from 0 to 98, matching the table. A draw of 50 is past 49 and within 61, so
    // it gives GIFT_COLUMN with a count of 2.
    const GiftRow& gift = giftFor(engine::randomIndex(99));
    // The colour is stored for a colour ball too, although its preview is built from the key N
    // instead of a colour key.
    CandyConfigData::GameGiftCondType = c;
    CandyConfigData::GameGiftSkillType = gift.kind;
    CandyConfigData::GameGiftCount = gift.count;

    // A gift left unfinished by the last level must not be spent on this preview: the new order
    // belongs to the next board, which starts handing it out itself.
    CandyConfigData::GameInitGiftFinish = false;
    CanyGameObj* preview =
        CanyGameObj::create(0, 0, gift.kind == GIFT_COLOUR_BALL ? "N" : kColourKeys[c], false);
    preview->setPosition(at);
    // giftSkillType() is not handed the gift, so keep this call after the config fields above have
    // been written.
    preview->ChangeObjSkillType(CanyGameObj::giftSkillType());
    preview->setTag(kPreviewTag);
    addChild(preview);
    preview->setScale(2.0f);

    char count[16];
    // The atlas starts at '0', so the semicolon selects the cell at index 11, just past the ten
    // digits and the colon.
    std::snprintf(count, sizeof count, ";%d", gift.count);
    engine::LabelAtlas* label =
        engine::LabelAtlas::create(count, "UI/Candyfont/playing_level.png", 44, 65, '0');
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The label is a child of the preview, which is scaled by 2, so 0.5 shows it at its natural
    // size. Its x offset doubles likewise, to a quarter of the visible width.
    label->setScale(0.5f);
    label->setPosition(visible.width * 0.125f, 0);
    preview->addChild(label, 500);

    if (engine::Armature* hint = engine::Armature::create("fx_libaohe1")) {
        hint->getAnimation()->play("fx_libaohe1_Shuaxin");
        hint->setPosition(preview->getContentSize().width * 0.5f, -20);
        preview->addChild(hint, 502);
    }

    // Holds back the next redraw for half a second after refreshBtn has cleared the flag, so quick
    // taps do not each draw a gift.
    scheduleOnce([this](float dt) { canClick(dt); }, 0.5f, "canClick");
}

void CandylibaoLayer::canClick(float) {
    Can_click_refresh = true;
}

void CandylibaoLayer::refreshBtn(engine::Ref*) {
    if (!Can_click_refresh) return;
    removeChildByTag(kPreviewTag, true);
    // Removal by tag takes one child. If another with this tag is still there, the redraw is
    // dropped before the flag is cleared, so a later tap can try again.
    if (getChildByTag(kPreviewTag)) return;
    Can_click_refresh = false;
    palyGiftAnimation();
}

void CandylibaoLayer::scaleAction(TouchEventType event, Widget* widget) {
    if (!widget) return;
    switch (event) {
        case TouchEventType::Began:
            // Remembers the scale at the press so that release or cancel can return to it: a
            // button at 1.0 shrinks to 0.8 and goes back to 1.0. The value is shared by all the
            // buttons.
            sca = widget->getScaleX();
            widget->runAction(engine::ScaleTo::create(0.1f, sca * 0.8f));
            break;
        case TouchEventType::Ended:
        case TouchEventType::Cancelled:
            widget->runAction(engine::ScaleTo::create(0.1f, sca));
            break;
        case TouchEventType::Moved:
            break;
    }
}

void CandylibaoLayer::toPlayGame(Widget* sender, TouchEventType event) {
    scaleAction(event, sender);
    // The press animation above runs for every event, but only a completed tap acts, and none does
    // once the box is closed.
    if (event != TouchEventType::Ended || closed) return;
    if (sender->getTag() == kStartTag) {
        doplaygame();
    } else if (sender->getTag() == kOpenTag) {
        // The box may still be there when the open button is used. Removing it keeps a later tap
        // on it from opening it a second time.
        if (boxNode) {
            removeChild(boxNode, true);
            boxNode = nullptr;
        }
        palyGiftAnimation();
    }
}

// The listener of the close button; its name differs from closegiftbox, which does the closing,
// only in case. No scene change is requested on this path.
void CandylibaoLayer::closeGiftBox(Widget* sender, TouchEventType event) {
    scaleAction(event, sender);
    if (event == TouchEventType::Ended) closegiftbox();
}

void CandylibaoLayer::doplaygame() {
    closegiftbox();
    CandyConfigData::isShowGameOrLevel = true;
    goToLoading(loadingScene);
}

void CandylibaoLayer::closegiftbox() {
    if (closed) return;
    // Set before anything else happens, so a further close request returns at once and toPlayGame
    // ignores later taps.
    closed = true;
    CandySoundController::playEffect("btnClick");
    // Detaching may drop the last reference held elsewhere; this one keeps the layer alive until
    // the function returns.
    engine::RefPtr<CandylibaoLayer> keep(this);
    unregisterWithTouchDispatcher();
    removeFromParentAndCleanup(true);
}
