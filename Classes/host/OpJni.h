#pragma once
// The bridge to the host application: static calls into the host's Java classes and the
// callbacks the host delivers back (exported below as Java_com_tessaroplugin_OpMain_*).
//
// With a Java VM attached (the phone: JNI_OnLoad; tests: attachJavaVM) every call looks its
// method up by name and signature at the moment of the call, so a host without the method
// makes the call a no-op and a query report false (callIsVideoReady: its last answer). Any
// exception the host throws is cleared. Without a VM (the desktop game) CandySimulatedHost
// answers instead.
//
// Everything runs on the engine's main thread; nothing here locks.
struct JavaVM_;

namespace engine {
class Node;
}

class OpJni {
public:
    OpJni() {}
    ~OpJni() {}

    // ---- calls into the host ----------------------------------------------------------
    static void callOnBackPressed();
    static void callToMarket();
    static void callShare();
    static void onEvent(const char* eventId, const char* label, int value);
    static void mustbeShowInterstitial();
    static void callShowInterstitial(const char* page);
    static void callShowInterstitialByAfter(const char* page);
    static void showGiftAd();
    static bool isNativeAdsAvailable();
    static void showNativeAdByPosin(float y);
    // Passes the visible width and height, truncated to integers.
    static void showNativeAdByUp();
    static void hiddenNativeAd();
    // The answer is kept in _isVideoReady; without an answer the previous one is returned.
    static bool callIsVideoReady();
    static void callVideoPlay();
    static bool hasOffer();
    static void callOfferWall();
    static bool hasIcon();
    static void showIcon(float a, float b, float c, float d);
    static void hiddenIcon();
    static void setLevel(int level);
    static void toaWakenCoin();
    static void callStartRewardAwaken();

    // ---- what the host's callbacks do (the JNI exports and the simulated host call these) --
    // The coin reward: while the revival layer (tag 88821 in the game scene layer, tag 963855,
    // of the running scene) is open it takes the reward whatever the amount; otherwise a
    // positive amount is stored in _coinsReward and a coin reward layer is added to the running
    // scene at z-order 10000. An amount of 0 or less does nothing. Both go to the reward
    // receiver; without one the reward is only logged.
    static void onCoinsReward(int coins);
    static void onSignSucc();
    // Ends the analytics layer, then the director.
    static void onExitApp();

    // Where the host's coin rewards land in the game. The host calls back with no context, so
    // this is the one place the game is reached from outside: the application sets its receiver
    // at launch and clears it when it goes (a test sets its own).
    class RewardReceiver {
    public:
        virtual ~RewardReceiver() = default;
        // The video was watched for the open revival layer: it takes the reward.
        virtual void takeRevivalReward(engine::Node* revivalLayer) = 0;
        // A new coin reward layer (added to the running scene at z-order 10000); null for none.
        virtual engine::Node* createRewardLayer() = 0;
    };
    // Not owned; null: rewards are only logged.
    static void setRewardReceiver(RewardReceiver* receiver);
    static RewardReceiver* getRewardReceiver();

    // ---- the Java VM -------------------------------------------------------------------
    // Routes every call through `vm` (null: back to the simulated host).
    static void attachJavaVM(JavaVM_* vm);
    static bool hasJavaVM();

    static constexpr int kGameSceneLayerTag = 963855;
    static constexpr int kRevivalLayerTag = 88821;
    static constexpr int kRewardLayerZOrder = 10000;

    // The host's last answer to callIsVideoReady.
    static bool _isVideoReady;
    // Coins of the last positive reward; read by the coin reward layer.
    static int _coinsReward;
    // Set by the host's sign-in callback.
    static bool _isConnSucc;
};
