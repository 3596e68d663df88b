// The swap play's costs: the match scan and the stalemate test on full 9 x 9 boards, one frame
// step in the middle of a large cascade, and a headless run of scripted moves (reported as
// simulated seconds per wall-clock second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "match/CandyMoveMode.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;

void writeLevel(int number, const std::vector<std::string>& rows) {
    std::string pieces, tiles, over;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string p = "[", t = "[", o = "[";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char* sep = c ? "," : "";
            p += std::string(sep) + "\"" + rows[r][c] + "\"";
            t += std::string(sep) + "\"X\"";
            o += std::string(sep) + "\"@\"";
        }
        const char* sep = r ? "," : "";
        pieces += sep + p + "]";
        tiles += sep + t + "]";
        over += sep + o + "]";
    }
    std::ofstream(g_root + "/gameLevel/" + std::to_string(number) + ".json")
        << "{\"board\":{\"visibleSize\":{\"width\":" << rows[0].size() << ",\"height\":" << rows.size()
        << "},\"tiles\":[" << tiles << "],\"pieces\":[" << pieces << "],\"subjoin\":[" << over
        << "]},\"gemSpawnChance\":{\"A\":1,\"B\":1,\"C\":1,\"D\":1,\"E\":1}}";
}

void setUpAssets() {
    if (!g_root.empty()) return;
    char tmpl[] = "/tmp/candy-bench-match-XXXXXX";
    g_root = mkdtemp(tmpl);
    const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(fs::path(CANDY_FIXTURE_DIR) / "board", g_root, opts);
    fs::copy(fs::path(CANDY_FIXTURE_DIR) / "match", g_root, opts);
    for (const char* name : {"/pictures.txt", "/match-pictures.txt"}) {
        std::ifstream list(g_root + name);
        std::string path;
        int w, h, r, g, b;
        while (list >> path >> w >> h >> r >> g >> b) {
            fs::create_directories(fs::path(g_root + "/" + path).parent_path());
            std::ofstream out(g_root + "/" + path, std::ios::binary);
            out << "P6\n" << w << " " << h << "\n255\n";
            std::string row;
            for (int x = 0; x < w; ++x) row += {(char)r, (char)g, (char)b};
            for (int y = 0; y < h; ++y) out << row;
        }
    }
    fs::create_directories(g_root + "/gameLevel");
    // 1: random pieces (no ready-made runs). 2: no run and no move anywhere.
    // 3: stripes of three: the whole board goes at once and cascades.
    writeLevel(1, std::vector<std::string>(9, "@@@@@@@@@"));
    std::vector<std::string> stuck, stripes;
    for (int r = 0; r < 9; ++r) {
        std::string s, t;
        for (int c = 0; c < 9; ++c) {
            s += "CDEF"[(c + 2 * r) % 4];
            t += "ABC"[(c / 3 + r) % 3];
        }
        stuck.push_back(s);
        stripes.push_back(t);
    }
    writeLevel(2, stuck);
    writeLevel(3, stripes);
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(g_root);
    engine::FileUtils::getInstance()->setWritablePath(g_root + "/save");
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

// A running scene holding the level's board, stepped and touched as the game scene does it.
struct Forwarder : engine::TouchDelegate {
    CandyMapLayer* board = nullptr;
    bool ccTouchBegan(engine::Touch* t) override { return board->TouchBegan(t); }
    void ccTouchMoved(engine::Touch* t) override { board->TouchMoved(t); }
    void ccTouchEnded(engine::Touch* t) override { board->TouchEnded(t); }
};
Forwarder g_touches;

CandyMapLayer* playLevel(int level) {
    setUpAssets();
    auto* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    engine::randomSeed(3);
    engine::Scene* scene = engine::Scene::create();
    d->runWithScene(scene);
    CandyMapLayer* board = CandyMapLayer::create(level);
    scene->addChild(board);
    scene->schedule([board](float dt) { board->update(dt); }, "board");
    g_touches.board = board;
    d->getTouchDispatcher()->addTargetedDelegate(&g_touches, 0, true);
    return board;
}

CandyMoveMode* modeOf(CandyMapLayer* board) {
    return board->getMoveMode();
}
}  // namespace

static void BM_HeadlessHundredScriptedMoves(benchmark::State& state) {
    auto* d = engine::Director::getInstance();
    double simulated = 0;
    for (auto _ : state) {
        CandyMapLayer* board = playLevel(1);
        CandyMoveMode* mode = modeOf(board);
        std::mt19937 rng(9);
        const unsigned long start = d->getTotalFrames();
        for (int move = 0; move < 100; ++move) {
            for (int guard = 0; guard < 6000; ++guard) {
                if (mode->takesInput()) break;
                d->step();
            }
            const int r = rng() % 9, c = rng() % 9, dir = rng() % 4;
            const int dr = dir == 0 ? -1 : dir == 1 ? 1 : 0, dc = dir == 2 ? -1 : dir == 3 ? 1 : 0;
            const engine::Vec2 from = board->positionOfItem(r, c);
            const engine::Vec2 to(from.x + dc * board->getCellSize(), from.y - dr * board->getCellSize());
            d->queueTouch(engine::TouchPhase::Began, from);
            d->step();
            d->queueTouch(engine::TouchPhase::Moved, to);
            d->step();
            d->queueTouch(engine::TouchPhase::Ended, to);
            d->step();
        }
        simulated += (d->getTotalFrames() - start) / 60.0;
        state.counters["board_children"] = (double)board->getChildrenCount();
        state.counters["live_armatures"] = (double)engine::Armature::liveCount();
    }
    state.counters["simulated_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    d->reset();
}
BENCHMARK(BM_HeadlessHundredScriptedMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MatchScanFullBoard(benchmark::State& state) {
    CandyMapLayer* board = playLevel(1);
    CandyMoveMode* mode = modeOf(board);
    for (auto _ : state) mode->CheckAndRemoveChain();
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_MatchScanFullBoard);

static void BM_StalemateTestNoMove(benchmark::State& state) {
    CandyMapLayer* board = playLevel(2);
    CandyMoveMode* mode = modeOf(board);
    bool found = true;
    for (auto _ : state) {
        found = mode->CheckGameStalemate();
        benchmark::DoNotOptimize(found);
    }
    if (found) state.SkipWithError("the board was meant to have no move");
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_StalemateTestNoMove);

static void BM_FrameStepMidCascade(benchmark::State& state) {
    auto* d = engine::Director::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        playLevel(3);
        for (int i = 0; i < 20; ++i) d->step();  // every piece is removing now
        state.ResumeTiming();
        d->step();
        state.PauseTiming();
        // Let the cascade end: a board left mid-removal keeps its pieces' skeletons in the pool.
        CandyMoveMode* mode = modeOf(g_touches.board);
        for (int i = 0; i < 3000 && !mode->takesInput(); ++i) d->step();
        state.ResumeTiming();
    }
    d->reset();
}
// Few iterations: each builds a board, and the effect pool keeps some skeletons of every board
// that left the screen, which slows later steps down.
BENCHMARK(BM_FrameStepMidCascade)->Unit(benchmark::kMicrosecond)->Iterations(200);
