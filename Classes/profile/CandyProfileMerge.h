#pragma once
// How the changes of a run that started on a locked settings store join the player's profile
// once the store opens, for the keys whose stored value is no longer the one the run started
// from (another copy of the game played meanwhile, or the run could only read an older copy or
// nothing at all and stood in a fresh profile). Nothing the player earned elsewhere is undone:
// unlocked levels and high scores keep the higher value, coins, tool counts and lose counters
// add this run's change to the stored count, and the first-launch seeding of a stand-in never
// replaces a profile's own values. Everything else keeps this run's value (the latest).
#include <string>

#include "engine/storage/UserDefault.h"

class CandyProfileMerge {
public:
    using Value = engine::UserDefault::StoredValue;
    static Value merge(const std::string& key, const Value& base, const Value& first, const Value& mine,
                       const Value& theirs);
    // Makes `merge` the settings store's rule.
    static void install();
};
