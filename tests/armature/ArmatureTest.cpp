/*
 * Drives armatures through fixture movements one Director step at a time and compares what they
 * report with expected traces. Armatures built by the fixture's helper write their events into one
 * shared list, stamped with a step counter that all helpers share, so a test running several cases
 * has to clear both. Most tests then check the exact order and numbering of that list, along with
 * the playhead and bone poses. The last two run the same scenario with frames drawn and never
 * drawn and demand identical results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

const char* kFile = "anim/fx_test.ExportJson";

class ArmatureTest : public ::testing::Test {
protected:
    // The armature file is loaded before the scene runs, and a failed ASSERT here keeps the test
    // body from running at all.
    void SetUp() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(CANDY_FIXTURE_DIR);
        ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(kFile));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->step();
            // Counted after the Director's step, so a call-back fired inside the step still sees
            // the old count. That is why the traces print `steps + 1`: the first step is reported
            // as 1.
            ++steps;
        }
    }
    // An armature on the scene that writes its events into `trace` as "step:what".
    Armature* make(const std::string& name = "fx_test") {
        Armature* a = Armature::create(name);
        EXPECT_NE(a, nullptr);
        scene->addChild(a);
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType t, const std::string& id) {
                trace.push_back(std::to_string(steps + 1) + ":" +
                                (t == MovementEventType::Complete ? "complete " : "loop ") + id);
            });
        a->getAnimation()->setFrameEventCallFunc([this](Bone* b, const std::string& ev, int origin, int cur) {
            // `origin` is the frame the event is keyed on and `cur` the frame the playhead has
            // reached. At speed 3 an event on frame 5 is passed in the second step and reads
            // "2:Mid@5/6(body)". An event without a bone prints "-".
            trace.push_back(std::to_string(steps + 1) + ":" + ev + "@" + std::to_string(origin) + "/" +
                            std::to_string(cur) + "(" + (b ? b->getBoneName() : "-") + ")");
        });
        return a;
    }
    Scene* scene = nullptr;
    int steps = 0;
    std::vector<std::string> trace;
    fixture::LogCapture capture;
    // A reference into `capture`, so it must stay declared after it: members are initialised in
    // order of declaration.
    std::vector<std::string>& logs = capture.lines();
};

TEST_F(ArmatureTest, LoadsOnceAndBuildsKnownArmaturesOnly) {
    auto* m = ArmatureDataManager::getInstance();
    EXPECT_TRUE(m->isFileLoaded(kFile));
    EXPECT_TRUE(m->addArmatureFileInfo(kFile));  // again: nothing to do
    EXPECT_NE(m->getArmatureData("fx_other"), nullptr);

    Armature* a = Armature::create("fx_test");
    ASSERT_NE(a, nullptr);
    // Bounds (-50, -50, 100, 100): the armature stands centred on its position.
    EXPECT_EQ(a->getContentSize(), Size(100, 100));
    // The bounds start at -50 and are 100 wide, so the origin lies 50 / 100 = 0.5 of the way
    // across.
    EXPECT_TRUE(a->getAnchorPoint().fuzzyEquals(Vec2(0.5f, 0.5f), 1e-6f));
    ASSERT_EQ(a->getBones().size(), 2u);
    EXPECT_EQ(a->getBone("glow")->getOpacity(), 128);  // rest pose; its picture is missing
    EXPECT_EQ(a->getBone("body")->getZOrder(), 1);
    EXPECT_EQ(a->getBone("glow")->getBlendFunc(), BlendFunc::additive());
    EXPECT_EQ(a->getBone("body")->getBlendFunc(), BlendFunc::normal());

    // Drops whatever creating the first armature logged, so the single line counted below belongs
    // to the unknown name.
    logs.clear();
    EXPECT_EQ(Armature::create("fx_nowhere"), nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("fx_nowhere"), std::string::npos);
    // An unknown movement is refused through the return value.
    EXPECT_FALSE(a->getAnimation()->play("no_such_movement"));
}

TEST_F(ArmatureTest, BadFilesAreReportedAndNotMarkedLoaded) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // 150000 nested arrays: the reader has to stop at a depth limit and report it, since plain
    // recursion this deep could exhaust the stack. The string is a named local because the table
    // below keeps just its `c_str()` pointer.
    const std::string deep = "{\"armatures\": " + std::string(150000, '[') + std::string(150000, ']') + "}";
    const Case cases[] = {
        {"{ \"armatures\": [ ", "not valid JSON"},
        {"[1, 2]", "not an object"},
        {"{ \"version\": 1 }", "armatures"},
        {deep.c_str(), "nested more than"},
    };
    for (const Case& c : cases) {
        logs.clear();
        EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureText(c.text, "bad.ExportJson")) << c.text;
        ASSERT_FALSE(logs.empty());
        // The first log line must name both the source and the fault, so someone editing content
        // can find the file.
        EXPECT_NE(logs[0].find("bad.ExportJson"), std::string::npos);
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];
    }
    logs.clear();
    EXPECT_FALSE(ArmatureDataManager::getInstance()->addArmatureFileInfo("anim/absent.ExportJson"));
    // A file that failed must not count as loaded, or a later request would be taken for a repeat
    // and skipped.
    EXPECT_FALSE(ArmatureDataManager::getInstance()->isFileLoaded("anim/absent.ExportJson"));
    EXPECT_FALSE(logs.empty());
}

TEST_F(ArmatureTest, NonLoopingMovementCompletesOnceAndStops) {
    Armature* a = make();
    a->getAnimation()->play("once");
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    // At normal speed a step advances one frame, so nine steps leave the ten-frame movement one
    // short of its end.
    step(9);
    EXPECT_FALSE(a->getAnimation()->isComplete());
    step(1);
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    EXPECT_TRUE(a->getAnimation()->isComplete());
    // Steps past the end: a second completion or a repeated event would show up as extra trace
    // entries.
    step(20);
    // The event on frame 0 is not fired by `play` itself but by the first step, when the playhead
    // is already at 1. An event on the last frame comes before the completion.
    const std::vector<std::string> want = {"1:Start@0/1(body)", "5:Mid@5/5(body)", "10:End@10/10(glow)",
                                           "10:complete once"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "once");
}

TEST_F(ArmatureTest, LoopingMovementReportsEachLoopAndNothingAfterStop) {
    Armature* a = make();
    a->getAnimation()->play("cycle");
    // Twelve steps are three rounds of the four-frame loop, and the event on frame 2 falls in
    // steps 2, 6 and 10.
    step(12);
    const std::vector<std::string> want = {"2:Tick@2/2(body)", "4:loop cycle",      "6:Tick@2/2(body)",
                                           "8:loop cycle",     "10:Tick@2/2(body)", "12:loop cycle"};
    EXPECT_EQ(trace, want);
    a->getAnimation()->stop();
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    step(10);
    EXPECT_EQ(trace.size(), want.size());
}

TEST_F(ArmatureTest, LargeStepsFireEveryPassedEventOnce) {
    struct Case {
        const char* movement;
        float speed;
        int run;
        std::vector<std::string> want;
    };
    // At speed 3 the playhead goes 3, 6, 9 and then stops at 10 rather than 12, so `End` reads
    // 10/10. At speed 25 the first step is cut to 10 in the same way, and all the events fire in
    // frame order. In the looping case the two full rounds report the loop's end, 4, as the
    // current frame, and the remainder reports 2 (10 = 4 + 4 + 2).
    const Case cases[] = {
        {"once", 3, 6, {"1:Start@0/3(body)", "2:Mid@5/6(body)", "4:End@10/10(glow)", "4:complete once"}},
        {"once", 25, 3, {"1:Start@0/10(body)", "1:Mid@5/10(body)", "1:End@10/10(glow)", "1:complete once"}},
        // 10 frames per step through a 4-frame loop: two whole loops and half of the third.
        {"cycle",
         10,
         1,
         {"1:Tick@2/4(body)", "1:loop cycle", "1:Tick@2/4(body)", "1:loop cycle", "1:Tick@2/2(body)"}},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's trace and counter, so both start afresh; the armature is
        // removed below so that it cannot write into the next case.
        trace.clear();
        steps = 0;
        Armature* a = make();
        a->getAnimation()->setSpeedScale(c.speed);
        a->getAnimation()->play(c.movement);
        step(c.run);
        a->removeFromParent();
        EXPECT_EQ(trace, c.want) << c.movement << " x" << c.speed;
    }
}

TEST_F(ArmatureTest, ReplayRestartsFromTheFirstFrame) {
    Armature* a = make();
    Bone* body = a->getBone("body");
    a->getAnimation()->play("once");
    step(5);
    // Content space: the armature origin is at (50, 50); body moves from x 0 to 100 in 10 frames.
    EXPECT_NEAR(body->getPositionX(), 50 + 50, 1e-3);
    EXPECT_NEAR(body->getRotation(), 45, 1e-3);
    EXPECT_FALSE(a->getBone("glow")->isVisible());  // held values, not tweened
    EXPECT_EQ(a->getBone("glow")->getOpacity(), 255);
    // `play` poses the first frame at once: the bones are checked here before another step has
    // run.
    a->getAnimation()->play("once");
    EXPECT_NEAR(body->getPositionX(), 50, 1e-3);
    EXPECT_TRUE(a->getBone("glow")->isVisible());
    // The trace is cleared but the step counter is not, so the replay's first event is numbered 6.
    trace.clear();
    step(10);
    const std::vector<std::string> want = {"6:Start@0/1(body)", "10:Mid@5/5(body)", "15:End@10/10(glow)",
                                           "15:complete once"};
    EXPECT_EQ(trace, want);
}

TEST_F(ArmatureTest, CallbacksMayRemoveTheArmatureOrPlayAnother) {
    // Removed in its own frame event: nothing more of it runs, and it is freed after the step.
    Armature* gone = make();
    // Replaces the call-back set by `make`, so the trace gets the bare event name. The removal
    // happens while the armature is still in the middle of its own step.
    gone->getAnimation()->setFrameEventCallFunc([&](Bone* b, const std::string& ev, int, int) {
        trace.push_back(ev);
        b->getArmature()->removeFromParent();
    });
    gone->getAnimation()->play("once", 0);

    // Removed in its complete event, with another armature reading it afterwards.
    Armature* done = make();
    // Silences the frame events from `make`, leaving "done" as this armature's single entry.
    done->getAnimation()->setFrameEventCallFunc(nullptr);
    done->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType, const std::string&) {
        trace.push_back("done");
        arm->removeFromParent();
    });
    done->getAnimation()->play("once");

    // Chains into another movement from its complete event.
    Armature* chain = make();
    chain->getAnimation()->setFrameEventCallFunc(nullptr);
    chain->getAnimation()->setMovementEventCallFunc(
        [&](Armature* arm, MovementEventType t, const std::string& id) {
            trace.push_back(std::to_string(steps + 1) + ":" + id +
                            (t == MovementEventType::Complete ? "!" : "~"));
            // Starting a movement inside the completion of another must not be undone when the
            // call-back returns. "once" ends in step 10, and the first four-frame round of "cycle"
            // then ends in step 14.
            if (id == "once") arm->getAnimation()->play("cycle");
        });
    chain->getAnimation()->play("once");

    // Taken while all three armatures are alive, so the drops measured below come from the
    // removals in the call-backs.
    const size_t live = Armature::liveCount();
    step(1);
    EXPECT_EQ(Armature::liveCount(), live - 1);  // `gone` was freed at the end of its step
    // Brings the total to 14 steps: enough for the second armature to finish and go in step 10,
    // and for the chained loop to come round once.
    step(13);
    EXPECT_EQ(Armature::liveCount(), live - 2);
    // Both remaining armatures complete in step 10; "done" comes first because its armature was
    // added to the scene first.
    const std::vector<std::string> want = {"Start", "done", "10:once!", "14:cycle~"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(chain->getAnimation()->getCurrentMovementID(), "cycle");
}

TEST_F(ArmatureTest, OnlyArmaturesOnTheRunningSceneAndNotPausedAdvance) {
    Armature* off = Armature::create("fx_test");
    // While the armature has no parent this reference is what keeps it alive through the steps.
    RefPtr<Armature> keep(off);
    off->getAnimation()->play("once");
    step(20);
    // Twenty steps would have finished the ten-frame movement twice over, so still playing means
    // it never advanced.
    EXPECT_TRUE(off->getAnimation()->isPlaying());
    scene->addChild(off);
    step(4);
    off->pauseSchedulerAndActions();
    step(20);
    // Four steps on the scene count and the twenty paused ones do not; the six after resuming then
    // make exactly 10.
    EXPECT_EQ(off->getAnimation()->getCurrentFrameIndex(), 4);
    off->resumeSchedulerAndActions();
    step(6);
    EXPECT_TRUE(off->getAnimation()->isComplete());
}

TEST_F(ArmatureTest, EventsComeAfterTheTimersOfTheSameStep) {
    Armature* a = make();
    // The timer is scheduled after the armature joined the scene and still comes first, so the
    // order does not depend on which was added earlier.
    scene->schedule([this](float) { trace.push_back(std::to_string(steps + 1) + ":timer"); }, "tick");
    a->getAnimation()->play("once");
    step(1);
    EXPECT_EQ(trace, std::vector<std::string>({"1:timer", "1:Start@0/1(body)"}));
}

}  // namespace

namespace {

// With frames never drawn, poses wait until a bone is looked at: the same events at the same
// steps, and a bone fetched after any step is posed exactly as when every step poses.
TEST_F(ArmatureTest, UndrawnRunsPoseOnLookingWithTheSameEventsAndPoses) {
    struct Seen {
        std::vector<std::string> trace;
        std::vector<float> x, rotation;
        std::vector<bool> glow;
    };
    auto play = [&](bool neverDrawn) {
        // A static switch shared by the whole program: it is set before the armature is made and
        // must be put back before returning, or later tests would run in the wrong mode.
        Director::setFramesNeverDrawn(neverDrawn);
        trace.clear();
        steps = 0;
        Seen seen;
        Armature* a = make();
        a->getAnimation()->play("once");
        for (int i = 0; i < 14; ++i) {
            // Replays after seven steps. The step just before (`i` = 6) was one nobody looked at,
            // so in the undrawn run a pose is still waiting when the restart comes. Neither run
            // reaches frame 10: the trace holds Start and Mid twice, in steps 1, 5, 8 and 12.
            if (i == 7) a->getAnimation()->play("once");
            step();
            if (i % 3 == 0) continue;  // some steps nobody looks
            seen.x.push_back(a->getBone("body")->getPositionX());
            // Fetched by index here and by name around it, so both ways of looking are exercised.
            seen.rotation.push_back(a->getBone(0)->getRotation());
            seen.glow.push_back(a->getBone("glow")->isVisible());
        }
        a->removeFromParent();
        seen.trace = trace;
        Director::setFramesNeverDrawn(false);
        return seen;
    };
    const Seen drawn = play(false), undrawn = play(true);
    EXPECT_EQ(undrawn.trace, drawn.trace);
    // Compared exactly, not within a tolerance: posing late has to give the same floats as posing
    // every step.
    EXPECT_EQ(undrawn.x, drawn.x);
    EXPECT_EQ(undrawn.rotation, drawn.rotation);
    EXPECT_EQ(undrawn.glow, drawn.glow);
    // Guards against two empty traces passing as equal.
    EXPECT_FALSE(drawn.trace.empty());
}

// A loop nobody listens to is stepped only when asked about: its playhead, the events of a
// call-back set later and its poses are the same as when stepped every frame.
TEST_F(ArmatureTest, UnheardLoopsOfUndrawnRunsCatchUpExactly) {
    auto play = [&](bool neverDrawn) {
        Director::setFramesNeverDrawn(neverDrawn);
        trace.clear();
        steps = 0;
        // Not built with `make`, which would set call-backs and so make the loop a heard one.
        Armature* a = Armature::create("fx_test");
        scene->addChild(a);
        a->getAnimation()->setSpeedScale(0.7f);
        a->getAnimation()->play("cycle");
        std::vector<float> seen;
        step(23);
        seen.push_back(a->getAnimation()->getCurrentFrame());
        // Steps not yet worked out have to be settled at the old speed before the new one applies.
        // 23 steps at 0.7 are about 16.1 frames, and 17 more at 1.3 bring it to about 38.2; using
        // 1.3 for all 40 would give 52.
        a->getAnimation()->setSpeedScale(1.3f);
        step(17);
        seen.push_back((float)a->getAnimation()->getCurrentFrameIndex());
        seen.push_back(a->getBone("body")->getPositionX());
        step(9);
        // Set after 49 steps, at about frame 49.9, with twelve rounds already gone by. Those must
        // not be reported late: the first entry belongs to the round ending at frame 52, which is
        // passed in step 51.
        a->getAnimation()->setMovementEventCallFunc(
            [this](Armature*, MovementEventType t, const std::string& id) {
                trace.push_back(std::to_string(steps + 1) + ":" +
                                (t == MovementEventType::Complete ? "complete " : "loop ") + id);
            });
        step(30);
        seen.push_back(a->getAnimation()->getCurrentFrame());
        a->removeFromParent();
        Director::setFramesNeverDrawn(false);
        // The pair holds copies, so the second run can clear `trace` without touching the first
        // result.
        return std::make_pair(seen, trace);
    };
    const auto drawn = play(false), undrawn = play(true);
    EXPECT_EQ(undrawn.first, drawn.first);
    EXPECT_EQ(undrawn.second, drawn.second);
    EXPECT_FALSE(drawn.second.empty());
}

}  // namespace
