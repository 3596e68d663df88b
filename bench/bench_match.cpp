// The swap play's costs: the match scan and the stalemate test on full 9 x 9 boards, one frame
// step in the middle of a large cascade, and a headless run of scripted moves (reported as
// simulated seconds per wall-clock second).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "match/CandyMoveMode.h"
#include "support/BoardPicture.h"
#include "support/FixtureTree.h"
#include "support/Play.h"

namespace {
void writeLevel(int number, const std::vector<std::string>& rows) {
    fixture::BoardPicture board(rows);
    board.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
    fixture::writeLevel(number, board);
}

void setUpAssets() {
    static fixture::TempDir root;
    if (!root.path().empty()) return;
    root = fixture::makeTree("candy-bench-match", {"board", "match"}, {"pictures.txt", "match-pictures.txt"});
    engine::setLogQuiet(true);
    fixture::useTree(root.path());
    // 1: random pieces (no ready-made runs). 2: no run and no move anywhere.
    // 3: stripes of three: the whole board goes at once and cascades.
    writeLevel(1, std::vector<std::string>(9, "@ @ @ @ @ @ @ @ @"));
    std::vector<std::string> stuck, stripes;
    for (int r = 0; r < 9; ++r) {
        std::string s, t;
        for (int c = 0; c < 9; ++c) {
            s += std::string(c ? " " : "") + "CDEF"[(c + 2 * r) % 4];
            t += std::string(c ? " " : "") + "ABC"[(c / 3 + r) % 3];
        }
        stuck.push_back(s);
        stripes.push_back(t);
    }
    writeLevel(2, stuck);
    writeLevel(3, stripes);
}

// A running scene holding the level's board, stepped and touched as the game scene does it.
fixture::BoardTouches g_touches;

CandyMapLayer* playLevel(int level) {
    setUpAssets();
    fixture::resetDirector();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    engine::randomSeed(3);
    engine::Scene* scene = engine::Scene::create();
    auto* d = engine::Director::getInstance();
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
            fixture::drag(
                from, engine::Vec2(from.x + dc * board->getCellSize(), from.y - dr * board->getCellSize()));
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
