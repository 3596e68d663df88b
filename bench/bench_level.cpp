// A headless level played to its end by a simple bot through the real game scene and touches:
// simulated seconds per wall-clock second, and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "support/BoardPicture.h"
#include "support/FixtureTree.h"
#include "support/Play.h"

namespace {
// Plays one generated level again and again, driving it only by queued touches and director steps.
// The level tree is built once; each pass then resets the director, reseeds the random numbers and
// opens a fresh scene. Inside a pass, the loop alternates between waiting for the board to take
// input and spreading one drag over successive frames. The services callback ends the pass by
// setting a flag that the loop tests before each frame.
constexpr int kLevel = 1;

void setUpAssets() {
    static fixture::TempDir root;
    // The static folder doubles as the "already built" mark: its path is empty only until the
    // first call fills it, so later calls return here.
    if (!root.path().empty()) return;
    root = fixture::makeLevelTree("candy-bench-level");
    engine::setLogQuiet(true);
    fixture::useTree(root.path());
    // Random pieces and no overlays on plain cells.
    fixture::BoardPicture board(std::vector<std::string>(8, "@ @ @ @ @ @ @ @"));
    board.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
    board.objective.condition = 15;
    board.objective.score = 100000;
    board.mastery = {500, 1000, 2000};
    fixture::writeLevel(kLevel, board);
}

void BM_HeadlessLevelToItsEnd(benchmark::State& state) {
    setUpAssets();
    bool ended = false;
    // No tutorial and no windows: the run stops where the result window would open.
    CandyGameServices services;
    // Captures `ended` by reference, so the flag must outlive every scene given these services.
    services.attemptEnded = [&](bool) { ended = true; };
    long frames = 0;
    double wall = 0;
    for (auto _ : state) {
        fixture::resetDirector();
        engine::Director* d = engine::Director::getInstance();
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
        // The same seed before each scene gives every pass the same sequence to draw from.
        engine::randomSeed(11);
        ended = false;
        d->runWithScene(CandyGameScene::createScene(kLevel, services));
        CandyGameScene* game = CandyGameScene::running();
        CandyMapLayer* board = game->getMapLayer();
        const auto start = std::chrono::steady_clock::now();
        long n = 0;
        int dragFrame = -1;
        engine::Vec2 from, to;
        // The cap of 36000 frames, ten minutes at 60 frames a second, stops a pass whose level
        // never ends.
        while (!ended && n < 60 * 600) {
            CandyMoveMode* mode = board->getMoveMode();
            // -1 means no drag is under way. If no swap is found it stays -1, and the search runs
            // again on the next frame.
            if (dragFrame < 0 && game->isStarted() && mode && mode->takesInput()) {
                int r, c, r2, c2;
                if (fixture::firstSwap(board, r, c, r2, c2)) {
                    from = fixture::worldOf(board->pieceAt(r, c));
                    to = fixture::worldOf(board->pieceAt(r2, c2));
                    d->queueTouch(engine::TouchPhase::Began, from);
                    dragFrame = 0;
                }
            } else if (dragFrame >= 0) {
                // A drag takes three frames: Began is queued with dragFrame 0, Moved at 1, Ended
                // at 2. A step between them lets each phase be handled in its own frame.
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
        // Only the play loop is counted here; scene creation and resets are left out, though the
        // benchmark's own time includes them.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += n;
        d->reset();
    }
    // At 60 frames to the simulated second, 36000 frames in 2 wall seconds give 300.
    state.counters["sim_seconds_per_wall_second"] = wall > 0 ? frames / 60.0 / wall : 0;
    state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in kilobytes, as the peak of the whole process so far and not of one
    // pass.
    state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_HeadlessLevelToItsEnd)->Unit(benchmark::kMillisecond);
}  // namespace
