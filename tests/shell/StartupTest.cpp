/*
 * Takes an application object through surface creation, launch, backgrounding and destruction,
 * then reads the results back from the singletons it works on: director, stored settings,
 * analytics, sound and name table. These are shared by the whole process, so the fixture clears
 * some of them around the tests, and a test that plays a second launch has to do so halfway as
 * well. The scene factory records the scene it makes in the fixture, which shows whether a launch
 * got as far as asking for one.
 */
#include "ShellFixture.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "host/CandyAnalytics.h"
#include "host/CandySimulatedHost.h"
#include "shell/CandyApplication.h"
#include "ui/UINameUtil.h"

namespace {

using engine::Director;
using engine::ResolutionPolicy;
using engine::UserDefault;

class StartupTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Director::getInstance()->reset();
        CandySimulatedHost::getInstance()->clearCalls();
    }
    void TearDown() override {
        // Ends the session a launch may have started, so isStarted() in another test cannot be
        // true because of a leftover.
        CandyAnalytics::end();
        Director::getInstance()->reset();
        UINameUtil::destroyInstance();
        ShellFixture::TearDown();
    }
    // The first scene of an application under test; kept in `first`.
    CandyApplication::SceneFactory firstScene() {
        // The lambda writes to this fixture, so the application must not call it after the test
        // object is gone.
        return [this] {
            first = engine::Scene::create();
            return first;
        };
    }
    engine::Scene* first = nullptr;
};

// The design size is 720x1280 and the policy picks the side that is kept. 540x1080 keeps the
// width: the scale is 540 / 720 = 0.75, so 1080 / 0.75 = 1440 units of height show. 768x1024 keeps
// the height: 1024 / 1280 = 0.8, and 768 / 0.8 = 960 units of width.
TEST_F(StartupTest, ScreenPolicyFollowsTheAspectRatio) {
    struct Case {
        float w, h;
        ResolutionPolicy policy;
        float visibleW, visibleH;
    } cases[] = {
        {720, 1280, ResolutionPolicy::FixedWidth, 720, 1280},  // exactly 16:9
        {1080, 1920, ResolutionPolicy::FixedWidth, 720, 1280},
        {540, 1080, ResolutionPolicy::FixedWidth, 720, 1440},   // twice as tall as wide
        {768, 1024, ResolutionPolicy::FixedHeight, 960, 1280},  // tablet
        {900, 1200, ResolutionPolicy::FixedHeight, 960, 1280},
        {1280, 720, ResolutionPolicy::FixedHeight, 2276, 1280},  // landscape, rounded by the engine
    };
    for (const Case& c : cases) {
        Director::getInstance()->reset();
        CandyApplication app;
        app.onSurfaceCreated(c.w, c.h);
        Director* d = Director::getInstance();
        EXPECT_EQ(CandyApplication::policyForFrame(c.w, c.h), c.policy) << c.w << "x" << c.h;
        EXPECT_EQ(d->getResolutionPolicy(), c.policy) << c.w << "x" << c.h;
        EXPECT_EQ(d->getDesignResolutionSize(), engine::Size(720, 1280));
        // The landscape frame gives 1280 / 0.5625 = 2275.56 before rounding, 0.44 from the 2276 in
        // the table, hence the wider tolerance here.
        EXPECT_NEAR(d->getVisibleSize().width, c.visibleW, 0.5) << c.w << "x" << c.h;
        EXPECT_NEAR(d->getVisibleSize().height, c.visibleH, 0.01) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    }
}

TEST_F(StartupTest, LaunchRunsEveryStepAndEndsInTheFirstScene) {
    CandyApplication app(firstScene());
    app.onSurfaceCreated(720, 1280);
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getRunningScene(), first);
    EXPECT_TRUE(CandyAnalytics::isStarted());
    unsigned long ticks = CandyAnalytics::getTickCount();
    d->step();
    d->step();
    EXPECT_EQ(CandyAnalytics::getTickCount(), ticks + 2);
    bool woke = false;
    for (const std::string& c : CandySimulatedHost::getInstance()->getCalls())
        woke |= c.find("callOnRewardAwaken") == 0;
    EXPECT_TRUE(woke);
    EXPECT_EQ(CandySoundController::shareSoundController()->getSoundPath("btnClick"), "music/click.wav");

    // A recreated surface does not launch again.
    engine::Scene* launched = first;
    // Cleared so that another call of the factory would show. The new frame is 4:3, so the policy
    // must change even though no launch follows.
    first = nullptr;
    app.onSurfaceCreated(768, 1024);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(d->getRunningScene(), launched);
    EXPECT_EQ(d->getResolutionPolicy(), ResolutionPolicy::FixedHeight);
}

