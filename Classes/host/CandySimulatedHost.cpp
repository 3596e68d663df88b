/*
 * Answers host calls by method name on the desktop and records them. Queries return switches that
 * the constructor reads from the environment and the setters change. A play does not pay at once:
 * grantLater puts a timer on the engine scheduler, which closes the busy notice and passes the
 * coins to OpJni::onCoinsReward after call has returned.
 */
#include "host/CandySimulatedHost.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "host/CandyHostDialog.h"
#include "host/OpJni.h"

namespace {

// Just the exact text "0" switches a feature off; an unset variable or a value such as "false"
// leaves it on.
bool switchedOn(const char* variable) {
    const char* v = std::getenv(variable);
    return !(v && std::string(v) == "0");
}

}  // namespace

CandySimulatedHost::CandySimulatedHost()
    : videoReady_(switchedOn("CANDY_HOST_VIDEO")), offerAvailable_(switchedOn("CANDY_HOST_OFFER")) {}

CandySimulatedHost* CandySimulatedHost::getInstance() {
    static CandySimulatedHost host;
    return &host;
}

// The fresh object reads the environment again, so CANDY_HOST_VIDEO=0 still holds after a reset
// that discards setVideoReady.
void CandySimulatedHost::reset() {
    const unsigned long grants = grants_;
    *this = CandySimulatedHost();
    grants_ = grants;  // keeps timer keys of pending grants unique
}

void CandySimulatedHost::grantLater(int coins, const char* what) {
    // Each grant gets its own key so two plays in a row both pay out.
    const std::string key = "CandySimulatedHost.grant." + std::to_string(++grants_);
    engine::logAt(engine::LogLevel::Info, "host: %s plays, %d coins in %.1f s", what, coins, rewardDelay_);
    engine::Director::getInstance()->getScheduler()->schedule(
        nullptr, key,
        [coins](float) {
            // The notice swallows touches, so it goes before a reward layer can appear under it.
            CandyHostDialog::hideBusy();
            OpJni::onCoinsReward(coins);
        },
        rewardDelay_, 0, 0);
}

bool CandySimulatedHost::call(const std::string& method, const std::string& args) {
    // Recorded before the name is looked at, so refused plays and unhandled names are kept too.
    calls_.push_back(method + "(" + args + ")");
    if (method == "callIsVideoReady") return videoReady_;
    if (method == "hasOffer") return offerAvailable_;
    if (method == "usableNativeAds") return nativeAds_;
    if (method == "hasIcon") return icon_;
    if (method == "callVideoPlay") {
        if (videoReady_) {
            grantLater(videoCoins_, "video");
            CandyHostDialog::showBusy("Playing the video...");
        } else {
            engine::log("host: no video ready");
        }
        return false;
    }
    if (method == "callOferrwallPlay") {
        if (offerAvailable_) {
            grantLater(offerCoins_, "offer wall");
            CandyHostDialog::showBusy("Opening the offers...");
        } else {
            engine::log("host: no offer wall");
        }
        return false;
    }
    if (method == "callOnBackPressed") {
        // As a phone's host does: ask before leaving; the back key again answers "stay".
        if (!exitOnBack_) return true;
        if (CandyHostDialog* shown = CandyHostDialog::confirmShown()) {
            shown->close();
        } else if (!CandyHostDialog::showConfirm()) {
            // showConfirm returned null because no scene runs; with nowhere to ask, the game ends
            // directly.
            OpJni::onExitApp();
        }
        return true;
    }
    if (method == "callViewInMarket") {
        CandyHostDialog::showMessage("The store page opens on the phone.");
        return true;
    }
    if (method == "callShare") {
        CandyHostDialog::showMessage("Sharing opens the phone's share sheet.");
        return true;
    }
    return false;
}
