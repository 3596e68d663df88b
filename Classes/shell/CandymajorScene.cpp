/*
 * Builds the menu in init from an exported layout and routes its five widgets through one path:
 * onButton filters the touch with CandyPress and doAction carries out what the widget's tag stands
 * for. Play, like and share act at once, while the two switches act 0.2 s later, and m_isBusy
 * marks that wait so that further touches can be judged against it. The sound and music settings
 * live in CandyUserData, and the check boxes are redrawn from there rather than trusted. A scene
 * is built through scene(), which wraps the layer made by create().
 */
#include "shell/CandymajorScene.h"

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "shell/CandyPress.h"
#include "shell/CandySelevtLevelScene.h"
#include "ui/CandySoundController.h"
#include "ui/UINameUtil.h"

using namespace engine;

namespace {
// Names both the layout to load and the animation set to play, so the two uses in init have to
// stay the same string.
const char* kLayout = "Main_UI.ExportJson";

struct ButtonName {
    const char* name;
    int tag;
};
// Ties widget names in the layout to the tags doAction switches on. A new button needs a row here,
// a ButtonTag value and a case in doAction.
const ButtonName kButtons[] = {{"btn_play", CandymajorScene::kPlay},
                               {"btn_like", CandymajorScene::kLike},
                               {"btn_share", CandymajorScene::kShare},
                               {"CheckBox_sound", CandymajorScene::kSound},
                               {"CheckBox_music", CandymajorScene::kMusic}};
}  // namespace

Scene* CandymajorScene::scene(int flag) {
    Scene* s = Scene::create();
    s->addChild(create(flag));
    return s;
}

// The result of init is not passed on: when the layout cannot be loaded, the caller still gets a
// layer, with its background and no buttons.
CandymajorScene* CandymajorScene::create(int flag) {
    auto* layer = new CandymajorScene();
    layer->autorelease();
    layer->init(flag);
    return layer;
}

bool CandymajorScene::init(int flag) {
    // The flag is only kept for getFlag; nothing in init branches on it, so the menu is built the
    // same way for 0 and 1.
    m_flag = flag;
    setTag(kTag);

    UINameUtil::sharedUINameUtil()->initData();
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();

    CandyPress::addFullScreenBackground(this);

    ui::Widget* root = ui::LayoutReader::getInstance()->widgetFromJsonFile(kLayout);
    if (!root) return false;  // the screen shows only its background
    m_touchGroup = ui::TouchGroup::create();
    m_touchGroup->addWidget(root);
    addChild(m_touchGroup);
    for (const ButtonName& b : kButtons) {
        ui::Widget* w = m_touchGroup->getWidgetByName(b.name);
        // A widget the layout lacks is passed over, and the remaining buttons still get their tag
        // and listener.
        if (!w) continue;
        w->setTag(b.tag);
        w->addTouchEventListener([this](ui::Widget* s, ui::TouchEventType t) { onButton(s, t); });
    }
    CandyUserData* user = CandyUserData::sharedUserData();
    // The selected picture means "off", hence the negation: with sound on, the box is set to
    // unselected.
    if (auto* cb = dynamic_cast<ui::CheckBox*>(m_touchGroup->getWidgetByName("CheckBox_sound")))
        cb->setSelectedState(!user->GetIsSoundOn());
    if (auto* cb = dynamic_cast<ui::CheckBox*>(m_touchGroup->getWidgetByName("CheckBox_music")))
        cb->setSelectedState(!user->GetIsMusicOn());

    ui::LayoutAnimationManager::getInstance()->playActionByName(kLayout, "on");

    if (OpJni::hasIcon()) OpJni::showIcon(0.1f, 0.1f, 0.75f, 0.66f);
    scheduleOnce([](float) { OpJni::callStartRewardAwaken(); }, 0.5f, "rewardAwaken");
    setKeypadEnabled(true);
    return true;
}

void CandymajorScene::onEnter() {
    Layer::onEnter();
    CandySoundController::shareSoundController()->backgroundSound(101, true);
    // No level is current while the menu is up; this is set again on each entry, not just when the
    // layer is built.
    CandyUserData::sharedUserData()->currentLevel = 0;
}

void CandymajorScene::keyBackClicked() {
    OpJni::callOnBackPressed();
}

void CandymajorScene::syncSwitches() {
    // A switch flips its own picture on every tap, also on taps ignored while busy; the settings
    // are the truth, as on the pause screen.
    if (!m_touchGroup) return;
    CandyUserData* user = CandyUserData::sharedUserData();
    if (auto* cb = dynamic_cast<ui::CheckBox*>(m_touchGroup->getWidgetByName("CheckBox_sound")))
        cb->setSelectedState(!user->GetIsSoundOn());
    if (auto* cb = dynamic_cast<ui::CheckBox*>(m_touchGroup->getWidgetByName("CheckBox_music")))
        cb->setSelectedState(!user->GetIsMusicOn());
}

void CandymajorScene::onButton(ui::Widget* sender, ui::TouchEventType type) {
    const bool isSwitch = sender->getTag() == kSound || sender->getTag() == kMusic;
    if (!CandyPress::handle(sender, type, m_isBusy)) {
        if (isSwitch && type == ui::TouchEventType::Ended) syncSwitches();
        return;
    }
    m_isBusy = true;
    int tag = sender->getTag();
    // The busy flag stays up until the delayed call runs. That call clears it, flips the setting
    // and only then redraws the boxes, so the picture ends up showing the new value. The tag is
    // copied into the closure because the sender is not kept.
    if (isSwitch) {
        RefPtr<CandymajorScene> keep(this);
        scheduleOnce(
            [this, tag](float) {
                m_isBusy = false;
                doAction(tag);
                syncSwitches();
            },
            0.2f, "switch");
        return;
    }
    m_isBusy = false;
    doAction(tag);
}

void CandymajorScene::doAction(int tag) {
    CandyUserData* user = CandyUserData::sharedUserData();
    CandySoundController* sound = CandySoundController::shareSoundController();
    switch (tag) {
        case kPlay:
            sound->effectSound("btnClick");
            // The icon was put up through OpJni and is no child of this layer, so replacing the
            // scene does not take it along; it is hidden explicitly first.
            OpJni::hiddenIcon();
            Director::getInstance()->replaceScene(CandySelevtLevelScene::scene());
            break;
        case kLike:
            sound->effectSound("btnClick");
            OpJni::callToMarket();
            break;
        case kShare:
            sound->effectSound("btnClick");
            OpJni::callShare();
            break;
        case kSound:
            // The stored setting is flipped first and then read back, so the controller receives
            // the new value: from on, the user data becomes false and setEffectSound gets false.
            // The click is requested after that.
            user->SetIsSoundOn(!user->GetIsSoundOn());
            sound->setEffectSound(user->GetIsSoundOn());
            sound->effectSound("btnClick");
            break;
        case kMusic:
            user->SetIsMusicOn(!user->GetIsMusicOn());
            sound->setBackgroundSound(user->GetIsMusicOn());
            sound->effectSound("btnClick");
            break;
        default:
            break;
    }
}
