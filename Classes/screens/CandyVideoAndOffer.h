#pragma once
// The prompt through which the player earns coins: watch a rewarded video or open the host's
// offer wall. It grants nothing itself: the host's coin reward shows the coin reward layer,
// which refreshes this prompt's buttons. Openers add it to the running scene at z 1000 with
// tag 898989 (level select) or 9561 (tool purchase, revival window).
#include <functional>

#include "screens/CandyUIWindow.h"

class CandyVideoAndOffer : public CandyUIWindow {
public:
    static CandyVideoAndOffer* create();

    // "btn_free" enabled exactly when a video is ready, "btn_offer" when an offer wall is.
    void RefreshOffer();
    // Plays "Remove", then closes: the prompt leaves its parent and the host hides its icon.
    void removecallBack();
    // Runs once the prompt has closed (the revival window shows itself again).
    void setCloseCallback(std::function<void()> fn) { closeCallback_ = std::move(fn); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    static constexpr int kTagFromLevelSelect = 898989;
    static constexpr int kTagFromGame = 9561;
    static constexpr int kZOrder = 1000;

private:
    CandyVideoAndOffer();
    void close();

    std::function<void()> closeCallback_;
    bool closing_ = false;
};
