package com.common.utils;

import java.util.ArrayList;
import java.util.List;

/** Stand-in for the host's analytics event forwarder: records "onEvent(id,label,value)". */
public final class UmengEvent {
    public static boolean throwNext;
    private static final List<String> calls = new ArrayList<>();

    private UmengEvent() {}

    public static String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static int onEvent(String eventId, String label, int value) {
        calls.add("onEvent(" + eventId + "," + label + "," + value + ")");
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("event failure");
        }
        return 0;
    }
}
