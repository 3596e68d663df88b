#pragma once
// The game model's content from what the game has loaded: the tables, the level being played
// (CandyLevelData as loaded for it) and the profile's values for it. This is where the loaded
// singletons meet the model; the model itself reaches none of them.
#include <memory>

#include "rules/CandyRulesContent.h"

namespace CandyGameModelContent {

// The content of `level`, loaded now from its level file (the tables are loaded already).
// Null when the level cannot be loaded.
std::shared_ptr<const CandyRulesContent> ofLevel(int level);

}  // namespace CandyGameModelContent
