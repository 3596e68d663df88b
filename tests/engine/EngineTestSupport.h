/*
 * Gives a test a freshly reset shared Director with a running scene, and moves time only by
 * explicit steps, so results do not depend on the clock.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

// Each test starts with a clean Director and a running scene.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
    }
    // Completed steps: inside the first step this is still 0.
    unsigned long frame() const { return engine::Director::getInstance()->getTotalFrames(); }
    engine::Scene* scene = nullptr;
    std::vector<std::string> trace;
};
