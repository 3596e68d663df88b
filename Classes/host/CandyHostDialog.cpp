/*
 * Draws the host's overlays on the running scene: a quit question, a short message and a busy
 * screen. Each is a node found again by its tag, so no pointer is kept here and one of each kind
 * is shown per scene. The question and the busy screen enable touch and share ccTouchBegan, where
 * swallowOnly_ tells them apart, while messages leave touch alone. Without a running scene nothing
 * is shown.
 */
#include "host/CandyHostDialog.h"

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "host/OpJni.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {
const char* kPanel = "UI/CandyTutorial/picture_panel.png";
const char* kFont = "fonts/VAG Rounded LT Pro Thin.ttf";
const engine::Color3B kInk(92, 46, 16);

// Builds a button around `centre` and writes its touch area to `hit` in the same coordinates. The
// area is not tied to the node, so the button must go into a parent placed at the origin and must
// not move afterwards. The label, as a child, is placed from the button's own corner.
engine::Node* button(const std::string& text, const Vec2& centre, const Size& size, Rect& hit) {
    engine::Scale9Sprite* b = engine::Scale9Sprite::create(kPanel);
    b->setPreferredSize(size);
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPosition(centre);
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, 34);
    label->setColor(kInk);
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    b->addChild(label);
    hit = Rect(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width, size.height);
    return b;
}
}  // namespace

CandyHostDialog* CandyHostDialog::confirmShown() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // The cast gives null if another type of node carries the tag.
    return running ? dynamic_cast<CandyHostDialog*>(running->getChildByTag(kConfirmTag)) : nullptr;
}

CandyHostDialog* CandyHostDialog::showConfirm() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    // A repeated request returns the open question instead of stacking a second one.
    if (CandyHostDialog* shown = confirmShown()) return shown;
    const Size win = engine::Director::getInstance()->getVisibleSize();
    auto* d = new CandyHostDialog();
    d->autorelease();
    d->setContentSize(win);
    engine::LayerColor* veil =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 170), win.width, win.height);
    d->addChild(veil);

    const Size ps(560, 300);
    const Vec2 c(win.width * 0.5f, win.height * 0.5f);
    engine::Scale9Sprite* panel = engine::Scale9Sprite::create(kPanel);
    panel->setPreferredSize(ps);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(c);
    d->addChild(panel);
    // Touch areas are kept in the dialog's coordinates, so they match touch locations as long as
    // the dialog itself stays at the origin.
    d->panelRect_ = Rect(c.x - ps.width * 0.5f, c.y - ps.height * 0.5f, ps.width, ps.height);
    engine::LabelTTF* question =
        engine::LabelTTF::create("Leave the game?", kFont, 40, Size(ps.width - 60, 110),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    question->setShrinkToFit(true);
    question->setColor(kInk);
    // Relative to the panel, since the text is its child; the buttons below are children of the
    // dialog and use screen positions.
    question->setPosition(ps.width * 0.5f, ps.height - 85);
    panel->addChild(question);
    const Size bs(200, 90);
    // At 200 wide and 125 off centre, Quit spans c.x - 225 to c.x - 25 and Stay c.x + 25 to c.x +
    // 225, so they lie 50 apart within the panel's 280 either side.
    d->addChild(button("Quit", Vec2(c.x - 125, c.y - 60), bs, d->quitRect_));
    d->addChild(button("Stay", Vec2(c.x + 125, c.y - 60), bs, d->stayRect_));
    d->setTouchEnabled(true);
    running->addChild(d, 100000, kConfirmTag);
    return d;
}

void CandyHostDialog::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    // Remembered so that close() unregisters only a dialog that did register.
    touchRegistered_ = true;
}

