/*
 * Steps the engine a counted number of times and checks when timers and actions fire, and what
 * happens when a callback changes the tree it runs in. Sixty steps make one second, and inside a
 * callback frame() holds the count of steps already completed, so the n-th step records n - 1.
 */
#include "EngineTestSupport.h"
#include "engine/action/Actions.h"

using namespace engine;

TEST_F(EngineTest, IntervalRepeatAndDelayTimers) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<unsigned long> every, counted, once, delayed;
    n->schedule([&](float) { every.push_back(frame()); }, "every", 0.5f);
    n->schedule([&](float) { counted.push_back(frame()); }, "counted", 0.25f, 2);
    n->scheduleOnce([&](float) { once.push_back(frame()); }, 1.0f, "once");
    // The delay replaces the first interval instead of adding to it: the first call comes after 60
    // steps, then one per 30.
    n->schedule([&](float) { delayed.push_back(frame()); }, "delayed", 0.5f, kRepeatForever, 1.0f);
    steps(120);
    EXPECT_EQ(every, (std::vector<unsigned long>{29, 59, 89, 119}));
    EXPECT_EQ(counted, (std::vector<unsigned long>{14, 29, 44})) << "repeat 2 runs three times";
    EXPECT_EQ(once, (std::vector<unsigned long>{59}));
    EXPECT_EQ(delayed, (std::vector<unsigned long>{59, 89, 119}));
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_TRUE(n->isScheduled("every"));
    n->unschedule("every");
    steps(60);
    EXPECT_EQ(every.size(), 4u);
}

TEST_F(EngineTest, PausingANodeLeavesItsChildrenRunning) {
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    int parentTicks = 0, childTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, "tick");
    child->schedule([&](float) { ++childTicks; }, "tick");
    parent->runAction(MoveBy::create(1, Vec2(60, 0)));
    child->runAction(MoveBy::create(1, Vec2(60, 0)));
    // Pausing is per node: the parent's timer and action stop, while the child's go on at 60 units
    // a second, 30 in 30 steps.
    parent->pauseSchedulerAndActions();
    steps(30);
    EXPECT_EQ(parentTicks, 0);
    EXPECT_EQ(parent->getPositionX(), 0);
    EXPECT_EQ(childTicks, 30);
    EXPECT_NEAR(child->getPositionX(), 30, 1e-3);
    parent->resumeSchedulerAndActions();
    steps(30);
    EXPECT_EQ(parentTicks, 30);
    // The paused time is not made up: the move goes on from 0 and covers 30 units in 30 steps.
    EXPECT_NEAR(parent->getPositionX(), 30, 1e-3);
}

TEST_F(EngineTest, NodeRemovedWithCleanupNeverCallsBackAgain) {
    int calls = 0;
    {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([&](float) { ++calls; }, "tick");
        n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}));
        // One step lets the timer run once; the action's call is due only on the sixth step and is
        // still waiting when the node goes.
        steps(1);
        n->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(calls, 1);
    steps(30);  // the node is freed at the end of the next step; nothing of it may run
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, CallbacksMayRemoveTheirOwnNodeOrStopItsActions) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int after = 0;
    // The first call removes the node that owns the running sequence, so the second call must not
    // follow even though the sequence is already under way.
    a->runAction(
        Sequence::create({CallFuncN::create([](Node* self) { self->removeFromParentAndCleanup(true); }),
                          CallFunc::create([&] { ++after; })}));
    a->schedule([&](float) { ++after; }, "tick", 0, kRepeatForever, 0);
    b->runAction(Sequence::create(
        {CallFuncN::create([](Node* self) { self->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
    b->schedule(
        [&](float) {
            // Removal comes before the count, so the callback has to stay usable until it returns.
            b->removeFromParent();
            ++after;
        },
        "selfRemove", 0.1f);
    steps(20);
    // a's timer never ran: actions run first and a was gone; b's timer ran once and removed b.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EngineTest, WorkAddedDuringAStepStartsOnTheNextStep) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    n->runAction(CallFunc::create([&] {
        log.push_back("first@" + std::to_string(frame()));
        // Both are added during frame 0. Timers run later in a step than actions, yet the new
        // timer too must wait for frame 1.
        n->runAction(CallFunc::create([&] { log.push_back("added-action@" + std::to_string(frame())); }));
        n->scheduleOnce([&](float) { log.push_back("added-timer@" + std::to_string(frame())); }, 0, "t");
    }));
    steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first@0", "added-action@1", "added-timer@1"}));
}

TEST_F(EngineTest, ACallbackMayReplaceTheScene) {
    // The references here keep the node and the next scene alive: n is queried after its scene is
    // gone, and next must last until the callback hands it over.
    RefPtr<Node> n = Node::create();
    scene->addChild(n);
    Scene* next = Scene::create();
    RefPtr<Scene> keepNext(next);
    int ticks = 0;
    n->schedule(
        [&](float) {
            ++ticks;
            Director::getInstance()->replaceScene(next);
        },
        "go");
    steps(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    EXPECT_FALSE(n->isRunning());
    steps(5);
    EXPECT_EQ(ticks, 1) << "the old scene was cleaned up";
}

TEST_F(EngineTest, FadeTransitionSwapsAtMidpointAndFinishes) {
    // Keeps the old scene alive so that it can still be queried after the swap.
    RefPtr<Scene> first(scene);
    Scene* next = Scene::create();
    RefPtr<Scene> keepNext(next);
    Director::getInstance()->replaceScene(next, 0.5f);
    steps(1);
    EXPECT_NE(Director::getInstance()->getRunningScene(), next);
    EXPECT_TRUE(scene->isRunning());
    // The fade lasts 30 steps, so the swap is due at 15; after these, 16 are done. The last 15 go
    // past the end.
    steps(15);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_TRUE(next->isRunning());
    steps(15);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
}

TEST_F(EngineTest, ScreenPolicies) {
    struct Case {
        float w, h;
        ResolutionPolicy policy;
        Size visible;
    };
    const Case cases[] = {
        {720, 1280, ResolutionPolicy::FixedWidth, Size(720, 1280)},
        {1440, 2880, ResolutionPolicy::FixedWidth, Size(720, 1440)},
        {768, 1024, ResolutionPolicy::FixedHeight, Size(960, 1280)},
        {405, 720, ResolutionPolicy::FixedWidth, Size(720, 1280)},
    };
    Director* d = Director::getInstance();
    for (const Case& c : cases) {
        // One side of the canvas is fixed and the other follows the frame: 720 * 2880 / 1440 =
        // 1440 for a fixed width, 1280 * 768 / 1024 = 960 for a fixed height.
        d->setFrameSize(c.w, c.h);
        d->setDesignResolutionSize(720, 1280, c.policy);
        EXPECT_EQ(d->getVisibleSize(), c.visible) << c.w << "x" << c.h;
        // The frame's top-left pixel is the design canvas's top-left point.
        EXPECT_TRUE(d->convertToGL(Vec2(0, 0)).fuzzyEquals(Vec2(0, c.visible.height), 1e-3f));
        EXPECT_TRUE(d->convertToGL(Vec2(c.w, c.h)).fuzzyEquals(Vec2(c.visible.width, 0), 1e-3f));
    }
}
