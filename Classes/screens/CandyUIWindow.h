#pragma once
// The pattern every layout window of the game follows: a black cover of opacity 200, the layout
// in a touch group at priority -1280, the layout animations "Add" and "Remove", and one press
// protocol for its buttons:
//   began     scales the widget to 0.8 (times its remembered scale when keepScale) over 0.1 s;
//   cancelled scales it back over 0.1 s;
//   ended     sets busy, optionally plays "btnClick", scales back over 0.1 s, then runs the
//             widget's action; busy is cleared `busyFor` seconds after the action started.
// Presses are ignored while busy, and for good once the window has taken its final decision
// (lockPresses): a window on its way out never acts twice.
#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class TouchGroup;
class Widget;
}  // namespace ui
}  // namespace engine

class CandyUIWindow : public engine::Layer {
public:
    ~CandyUIWindow() override;

    bool isBusy() const { return busy_; }
    bool isLocked() const { return locked_; }
    const std::string& getLayoutFile() const { return layoutFile_; }
    engine::ui::TouchGroup* getUIGroup() const { return group_.get(); }
    engine::ui::Widget* getLayoutRoot() const { return root_.get(); }
    // A widget of the layout by name; null when the layout or the widget is missing.
    engine::ui::Widget* getWidget(const std::string& name) const;

    // The game scene layer a window over a level sits on (not retained: it is the window's
    // parent, or the parent's scene); null for windows elsewhere.
    void setCandyGameScene(engine::Node* scene) { gameScene_ = scene; }
    engine::Node* getCandyGameScene() const { return gameScene_; }
    // The way out the player took (the window's own numbers); 0 until then.
    int getChoice() const { return choice; }

    void onExit() override;

    // The back key on this window: presses its back button (as a finger would, so busy and
    // locked windows ignore it too). False when the window has none.
    bool pressBack();

    static constexpr int kWindowTouchPriority = -1280;
    static constexpr int kPressActionTag = 7301;

protected:
    struct PressStyle {
        bool keepScale = false;    // scale relative to the widget's scale at touch began
        bool clickOnEnd = false;   // "btnClick" when the press ends, before the scale-back
        float busyFor = 0.5f;      // seconds from the action to the end of busy
        bool clearAtOnce = false;  // busy also cleared right after the action (pause window)
    };

    explicit CandyUIWindow(const std::string& layoutFile);

    // The dark cover and the layout in its touch group (the group at z `groupZ`). False, with a
    // log line, when the layout cannot be loaded: the cover stays, without buttons.
    bool buildWindow(int groupZ = 0);
    // Gives a widget its tag and the press protocol; `scaled` shrinks instead of the widget.
    // A missing widget is logged and skipped.
    engine::ui::Widget* wirePress(const std::string& name, int tag, std::function<void()> action,
                                  const std::string& scaled = "");
    // Plays a layout animation of this window's tree; `done` runs at its end, and on the next
    // step when the window has no layout.
    void playLayout(const std::string& animation, std::function<void()> done = nullptr);
    void lockPresses() { locked_ = true; }
    // The button the back key presses: the way out of the window a player expects (resume,
    // close, to the map).
    void setBackButton(const std::string& name) { backButton_ = name; }
    void setBusy(bool b) { busy_ = b; }
    // The window's final decision: `choice` = c, presses locked for good, the layout's "Remove"
    // and then `then`.
    void chooseAndLeave(int c, std::function<void()> then);

    // Result windows pause the background music (when it is on) while they are open; it resumes
    // when they leave the screen, or earlier through resumeMusic().
    void pauseMusicWhileOpen();
    void resumeMusic();

    // Leaves the level from a window over it, as the result windows do: to the map (native ad
    // hidden first) or into a level again (native ad hidden after the window). The board's mask
    // and the effect pool go, "btnClick" plays, `beforeRemoving` runs, the window is removed,
    // the loading scene replaces the running one and `music` starts. Nothing of the window may
    // be touched afterwards: removing it may have freed it.
    void leaveLevel(bool toMap, int music, const std::function<void()>& beforeRemoving = nullptr);
    // Opens the video and offer prompt over the running scene from a window in a level; `back`
    // runs when the prompt closes while this window is still up. False without a running scene.
    bool openCoinPromptOver(std::function<void()> back);

    // Shows or hides a widget by name (missing widgets are ignored).
    void setWidgetVisible(const std::string& name, bool visible);
    void setWidgetEnabled(const std::string& name, bool enabled);
    // Sets a digit or text label by name.
    void setLabelText(const std::string& name, const std::string& text);

    // The vertical fraction of the screen at which the host shows a native ad under a panel:
    // (p.y - (1280 - V.height) / 2 + n.y * p.scale - b.height * n.scale / 2) / V.height.
    float nativeAdFraction(const std::string& panel, const std::string& innerPanel,
                           const std::string& button) const;
    // Shows the host's native ad there when it has one.
    void showNativeAdUnder(const std::string& panel, const std::string& innerPanel,
                           const std::string& button);

    static void playClick();

    // An Ended report that the protocol ignored (busy or locked); check boxes have already
    // flipped their look by then and put it back here.
    virtual void pressIgnored(engine::ui::Widget*) {}

    PressStyle pressStyle_;
    std::string layoutFile_;
    std::string backButton_;
    // What each wired widget does, by name, for the back key.
    struct Wired {
        std::function<void()> action;
        std::string scaled;
    };
    std::map<std::string, Wired> wired_;
    engine::RefPtr<engine::ui::TouchGroup> group_;
    engine::RefPtr<engine::ui::Widget> root_;
    engine::Node* gameScene_ = nullptr;
    int choice = 0;
    bool busy_ = false;
    bool locked_ = false;
    bool musicPaused_ = false;
    unsigned animationSerial_ = 0;
    float rememberedScale_ = 1;

private:
    void onPress(engine::ui::Widget* sender, int type, const std::function<void()>& action,
                 const std::string& scaled);
};
