#pragma once
// A scene of its own showing the built board of one level (`candy --level N` until the full game
// scene exists).
namespace engine {
class Scene;
}

engine::Scene* createBoardScene(int level);
