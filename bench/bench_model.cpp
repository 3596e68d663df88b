// The game model alone on the shipped levels 1-20: whole attempts played by a bot that takes the
// first legal swap (moves per second of the run), a copy of a model in the middle of an attempt,
// and a lookahead playout (a copy played to its end).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameModelContent.h"
#include "rules/CandyGameModel.h"
#include "ui/CandySoundController.h"

namespace {

const std::vector<std::shared_ptr<const CandyRulesContent>>& levels() {
    static std::vector<std::shared_ptr<const CandyRulesContent>> all;
    if (!all.empty()) return all;
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
    CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json");
    for (int level = 1; level <= 20; ++level)
        if (auto c = CandyGameModelContent::ofLevel(level)) all.push_back(c);
    return all;
}

// Plays to the end (or 40 000 frames); the swaps made.
int playOut(CandyGameModel& m) {
    int swaps = 0;
    for (int i = 0; i < 40000 && !m.ended(); ++i) {
        if (m.takesInput()) {
            const auto legal = m.legalSwaps();
            if (!legal.empty() &&
                m.swap(legal.front().row, legal.front().col, legal.front().dRow, legal.front().dCol))
                ++swaps;
        }
        m.step();
    }
    return swaps;
}

void BM_ModelGreedyAttempts(benchmark::State& state) {
    const auto& all = levels();
    long moves = 0, frames = 0;
    for (auto _ : state) {
        for (const auto& c : all) {
            CandyGameModel m(c, CandyRulesRandom::seeded(5));
            moves += playOut(m);
            frames += m.frame();
        }
    }
    state.counters["moves/s"] = benchmark::Counter((double)moves, benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelGreedyAttempts)->Unit(benchmark::kMillisecond);

// A model some swaps into level 11, as a lookahead takes it.
CandyGameModel midGame() {
    CandyGameModel m(levels()[10], CandyRulesRandom::seeded(5));
    int swaps = 0;
    for (int i = 0; i < 40000 && swaps < 5; ++i) {
        if (m.takesInput()) {
            const auto legal = m.legalSwaps();
            if (!legal.empty())
                swaps += m.swap(legal.front().row, legal.front().col, legal.front().dRow, legal.front().dCol);
        }
        m.step();
    }
    return m;
}

void BM_ModelCopy(benchmark::State& state) {
    const CandyGameModel m = midGame();
    for (auto _ : state) {
        CandyGameModel copy = m;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ModelCopy);

void BM_ModelLookaheadPlayout(benchmark::State& state) {
    const CandyGameModel m = midGame();
    for (auto _ : state) {
        CandyGameModel copy = m;
        benchmark::DoNotOptimize(playOut(copy));
    }
}
BENCHMARK(BM_ModelLookaheadPlayout)->Unit(benchmark::kMillisecond);

}  // namespace
