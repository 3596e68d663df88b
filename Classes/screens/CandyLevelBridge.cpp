/*
 * Finds the level being played from a scene node and lets windows leave it even when there is
 * none.
 */
#include "screens/CandyLevelBridge.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

CandyLevelBridge* CandyLevelBridge::of(engine::Node* gameScene) {
    // A null node also gives null, so running() can pass its lookup on unchecked.
    return dynamic_cast<CandyLevelBridge*>(gameScene);
}

engine::Node* CandyLevelBridge::runningGameScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag(kGameSceneTag) : nullptr;
}

void CandyLevelBridge::leave(CandyLevelBridge* level) {
    if (!level) {
        engine::log("CandyLevelBridge: no level to leave; staying");
        return;
    }
    level->leaveLevel();
}
