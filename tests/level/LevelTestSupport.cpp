/*
 * Builds and drives a real game scene for the level tests. SetUp() puts the shared singletons
 * (Director, random seed, armature pool, stored values) into a known state and prepares services
 * whose callbacks write into the fixture's own fields. open() writes a level file and runs its
 * scene, and the other helpers step frames or queue touches on whatever scene is running.
 * skipIntro() and pointOf() follow pointers that open() fills, so a test calls open() first.
 */
#include "LevelTestSupport.h"

#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/CandyConfigData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LayoutReader.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"
#include "support/Play.h"
#include "support/TreeEnvironment.h"

namespace {
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new fixture::TreeEnvironment(
    [] { return fixture::makeLevelTree("candy-level"); }, [] { engine::setLogQuiet(true); }));
}  // namespace

void LevelTest::SetUp() {
    fixture::resetDirector();
    engine::randomSeed(7);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameInitGiftFinish = false;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The store is one object shared by the tests, so keys that an earlier test may have spent or
    // changed are written again before each one.
    for (int id = 1; id <= 4; ++id) store->setIntegerForKey("PRO_" + std::to_string(id) + "_CONT", 2);
    store->setBoolForKey("HAVE_RATE", false);
    store->setIntegerForKey("HAVE_RATE_LEVEL", 6);
    struct RecordedScreens : CandyGameScreens {
        std::vector<Screen>* asked = nullptr;
        engine::Node* createScreen(Screen s, engine::Node*, engine::Node*) override {
            asked->push_back(s);
            return nullptr;
        }
    };
    auto recorded = std::make_shared<RecordedScreens>();
    // The recorder holds a pointer to the fixture's vector, not a copy, so it must not be asked
    // for a screen after the fixture is gone.
    recorded->asked = &screens;
    services = CandyGameServices();
    services.screens = recorded;
    services.attemptEnded = [this](bool w) {
        ended = true;
        won = w;
    };
}

void LevelTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    services = CandyGameServices();
}

void LevelTest::open(int level, const BoardPicture& file) {
    if (scene) {
        // A second attempt in one test starts from a clean Director, as a new scene would.
        fixture::resetDirector();
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
    }
    writeLevel(level, file);
    scene = CandyGameScene::createScene(level, services);
    engine::Director::getInstance()->runWithScene(scene);
    game = CandyGameScene::of(scene);
    layer = game->getGameLayer();
    board = game->getMapLayer();
}

void LevelTest::skipIntro() {
    for (int i = 0; i < 600 && !game->isStarted(); ++i) frames(1);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_TRUE(game->isStarted());
    // The frame step starts with the next frame; the play mode opens to touches in its step.
    frames(2);
}

void LevelTest::frames(int n) {
    fixture::steps(n);
}

engine::Vec2 LevelTest::pointOf(int row, int col) const {
    CandyGrid* cell = board->gridAt(row, col);
    // A cell's position is relative to its parent, so the parent does the conversion.
    return cell->getParent()->convertToWorldSpace(cell->getPosition());
}

void LevelTest::touch(int phase, const engine::Vec2& p) {
    engine::Director::getInstance()->queueTouch(static_cast<engine::TouchPhase>(phase), p);
    frames(1);
}
