#pragma once
// Where the menu screens lead. The game scene, the gift box and the video and offer prompt are
// built elsewhere in the game; they register their factories here so the menus can open them
// without knowing their classes. A missing factory falls back to the nearest sound behaviour.
#include <functional>

namespace engine {
class Node;
class Scene;
}  // namespace engine

struct CandyScreens {
    // The game scene of `CandyUserData::currentLevel` (the level's game scene by default).
    static std::function<engine::Scene*()> gameScene;
    // A new pre-level gift box layer (added by the caller at z 500, tag 5001).
    static std::function<engine::Node*()> giftBox;
    // Closes an open gift box.
    static std::function<void(engine::Node*)> closeGiftBox;
    // A new video and offer prompt (added by the caller at z 1000, tag 898989).
    static std::function<engine::Node*()> videoAndOffer;
    // Closes an open video and offer prompt.
    static std::function<void(engine::Node*)> closeVideoAndOffer;
};
