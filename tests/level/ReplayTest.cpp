/*
 * A scripted run is recorded to a temporary file and played back, and the two event lists are
 * compared field by field; the other tests give ReplayPlayer small replay texts to refuse or to
 * adjust. Recording and playback share the one Director, whose frame count stamps the events, so
 * it is reset before each of the two runs. The recorder must be started before the first touch is
 * queued and finished after the last step. On playback the player gets its turn before each step.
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
    // The observer holds this local list by reference, so it has to be taken off the Director
    // before the function returns; left in place, it would write to a dead vector on a later step.
    std::vector<ReplayEvent> seen;
    Director* d = Director::getInstance();
    d->setInputObserver([&](unsigned long f, int k, const Vec2& p) { seen.push_back({f, k, p}); });
    for (int i = 0; i < frames; ++i) {
        // Runs ahead of the step so that input queued here is dispatched within the same frame, as
        // in the recording loop.
        beforeStep();
        d->step();
    }
    d->setInputObserver(nullptr);
    return seen;
}

TEST(ReplayTest, PlaybackFeedsTheSameEventsAtTheSameFrames) {
    Director::getInstance()->reset();
    const fixture::TempDir dir("candy-replay");
    const std::string path = dir / "run.replay";
    ReplayRecorder rec;
    // Seed 5 and level 3, read back from the loaded file below.
    rec.start(path, 5, 3);
    Director* d = Director::getInstance();
    // Odd coordinates to prove points survive the text form exactly.
    for (int i = 0; i < 40; ++i) {
        if (i == 3) d->queueTouch(TouchPhase::Began, Vec2(100.123456f, 200.987654f));
        // Two moves in one frame: both must be kept, in this order, and not merged into the later
        // one.
        if (i == 4) d->queueTouch(TouchPhase::Moved, Vec2(180.5f, 200.25f));
        if (i == 4) d->queueTouch(TouchPhase::Moved, Vec2(181.5f, 201.25f));
        if (i == 9) d->queueTouch(TouchPhase::Ended, Vec2(180.5f, 200.25f));
        if (i == 30) d->queueBackKey();
        d->step();
    }
    // Copied before finish, so the comparison does not depend on what the recorder holds
    // afterwards.
    const std::vector<ReplayEvent> recorded = rec.events();
    std::string err;
    // The count after the last step becomes the end frame: 40 steps from a reset give 40.
    ASSERT_TRUE(rec.finish(d->getTotalFrames(), &err)) << err;
    // One event each in frames 3, 9 and 30 and two in frame 4; the back key counts as an event
    // too.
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
        // Exact equality on purpose: EXPECT_FLOAT_EQ would let a coordinate rounded in the text
        // pass.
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
        // a number read only in part would play on another value
        {"candy-replay 1\nseed 4\nsetting coins 1e3\nend 9\n",
         "3: setting coins: '1e3' is not a whole number"},
        {"candy-replay 1\nseed 4\nsetting tool2 12abc\nend 9\n", "3: setting tool2: '12abc' is not a whole"},
        {"candy-replay 1\nseed 4\nsetting coins 0x10\nend 9\n", "3: setting coins: '0x10' is not a whole"},
        {"candy-replay 1\nseed 4\nsetting coins 7.5\nend 9\n", "3: setting coins: '7.5' is not a whole"},
        {"candy-replay 1\nseed 4\nsetting coins 5 6\nend 9\n", "3: setting coins: one number expected"},
        // numbers the options would refuse
        {"candy-replay 1\nseed -5\nend 9\n", "2: bad seed"},
        {"candy-replay 1\nseed 1\nlevel 2000000000\nend 9\n", "3: bad level"},
        {"candy-replay 1\nseed 1\nlevel -7\nend 9\n", "3: bad level"},
        {"candy-replay 1\nseed 1\nend 99999999999\n", "3: bad end frame"},
        {"candy-replay 1\nseed 1\nend -1\n", "3: bad end frame"},
        {"candy-replay 1\nseed 1\n99999999999999999999 down 1 2\nend 9\n", "3: event frame"},
    };
    // The fault only has to occur somewhere in the message; where it starts with a number, that is
    // the line of the text, counted from 1.
    for (const Case& c : cases) {
        ReplayPlayer p;
        std::string err;
        EXPECT_FALSE(p.parse(c.text, "r.replay", &err)) << c.text;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        EXPECT_TRUE(p.events().empty());
    }
    std::string err;
    EXPECT_FALSE(ReplayPlayer().load("/nonexistent/r.replay", &err));
    EXPECT_NE(err.find("/nonexistent/r.replay"), std::string::npos);
    EXPECT_NE(err.find("cannot read the replay"), std::string::npos);
}

TEST(ReplayTest, AByteOrderMarkBeforeTheHeaderIsSkipped) {
    const fixture::TempDir tmp("candy-replay");
    // The mark is a literal of its own because a hex escape takes in every hex digit after it:
    // joined up, "\xBF" would swallow the "ca" of "candy".
    fixture::writeFile(tmp / "r.replay",
                       "\xEF\xBB\xBF"
                       "candy-replay 1\nseed 7\n3 down 1 2\nend 9\n");
    ReplayPlayer p;
    std::string err;
    ASSERT_TRUE(p.load(tmp / "r.replay", &err)) << err;
    EXPECT_EQ(p.seed(), 7);
    EXPECT_EQ(p.events().size(), 1u);
}

// Recorded values are kept within what the game itself ever stores: switches are 0 or 1, coins
// and stocks never negative, a level's lose counter stops at 9.
TEST(ReplayTest, SettingsAreClampedToTheGamesRange) {
    struct Case {
        const char* line;
        const char* name;
        long value;
    } cases[] = {
        {"setting coins 777", "coins", 777},
        {"setting coins -5", "coins", 0},
        {"setting coins 99999999999999999999", "coins", 2147483647},
        {"setting tool3 3000000000", "tool3", 2147483647},
        {"setting losses 11", "losses", 9},
        {"setting losses 1000000", "losses", 9},
        {"setting losses 9", "losses", 9},
        {"setting sound 7", "sound", 1},
        {"setting music 0", "music", 0},
    };
    // A setting too large even for 64 bits is still accepted and ends at 2147483647, while an
    // event frame that overflows is refused in the test above.
    for (const Case& c : cases) {
        ReplayPlayer p;
        std::string err;
        ASSERT_TRUE(p.parse(std::string("candy-replay 1\nseed 1\n") + c.line + "\nend 9\n", "r.replay", &err))
            << c.line << ": " << err;
        // Stops the test here if the list is empty, since the next lines index its first entry.
        ASSERT_EQ(p.settings().size(), 1u);
        EXPECT_EQ(p.settings()[0].name, c.name);
        EXPECT_EQ(p.settings()[0].value, c.value) << c.line;
    }
}

}  // namespace
