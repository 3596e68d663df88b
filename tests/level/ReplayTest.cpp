/*
 * Checks that input recorded from a run comes back identical on playback, and that malformed
 * replay text is refused with a message naming the fault. The round trip steps the Director with
 * queued touches while a recorder listens, saves the file, then lets a player feed a second run
 * whose dispatched events are compared one by one. Both runs use the same Director singleton, so
 * it is reset before each to make the frame numbers comparable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Replay.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "support/TempDir.h"

namespace {

using engine::Director;
using engine::TouchPhase;
using engine::Vec2;

// Every dispatched input event, as the Director reports it.
std::vector<ReplayEvent> observe(const std::function<void()>& beforeStep, int frames) {
    std::vector<ReplayEvent> seen;
    Director* d = Director::getInstance();
    d->setInputObserver([&](unsigned long f, int k, const Vec2& p) { seen.push_back({f, k, p}); });
    for (int i = 0; i < frames; ++i) {
        // The hook runs ahead of the step so that input it queues is dispatched in that same
        // frame.
        beforeStep();
        d->step();
    }
    // The observer writes to the local `seen` by reference, so it has to be removed before this
    // function returns.
    d->setInputObserver(nullptr);
    return seen;
}

TEST(ReplayTest, PlaybackFeedsTheSameEventsAtTheSameFrames) {
    Director::getInstance()->reset();
    const fixture::TempDir dir("candy-replay");
    const std::string path = dir / "run.replay";
    ReplayRecorder rec;
    rec.start(path, 5, 3);
    Director* d = Director::getInstance();
    // Odd coordinates to prove points survive the text form exactly.
    for (int i = 0; i < 40; ++i) {
        if (i == 3) d->queueTouch(TouchPhase::Began, Vec2(100.123456f, 200.987654f));
        // Two moves in one frame check that the order within a frame is kept, not just the frame
        // number.
        if (i == 4) d->queueTouch(TouchPhase::Moved, Vec2(180.5f, 200.25f));
        if (i == 4) d->queueTouch(TouchPhase::Moved, Vec2(181.5f, 201.25f));
        if (i == 9) d->queueTouch(TouchPhase::Ended, Vec2(180.5f, 200.25f));
        if (i == 30) d->queueBackKey();
        d->step();
    }
    // Copied before finish(), so the comparison does not depend on what the recorder keeps
    // afterwards. One press, two moves, one release and the back key make the five events expected
    // below.
    const std::vector<ReplayEvent> recorded = rec.events();
    std::string err;
    ASSERT_TRUE(rec.finish(d->getTotalFrames(), &err)) << err;
    ASSERT_EQ(recorded.size(), 5u);

    Director::getInstance()->reset();
    ReplayPlayer player;
    ASSERT_TRUE(player.load(path, &err)) << err;
    EXPECT_EQ(player.seed(), 5);
    EXPECT_EQ(player.level(), 3);
    EXPECT_EQ(player.endFrame(), 40u);
    const std::vector<ReplayEvent> replayed = observe([&] { player.onFrame(); }, 40);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(replayed[i].frame, recorded[i].frame) << i;
        EXPECT_EQ(replayed[i].kind, recorded[i].kind) << i;
        EXPECT_EQ(replayed[i].point.x, recorded[i].point.x) << i;
        EXPECT_EQ(replayed[i].point.y, recorded[i].point.y) << i;
    }
    EXPECT_TRUE(player.finished());
    Director::getInstance()->reset();
}

TEST(ReplayTest, BadFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"", "empty file"},
        {"hello\n", "1: not a replay file"},
        {"candy-replay 1\nseed 4\n", "no end frame"},
        {"candy-replay 1\nend 9\n", "no seed"},
        {"candy-replay 1\nseed 4\n3 jump 1 2\nend 9\n", "3: unknown event kind 'jump'"},
        {"candy-replay 1\nseed 4\n7 down 1 2\n3 up 1 2\nend 9\n", "4: events out of frame order"},
        {"candy-replay 1\nseed 4\n3 down 1\nend 9\n", "3: an event needs a kind and a point"},
        {"candy-replay 1\nseed x\nend 9\n", "2: bad seed"},
        {"candy-replay 1\nseed 4\nsetting volume 3\nend 9\n", "3: unknown setting 'volume'"},
        {"candy-replay 1\nseed 4\nsetting sound\nend 9\n", "3: a setting needs a name and a number"},
        // numbers the options would refuse
        {"candy-replay 1\nseed -5\nend 9\n", "2: bad seed"},
        {"candy-replay 1\nseed 1\nlevel 2000000000\nend 9\n", "3: bad level"},
        {"candy-replay 1\nseed 1\nlevel -7\nend 9\n", "3: bad level"},
        {"candy-replay 1\nseed 1\nend 99999999999\n", "3: bad end frame"},
        {"candy-replay 1\nseed 1\nend -1\n", "3: bad end frame"},
        {"candy-replay 1\nseed 1\n99999999999999999999 down 1 2\nend 9\n", "3: event frame"},
    };
    for (const Case& c : cases) {
        ReplayPlayer p;
        std::string err;
        EXPECT_FALSE(p.parse(c.text, "r.replay", &err)) << c.text;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        // A refused text leaves no events behind, even when a valid one came before the fault, as
        // "7 down 1 2" does in the out-of-order case.
        EXPECT_TRUE(p.events().empty());
    }
    std::string err;
    EXPECT_FALSE(ReplayPlayer().load("/nonexistent/r.replay", &err));
    EXPECT_NE(err.find("cannot be read"), std::string::npos);
}

}  // namespace