bool CandyHostDialog::ccTouchBegan(engine::Touch* touch) {
    // The busy screen has no buttons, so it takes the touch before any area is tested.
    if (swallowOnly_) return true;
    const Vec2 p = touch->getLocation();
    // close() detaches the dialog from its parent, which may drop the last reference while this
    // method still runs; this one keeps it alive until the return.
    engine::RefPtr<CandyHostDialog> keep(this);
    if (quitRect_.containsPoint(p)) {
        // The question is taken down before the host is told to exit.
        close();
        // A touch beside the panel counts as Stay, while one on the panel but off both buttons
        // leaves the question open.
        OpJni::onExitApp();
    } else if (stayRect_.containsPoint(p) || !panelRect_.containsPoint(p)) {
        close();
    }
    return true;  // the game below never sees a touch while the question is open
}

void CandyHostDialog::close() {
    if (touchRegistered_) unregisterWithTouchDispatcher();
    removeFromParentAndCleanup(true);
}

// Shows text on a dark box centred at height `y`, replacing a node that already has this tag, so
// the newest text wins. Touch is not enabled, so play goes on beneath it.
CandyHostDialog* CandyHostDialog::notice(const std::string& text, int tag, float y) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    if (running->getChildByTag(tag)) running->removeChildByTag(tag);
    const Size win = engine::Director::getInstance()->getVisibleSize();
    auto* d = new CandyHostDialog();
    d->autorelease();
    d->setContentSize(win);
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, 30, Size(win.width - 120, 0));
    label->setColor(engine::Color3B(255, 255, 255));
    // The box is sized from the finished label, with 20 to spare left and right and 14 above and
    // below. For a 720 wide screen and a 400 wide label, it is 440 wide and starts at x = 140.
    const Size ls = label->getContentSize();
    engine::LayerColor* back =
        engine::LayerColor::create(engine::Color4B(30, 16, 50, 215), ls.width + 40, ls.height + 28);
    back->setPosition((win.width - ls.width - 40) * 0.5f, y - (ls.height + 28) * 0.5f);
    label->setPosition(win.width * 0.5f, y);
    d->addChild(back);
    d->addChild(label);
    running->addChild(d, 99999, tag);
    return d;
}

void CandyHostDialog::showMessage(const std::string& text, float seconds) {
    const Size win = engine::Director::getInstance()->getVisibleSize();
    CandyHostDialog* d = notice(text, kMessageTag, win.height * 0.3f);
    engine::logAt(engine::LogLevel::Info, "host: message \"%s\" (%s)", text.c_str(),
                  d ? "shown" : "no scene");
    // The timer runs on the message node itself, so when a newer message replaces it, the old
    // delay goes with the old node and cannot remove the new one.
    if (d)
        d->runAction(
            engine::Sequence::create({engine::DelayTime::create(seconds), engine::RemoveSelf::create()}));
}

void CandyHostDialog::showBusy(const std::string& text) {
    // A played video takes the whole screen on a phone: a dark veil with a turning candy and
    // the caption, taking every touch until the reward arrives.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    if (running->getChildByTag(kBusyTag)) running->removeChildByTag(kBusyTag);
    const Size win = engine::Director::getInstance()->getVisibleSize();
    auto* d = new CandyHostDialog();
    d->autorelease();
    d->setContentSize(win);
    d->swallowOnly_ = true;
    d->addChild(engine::LayerColor::create(engine::Color4B(10, 6, 20, 245), win.width, win.height));
    engine::Sprite* spinner = engine::Sprite::create("UI/Candyother/Candy_load_imge.png");
    spinner->setPosition(win.width * 0.5f, win.height * 0.5f + 60);
    // One full turn each second until the node is removed.
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360)));
    d->addChild(spinner);
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, 34, Size(win.width - 120, 0));
    label->setColor(engine::Color3B(255, 255, 255));
    label->setPosition(win.width * 0.5f, win.height * 0.5f - 60);
    d->addChild(label);
    d->setTouchEnabled(true);
    running->addChild(d, 100001, kBusyTag);
}

void CandyHostDialog::hideBusy() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // Does nothing when no busy screen is up, so it may be called without checking first. Only the
    // running scene is searched.
    if (auto* d = running ? dynamic_cast<CandyHostDialog*>(running->getChildByTag(kBusyTag)) : nullptr)
        d->close();
}
