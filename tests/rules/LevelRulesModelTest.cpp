// The rules of an attempt as a value: built from a level, stepped frame by frame with no Director,
// scene or board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CandyLevelData.h"
#include "engine/action/Action.h"
#include "engine/core/Scheduler.h"
#include "rules/CandyLevelRules.h"
#include "support/BoardPicture.h"
#include "support/FixtureTree.h"

namespace {

using State = CandyLevelRules::State;
using fixture::BoardPicture;
using fixture::Objective;

// The level loader reads the kinds of pieces and cells from the tables of the board fixture.
const std::string& tables() {
    static const fixture::TempDir tree = fixture::makeTree("candy-rules", {"board"}, {});
    return tree.path();
}

CandyLevelData levelOf(const Objective& objective) {
    fixture::useTree(tables());
    BoardPicture picture({"A B C", "B C A", "C A B"});
    picture.objective = objective;
    CandyLevelData level;
    std::string error;
    EXPECT_TRUE(level.loadText(fixture::levelJson(picture), &error)) << error;
    return level;
}

Objective moves(int n, int score = 1000) {
    Objective o;
    o.levelType = LEVEL_MOVES;
    o.condition = n;
    o.score = score;
    return o;
}

Objective seconds(int n) {
    Objective o = moves(0);
    o.levelType = LEVEL_TIME;
    o.condition = n;
    return o;
}

Objective collect(fixture::Weights targets, int targetType = TARGET_PIECES) {
    Objective o = moves(20);
    o.targetType = targetType;
    o.targets = std::move(targets);
    return o;
}

// Steps frames until `until` holds of the tick, at most `limit` frames; the frame it held on (1
// for the first), or 0.
template <class Until>
int framesUntil(CandyLevelRules& rules, bool boardMoving, Until until, int limit = 3600) {
    for (int frame = 1; frame <= limit; ++frame)
        if (until(rules.step(CandyLevelRules::kFrame, boardMoving))) return frame;
    return 0;
}

bool checked(const CandyLevelRules::Tick& t) {
    return t.checked;
}

TEST(RulesTimerTest, FiresOnTheSameFramesAsTheEngineScheduler) {
    EXPECT_EQ(CandyRulesTimer::kEpsilon, engine::kTimeEpsilon);
    // Frame steps that are not a divisor of the interval show the carry of what is left over.
    for (const float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.07f}) {
        for (const float interval : {0.5f, 1.0f}) {
            engine::Scheduler scheduler;
            std::vector<int> engineFrames, ruleFrames;
            int frame = 0;
            scheduler.schedule(
                nullptr, "t", [&](float) { engineFrames.push_back(frame); }, interval, engine::kRepeatForever,
                0);
            CandyRulesTimer timer{interval};
            timer.start();
            for (frame = 1; frame <= 1200; ++frame) {
                scheduler.beginFrame();
                scheduler.update(dt);
                scheduler.endFrame();
                if (timer.advance(dt)) ruleFrames.push_back(frame);
            }
            ASSERT_FALSE(ruleFrames.empty());
            EXPECT_EQ(ruleFrames, engineFrames) << "dt " << dt << " interval " << interval;
        }
    }
}

TEST(RulesTimerTest, RestartingARunningTimerKeepsItsTimeAndAStoppedOneBeginsAgain) {
    CandyRulesTimer timer{0.5f};
    timer.start();
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(timer.advance(CandyLevelRules::kFrame));
    timer.start();
    int frames = 0;
    while (!timer.advance(CandyLevelRules::kFrame)) ++frames;
    EXPECT_EQ(frames, 9);  // due on the 30th frame counted from the first start
    timer.stop();
    EXPECT_FALSE(timer.advance(1.0f));
    timer.start();
    EXPECT_FLOAT_EQ(timer.elapsed, 0);
}

