#pragma once
// A level scene for driving the windows: a running scene holding a stand-in game scene layer
// (tag 963855) with a stand-in level-play layer (tag 963853), the level operations the windows
// call recorded instead of run, a fresh save folder, the screens' fixture asset tree (small
// layouts with every widget the windows use), a recording audio back end and the simulated host.
// Touches are real: queued on the Director at a widget's world position, one frame step each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/CandyConfigData.h"
#include "data/CandyLevelData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "host/CandySimulatedHost.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyUIWindow.h"
#include "support/FixtureTree.h"
#include "support/LogCapture.h"
#include "ui/CandySoundController.h"

// The game scene layer of the fixture: what the windows ask of the level is recorded as "name"
// (leaving the level records "loading" and runs a plain empty scene).
struct RecordingLevel : engine::Layer, CandyLevelBridge {
    std::vector<std::string>* calls = nullptr;
    void resumeGame() override { calls->push_back("resumeGame"); }
    void gameResurrection() override { calls->push_back("GameResurrection"); }
    bool toWinlayer() override {
        if (!getChildByTag(kGameLayerTag)) return false;
        calls->push_back("toWinlayer");
        return true;
    }
    void hideBoardMask() override { calls->push_back("hideMask"); }
    void emptyEffectPool() override { calls->push_back("deleteArmature"); }
    bool attemptSummary(std::string&, std::string&, float&) override { return false; }
    void leaveLevel() override {
        calls->push_back("loading");
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
    }
};

// A props-bar button of a given kind that records what it is sold.
struct RecordingToolButton : engine::Node, CandyBuyToolLayer::ToolButton {
    int kind = 0;
    std::vector<std::string>* calls = nullptr;
    int getPropsSpriteType() const override { return kind; }
    void updatePropCnt(int delta) override { calls->push_back("updatePropCnt " + std::to_string(delta)); }
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director* d = engine::Director::getInstance();
        d->reset();
        d->setFrameSize(720, 1280);
        d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
        save = fixture::SaveFolder("candy-screens");
        saveDir = save.path();
        engine::FileUtils::getInstance()->setAssetRoot(std::string(CANDY_FIXTURE_DIR) + "/screens");
        engine::ui::LayoutReader::getInstance()->purge();
        engine::ui::LayoutAnimationManager::getInstance()->releaseActions();
        CandyConfigData::destroyInstance();
        CandyConfigData::SharedConfigData();
        CandyConfigData::isShowGameOrLevel = true;
        CandyConfigData::isShowGiftLayer = false;

        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        CandySoundController::destroyInstance();
        CandySoundController::m_bgmId = 0;
        // Far apart in time, so the restart throttle never swallows a sound. The throttle remembers
        // plays for the whole process, so the clock never runs back between tests either.
        CandySoundController::setClock([] {
            static long ms = 0;
            return ms += 1000;
        });
        CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json");

        OpJni::_isVideoReady = false;
        OpJni::_coinsReward = 0;
        CandySimulatedHost::getInstance()->reset();
        CandySimulatedHost::getInstance()->setExitOnBack(false);

        CandyUserData::sharedUserData()->currentLevel = 4;
        CandyLevelData::getInstance()->levelType = LEVEL_MOVES;
        setGold(50);

        scene = engine::Scene::create();
        sceneRef = scene;
        auto* level = new RecordingLevel();
        level->autorelease();
        level->calls = &calls;
        gameScene = level;
        scene->addChild(gameScene, 0, CandyLevelBridge::kGameSceneTag);
        gameLayer = engine::Layer::create();
        gameScene->addChild(gameLayer, 0, CandyLevelBridge::kGameLayerTag);
        d->runWithScene(scene);
        step();
    }

    void TearDown() override {
        engine::Director::getInstance()->reset();
        sceneRef = nullptr;
        OpJni::setRewardReceiver(nullptr);
        CandySoundController::setClock({});
        CandySoundController::destroyInstance();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        save = fixture::SaveFolder();
        CandyConfigData::destroyInstance();
    }

    // A props-bar button of this kind, for a purchase window.
    engine::Node* toolButton(int kind) {
        auto* b = new RecordingToolButton();
        b->autorelease();
        b->kind = kind;
        b->calls = &calls;
        return b;
    }

    // Puts the level scene back after a choice replaced it.
    void backToLevel() {
        engine::Director::getInstance()->step();
        if (engine::Director::getInstance()->getRunningScene() != scene) {
            engine::Director::getInstance()->replaceScene(scene);
            engine::Director::getInstance()->step();
        }
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
    }
    void seconds(float s) { step(static_cast<int>(s * 60 + 0.5f)); }

    engine::ui::Widget* widget(CandyUIWindow* w, const std::string& name) {
        engine::ui::Widget* found = w->getWidget(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    engine::Vec2 at(CandyUIWindow* w, const std::string& name) {
        engine::ui::Widget* found = widget(w, name);
        return found ? found->getWorldPosition() : engine::Vec2(-100, -100);
    }
    // Finger down and up on a widget, one frame each.
    void tap(CandyUIWindow* w, const std::string& name) {
        const engine::Vec2 p = at(w, name);
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, p);
        step();
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, p);
        step();
    }
    // A tap, then the frames the press protocol and the layout's 6-frame "Remove" take.
    void press(CandyUIWindow* w, const std::string& name) {
        tap(w, name);
        step(6 + 8);
    }
    // Adds a window where its opener would and lets "Add" finish.
    template <class T>
    T* open(T* window, engine::Node* parent, int z, int tag = engine::kInvalidTag) {
        parent->addChild(window, z, tag);
        step(10);
        return window;
    }

    void setGold(int coins) { engine::UserDefault::getInstance()->setIntegerForKey("USER_GOLD", coins); }
    int gold() { return engine::UserDefault::getInstance()->getIntegerForKey("USER_GOLD", 0); }
    int intKey(const char* key, int def = 0) {
        return engine::UserDefault::getInstance()->getIntegerForKey(key, def);
    }

    int effectCount(const std::string& sound) const {
        int n = 0;
        for (const std::string& c : audio->calls)
            if (c == "effect:music/" + sound + ".wav") ++n;
        return n;
    }
    int hostCallCount(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : CandySimulatedHost::getInstance()->getCalls())
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            if (c == call) ++n;
        return n;
    }

    fixture::SaveFolder save;
    std::string saveDir;
    fixture::LogCapture logs;
    std::vector<std::string> calls;
    engine::RecordingAudioBackend* audio = nullptr;
    engine::Scene* scene = nullptr;
    engine::RefPtr<engine::Scene> sceneRef;  // kept across the scene changes a choice makes
    engine::Layer* gameScene = nullptr;
    engine::Layer* gameLayer = nullptr;
    engine::Node* propButton = nullptr;
};
