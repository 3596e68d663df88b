/*
 * Gives the game's windows their shared behaviour: loading a layout, handling presses, playing
 * animations and leaving a level. A derived window calls buildWindow first, since widget lookups
 * find nothing before it, and then wires its buttons. A touch or the back key goes through
 * onPress, which filters repeats and starts the action after a short delay. A final choice goes
 * through chooseAndLeave, which locks presses until the closing animation has run its follow-up.
 * The busy and locked flags are shared by all buttons of one window.
 */
#include "screens/CandyUIWindow.h"

#include <cstdio>

#include "data/CandyConfigData.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyVideoAndOffer.h"
#include "ui/CandySoundController.h"

using engine::ui::TouchEventType;
using engine::ui::Widget;

CandyUIWindow::CandyUIWindow(const std::string& layoutFile) : layoutFile_(layoutFile) {}

// Defined here, where TouchGroup and Widget are complete types; the header only forward-declares
// them.
CandyUIWindow::~CandyUIWindow() = default;

Widget* CandyUIWindow::getWidget(const std::string& name) const {
    return root_ ? engine::ui::seekWidgetByName(root_.get(), name) : nullptr;
}

bool CandyUIWindow::buildWindow(int groupZ) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Added before the layout is loaded, so a failed load still leaves the screen darkened.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), visible.width, visible.height));
    Widget* root = engine::ui::LayoutReader::getInstance()->widgetFromJsonFile(layoutFile_);
    if (!root) {
        engine::log("%s: the layout could not be loaded; the window has no buttons", layoutFile_.c_str());
        return false;
    }
    root_ = root;
    group_ = engine::ui::TouchGroup::create();
    group_->setTouchPriority(kWindowTouchPriority);
    group_->addWidget(root);
    addChild(group_.get(), groupZ);
    return true;
}

Widget* CandyUIWindow::wirePress(const std::string& name, int tag, std::function<void()> action,
                                 const std::string& scaled) {
    Widget* w = getWidget(name);
    if (!w) {
        engine::log("%s: no widget \"%s\" to wire", layoutFile_.c_str(), name.c_str());
        return nullptr;
    }
    if (tag >= 0) w->setTag(tag);
    // Kept besides the listener because the back key has no touch event and must find the action
    // by name.
    wired_[name] = Wired{action, scaled};
    w->addTouchEventListener([this, action, scaled](Widget* sender, TouchEventType type) {
        onPress(sender, static_cast<int>(type), action, scaled);
    });
    return w;
}

// Sends a began and an ended report in a row. The result is true even when a busy or locked window
// ignores the press, because the window does have a back button.
bool CandyUIWindow::pressBack() {
    auto it = wired_.find(backButton_);
    Widget* w = backButton_.empty() ? nullptr : getWidget(backButton_);
    if (it == wired_.end() || !w) return false;
    // A copy: the press may remove the window and what it holds.
    const Wired press = it->second;
    engine::RefPtr<CandyUIWindow> keep(this);
    onPress(w, static_cast<int>(TouchEventType::Began), press.action, press.scaled);
    onPress(w, static_cast<int>(TouchEventType::Ended), press.action, press.scaled);
    return true;
}

void CandyUIWindow::onPress(Widget* sender, int type, const std::function<void()>& action,
                            const std::string& scaled) {
    // Of the ignored reports only Ended is passed on, so a subclass gets one call per finished
    // tap.
    if (busy_ || locked_) {
        if (static_cast<TouchEventType>(type) == TouchEventType::Ended) pressIgnored(sender);
        return;
    }
    Widget* target = scaled.empty() ? sender : getWidget(scaled);
    if (!target) target = sender;
    switch (static_cast<TouchEventType>(type)) {
        case TouchEventType::Began: {
            // With keepScale a widget at 0.5 shrinks to 0.4 and returns to 0.5; without it the
            // scales are 0.8 and 1.
            rememberedScale_ = pressStyle_.keepScale ? target->getScaleX() : 1.0f;
            target->stopActionByTag(kPressActionTag);
            engine::Action* shrink = engine::ScaleTo::create(0.1f, 0.8f * rememberedScale_);
            shrink->setTag(kPressActionTag);
            target->runAction(shrink);
            break;
        }
        case TouchEventType::Cancelled: {
            target->stopActionByTag(kPressActionTag);
            engine::Action* back = engine::ScaleTo::create(0.1f, rememberedScale_);
            back->setTag(kPressActionTag);
            target->runAction(back);
            break;
        }
        case TouchEventType::Ended: {
            // Set at once, not when the action starts, so a second tap during the 0.1 s delay is
            // ignored.
            busy_ = true;
            if (pressStyle_.clickOnEnd) playClick();
            target->stopActionByTag(kPressActionTag);
            // The action runs from the window's own clock, so removing the button (or the whole
            // layout) in the action cannot cut the sequence that runs it.
            target->runAction(engine::ScaleTo::create(0.1f, rememberedScale_));
            scheduleOnce(
                [this, action](float) {
                    const PressStyle style = pressStyle_;
                    // clearAtOnce drops busy just before the action runs, so the action already
                    // sees the window as free.
                    if (style.clearAtOnce) busy_ = false;
                    // Scheduled before the action, which may remove the window; nothing of the
                    // window is touched after it. By default the action starts 0.1 s after the
                    // release and busy ends at about 0.6 s.
                    scheduleOnce([this](float) { busy_ = false; }, style.busyFor, "CandyUIWindow.busy");
                    if (action) action();
                },
                0.1f, "CandyUIWindow.press");
            break;
        }
        case TouchEventType::Moved:
            break;
    }
}

