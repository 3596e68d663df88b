#pragma once
namespace engine {
class Scene;
}
// A small scene that shows the engine at work: shapes, labels and running actions.
engine::Scene* createDemoScene();
