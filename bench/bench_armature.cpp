// Frame step cost of many playing armatures (a full board of pieces plus effects).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// One armature of six bones, each keyed over a looping 30-frame movement.
std::string sixBoneArmature() {
    // Both lists are filled in one loop so that each track is keyed by the name of a bone that
    // exists, b0 to b5.
    std::string bones, tracks;
    for (int i = 0; i < 6; ++i) {
        std::string n = "b" + std::to_string(i);
        bones += std::string(i ? "," : "") + "{\"name\":\"" + n + "\",\"z\":" + std::to_string(i) + "}";
        // Frame 30 repeats the x, scale and opacity of frame 0, so the loop closes without a jump
        // in them.
        tracks += std::string(i ? "," : "") + "\"" + n +
                  "\":[{\"frame\":0,\"x\":0,\"scale\":1,\"opacity\":255},"
                  "{\"frame\":10,\"x\":20,\"rotation\":45,\"opacity\":128},"
                  "{\"frame\":20,\"y\":12,\"scale\":1.3,\"tween\":false},"
                  "{\"frame\":30,\"x\":0,\"y\":0,\"rotation\":0,\"scale\":1,\"opacity\":255}]";
    }
    // The names here are used again by the benchmark: it creates "bench_six" and plays "idle", and
    // its callback counts frame events such as "Half" at frame 15.
    return "{\"armatures\":[{\"name\":\"bench_six\",\"bounds\":{\"x\":-40,\"y\":-40,\"width\":80,\"height\":"
           "80},"
           "\"bones\":[" +
           bones +
           "],\"movements\":[{\"name\":\"idle\",\"frames\":30,\"loop\":true,"
           "\"bones\":{" +
           tracks + "},\"events\":[{\"frame\":15,\"name\":\"Half\"}]}]}]}";
}

// Loading, creating and starting the armatures happens once, outside the timed loop, so a measured
// iteration is exactly one director step.
void BM_Step500Armatures(benchmark::State& state) {
    setLogQuiet(true);
    Director* d = Director::getInstance();
    d->reset();
    ArmatureDataManager::getInstance()->addArmatureText(sixBoneArmature(), "bench_six");
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    int events = 0;
    for (int i = 0; i < state.range(0); ++i) {
        Armature* a = Armature::create("bench_six");
        // Lays them out 25 to a row: i = 30 lands in column 5, row 1, at (140, 60).
        a->setPosition((float)(i % 25) * 28, (float)(i / 25) * 60);
        // The counter is captured by reference, so the callback must not run after this function
        // returns.
        a->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string&, int, int) { ++events; });
        a->getAnimation()->play("idle");
        // Spread the playheads so events and loop ends fall on different frames.
        for (int k = 0; k < i % 30; ++k) a->getAnimation()->advance(1, ~0UL);
        scene->addChild(a);
    }
    // One untimed step first, so that work done only on the first step stays out of the
    // measurement.
    d->step();
    for (auto _ : state) d->step();
    benchmark::DoNotOptimize(events);
    state.counters["armatures"] = (double)state.range(0);
    d->reset();
}
// The argument arrives as state.range(0) and sets the number of armatures; the 500 in the
// function's name does not follow it.
BENCHMARK(BM_Step500Armatures)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
