// One frame step of the engine with many nodes running actions and timers.
#include <benchmark/benchmark.h>

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

// Times one director step over a scene of 2000 nodes, each moving out and back and then turning,
// forever, with a timer on some of them.
static void BM_FrameStep2000Nodes(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::create();
        // Forty nodes to a row: i = 41 lands at (18, 25).
        n->setPosition((float)(i % 40) * 18, (float)(i / 40) * 25);
        scene->addChild(n);
        n->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)),
                              RotateBy::create(0.25f, 90)})));
        // Every fourth node, so 500 timers.
        if (i % 4 == 0) n->schedule([](float) {}, "tick", 0.1f);
    }
    // One untimed step keeps first-step work out of the figure.
    d->step();
    for (auto _ : state) d->step();
    d->reset();
}
BENCHMARK(BM_FrameStep2000Nodes);
