// Board construction (with the rebuild of ready-made runs) and a full row blast through removal
// and replacement, on the board tests' fixture content.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"

namespace fs = std::filesystem;

namespace {
void setUpAssets() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/candy-bench-board-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs::copy(fs::path(CANDY_FIXTURE_DIR) / "board", root, fs::copy_options::recursive);
    std::ifstream list(root + "/pictures.txt");
    std::string path;
    int w, h, r, g, b;
    while (list >> path >> w >> h >> r >> g >> b) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        std::ofstream out(root + "/" + path, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        std::string row;
        for (int x = 0; x < w; ++x) row += {(char)r, (char)g, (char)b};
        for (int y = 0; y < h; ++y) out << row;
    }
    // Nine rows of random pieces from three kinds: many runs to rebuild.
    std::string rows;
    for (int i = 0; i < 9; ++i)
        rows += std::string(i ? "," : "") + "[\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"]";
    std::string tiles;
    for (int i = 0; i < 9; ++i)
        tiles += std::string(i ? "," : "") + "[\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\"]";
    std::string over;
    for (int i = 0; i < 9; ++i)
        over += std::string(i ? "," : "") + "[\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"]";
    fs::create_directories(root + "/gameLevel");
    std::ofstream(root + "/gameLevel/1.json")
        << "{\"board\":{\"visibleSize\":{\"width\":9,\"height\":9},\"tiles\":[" << tiles << "],\"pieces\":["
        << rows << "],\"subjoin\":[" << over
        << "]},\"gemSpawnChance\":{\"A\":1,\"B\":1,\"C\":1,\"D\":1,\"E\":1}}";
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(root);
    engine::FileUtils::getInstance()->setWritablePath(root + "/save");
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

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
    engine::randomSeed(1);
    engine::Scene* scene = freshScene();
    for (auto _ : state) {
        CandyMapLayer* board = CandyMapLayer::create(1);
        scene->addChild(board);
        benchmark::DoNotOptimize(board->pieceAt(8, 8));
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
        state.PauseTiming();
        scene->removeAllChildren();
        engine::Director::getInstance()->step();
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
        CandyMapLayer* board = CandyMapLayer::create(1);
        scene->addChild(board);
        CandyRemoveLogic* logic = board->getRemoveLogic();
        CanyGameObj* line = board->pieceAt(4, 4);
        state.ResumeTiming();

        line->setIsNeedRemove(true);
        logic->CheckObj(line, SKILL_H);
        logic->ExplodeObjH(4, 4);
        for (int c = 0; c < 9; ++c)
            if (CanyGameObj* p = board->pieceAt(4, c); p && p->getIsNeedRemove())
                logic->CheckObj(p, SKILL_NONE);
        // Removal delays, animations and the replacement of the special: well under a second.
        for (int f = 0; f < 60; ++f) {
            engine::Director::getInstance()->step();
            MyArmaturePool::SharedArmaturePool()->upstate();
        }
        benchmark::DoNotOptimize(board->pieceAt(4, 4));
    }
}
BENCHMARK(BM_RowBlastThroughReplacement)->Unit(benchmark::kMillisecond);
