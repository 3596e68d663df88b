#include "profile/CandyProfileMerge.h"

#include <climits>
#include <cstdlib>

#include "profile/CandyEncrytionUtil.h"

namespace {

using Value = CandyProfileMerge::Value;

// `key` is prefix, decimal digits, suffix ("LEVEL_12_LOSE_TIMES" for "LEVEL_", "_LOSE_TIMES").
bool numbered(const std::string& key, const std::string& prefix, const std::string& suffix) {
    if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < key.size() - suffix.size(); ++i)
        if (key[i] < '0' || key[i] > '9') return false;
    return true;
}

// The number a scrambled value holds, as the profile reads it.
long long scrambledNumber(const Value& v) {
    std::string text = v.text ? v.str : std::to_string(v.number);
    CandyEncrytionUtil::XORM(text, 0, static_cast<int>(text.size()) - 1, CANDY_PROFILE_SCRAMBLE_KEY);
    return std::strtoll(text.c_str(), nullptr, 10);
}

Value number(long long n) {
    Value v;
    v.present = true;
    v.number = n;
    return v;
}

// theirs + (mine - start), kept within [0, most].
Value addChange(const Value& theirs, const Value& mine, long long start, long long most) {
    if (theirs.text || mine.text) return mine;
    long long n = theirs.number + (mine.number - start);
    if (n > most) n = most;
    return number(n < 0 ? 0 : n);
}

}  // namespace

Value CandyProfileMerge::merge(const std::string& key, const Value& base, const Value& first,
                               const Value& mine, const Value& theirs) {
    if (!theirs.present) return mine;
    if (key == "INIT_DATA" || key == "INIT_PROP_CNT" || key == "HAVE_RATE_LEVEL") return theirs;
    if (key == "UNLOCK_LEVEL" || numbered(key, "LEVEL_HIGH_SCORE_", ""))
        return scrambledNumber(mine) > scrambledNumber(theirs) ? mine : theirs;
    // Coins and tools are seeded at the first launch: a run that never saw the key made it then,
    // and only what it changed after that is its own.
    if (key == "USER_GOLD" || numbered(key, "PRO_", "_CONT"))
        return addChange(theirs, mine, base.present ? base.number : first.number, INT_MAX);
    // The loss handling stops counting at 9; a higher stored count stays as it is.
    if (numbered(key, "LEVEL_", "_LOSE_TIMES")) {
        const long long most = theirs.text || theirs.number < 9 ? 9 : theirs.number;
        return addChange(theirs, mine, base.present ? base.number : 0, most);
    }
    return mine;
}

void CandyProfileMerge::install() {
    engine::UserDefault::setMergeRule(&CandyProfileMerge::merge);
}
