package com.tessaroplugin;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in for the host application's bridge class: records every call the game makes as
 * "method(arguments)", answers queries from the public fields, and can throw on the next call
 * the way a failing host would. The fire* methods deliver the host's callbacks into the game.
 */
public final class OpMain {
    public static boolean videoReady;
    public static boolean nativeAds;
    public static boolean offer;
    public static boolean icon;
    public static boolean backHandled;
    /** The next call records itself and then throws. */
    public static boolean throwNext;

    private static final List<String> calls = new ArrayList<>();

    private OpMain() {}

    private static void record(String call) {
        calls.add(call);
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("host failure in " + call);
        }
    }

    /** Every call since the last take, one per line, oldest first. */
    public static String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void reset() {
        videoReady = nativeAds = offer = icon = backHandled = throwNext = false;
        calls.clear();
    }

    public static boolean callOnBackPressed() { record("callOnBackPressed()"); return backHandled; }
    public static void callViewInMarket() { record("callViewInMarket()"); }
    public static void callShare() { record("callShare()"); }
    public static void InterstitialForNecessary() { record("InterstitialForNecessary()"); }
    public static int callShowInterstitial(String page) {
        record("callShowInterstitial(" + page + ")");
        return 1;
    }
    public static int callShowInterstitialByAfter(String page) {
        record("callShowInterstitialByAfter(" + page + ")");
        return 1;
    }
    public static void getGiftAd() { record("getGiftAd()"); }
    public static boolean usableNativeAds() { record("usableNativeAds()"); return nativeAds; }
    public static void showNativeAdByPostion(float y) { record("showNativeAdByPostion(" + y + ")"); }
    public static void showNativeAdByUp(int width, int height) {
        record("showNativeAdByUp(" + width + "," + height + ")");
    }
    public static void concealNativeAd() { record("concealNativeAd()"); }
    public static boolean callIsVideoReady() { record("callIsVideoReady()"); return videoReady; }
    public static void callVideoPlay() { record("callVideoPlay()"); }
    public static boolean hasOffer() { record("hasOffer()"); return offer; }
    public static void callOferrwallPlay() { record("callOferrwallPlay()"); }
    public static boolean hasIcon() { record("hasIcon()"); return icon; }
    public static void showIcon(float a, float b, float c, float d) {
        record("showIcon(" + a + "," + b + "," + c + "," + d + ")");
    }
    public static void hiddenIcon() { record("hiddenIcon()"); }
    public static void setLevel(int level) { record("setLevel(" + level + ")"); }
    public static void callOnRewardAwaken() { record("callOnRewardAwaken()"); }
    public static void callStartRewardAwaken() { record("callStartRewardAwaken()"); }

    // The game's exported callbacks.
    public static native void coinsReward(int coins);
    public static native void signSucc();
    public static native void exitApp();

    public static void fireCoinsReward(int coins) { coinsReward(coins); }
    public static void fireSignSucc() { signSucc(); }
    public static void fireExitApp() { exitApp(); }
}
