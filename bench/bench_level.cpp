// A headless level played to its end by a simple bot through the real game scene and touches:
// simulated seconds per wall-clock second, and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace fs = std::filesystem;

namespace {
constexpr int kLevel = 1;

void setUpAssets() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/candy-bench-level-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    fs::copy(fs::path(CANDY_FIXTURE_DIR) / "board", root, fs::copy_options::recursive);
    fs::create_directories(root + "/UI");
    fs::copy_file(fs::path(CANDY_FIXTURE_DIR) / "level" / "Game_UI.ExportJson",
                  root + "/UI/Game_UI.ExportJson");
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
    // Random pieces ("@") and no overlays ("@") on plain cells.
    std::string rows, tiles;
    for (int i = 0; i < 8; ++i) {
        rows += std::string(i ? "," : "") + "[\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"]";
        tiles += std::string(i ? "," : "") + "[\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\",\"X\"]";
    }
    fs::create_directories(root + "/gameLevel");
    std::ofstream(root + "/gameLevel/1.json")
        << "{\"board\":{\"visibleSize\":{\"width\":8,\"height\":8},\"tiles\":[" << tiles << "],\"pieces\":["
        << rows << "],\"subjoin\":[" << rows
        << "]},\"Objective\":{\"levelTpye\":1,\"levelCondition\":15,\"targetType\":1,"
        << "\"target\":100000},\"gemSpawnChance\":{\"A\":1,\"B\":1,\"C\":1,\"D\":1,\"E\":1},\"ActionChance\":"
           "{},"
        << "\"levelMasteryScore1\":500,\"levelMasteryScore2\":1000,\"levelMasteryScore3\":2000}";
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(root);
    engine::FileUtils::getInstance()->setWritablePath(root + "/save");
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

// The first swap the play mode would take, in board order; false when the board has none.
bool findSwap(CandyMapLayer* board, int& r, int& c, int& r2, int& c2) {
    CandyMoveMode* mode = board->getMoveMode();
    const std::vector<CandyMoveMode::Swap> swaps =
        mode ? mode->legalSwaps() : std::vector<CandyMoveMode::Swap>();
    if (swaps.empty()) return false;
    r = swaps[0].row;
    c = swaps[0].col;
    r2 = r + swaps[0].dRow;
    c2 = c + swaps[0].dCol;
    return true;
}

engine::Vec2 worldOf(engine::Node* n) {
    return n->getParent()->convertToWorldSpace(n->getPosition());
}

void BM_HeadlessLevelToItsEnd(benchmark::State& state) {
    setUpAssets();
    bool ended = false;
    // No tutorial and no windows: the run stops where the result window would open.
    CandyGameServices services;
    services.attemptEnded = [&](bool) { ended = true; };
    long frames = 0;
    double wall = 0;
    for (auto _ : state) {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        d->setFrameSize(720, 1280);
        d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
        engine::randomSeed(11);
        ended = false;
        d->runWithScene(CandyGameScene::createScene(kLevel, services));
        auto* game = static_cast<CandyGameScene*>(d->getRunningScene()->getChildByTag(CandyGameScene::kTag));
        CandyMapLayer* board = game->getMapLayer();
        const auto start = std::chrono::steady_clock::now();
        long n = 0;
        int dragFrame = -1;
        engine::Vec2 from, to;
        while (!ended && n < 60 * 600) {
            CandyMoveMode* mode = board->getMoveMode();
            if (dragFrame < 0 && game->isStarted() && mode && mode->takesInput()) {
                int r, c, r2, c2;
                if (findSwap(board, r, c, r2, c2)) {
                    from = worldOf(board->pieceAt(r, c));
                    to = worldOf(board->pieceAt(r2, c2));
                    d->queueTouch(engine::TouchPhase::Began, from);
                    dragFrame = 0;
                }
            } else if (dragFrame >= 0) {
                ++dragFrame;
                if (dragFrame == 1) d->queueTouch(engine::TouchPhase::Moved, to);
                if (dragFrame == 2) {
                    d->queueTouch(engine::TouchPhase::Ended, to);
                    dragFrame = -1;
                }
            }
            d->step();
            ++n;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += n;
        d->reset();
    }
    state.counters["sim_seconds_per_wall_second"] = wall > 0 ? frames / 60.0 / wall : 0;
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_HeadlessLevelToItsEnd)->Unit(benchmark::kMillisecond);
}  // namespace