void CandyUIWindow::playLayout(const std::string& animation, std::function<void()> done) {
    // The serial gives each call its own key ("CandyUIWindow.anim.1", then ".2"), so pending
    // callbacks do not share one.
    const std::string key = "CandyUIWindow.anim." + std::to_string(++animationSerial_);
    if (!root_) {
        // The callback is deferred even without a layout, so it does not run inside the caller,
        // and a window without a layout can still close.
        scheduleOnce(
            [done](float) {
                if (done) done();
            },
            0, key);
        return;
    }
    engine::ui::LayoutAnimationManager::getInstance()->playActionByName(root_.get(), animation, done);
}

void CandyUIWindow::chooseAndLeave(int c, std::function<void()> then) {
    choice = c;
    // Locked before the animation starts, so taps during "Remove" cannot make a second choice. A
    // window that comes back afterwards has to clear locked_ itself.
    lockPresses();
    playLayout("Remove", std::move(then));
}

void CandyUIWindow::pauseMusicWhileOpen() {
    // Remembers whether this window did the pausing, so music the player has switched off is not
    // started by resumeMusic.
    musicPaused_ = CandyUserData::sharedUserData()->GetIsMusicOn();
    if (musicPaused_) engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void CandyUIWindow::resumeMusic() {
    if (!musicPaused_) return;
    // Cleared first use, so onExit does nothing after an earlier resume.
    musicPaused_ = false;
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void CandyUIWindow::onExit() {
    resumeMusic();
    engine::Layer::onExit();
}

void CandyUIWindow::leaveLevel(bool toMap, int music, const std::function<void()>& beforeRemoving) {
    // Fetched while the window still exists; after the removal only this local, the parameters and
    // static calls are used.
    CandyLevelBridge* level = CandyLevelBridge::of(gameScene_);
    if (toMap) OpJni::hiddenNativeAd();
    if (level) level->hideBoardMask();
    if (level) level->emptyEffectPool();
    playClick();
    if (beforeRemoving) beforeRemoving();
    removeFromParent();
    if (!toMap) OpJni::hiddenNativeAd();
    // The navigation flags are set before the level is left, because the loading screen reads
    // them. A replay sets this one to true, a return to the map to false.
    CandyConfigData::isShowGiftLayer = !toMap;
    CandyConfigData::isShowGameOrLevel = false;
    CandyLevelBridge::leave(level);
    CandySoundController::shareSoundController()->backgroundSound(music, true);
}

bool CandyUIWindow::openCoinPromptOver(std::function<void()> back) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return false;
    CandyVideoAndOffer* prompt = CandyVideoAndOffer::create();
    // The callback's reference keeps the window alive while the prompt is open, even if a reward
    // removes it from the scene meanwhile. The parent check then tells a window still on screen
    // from one that is only kept in memory, and `back` runs for the former alone.
    engine::RefPtr<CandyUIWindow> self(this);
    prompt->setCloseCallback([self, back] {
        if (self->getParent() && back) back();
    });
    running->addChild(prompt, CandyVideoAndOffer::kZOrder, CandyVideoAndOffer::kTagFromGame);
    return true;
}

void CandyUIWindow::setWidgetVisible(const std::string& name, bool visible) {
    if (Widget* w = getWidget(name)) w->setVisible(visible);
}

void CandyUIWindow::setWidgetEnabled(const std::string& name, bool enabled) {
    if (Widget* w = getWidget(name)) w->setEnabled(enabled);
}

void CandyUIWindow::setLabelText(const std::string& name, const std::string& text) {
    Widget* w = getWidget(name);
    // A cast of a null widget gives null, so a missing label reaches the log line below; a widget
    // of another type is left alone silently.
    if (auto* atlas = dynamic_cast<engine::ui::LabelAtlas*>(w)) {
        atlas->setStringValue(text);
    } else if (auto* label = dynamic_cast<engine::ui::Label*>(w)) {
        label->setText(text);
    } else if (!w) {
        engine::log("%s: no label \"%s\"", layoutFile_.c_str(), name.c_str());
    }
}

float CandyUIWindow::nativeAdFraction(const std::string& panel, const std::string& innerPanel,
                                      const std::string& button) const {
    Widget* p = getWidget(panel);
    Widget* n = getWidget(innerPanel);
    Widget* b = getWidget(button);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // A missing widget or a height of 0 gives 0, which also avoids dividing by zero.
    if (!p || !n || !b || visible.height <= 0) return 0;
    // Shifts the panel from the 1280-high design to the visible area. With panel y 640, inner y
    // -270, button height 100 and scales of 1, a height of 1280 gives (640 - 0 - 270 - 50) / 1280
    // = 0.25, and 1024 gives (640 - 128 - 270 - 50) / 1024 = 0.1875.
    return (p->getPositionY() - (1280 - visible.height) / 2 + n->getPositionY() * p->getScaleX() -
            b->getContentSize().height * n->getScaleX() / 2) /
           visible.height;
}

void CandyUIWindow::showNativeAdUnder(const std::string& panel, const std::string& innerPanel,
                                      const std::string& button) {
    if (OpJni::isNativeAdsAvailable())
        OpJni::showNativeAdByPosin(nativeAdFraction(panel, innerPanel, button));
}

void CandyUIWindow::playClick() {
    CandySoundController::playEffect("btnClick");
}
