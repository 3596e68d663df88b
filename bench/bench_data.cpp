// Game data and save data: reading the tables and a level, and the cost of a profile write
// (every write through the profile is flushed at once).
#include <benchmark/benchmark.h>

#include <string>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "data/HCSVFile.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyUserData.h"
#include "support/TempDir.h"

namespace {

// Times three kinds of data work through the game's shared objects: parsing one CSV table, loading
// one level and storing one score. The two reading benchmarks first point the file layer at the
// content folder, while the writing one redirects the writable path to a temporary folder. Set-up
// stays outside the timed loops.
void useShippedContent() {
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
}

void BM_ReadPieceTable(benchmark::State& state) {
    useShippedContent();
    for (auto _ : state) {
        HCSVFile csv;
        csv.openFile("FileCSV/CandyGameObj.csv");
        benchmark::DoNotOptimize(csv.getRows());
    }
}
BENCHMARK(BM_ReadPieceTable);

void BM_LoadLevel(benchmark::State& state) {
    useShippedContent();
    // The shared tables are filled once, untimed, so the loop pays only for the level itself.
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    ActionData::SharedActionData()->initData();
    for (auto _ : state) {
        CandyLevelData::getInstance()->InitLveleData(3);
        benchmark::DoNotOptimize(CandyLevelData::getInstance()->tiles.size());
    }
}
BENCHMARK(BM_LoadLevel);

void BM_ProfileWrite(benchmark::State& state) {
    const fixture::TempDir save("candy-bench-data");
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setWritablePath(save.path());
    CandyUserData* user = CandyUserData::sharedUserData();
    int score = 0;
    // The score rises on each pass (1, 2, 3...), so no write repeats the previous value.
    for (auto _ : state) user->SetLevelScore(1, ++score);
    // Both shared objects go while `save` is still in scope.
    CandyUserData::destroyInstance();
    engine::UserDefault::destroyInstance();
}
BENCHMARK(BM_ProfileWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
