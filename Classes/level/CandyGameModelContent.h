#pragma once
// The game model's content from what the game has loaded: the tables, the level being played
// (CandyLevelData as loaded for it) and the profile's values for it. This is where the loaded
// singletons meet the model; the model itself reaches none of them.
#include <memory>

#include "rules/CandyRulesContent.h"
#include "rules/CandyRulesTutorial.h"

class CandyGameScene;
class CandyLevelData;
class CandyTutorialGate;

namespace CandyGameModelContent {

// The content of `level`, loaded now from its level file (the tables are loaded already), with
// the places of the HUD's objective icons, counter and bonus origin on the design screen (which
// time the collection flights, the time bubbles and the bonus meteors) from the top bar's layout.
// Null when the level cannot be loaded.
std::shared_ptr<const CandyRulesContent> ofLevel(int level);
// The same for a level record loaded apart from the played one (a tool's, a test's).
std::shared_ptr<const CandyRulesContent> ofLevelData(const CandyLevelData& data, int level);
// The same with those places read from a built scene's HUD (where it stands on its screen).
std::shared_ptr<const CandyRulesContent> ofScene(const CandyGameScene& scene);

// The tutorial `gate` plays on `level`, as values: its script when the gate has one for the level
// (FileJSON/tutorial_%04d.json), none otherwise.
CandyRulesTutorial tutorialOf(const CandyTutorialGate& gate, int level);

}  // namespace CandyGameModelContent
