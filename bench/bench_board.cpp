// Board construction (with the rebuild of ready-made runs) and a full row blast through removal
// and replacement, on the board tests' fixture content.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "support/BoardPicture.h"
#include "support/FixtureTree.h"

namespace {
// Both benchmarks call this, and the library may run each function several times. The static
// folder lasts until the process exits, and its non-empty path marks the setup as done.
void setUpAssets() {
    static fixture::TempDir root;
    if (!root.path().empty()) return;
    root = fixture::makeTree("candy-bench-board", {"board"}, {"pictures.txt"});
    engine::setLogQuiet(true);
    fixture::useTree(root.path());
    // Nine rows of random pieces from five kinds: many runs to rebuild.
    fixture::BoardPicture board(std::vector<std::string>(9, "@ @ @ @ @ @ @ @ @"));
    board.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
    fixture::writeLevel(1, board);
}

// The shared pool outlives a scene, so it is emptied here along with the director reset; otherwise
// armatures from an earlier benchmark could carry over.
engine::Scene* freshScene() {
    auto* d = engine::Director::getInstance();
    d->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    engine::Scene* scene = engine::Scene::create();
    d->runWithScene(scene);
    return scene;
}
}  // namespace

static void BM_BuildNineByNineBoard(benchmark::State& state) {
    setUpAssets();
    // Seeded once per run, not per iteration: runs are repeatable while the random sequence
    // continues from one board to the next.
    engine::randomSeed(1);
    engine::Scene* scene = freshScene();
    for (auto _ : state) {
        CandyMapLayer* board = CandyMapLayer::create(1);
        scene->addChild(board);
        benchmark::DoNotOptimize(board->pieceAt(8, 8));
        // Teardown is untimed. Emptying the pool means the next build cannot reuse this board's
        // armatures.
        state.PauseTiming();
        scene->removeAllChildren();
        engine::Director::getInstance()->step();
        MyArmaturePool::SharedArmaturePool()->upstate();
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildNineByNineBoard)->Unit(benchmark::kMillisecond);

static void BM_RowBlastThroughReplacement(benchmark::State& state) {
    setUpAssets();
    engine::randomSeed(2);
    engine::Scene* scene = freshScene();
    for (auto _ : state) {
        // Clearing the previous board and building a new one are untimed; on the first iteration
        // there is nothing to clear.
        state.PauseTiming();
        scene->removeAllChildren();
        engine::Director::getInstance()->step();
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
        CandyMapLayer* board = CandyMapLayer::create(1);
        scene->addChild(board);
        CandyRemoveLogic* logic = board->getRemoveLogic();
        CanyGameObj* line = board->pieceAt(4, 4);
        state.ResumeTiming();

        // The skill is passed as an argument, so an ordinary piece can stand in for a row special.
        // The flag is set first, and the row blast must come before the loop below, which picks up
        // only pieces already flagged for removal.
        line->setIsNeedRemove(true);
        logic->CheckObj(line, SKILL_H);
        logic->ExplodeObjH(4, 4);
        for (int c = 0; c < 9; ++c)
            if (CanyGameObj* p = board->pieceAt(4, c); p && p->getIsNeedRemove())
                logic->CheckObj(p, SKILL_NONE);
        // Removal delays, animations and the replacement of the special: well under a second.
        for (int f = 0; f < 60; ++f) {
            // Sixty steps are one second of game time at 60 steps per second, and all of them are
            // timed.
            engine::Director::getInstance()->step();
            MyArmaturePool::SharedArmaturePool()->upstate();
        }
        // Looks the position up again instead of using the old pointer, since that piece may be
        // gone by now.
        benchmark::DoNotOptimize(board->pieceAt(4, 4));
    }
}
BENCHMARK(BM_RowBlastThroughReplacement)->Unit(benchmark::kMillisecond);
