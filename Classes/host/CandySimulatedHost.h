#pragma once
// The desktop stand-in for the phone's host application, answering OpJni's calls when no Java VM
// is attached. A rewarded video and the offer wall can be switched on and off; playing either
// grants coins after a short delay through OpJni::onCoinsReward, the path the real host's
// callback takes. The delay runs on the engine scheduler, so headless runs stay deterministic.
// The back key asks to leave the game, as the phone's host does, unless switched off.
//
// The video and the offer wall start available; CANDY_HOST_VIDEO=0 or CANDY_HOST_OFFER=0 in the
// environment starts them off, to try the screens of a host that has none.
//
// Every call is recorded as "method(arguments)" so tests can see what reached the host.
#include <string>
#include <vector>

class CandySimulatedHost {
public:
    static CandySimulatedHost* getInstance();

    // Answers a host call; the result matters for the queries only.
    bool call(const std::string& method, const std::string& args = "");

    void setVideoReady(bool on) { videoReady_ = on; }
    bool isVideoReady() const { return videoReady_; }
    void setOfferAvailable(bool on) { offerAvailable_ = on; }
    bool isOfferAvailable() const { return offerAvailable_; }
    void setNativeAdsAvailable(bool on) { nativeAds_ = on; }
    void setIconAvailable(bool on) { icon_ = on; }
    void setExitOnBack(bool on) { exitOnBack_ = on; }

    void setVideoCoins(int coins) { videoCoins_ = coins; }
    int getVideoCoins() const { return videoCoins_; }
    void setOfferCoins(int coins) { offerCoins_ = coins; }
    int getOfferCoins() const { return offerCoins_; }
    // Seconds between the play and the reward.
    void setRewardDelay(float seconds) { rewardDelay_ = seconds; }
    float getRewardDelay() const { return rewardDelay_; }

    const std::vector<std::string>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Back to the desktop defaults, forgetting recorded calls (pending rewards still arrive).
    void reset();

private:
    CandySimulatedHost();
    void grantLater(int coins, const char* what);

    bool videoReady_ = true;
    bool offerAvailable_ = true;
    bool nativeAds_ = false;
    bool icon_ = false;
    bool exitOnBack_ = true;
    int videoCoins_ = 20;
    int offerCoins_ = 60;
    float rewardDelay_ = 2.0f;
    unsigned long grants_ = 0;
    std::vector<std::string> calls_;
};
