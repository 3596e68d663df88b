/*
 * Runs actions on nodes of a live scene and reads the nodes after a counted number of steps. A
 * step is a sixtieth of a second, so a duration turns into a step count: 0.3 s is 18 steps, and a
 * test can look just before and on the step where an action must end. The node joins the running
 * scene before it is given an action. A finished action removes itself, which the checks on
 * numberOfRunningActions rely on.
 */
#include "EngineTestSupport.h"
#include "engine/action/Actions.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {
// Records the step it is updated in, and claims touches to log the input phase.
class Probe : public Layer {
public:
    // Borrowed; must be set before the first step, since both callbacks write through it.
    std::vector<std::string>* out = nullptr;
    bool ccTouchBegan(Touch*) override {
        out->push_back("input");
        return true;
    }
    void update(float) override { out->push_back("update"); }
};
}  // namespace

// The callbacks are registered in a different order from the expected one, so only the engine's
// own phases can explain the result.
TEST_F(EngineTest, FrameOrderIsInputActionsUpdatesTimersLate) {
    auto* p = new Probe();
    p->autorelease();
    p->out = &trace;
    p->setTouchEnabled(true);
    scene->addChild(p);
    p->scheduleUpdate();
    p->schedule([this](float) { trace.push_back("timer"); }, "t");
    Director::getInstance()->getScheduler()->addLateStep("late", [this](float) { trace.push_back("late"); });
    p->runAction(CallFunc::create([this] { trace.push_back("action"); }));
    Director::getInstance()->queueTouch(TouchPhase::Began, Vec2(10, 10));
    steps(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"input", "action", "update", "timer", "late"}));
    // The late step belongs to the scheduler, not to a node, and its lambda captures this test, so
    // it is taken off by name.
    Director::getInstance()->getScheduler()->removeLateStep("late");
}

