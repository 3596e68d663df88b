#pragma once
// A clean bridge for each test: fresh Director with a running scene, the bridge's statics and
// handlers back to their start, the simulated host at its defaults, and a save folder of its own
// (analytics.log lands there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "host/CandyAnalytics.h"
#include "host/CandySimulatedHost.h"
#include "host/OpJni.h"
#include "support/TempDir.h"

// The fixture is the game's reward receiver once a test asks for reward layers or a revival.
class HostTest : public ::testing::Test, public OpJni::RewardReceiver {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        OpJni::_isVideoReady = false;
        OpJni::_coinsReward = 0;
        OpJni::_isConnSucc = false;
        OpJni::setRewardReceiver(nullptr);
        CandySimulatedHost::getInstance()->reset();
        tmp = fixture::TempDir("candy-host");
        saveDir = tmp.path();
        engine::FileUtils::getInstance()->setWritablePath(saveDir);
    }
    void TearDown() override {
        CandyAnalytics::end();
        OpJni::setRewardReceiver(nullptr);
        engine::Director::getInstance()->reset();
        tmp = fixture::TempDir();
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
    }

    // Reward layers the bridge asked for, tagged so the test can find them on the scene.
    static constexpr int kRewardTag = 4242;
    void useRewardLayers() {
        makesRewardLayers = true;
        OpJni::setRewardReceiver(this);
    }
    engine::Node* createRewardLayer() override {
        if (!makesRewardLayers) return nullptr;
        ++rewardLayersMade;
        engine::Node* n = engine::Node::create();
        n->setTag(kRewardTag);
        return n;
    }
    void takeRevivalReward(engine::Node* n) override {
        EXPECT_EQ(n, revivalLayer);
        ++revivals;
    }
    // Opens a stand-in revival layer where the bridge looks for it; its handler counts calls.
    void openRevivalLayer() {
        engine::Node* gameLayer = engine::Node::create();
        scene->addChild(gameLayer, 0, OpJni::kGameSceneLayerTag);
        revivalLayer = engine::Node::create();
        gameLayer->addChild(revivalLayer, 0, OpJni::kRevivalLayerTag);
        OpJni::setRewardReceiver(this);
    }
    int rewardLayersOnScene() const {
        int n = 0;
        for (engine::Node* c : scene->getChildren()) {
            if (c->getTag() == kRewardTag) {
                EXPECT_EQ(c->getZOrder(), OpJni::kRewardLayerZOrder);
                ++n;
            }
        }
        return n;
    }

    std::vector<std::string> analyticsLines() const {
        std::ifstream in(CandyAnalytics::getLogPath());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    engine::Scene* scene = nullptr;
    engine::Node* revivalLayer = nullptr;
    bool makesRewardLayers = false;
    int rewardLayersMade = 0;
    int revivals = 0;
    fixture::TempDir tmp;
    std::string saveDir;
};
