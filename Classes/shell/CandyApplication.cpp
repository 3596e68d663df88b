/*
 * Starts the game once, adapts it to the screen, and takes the shared objects down at the end. The
 * first surface runs the launch, which sets up analytics, resolution, the reward receiver, the
 * settings store and sound before it builds the first scene, so that scene can rely on them. Later
 * surfaces only adjust the frame. Going to the background and returning stop and restart
 * analytics, animation and music as a pair.
 */
#include "shell/CandyApplication.h"

#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "profile/CandyProfileMerge.h"
#include "profile/CandyStringUtil.h"
#include "profile/CandyUserData.h"
#include "screens/CandyHostRewards.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/CandySoundController.h"
#include "ui/UINameUtil.h"

namespace {
const float kDesignWidth = 720;
const float kDesignHeight = 1280;
}  // namespace

CandyApplication::CandyApplication(SceneFactory first)
    : firstScene(std::move(first)), hostRewards(std::make_unique<CandyHostRewards>()) {}

// A 1080 by 1920 frame gives 1920 * 720 - 1080 * 1280 = 0, so the width is fixed. A 1536 by 2048
// frame gives 1474560 - 1966080, which is negative, so the height is fixed and extra width becomes
// visible at the sides. A frame with no size yet counts as fixed width.
engine::ResolutionPolicy CandyApplication::policyForFrame(float width, float height) {
    if (width <= 0 || height <= 0) return engine::ResolutionPolicy::FixedWidth;
    // (H * 720 - W * 1280) / (W * 720) >= 0, without the division.
    return height * kDesignWidth - width * kDesignHeight >= 0 ? engine::ResolutionPolicy::FixedWidth
                                                              : engine::ResolutionPolicy::FixedHeight;
}

void CandyApplication::onSurfaceCreated(float width, float height) {
    engine::Director* director = engine::Director::getInstance();
    // A running scene is the sign that the launch has already happened. The frame size is set
    // before the launch because the launch reads it back to choose the policy.
    if (!director->getRunningScene()) {
        director->setFrameSize(width, height);
        applicationDidFinishLaunching();
        return;
    }
    // A recreated context on the desktop keeps its textures; only the frame may have changed.
    director->setFrameSize(width, height);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, policyForFrame(width, height));
}

bool CandyApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();

    director->getScheduler()->schedule(
        nullptr, "CandyAnalytics.tick", [](float dt) { CandyAnalytics::tick(dt); }, 0, engine::kRepeatForever,
        0);
    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");

    director->setAnimationInterval(1.0 / 60);
    const engine::Size frame = director->getFrameSize();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, policyForFrame(frame.width, frame.height));

    OpJni::toaWakenCoin();
    // The receiver is passed as a plain pointer and stays owned by this object, so the destructor
    // has to withdraw it.
    OpJni::setRewardReceiver(hostRewards.get());

    // A store locked at launch is opened later; the profile's own rule joins this run's changes to it.
    CandyProfileMerge::install();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Runs only while the flag is unset: the player starts with 2 of each of the props 1 to 4 and
    // 50 gold. The flag is stored with them, so later launches don't overwrite what the player has
    // spent or earned.
    if (!store->getBoolForKey("INIT_PROP_CNT", false)) {
        for (int id = 1; id <= 4; ++id) store->setIntegerForKey(CandyConfigData::stockKeyOf(id), 2);
        store->setIntegerForKey("USER_GOLD", 50);
        store->setBoolForKey("INIT_PROP_CNT", true);
        store->setIntegerForKey("HAVE_RATE_LEVEL", 6);
        store->flush();
    }

    CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json");

    // Both a missing factory and a factory that returns null end in the empty scene, so the
    // director is never given a null one.
    engine::Scene* scene = firstScene ? firstScene() : nullptr;
    if (!scene) {
        engine::log("CandyApplication: no first scene to show; starting with an empty one");
        scene = engine::Scene::create();
    }
    director->runWithScene(scene);
    return true;
}

void CandyApplication::applicationDidEnterBackground() {
    CandyAnalytics::enterBackground();
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void CandyApplication::applicationWillEnterForeground() {
    CandyAnalytics::enterForeground();
    engine::Director::getInstance()->startAnimation();
    // The pause on the way out is unconditional, so the setting is checked here; otherwise music
    // the player had switched off could start again.
    if (CandyUserData::sharedUserData()->GetIsMusicOn())
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

CandyApplication::~CandyApplication() {
    // Withdrawn only if it is still ours, so a receiver registered by someone else stays. It must
    // happen here because hostRewards is destroyed after this body, and the host would then hold a
    // dangling pointer.
    if (OpJni::getRewardReceiver() == hostRewards.get()) OpJni::setRewardReceiver(nullptr);
    // The order the singletons were designed to go in; the effect pool joins it where the comment
    // stands.
    CandyLevelData::destroyInstance();
    CandyUserData::destroyInstance();
    ActionData::destroyInstance();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyGameObjData::destroyInstance();
    CandyGridData::destroyInstance();
    CandyGameSubjoinData::destroyInstance();
    UINameUtil::destroyInstance();
    CandySoundController::destroyInstance();
    CandyTutorialManager::destroyInstance();
    CandyStringUtil::destroyInstance();
    // Last: what still waits for a lock held by another process is saved (or named) here.
    engine::UserDefault::destroyInstance();
}
