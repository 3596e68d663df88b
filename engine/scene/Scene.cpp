/*
 * Sizes a scene from the Director's window size, read once at construction.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Director.h"

namespace engine {

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

Scene::Scene() {
    setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace engine