TEST_F(EngineTest, SequenceCallbacksRunOnTheStepTheyAreReached) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<unsigned long> at;
    n->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { at.push_back(frame()); }),
                                   MoveBy::create(0.25f, Vec2(10, 0)),
                                   CallFunc::create([&] { at.push_back(frame()); })}));
    steps(60);
    // frame() counts completed steps, so the 30th step reports 29.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 29u);
    // The quarter second of MoveBy adds 15 steps: 29 + 15 = 44. The callback itself takes no step.
    EXPECT_EQ(at[1], 44u);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(EngineTest, MoveAndBezierEndExactlyAtTheirTargets) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        Vec2 end;
    };
    // End point first, then the two control points.
    BezierConfig cfg{Vec2(100, 50), Vec2(30, 200), Vec2(80, -40)};
    std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(100, 50)); }, Vec2(100, 50)},
        {"MoveBy", [] { return MoveBy::create(0.3f, Vec2(100, 50)); }, Vec2(110, 70)},
        {"BezierTo", [&] { return BezierTo::create(0.3f, cfg); }, Vec2(100, 50)},
        {"BezierBy", [&] { return BezierBy::create(0.3f, cfg); }, Vec2(110, 70)},
        {"EaseSineOut(MoveTo)", [] { return EaseSineOut::create(MoveTo::create(0.3f, Vec2(5, 6))); },
         Vec2(5, 6)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setPosition(10, 20);
        scene->addChild(n);
        n->runAction(c.make());
        steps(17);
        EXPECT_NE(n->getPosition(), c.end) << c.name << " finished early";
        steps(1);
        EXPECT_TRUE(n->getPosition().fuzzyEquals(c.end, 1e-3f)) << c.name;
        EXPECT_EQ(n->numberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(EngineTest, TweensDriveTheirPropertyHalfwayAndLandOnTheEnd) {
    struct Case {
        const char* name;
        // Sets the starting value before the action begins, since the halfway value depends on it.
        std::function<void(Node*)> from;
        std::function<FiniteTimeAction*()> make;
        std::function<Vec2(Node*)> read;
        Vec2 half, end;
    };
    auto scale = [](Node* n) { return Vec2(n->getScaleX(), n->getScaleY()); };
    // Single numbers go into x with y left 0, so one Vec2 comparison serves all the cases.
    auto rotation = [](Node* n) { return Vec2(n->getRotation(), 0); };
    auto opacity = [](Node* n) { return Vec2(n->getOpacity(), 0); };
    auto position = [](Node* n) { return n->getPosition(); };
    // RotateTo takes the short way and does not wrap the result: 350 to 10 becomes +20, so 360
    // halfway and 370 at the end. A start of 720 counts as 0, so going to -90 passes -45.
    // EaseSineOut at half time is sin(45 degrees) = 0.7071 of the way.
    std::vector<Case> cases = {
        {"ScaleTo per axis", [](Node*) {}, [] { return ScaleTo::create(1, 3, 0.5f); }, scale, Vec2(2, 0.75f),
         Vec2(3, 0.5f)},
        {"RotateTo the short way over 360", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); }, rotation, Vec2(360, 0), Vec2(370, 0)},
        {"RotateTo backwards", [](Node* n) { n->setRotation(720); }, [] { return RotateTo::create(1, -90); },
         rotation, Vec2(-45, 0), Vec2(-90, 0)},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, 360); }, rotation,
         Vec2(190, 0), Vec2(370, 0)},
        {"FadeTo", [](Node*) {}, [] { return FadeTo::create(1, 55); }, opacity, Vec2(155, 0), Vec2(55, 0)},
        {"FadeOut", [](Node* n) { n->setOpacity(100); }, [] { return FadeOut::create(1); }, opacity,
         Vec2(50, 0), Vec2(0, 0)},
        {"EaseSineOut(MoveBy)", [](Node*) {},
         [] { return EaseSineOut::create(MoveBy::create(1, Vec2(100, 0))); }, position, Vec2(70.7107f, 0),
         Vec2(100, 0)},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        c.from(n);
        scene->addChild(n);
        n->runAction(c.make());
        steps(30);
        EXPECT_TRUE(c.read(n).fuzzyEquals(c.half, 1e-3f))
            << c.name << " halfway: " << c.read(n).x << ", " << c.read(n).y;
        steps(30);
        EXPECT_TRUE(c.read(n).fuzzyEquals(c.end, 1e-3f)) << c.name << " at the end: " << c.read(n).x;
        EXPECT_EQ(n->numberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(EngineTest, BezierPassesThroughTheCurveMidpoint) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(BezierTo::create(1.0f, {Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}));
    steps(30);
    // B(0.5) = (0 + 3*0 + 3*100 + 100) / 8, (0 + 300 + 300 + 0) / 8
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(50, 75), 0.01f));
}

TEST_F(EngineTest, ActionsAreFoundAndStoppedByTag) {
    Node* n = Node::create();
    scene->addChild(n);
    Action* a = n->runAction(MoveBy::create(1, Vec2(100, 0)));
    a->setTag(100);
    Action* b = n->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    b->setTag(101);
    EXPECT_EQ(n->getActionByTag(100), a);
    EXPECT_EQ(n->getActionByTag(101), b);
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    steps(6);
    n->stopActionByTag(100);
    EXPECT_EQ(n->getActionByTag(100), nullptr);
    // Read right after the stop and compared exactly later: a stopped action may not move the node
    // once more.
    float x = n->getPositionX();
    steps(120);
    EXPECT_EQ(n->getPositionX(), x);
    EXPECT_EQ(n->numberOfRunningActions(), 1u) << "repeat forever never ends by itself";
    n->stopActionByTag(101);
    float r = n->getRotation();
    steps(10);
    EXPECT_EQ(n->getRotation(), r);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(EngineTest, SpawnAndRepeatCarryTimeAcrossParts) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(
        Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    n->runAction(Spawn::create({ScaleTo::create(0.2f, 2.0f), FadeTo::create(0.4f, 0)}));
    // 0.1 s is 6 steps, so the three rounds end on steps 6, 12 and 18; time lost between rounds
    // would make the third call late. The scale needs 12 steps and the fade 24, the sum of the
    // three runs here.
    steps(6);
    EXPECT_EQ(calls, 1);
    steps(12);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(n->getScale(), 2.0f);
    steps(6);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}
