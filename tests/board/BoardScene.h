#pragma once
// A scene of its own showing only the built board of one level, to picture the board off-screen
// without the level's heads-up display.
namespace engine {
class Scene;
}

engine::Scene* createBoardScene(int level);