TEST(LevelRulesModelTest, TheStateCheckDecidesEveryHalfSecondOnceTheBoardRests) {
    struct Case {
        const char* name;
        int score;        // scored before the checks
        int movesMade;    // of a 2-move level with a 1000 score target
        bool boardMoves;  // for the first two seconds
        int checkFrame;   // the frame of the first check that ran
        bool completed, lost;
    };
    const Case cases[] = {
        {"still playing", 0, 1, false, 30, false, false},
        {"limit reached", 0, 2, false, 30, false, true},
        {"objective met", 1000, 1, false, 30, true, false},
        {"met on the last move wins", 1200, 2, false, 30, true, false},
        {"a moving board holds the check back", 0, 2, true, 120 + 30, false, true},
    };
    for (const Case& c : cases) {
        CandyLevelRules rules(levelOf(moves(2)));
        rules.begin();
        rules.addScore(c.score, false);
        for (int i = 0; i < c.movesMade; ++i) rules.move();
        int frame = 0;
        if (c.boardMoves) {
            // The half-second ticks pass unseen while the board moves.
            EXPECT_EQ(framesUntil(rules, true, checked, 120), 0) << c.name;
            frame = 120;
        }
        CandyLevelRules::Tick tick;
        frame += framesUntil(
            rules, false,
            [&](const CandyLevelRules::Tick& t) {
                tick = t;
                return t.checked;
            },
            60);
        EXPECT_EQ(frame, c.checkFrame) << c.name;
        EXPECT_EQ(tick.completed, c.completed) << c.name;
        EXPECT_EQ(tick.lost, c.lost) << c.name;
        EXPECT_EQ(rules.state, c.completed ? State::Bonus : State::Playing) << c.name;
        // Once decided, the check runs no more.
        EXPECT_EQ(rules.stateCheckTimer().running, !c.completed && !c.lost) << c.name;
    }
}

