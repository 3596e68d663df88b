#include "screens/CandyLevelBridge.h"

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/CandyLevelData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "level/CandyPropsSprite.h"
#include "profile/CandyUserData.h"
#include "shell/CandySelevtLevelScene.h"
#include "shell/CandyloadingLayer.h"

CandyLevelBridge::Ops& CandyLevelBridge::ops() {
    static Ops current = defaults();
    return current;
}

CandyLevelBridge::Ops CandyLevelBridge::defaults() {
    Ops o;
    o.hideBoardMask = [](engine::Node* gameScene) {
        for (engine::Node* child : gameScene->getChildren()) {
            auto* board = dynamic_cast<CandyMapLayer*>(child);
            if (board && board->getClipper()) board->getClipper()->setVisible(false);
        }
    };
    o.resumeGame = [](engine::Node* gameScene) {
        if (auto* scene = dynamic_cast<CandyGameScene*>(gameScene)) scene->resumeGame();
    };
    o.gameResurrection = [](engine::Node* gameLayer) {
        if (auto* layer = dynamic_cast<CandyGameLayer*>(gameLayer)) layer->GameResurrection(nullptr);
    };
    o.toWinlayer = [](engine::Node* gameLayer) {
        if (auto* layer = dynamic_cast<CandyGameLayer*>(gameLayer)) layer->toWinlayer();
    };
    // The loading screen reads the navigation flags and goes on into a level or to the map.
    o.leaveLevelScene = [] {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(CandyloadingLayer::create());
        return scene;
    };
    o.refreshLevelSelectGold = [](engine::Node* levelSelect) {
        if (auto* map = dynamic_cast<CandySelevtLevelScene*>(levelSelect)) map->refreshGoldLable();
    };
    o.attemptSummary = [](engine::Node* gameLayer, std::string& summary, std::string& ranOut,
                          float& progress) {
        auto* layer = dynamic_cast<CandyGameLayer*>(gameLayer);
        if (!layer) return false;
        layer->attemptSummary(summary, progress);
        ranOut = layer->getLevelType() == LEVEL_TIME ? "Out of time!" : "Out of moves!";
        return true;
    };
    o.emptyEffectPool = [] { MyArmaturePool::SharedArmaturePool()->deleteArmature(); };
    o.propKind = [](engine::Node* button) {
        auto* prop = dynamic_cast<CandyPropsSprite*>(button);
        return prop ? prop->getPropsSpriteType() : 0;
    };
    o.updatePropCnt = [](engine::Node* button, int delta) {
        if (auto* prop = dynamic_cast<CandyPropsSprite*>(button)) prop->updatePropCnt(delta);
    };
    return o;
}

bool CandyLevelBridge::attemptSummary(engine::Node* gameLayer, std::string& summary, std::string& ranOut,
                                      float& progress) {
    return gameLayer && ops().attemptSummary && ops().attemptSummary(gameLayer, summary, ranOut, progress);
}

void CandyLevelBridge::resumeGame(engine::Node* gameScene) {
    if (gameScene && ops().resumeGame) ops().resumeGame(gameScene);
}

void CandyLevelBridge::gameResurrection(engine::Node* gameLayer) {
    if (gameLayer && ops().gameResurrection) ops().gameResurrection(gameLayer);
}

void CandyLevelBridge::toWinlayer(engine::Node* gameLayer) {
    if (gameLayer && ops().toWinlayer) ops().toWinlayer(gameLayer);
}

void CandyLevelBridge::hideBoardMask(engine::Node* gameScene) {
    if (gameScene && ops().hideBoardMask) ops().hideBoardMask(gameScene);
}

void CandyLevelBridge::emptyEffectPool() {
    if (ops().emptyEffectPool) ops().emptyEffectPool();
}

int CandyLevelBridge::propKind(engine::Node* propButton) {
    return propButton && ops().propKind ? ops().propKind(propButton) : 0;
}

void CandyLevelBridge::updatePropCnt(engine::Node* propButton, int delta) {
    if (propButton && ops().updatePropCnt) ops().updatePropCnt(propButton, delta);
}

void CandyLevelBridge::refreshLevelSelectGold(engine::Node* levelSelect) {
    if (levelSelect && ops().refreshLevelSelectGold) ops().refreshLevelSelectGold(levelSelect);
}

void CandyLevelBridge::leaveLevel() {
    engine::Scene* next = ops().leaveLevelScene ? ops().leaveLevelScene() : nullptr;
    if (!next) {
        engine::log("CandyLevelBridge: no scene to leave the level for; staying");
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}

engine::Node* CandyLevelBridge::runningGameScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag(kGameSceneTag) : nullptr;
}

engine::Node* CandyLevelBridge::runningGameLayer() {
    engine::Node* gameScene = runningGameScene();
    return gameScene ? gameScene->getChildByTag(kGameLayerTag) : nullptr;
}
