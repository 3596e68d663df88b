/*
 * Keeps the coin balance in the settings store, reading it afresh for each change and flushing
 * every write.
 */
#include "screens/CandyCoins.h"

#include <climits>

#include "engine/storage/UserDefault.h"

namespace {
const char* const kGoldKey = "USER_GOLD";

int store(int value) {
    engine::UserDefault* s = engine::UserDefault::getInstance();
    s->setIntegerForKey(kGoldKey, value);
    s->flush();
    return value;
}
}  // namespace

int CandyCoins::balance() {
    return engine::UserDefault::getInstance()->getIntegerForKey(kGoldKey, 0);
}

int CandyCoins::saturatedSum(int a, int b) {
    // Widened before adding, so INT_MAX + 1 is clamped to INT_MAX instead of overflowing.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

int CandyCoins::add(int coins) {
    return store(saturatedSum(balance(), coins));
}

int CandyCoins::spend(int coins) {
    // Spending 50 from a balance of 30 gives -20, which is stored as 0.
    const int left = saturatedSum(balance(), -coins);
    return store(left < 0 ? 0 : left);
}
