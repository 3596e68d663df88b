#include "BoardScene.h"

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/scene/Scene.h"

engine::Scene* createBoardScene(int level) {
    // The board reads the four record tables; loading them twice does nothing.
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
    engine::Scene* scene = engine::Scene::create();
    CandyMapLayer* board = CandyMapLayer::create(level);
    scene->addChild(board);
    // Keep the effect pool stepping so finished animations leave the screen.
    scene->schedule([](float) { MyArmaturePool::SharedArmaturePool()->upstate(); }, "boardPool");
    return scene;
}
