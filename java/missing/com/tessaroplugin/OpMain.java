package com.tessaroplugin;

/**
 * A host without any of the methods the game calls (and, on this class path, without the event
 * class): every call from the game must come to nothing. The callbacks are still there.
 */
public final class OpMain {
    private OpMain() {}

    /** Same signatures as the real methods, under other names, so nothing is found by accident. */
    public static boolean callIsVideoReadyLater() { return true; }
    public static boolean hasOffer(int unused) { return true; }

    public static native void coinsReward(int coins);
    public static native void signSucc();
    public static native void exitApp();

    public static void fireCoinsReward(int coins) { coinsReward(coins); }
}
