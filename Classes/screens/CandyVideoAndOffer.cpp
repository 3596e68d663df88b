/*
 * Shows the two ways to earn coins and tells its opener when it has gone. Both the close button
 * and outside callers end through removecallBack(), which plays "Remove" and then lets close()
 * detach the prompt and run the opener's callback.
 */
#include "screens/CandyVideoAndOffer.h"

#include "host/OpJni.h"

CandyVideoAndOffer* CandyVideoAndOffer::create() {
    auto* w = new CandyVideoAndOffer();
    w->autorelease();
    return w;
}

CandyVideoAndOffer::CandyVideoAndOffer() : CandyUIWindow("FreeCoins_UI.ExportJson") {
    pressStyle_.clickOnEnd = true;
}

void CandyVideoAndOffer::onEnter() {
    CandyUIWindow::onEnter();
    if (!buildWindow(2)) return;
    wirePress("btn_close", 50010, [this] { removecallBack(); });
    wirePress("btn_free", 50011, [] { OpJni::callVideoPlay(); });
    wirePress("btn_offer", 50012, [] { OpJni::callOfferWall(); });
    if (!OpJni::hasOffer()) setWidgetEnabled("btn_offer", false);
    if (!OpJni::callIsVideoReady()) setWidgetEnabled("btn_free", false);
}

void CandyVideoAndOffer::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add");
}

void CandyVideoAndOffer::RefreshOffer() {
    setWidgetEnabled("btn_free", OpJni::callIsVideoReady());
    setWidgetEnabled("btn_offer", OpJni::hasOffer());
}

void CandyVideoAndOffer::removecallBack() {
    // Can be called from outside as well as by the button, so the flag, not the press lock, stops
    // a second closing.
    if (closing_) return;
    closing_ = true;
    lockPresses();
    playLayout("Remove", [this] { close(); });
}

void CandyVideoAndOffer::close() {
    // Moved into a local because removeFromParent() may free the prompt, and the callback must run
    // after it.
    std::function<void()> after = std::move(closeCallback_);
    closeCallback_ = nullptr;
    removeFromParent();
    OpJni::hiddenIcon();
    if (after) after();
}
