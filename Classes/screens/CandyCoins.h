#pragma once
// The coin balance: the plain settings integer "USER_GOLD". Additions saturate at the largest
// 32-bit value instead of wrapping into a negative balance, and a spend never goes below 0.
class CandyCoins {
public:
    static int balance();
    // Writes and flushes the new balance; returns it.
    static int add(int coins);
    static int spend(int coins);
    // a + b kept within the 32-bit signed range.
    static int saturatedSum(int a, int b);
};
