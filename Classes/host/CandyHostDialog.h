#pragma once
// What the desktop stand-in host draws where a phone's host shows its own screens: the question
// before the game is left on the main menu's back key, a short message for a feature only the
// phone has (store page, share sheet), and a notice while a simulated video or offer wall plays.
// Each lives on the running scene above every game window and goes with it.
#include <string>

#include "engine/scene/Layer.h"

class CandyHostDialog : public engine::Layer {
public:
    static constexpr int kConfirmTag = 777001;
    static constexpr int kMessageTag = 777002;
    static constexpr int kBusyTag = 777003;
    // Above every game window (-1280) and the tutorial (-1000).
    static constexpr int kTouchPriority = -3000;

    // "Leave the game?" with Quit and Stay; null when no scene runs. Quit ends the game as the
    // host's exit callback does; Stay, a tap beside the window or the back key again close it.
    static CandyHostDialog* showConfirm();
    // The confirm window on the running scene, if any.
    static CandyHostDialog* confirmShown();
    // A message at the bottom of the screen for `seconds`, replacing one already shown.
    static void showMessage(const std::string& text, float seconds = 2.5f);
    // A full-screen notice that takes every touch until hideBusy (or the scene goes).
    static void showBusy(const std::string& text);
    static void hideBusy();

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch) override;
    void close();

    // The confirm window's two answers, in scene points (tests tap them).
    engine::Rect getQuitRect() const { return quitRect_; }
    engine::Rect getStayRect() const { return stayRect_; }

private:
    CandyHostDialog() = default;
    static CandyHostDialog* notice(const std::string& text, int tag, float y);
    engine::Rect quitRect_, stayRect_, panelRect_;
    bool swallowOnly_ = false;  // the busy notice: takes touches, answers none
};