TEST(LevelRulesModelTest, TheClockWaitsForTheFirstMoveWarnsInTheLastTenSecondsAndStopsAtZero) {
    CandyLevelRules rules(levelOf(seconds(12)));
    rules.begin();
    EXPECT_EQ(framesUntil(
                  rules, false, [](const CandyLevelRules::Tick& t) { return t.clock; }, 600),
              0);
    EXPECT_EQ(rules.secondsLeft, 12);

    EXPECT_FALSE(rules.move());  // a swap on a time level counts no move but starts the clock
    std::vector<int> warned;
    int upAt = 0;
    for (int frame = 1; frame <= 20 * 60 && !upAt; ++frame) {
        const CandyLevelRules::Tick t = rules.step(CandyLevelRules::kFrame, false);
        if (t.timeWarning) warned.push_back(rules.secondsLeft);
        if (t.timeUp) upAt = frame;
    }
    EXPECT_EQ(warned, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(rules.secondsLeft, 0);
    EXPECT_TRUE(rules.limitReached);
    EXPECT_FALSE(rules.clockTimer().running);
    // The clock's second is a whole second of frames from wherever the timer stood: 12 of them.
    EXPECT_GE(upAt, 11 * 60);
    EXPECT_LE(upAt, 12 * 60);
}

TEST(LevelRulesModelTest, PieceObjectivesCountUpToTheirTargetsAndStopOnceMoreLandedThanAsked) {
    CandyLevelRules rules(levelOf(collect({{"A", 2}, {"B", 1}})));
    ASSERT_EQ(rules.pieceObjectives().size(), 2u);
    EXPECT_EQ(rules.countPiece("A"), std::vector<int>{0});
    EXPECT_EQ(rules.countPiece("C"), std::vector<int>{});
    EXPECT_TRUE(rules.countCell("A").empty());  // not a cell objective
    int done = 0, need = 0;
    rules.objectiveCount(done, need);
    EXPECT_EQ(need, 3);
    EXPECT_EQ(done, 1);

    // Removals past the target still count (and fly) until more flights than asked have
    // landed; the objective counts each entry only up to its target.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rules.countPiece("A"), std::vector<int>{0});
    rules.objectiveCount(done, need);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(rules.isTargetMet());
    for (int i = 0; i < 3; ++i) rules.pieceLanded(0);
    EXPECT_EQ(rules.countPiece("A"), std::vector<int>{});
    EXPECT_EQ(rules.pieceObjectives()[0].counted, 4);
    EXPECT_EQ(rules.countPiece("B"), std::vector<int>{1});
    EXPECT_TRUE(rules.isTargetMet());
    rules.pieceLanded(7);  // an icon the rules do not know changes nothing
    EXPECT_EQ(rules.pieceObjectives()[1].landed, 0);
}

TEST(LevelRulesModelTest, CellObjectivesAreMetPerKindAndTheSummarySaysWhatIsLeft) {
    CandyLevelRules rules(levelOf(collect({{"1", 1}, {"2", 2}}, TARGET_CELLS)));
    ASSERT_EQ(rules.cellObjectives().size(), 2u);
    EXPECT_TRUE(rules.countPiece("1").empty());
    EXPECT_EQ(rules.countCell("1"), std::vector<int>{0});
    EXPECT_TRUE(rules.cellObjectiveMet("1"));
    EXPECT_FALSE(rules.cellObjectiveMet("2"));
    rules.addScore(850, false);
    std::string summary;
    float progress = 0;
    rules.attemptSummary(summary, progress);
    EXPECT_EQ(summary, "Score 850: 2 still to clear");
    EXPECT_FLOAT_EQ(progress, 1.0f / 3.0f);
}

TEST(LevelRulesModelTest, ALostAttemptOffersOneRevivalThatLiftsTheLimit) {
    struct Case {
        const char* name;
        Objective objective;
        int revivalsTaken;
        bool noMoveLeft;
        State lost;
    };
    const Case cases[] = {
        {"first loss", moves(1), 0, false, State::OfferedRevival},
        {"revival taken already", moves(1), 1, false, State::Lost},
        {"no swap left", moves(1), 0, true, State::Lost},
    };
    for (const Case& c : cases) {
        CandyLevelRules rules(levelOf(c.objective));
        rules.begin();
        rules.move();
        if (c.noMoveLeft) {
            rules.movesLeft = 1;
            rules.limitReached = false;
            ASSERT_TRUE(rules.noMovePossible()) << c.name;
            EXPECT_FALSE(rules.noMovePossible()) << c.name;  // once
            // The player reads why for a second and a half, board moving or not.
            for (int frame = 1; frame < 90; ++frame) rules.step(CandyLevelRules::kFrame, frame % 2);
            EXPECT_FALSE(rules.limitReached) << c.name;
            rules.step(CandyLevelRules::kFrame, true);
            EXPECT_TRUE(rules.limitReached) << c.name;
            EXPECT_FALSE(rules.noMoveTimer().running) << c.name;
        }
        // The lose step looks twice: the first look waits for the last flights.
        EXPECT_FALSE(rules.loseMayProceed(false)) << c.name;
        EXPECT_FALSE(rules.loseMayProceed(true)) << c.name;
        ASSERT_TRUE(rules.loseMayProceed(false)) << c.name;
        rules.lose(c.revivalsTaken);
        EXPECT_EQ(rules.state, c.lost) << c.name;
    }

    CandyLevelRules onMoves(levelOf(moves(1)));
    onMoves.begin();
    onMoves.move();
    onMoves.step(0.5f, false);  // the check finds the limit and stops
    ASSERT_FALSE(onMoves.stateCheckTimer().running);
    onMoves.lose(0);
    onMoves.revive();
    EXPECT_EQ(onMoves.movesLeft, CandyLevelRules::kRevivalMoves);
    EXPECT_FALSE(onMoves.limitReached);
    EXPECT_EQ(onMoves.state, State::Playing);
    EXPECT_TRUE(onMoves.stateCheckTimer().running);
    EXPECT_FALSE(onMoves.clockTimer().running);
    EXPECT_EQ(onMoves.revivals, 1);

    CandyLevelRules onTime(levelOf(seconds(1)));
    onTime.begin();
    onTime.move();
    onTime.step(1.0f, false);
    ASSERT_TRUE(onTime.limitReached);
    ASSERT_FALSE(onTime.clockTimer().running);
    onTime.revive();
    EXPECT_EQ(onTime.secondsLeft, CandyLevelRules::kRevivalSeconds);
    EXPECT_TRUE(onTime.clockTimer().running);
}

TEST(LevelRulesModelTest, TheLoseStepLooksAgainHalfASecondLaterAndWinsWhatLandedMeanwhile) {
    struct Case {
        const char* name;
        int scoredMeanwhile;  // between the check that found the limit and the second look
        bool movingAtFrame60;
        int decidedAt;
        bool won;
    };
    const Case cases[] = {
        {"lost", 0, false, 60, false},
        {"a moving board waits another half second", 0, true, 90, false},
        {"the last points win", 1000, false, 60, true},
    };
    for (const Case& c : cases) {
        CandyLevelRules rules(levelOf(moves(1)));
        rules.begin();
        rules.move();
        int decidedAt = 0;
        for (int frame = 1; frame <= 200 && !decidedAt; ++frame) {
            const CandyLevelRules::Tick t =
                rules.step(CandyLevelRules::kFrame, frame == 60 && c.movingAtFrame60);
            if (t.lost) rules.addScore(c.scoredMeanwhile, false);
            if (t.loseReady || t.completed) {
                decidedAt = frame;
                EXPECT_EQ(t.completed, c.won) << c.name;
            }
        }
        EXPECT_EQ(decidedAt, c.decidedAt) << c.name;
        EXPECT_TRUE(rules.loseDeferred) << c.name;
        EXPECT_FALSE(rules.loseRetryTimer().running) << c.name;
        if (!c.won) rules.lose(0);
        EXPECT_EQ(rules.state, c.won ? State::Bonus : State::OfferedRevival) << c.name;
    }
}

TEST(LevelRulesModelTest, ScoreStepsLightTheStarsOfTheLevelsThresholds) {
    Objective o = moves(20, 100000);
    CandyLevelRules rules(levelOf(o));
    EXPECT_FALSE(rules.addScore(0, false).scored);
    const CandyLevelRules::ScoreStep first = rules.addScore(600, false);
    EXPECT_TRUE(first.scored);
    EXPECT_EQ(first.meter.light, 1);
    EXPECT_EQ(rules.starCount, 1);
    // A bonus award past the third threshold lights the third star and marks the second.
    rules.addScore(2900, true);
    EXPECT_EQ(rules.starCount, 3);
    EXPECT_TRUE(rules.isStarLit(1) && rules.isStarLit(2) && rules.isStarLit(3));
    EXPECT_FALSE(rules.isStarLit(0) || rules.isStarLit(4));
    EXPECT_EQ(rules.score, 3500);
}

TEST(LevelRulesModelTest, CopiesPlayOnApartAndTwoLevelsLiveSideBySide) {
    const CandyLevelData timeLevel = levelOf(seconds(30));
    CandyLevelRules a(timeLevel);
    CandyLevelRules b(levelOf(collect({{"A", 3}})));
    EXPECT_NE(a, b);
    a.begin();
    a.move();
    CandyLevelRules copy = a;
    EXPECT_EQ(copy, a);
    for (int i = 0; i < 90; ++i) {
        a.step(CandyLevelRules::kFrame, false);
        copy.step(CandyLevelRules::kFrame, false);
    }
    EXPECT_EQ(copy, a);
    EXPECT_EQ(a.secondsLeft, 29);
    copy.step(CandyLevelRules::kFrame, true);  // the timers' time differs now
    EXPECT_NE(copy, a);
    b.countPiece("A");
    EXPECT_EQ(b.pieceObjectives()[0].counted, 1);
    EXPECT_EQ(a.limitLeft(), 29);
    EXPECT_EQ(b.limitLeft(), 20);
}

}  // namespace