TEST_F(StartupTest, WithoutAFirstSceneTheLaunchShowsAnEmptyOne) {
    CandyApplication app;  // no first scene
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(logged("no first scene"));
}

TEST_F(StartupTest, FirstLaunchSeedsTheProfileAndLaterLaunchesKeepIt) {
    {
        CandyApplication app(firstScene());
        app.applicationDidFinishLaunching();
    }
    UserDefault* ud = UserDefault::getInstance();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(ud->getIntegerForKey("PRO_" + std::to_string(i) + "_CONT"), 2);
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 50);
    EXPECT_EQ(ud->getIntegerForKey("HAVE_RATE_LEVEL"), 6);
    EXPECT_TRUE(ud->getBoolForKey("INIT_PROP_CNT"));

    // Zero is a balance a player can reach by spending, so seeding must not depend on the value
    // being zero. PRO_1_CONT stays untouched as the control.
    ud->setIntegerForKey("USER_GOLD", 0);
    ud->setIntegerForKey("PRO_3_CONT", 0);
    ud->setIntegerForKey("HAVE_RATE_LEVEL", 9);
    UserDefault::destroyInstance();  // a new process
    Director::getInstance()->reset();
    CandyAnalytics::end();
    {
        CandyApplication app(firstScene());
        app.applicationDidFinishLaunching();
    }
    // The earlier pointer belonged to the destroyed instance, so it is fetched again.
    ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("USER_GOLD"), 0);
    EXPECT_EQ(ud->getIntegerForKey("PRO_3_CONT"), 0);
    EXPECT_EQ(ud->getIntegerForKey("PRO_1_CONT"), 2);
    EXPECT_EQ(ud->getIntegerForKey("HAVE_RATE_LEVEL"), 9);
}

TEST_F(StartupTest, BackgroundPausesMusicAndForegroundResumesItOnlyWhenSwitchedOn) {
    CandyApplication app(firstScene());
    app.applicationDidFinishLaunching();
    Director* d = Director::getInstance();

    rec->calls.clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(d->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(d->isAnimating());
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"pause", "resume"}));

    // With music off the pause still happens, but the return must not start the tune; the director
    // resumes either way.
    CandyUserData::sharedUserData()->SetIsMusicOn(false);
    rec->calls.clear();
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"pause"}));
    EXPECT_TRUE(d->isAnimating());
}

TEST_F(StartupTest, TeardownDeletesTheSharedSingletons) {
    CandyUserData* before = nullptr;
    {
        CandyApplication app(firstScene());
        before = CandyUserData::sharedUserData();
        // Any value but the starting 1 would do. The state is compared and not the address, as a
        // new object may land where the deleted one was.
        before->currentLevel = 7;
        UINameUtil::sharedUINameUtil()->initData();
    }
    // Recreated afresh: the in-memory state starts over.
    EXPECT_EQ(CandyUserData::sharedUserData()->currentLevel, 1);
}

TEST_F(StartupTest, NameTableKeepsTheFirstRowOfAKey) {
    UINameUtil* names = UINameUtil::sharedUINameUtil();
    names->initData();
    EXPECT_EQ(names->getUIName("tut_a"), "Swap, then match");
    EXPECT_EQ(names->getChineseName("tut_b"), "second");
    EXPECT_EQ(names->getUIName("key"), "name");  // the header row is a row like the others
    EXPECT_EQ(names->getUIName("absent"), "");

    // The rows already read live in the instance, so it is dropped before the asset root changes;
    // otherwise tut_a could still be answered from the first table.
    UINameUtil::destroyInstance();
    engine::FileUtils::getInstance()->setAssetRoot(std::string(CANDY_FIXTURE_DIR) + "/data-narrow");
    UINameUtil::sharedUINameUtil()->initData();
    EXPECT_EQ(UINameUtil::sharedUINameUtil()->getUIName("tut_a"), "");
    EXPECT_TRUE(logged("FileCSV/CandyTutorial.csv"));
}

}  // namespace
