// Whole attempts on small boards through the real game scene and the Director's fixed step:
// limits, objectives, the state check, win, loss, revival and the end-of-level bonus.
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/CandyConfigData.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/storage/UserDefault.h"
#include "host/CandySimulatedHost.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"

namespace {

using Screen = CandyGameScreens::Screen;
using State = CandyGameLayer::AttemptState;

// The helpers here drive a single attempt. `ended`, `won` and `screens` keep their values across
// open(), so a test that plays several attempts in a row sets `ended` back to false before the
// next one, and also clears `screens` when it compares them.
class LevelRulesTest : public LevelTest {
protected:
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    CandyUserData* user() { return CandyUserData::sharedUserData(); }
    // Runs until the attempt has ended (or the time is up).
    void runToEnd(float limit = 30) {
        // Counts 60 frames to a second, so the default limit of 30 is at most 1800 frames. Running
        // out of frames is not reported as a failure, so callers check `ended` afterwards. If
        // `ended` is still true from an earlier attempt, not a single frame runs.
        for (int i = 0; i < static_cast<int>(limit * 60) && !ended; ++i) frames(1);
    }
    // Spends the last move and lets the lose step finish.
    void loseByMoves() {
        // Whatever the level's own limit, the counter goes 1 to 0 in the next call, which reaches
        // the limit. Five seconds leave room for the state check and the lose step's one deferral.
        layer->setMovesLeft(1);
        layer->GameMove();
        runToEnd(5);
    }
};

// The order matters: the only move is spent first, so the limit is already reached when the
// removal brings in the points. A win must still come out of it.
TEST_F(LevelRulesTest, LastMoveWhoseRemovalsMeetTheObjectiveWins) {
    BoardPicture f = quietBoard();
    f.objective.condition = 1;
    f.objective.score = 100;
    open(2, f);
    skipIntro();
    layer->GameMove();
    EXPECT_EQ(layer->getMovesLeft(), 0);
    EXPECT_TRUE(layer->getLimitReached());
    CanyGameObj* piece = board->pieceAt(0, 0);
    // A removal is worth the piece's own score, so 150 passes the goal of 100 in one go. No moves
    // are left for the bonus to convert, which is why the saved level score further down is
    // exactly 150.
    piece->setScore(150);
    game->RemoveObj(piece);
    seconds(0.6f);
    EXPECT_EQ(layer->getAttemptState(), State::Bonus);
    EXPECT_TRUE(user()->getisGameCompleted());
    EXPECT_FALSE(game->getTakesTouches());
    runToEnd();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(won);
    EXPECT_EQ(layer->getAttemptState(), State::Won);
    ASSERT_EQ(screens, std::vector<Screen>{Screen::Win});
    EXPECT_EQ(user()->GetLevelScore(2), 150);
    EXPECT_GE(user()->GetUnlockLevel(), 2);
    EXPECT_TRUE(user()->getisGameFinished());
}

TEST_F(LevelRulesTest, RemovalDuringTheLoseDeferralTurnsTheLossIntoAWin) {
    BoardPicture f = quietBoard();
    f.objective.condition = 1;
    f.objective.score = 100;
    // Starts the lose counter at a known 0, so the check after the win can tell that the deferred
    // loss was never counted.
    user()->setLevelLoseTimes(2, 0);
    open(2, f);
    skipIntro();
    layer->GameMove();
    // Wait until the state check has handed over to the lose step, which waits once.
    for (int i = 0; i < 60 && !layer->getLoseDeferred(); ++i) frames(1);
    ASSERT_TRUE(layer->getLoseDeferred());
    // The regular check is off the schedule by now, so the removal below lands in the gap between
    // the end of that check and the lose step's final decision.
    EXPECT_FALSE(layer->isScheduled("CheckGameState"));
    CanyGameObj* piece = board->pieceAt(0, 0);
    piece->setScore(150);
    game->RemoveObj(piece);
    seconds(0.6f);
    EXPECT_EQ(layer->getAttemptState(), State::Bonus);
    EXPECT_NE(user()->GetEndGameState(), 2);
    EXPECT_EQ(user()->getLevelLoseTimes(2), 0);
    runToEnd();
    ASSERT_TRUE(won);
    EXPECT_EQ(screens, std::vector<Screen>{Screen::Win});
}

TEST_F(LevelRulesTest, ARemovalThatJumpsOverAStarWindowLeavesThatStarDark) {
    open(2, quietBoard());
    skipIntro();
    CanyGameObj* piece = board->pieceAt(0, 0);
    struct Step {
        int add;
        int starCount;
        // Running totals are 900, 1950, 1950 and 2050. The jump from 900 to 1950 lights star 2 and
        // sets the count to 2 while star 1 stays dark, and neither a removal worth 0 nor one worth
        // 100 lights it later.
        bool lit1, lit2;
    } steps[] = {{900, 0, false, false}, {1050, 2, false, true}, {0, 2, false, true}, {100, 2, false, true}};
    // The same piece is removed four times with no frame run in between; it only serves to feed
    // chosen amounts into the score.
    for (const Step& s : steps) {
        piece->setScore(s.add);
        game->RemoveObj(piece);
        EXPECT_EQ(layer->getStarCount(), s.starCount) << layer->getScore();
        EXPECT_EQ(layer->isStarLit(1), s.lit1) << layer->getScore();
        EXPECT_EQ(layer->isStarLit(2), s.lit2) << layer->getScore();
    }
    EXPECT_EQ(layer->getScore(), 2050);
}

TEST_F(LevelRulesTest, WinAtLevelSixOrAboveShowsTheRatePromptFirst) {
    BoardPicture f = quietBoard();
    f.objective.score = 0;
    // On a win the prompt appears even with this flag set. The lose step differs: there the same
    // flag keeps the prompt away, as the table test further down shows.
    store()->setBoolForKey("HAVE_RATE", true);
    open(6, f);
    // The goal of 0 is met from the start, and with 0 moves there is nothing for the bonus to
    // convert, so the attempt goes straight on to its win.
    layer->setMovesLeft(0);
    runToEnd();
    ASSERT_TRUE(won);
    EXPECT_EQ(screens, std::vector<Screen>{Screen::FiveStar});
    // The default is true, so this passes only if false has really been stored; a missing key
    // would fail it.
    EXPECT_FALSE(store()->getBoolForKey("IS_FUHUO", true));
}

TEST_F(LevelRulesTest, ClockWaitsForTheFirstMoveAndATimePieceAddsTwoPlusTwo) {
    BoardPicture f = quietBoard();
    f.objective.levelType = LEVEL_TIME;
    f.objective.condition = 20;
    open(12, f);
    skipIntro();
    // No move has been made yet, so three seconds of play must leave the clock at 20. It also
    // stands still during the additions below, which makes 22 and 24 pure additions: two seconds
    // count at once, two more within the next 0.9 seconds.
    seconds(3);
    EXPECT_EQ(layer->getSecondsLeft(), 20);
    game->addTime();
    game->addTimeAnim(pointOf(2, 2));
    EXPECT_EQ(layer->getSecondsLeft(), 22);
    seconds(0.9f);
    EXPECT_EQ(layer->getSecondsLeft(), 24);
    layer->GameMove();
    EXPECT_EQ(layer->getMovesLeft(), 0);  // time levels spend no moves
    // The first move has started the clock. The extra 0.05 seconds put the check just past the
    // third tick: 24 - 3 = 21.
    seconds(3.05f);
    EXPECT_EQ(layer->getSecondsLeft(), 21);
    EXPECT_EQ(layer->getHud().getTurnLabel()->getString(), "21");
}

TEST_F(LevelRulesTest, RunningOutOfTimeLosesAfterTheDeferral) {
    BoardPicture f = quietBoard();
    f.objective.levelType = LEVEL_TIME;
    f.objective.condition = 2;
    open(13, f);
    skipIntro();
    layer->GameMove();
    // Just past the two seconds of the level: the limit is reached, but the lose step is still
    // waiting, so the attempt must not have ended yet.
    seconds(2.1f);
    EXPECT_TRUE(layer->getLimitReached());
    EXPECT_FALSE(ended);
    runToEnd(2);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(won);
    EXPECT_EQ(layer->getSecondsLeft(), 0);
    EXPECT_EQ(user()->GetEndGameState(), 2);
}

TEST_F(LevelRulesTest, LoseCounterStopsAtNine) {
    struct Case {
        int before, after;
    } cases[] = {{0, 1}, {8, 9}, {9, 9}};
    for (const Case& c : cases) {
        CandyUserData::sharedUserData()->setLevelLoseTimes(14, c.before);
        // Without this the second pass would run no frames in runToEnd() and take the first pass's
        // result for its own.
        ended = false;
        open(14, quietBoard());
        skipIntro();
        loseByMoves();
        ASSERT_TRUE(ended);
        EXPECT_EQ(user()->getLevelLoseTimes(14), c.after) << c.before;
    }
}

TEST_F(LevelRulesTest, LoseStepChoosesTheScreenByTheTable) {
    // The first seed whose first draw lands at or above 0.90, and one below.
    long high = -1, low = -1;
    for (long s = 1; s < 500 && (high < 0 || low < 0); ++s) {
        engine::randomSeed(s);
        // The draw is cut to a whole number from 0 to 99: 0.895 gives 89 and counts as low, 0.90
        // gives 90 and counts as high.
        const int r = static_cast<int>(engine::random01() * 100);
        if (r > 89 && high < 0) high = s;
        if (r <= 89 && low < 0) low = s;
    }
    // Both seeds start at -1, so a search that finds nothing among 1 to 499 stops the test here
    // instead of running the table with a useless seed.
    ASSERT_GT(high, 0);
    ASSERT_GT(low, 0);
    // How the rows read: a revival already used leads to Lose. Otherwise an unrated player at
    // level 4 gets FiveStar on a high draw, or even on a low one when no video is ready. The rated
    // rows and those for levels 2 and 3 get Resurrection.
    struct Case {
        int level;
        bool video, rated;
        int revivals;
        long seed;
        Screen shown;
    } cases[] = {
        {4, true, false, 0, low, Screen::Resurrection},  {4, true, false, 0, high, Screen::FiveStar},
        {4, true, true, 0, high, Screen::Resurrection},  {3, true, false, 0, high, Screen::Resurrection},
        {4, false, false, 0, low, Screen::FiveStar},     {4, false, true, 0, low, Screen::Resurrection},
        {2, false, false, 0, low, Screen::Resurrection}, {5, true, false, 1, low, Screen::Lose},
    };
    for (const Case& c : cases) {
        screens.clear();
        ended = false;
        CandySimulatedHost::getInstance()->setVideoReady(c.video);
        store()->setBoolForKey("HAVE_RATE", c.rated);
        store()->setBoolForKey("IS_FUHUO", false);
        open(c.level, quietBoard());
        store()->setIntegerForKey("GAME_RESURRECTION", c.revivals);
        skipIntro();
        // Seeded as late as possible. Building the board and playing the intro may draw random
        // numbers too, and the lose step has to get the first draw after the seed.
        engine::randomSeed(c.seed);
        loseByMoves();
        ASSERT_TRUE(ended);
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(screens[0], c.shown) << "level " << c.level << " video " << c.video << " rated " << c.rated;
        EXPECT_EQ(store()->getBoolForKey("IS_FUHUO", false), c.shown == Screen::FiveStar);
        // The state depends only on whether a revival was used, not on the screen: the FiveStar
        // rows also leave the attempt at OfferedRevival.
        EXPECT_EQ(layer->getAttemptState(), c.revivals ? State::Lost : State::OfferedRevival);
    }
    // The simulated host is one shared instance, so the last row's setting would otherwise stay
    // behind.
    CandySimulatedHost::getInstance()->setVideoReady(true);
}

TEST_F(LevelRulesTest, RevivalAddsMovesOrSecondsAndResumesWhatTheLoseStepPaused) {
    open(15, quietBoard());
    skipIntro();
    loseByMoves();
    ASSERT_EQ(layer->getAttemptState(), State::OfferedRevival);
    EXPECT_TRUE(layer->isPaused());
    EXPECT_TRUE(layer->getLoseDeferred());
    store()->setIntegerForKey("GAME_RESURRECTION", 1);  // what the revival dialog does
    layer->GameResurrection(nullptr);
    EXPECT_EQ(layer->getMovesLeft(), 3);
    EXPECT_FALSE(layer->getLimitReached());
    EXPECT_FALSE(layer->isPaused());
    EXPECT_FALSE(game->isPaused());
    EXPECT_FALSE(user()->getisGameFinished());
    EXPECT_EQ(layer->getAttemptState(), State::Playing);

    // The second loss of the attempt no longer waits the extra half second.
    ended = false;
    screens.clear();
    layer->setMovesLeft(1);
    layer->GameMove();
    seconds(0.55f);
    ASSERT_TRUE(ended);
    // GAME_RESURRECTION is 1 by now, so this loss gets the Lose screen and no second offer, as in
    // the last row of the table test.
    EXPECT_EQ(screens, std::vector<Screen>{Screen::Lose});

    // A time level gets five seconds and its clock runs on at once.
    BoardPicture f = quietBoard();
    f.objective.levelType = LEVEL_TIME;
    f.objective.condition = 1;
    ended = false;
    open(16, f);
    skipIntro();
    layer->GameMove();
    runToEnd(5);
    ASSERT_TRUE(ended);
    layer->GameResurrection(nullptr);
    EXPECT_EQ(layer->getSecondsLeft(), 5);
    // No GameMove() is called after the revival, so a drop from 5 to 4 shows that the clock does
    // not wait for a first move again.
    seconds(1.02f);
    EXPECT_EQ(layer->getSecondsLeft(), 4);
}

TEST_F(LevelRulesTest, PieceObjectiveCountsCollectedAtRemovalAndArrivedAtLanding) {
    BoardPicture f = quietBoard();
    f.objective.targetType = TARGET_PIECES;
    f.objective.targets = {{"A", 2}, {"B", 1}};
    open(17, f);
    ASSERT_EQ(layer->getPieceTargetIcons().size(), 2u);
    CanyGameObj* a = layer->getPieceTargetIcons()[0].get();
    EXPECT_EQ(a->gettargetNum(), 2);
    skipIntro();
    game->RemoveObj(board->pieceAt(0, 0));
    game->RemoveObj(board->pieceAt(0, 2));
    game->RemoveObj(board->pieceAt(1, 1));  // a third A while the others fly
    // The two counters move apart here: gettargetNowNum2() rises with the removal itself,
    // gettargetNowNum() only when the flying piece reaches the icon. Neither stops at the 2 that
    // are needed; both go on to 3.
    EXPECT_EQ(a->gettargetNowNum2(), 3);
    EXPECT_EQ(a->gettargetNowNum(), 0);
    EXPECT_FALSE(layer->isTargetMet());
    seconds(3);
    EXPECT_EQ(a->gettargetNowNum(), 3);
    EXPECT_TRUE(a->getChildByTag(200)->isVisible());
    EXPECT_FALSE(a->getChildByTag(100)->isVisible());
    // Three of "A" do not make up for the missing "B", so the attempt goes on until one is removed
    // below.
    EXPECT_EQ(layer->getAttemptState(), State::Playing);
    game->RemoveObj(board->pieceAt(0, 1));
    seconds(0.6f);
    EXPECT_EQ(layer->getAttemptState(), State::Bonus);
}

TEST_F(LevelRulesTest, CompletedCellObjectiveTurnsTheRemainingCellsBack) {
    BoardPicture f = quietBoard();
    f.cells = {"1 X X", "X 1 X", "X X 2"};
    f.objective.targetType = TARGET_CELLS;
    f.objective.targets = {{"1", 1}, {"2", 1}};
    open(18, f);
    ASSERT_EQ(layer->getCellTargetIcons().size(), 2u);
    skipIntro();
    // Removing this one cell fills the entry for "1", so the "1" left at (1, 1) is no longer
    // needed. The entry for "2" is still open, so (2, 2) has to stay as it is.
    game->RemoveGrid(board->gridAt(0, 0));
    seconds(1);
    // The other jelly went back to a plain cell; the double jelly still counts.
    EXPECT_EQ(board->gridAt(1, 1)->getKind().key, "X");
    EXPECT_EQ(board->gridAt(2, 2)->getKind().key, "2");
}

TEST_F(LevelRulesTest, MoveBonusConvertsEveryEligiblePieceAndCountsDown) {
    BoardPicture f;
    f.pieces = {"A B A", "C A G"};  // five plain pieces and a stone
    // Only stones fall in, so refills add no piece the bonus could convert, and the five plain
    // ones stay the upper bound.
    f.spawn = {{"G", 1}};
    f.objective.condition = 7;
    f.objective.score = 0;
    open(19, f);
    std::vector<std::string> shown;
    for (int i = 0; i < 60 * 30 && !ended; ++i) {
        frames(1);
        const std::string now = layer->getHud().getTurnLabel()->getString();
        // Notes the label only once the bonus has begun and only when its text changes, so `shown`
        // holds each step of the countdown once.
        if (layer->getBonus().getBonusCount() > 0 && (shown.empty() || shown.back() != now))
            shown.push_back(now);
    }
    ASSERT_TRUE(won);
    // Seven moves are left but only five pieces can be converted, so five flights start. Each
    // landing then shows the flights still to come, which is why the label goes from 7 straight to
    // 4.
    EXPECT_EQ(layer->getBonus().getBonusCount(), 5);
    // The label keeps the moves it had until the first flight lands.
    EXPECT_EQ(shown, (std::vector<std::string>{"7", "4", "3", "2", "1", "0"}));
    EXPECT_GE(layer->getScore(), 5 * 300);
}

TEST_F(LevelRulesTest, BonusFlightLandingOnAPieceBeingRemovedConvertsNothingButScores) {
    BoardPicture f;
    f.pieces = {"A B A", "C A G"};
    f.spawn = {{"G", 1}};
    f.objective.condition = 2;
    f.objective.score = 0;
    open(19, f);
    // Stops at the first frame on which flights exist, while both are still in the air and nothing
    // has been converted.
    for (int i = 0; i < 60 * 10 && layer->getBonus().getBonusCount() == 0; ++i) frames(1);
    ASSERT_EQ(layer->getBonus().getBonusCount(), 2);
    ASSERT_EQ(layer->getBonus().getBonusPending(), 2);
    std::vector<CanyGameObj*> plain;
    for (int r = 0; r < board->getRows(); ++r) {
        for (int c = 0; c < board->getCols(); ++c) {
            CanyGameObj* p = board->pieceAt(r, c);
            if (p && p->getObjSkillType() == SKILL_NONE && p->getKind().key != "G") plain.push_back(p);
        }
    }
    ASSERT_EQ(plain.size(), 5u);
    // Which two pieces the flights head for is not known here, so all five plain ones are marked
    // as being removed.
    for (CanyGameObj* p : plain) p->setIsRemoveing(true);
    const int before = layer->getScore();
    for (int i = 0; i < 60 * 5 && layer->getBonus().getBonusPending() > 0; ++i) frames(1);
    EXPECT_EQ(layer->getBonus().getBonusPending(), 0);
    EXPECT_EQ(layer->getScore(), before + 2 * 300);
    for (CanyGameObj* p : plain) EXPECT_EQ(p->getObjSkillType(), SKILL_NONE);
    // The marks were set by hand with no removal behind them, so they are taken back before the
    // board is used further.
    for (CanyGameObj* p : plain) p->setIsRemoveing(false);
}

TEST_F(LevelRulesTest, TimeBonusGivesOneFlightPerThreeSeconds) {
    struct Case {
        int seconds;
        int flights;
        std::vector<std::string> countdown;
    } cases[] = {{14, 4, {"14", "15", "10", "5", "0"}}, {2, 0, {}}};
    // 14 seconds give 14 / 3 = 4 flights. Each landing shows five for every flight still to come,
    // so the label goes from 14 up to 15 and then 10, 5, 0. Two seconds are too few for a flight:
    // nothing is recorded, yet the seconds still end at 0.
    for (const Case& c : cases) {
        BoardPicture f;
        f.pieces = {"A B A", "C A D"};
        f.spawn = {{"G", 1}};
        f.objective.levelType = LEVEL_TIME;
        f.objective.condition = c.seconds;
        f.objective.score = 0;
        ended = false;
        open(20, f);
        std::vector<std::string> shown;
        for (int i = 0; i < 60 * 30 && !ended; ++i) {
            frames(1);
            const std::string now = layer->getHud().getTurnLabel()->getString();
            if (layer->getBonus().getBonusCount() > 0 && (shown.empty() || shown.back() != now))
                shown.push_back(now);
        }
        ASSERT_TRUE(won) << c.seconds;
        EXPECT_EQ(layer->getBonus().getBonusCount(), c.flights);
        EXPECT_EQ(shown, c.countdown);
        EXPECT_EQ(layer->getSecondsLeft(), 0);
    }
}

TEST_F(LevelRulesTest, RestingCrossAndBombSpecialsAreDetonatedBeforeTheWin) {
    BoardPicture f;
    f.pieces = {"A B A", "C A D"};
    f.spawn = {{"G", 1}};
    f.objective.score = 0;
    open(21, f);
    board->pieceAt(0, 0)->ChangeObjSkillType(SKILL_HV);
    board->pieceAt(1, 2)->ChangeObjSkillType(SKILL_BOMB);
    // With no moves left the bonus makes no specials of its own, so the two placed above are the
    // only ones that must be gone by the win.
    layer->setMovesLeft(0);
    runToEnd(30);
    ASSERT_TRUE(won);
    for (int r = 0; r < board->getRows(); ++r) {
        for (int c = 0; c < board->getCols(); ++c) {
            CanyGameObj* p = board->pieceAt(r, c);
            if (p) {
                EXPECT_EQ(p->getObjSkillType(), SKILL_NONE) << r << "," << c;
            }
        }
    }
}

}  // namespace

TEST_F(LevelRulesTest, BonusFlightLandingOnARemovedPieceConvertsNothing) {
    BoardPicture f;
    f.pieces = {"A B A", "C A D"};
    open(21, f);
    skipIntro();
    // The flight's target was blasted away while it flew: another piece now holds its place.
    engine::RefPtr<CanyGameObj> gone(board->pieceAt(0, 0));
    engine::RefPtr<CanyGameObj> now(board->pieceAt(1, 1));
    // Takes the piece off the board while `gone` keeps it alive, so its skill can still be read
    // after the landing.
    board->setPieceAt(0, 0, nullptr);
    const int before = layer->getScore();
    layer->getBonus().GameOverAddSkillMoveEnd(nullptr, gone.get());
    EXPECT_EQ(gone->getObjSkillType(), SKILL_NONE);
    EXPECT_EQ(layer->getScore(), before + 300) << "the award still counts";
    // A target still on the board is converted.
    layer->getBonus().GameOverAddSkillMoveEnd(nullptr, now.get());
    // The landing may give a row or a column skill; the test accepts either.
    EXPECT_TRUE(now->getObjSkillType() == SKILL_H || now->getObjSkillType() == SKILL_V);
}

TEST_F(LevelRulesTest, MovesLevelRefusesTouchesAtZeroMovesWhateverTheClockSays) {
    BoardPicture f = quietBoard();
    f.objective.condition = 1;
    f.objective.score = 100000;
    open(2, f);
    skipIntro();
    game->addTime();  // a time piece on a moves level: seconds nobody counts down
    // Makes sure the clock is above zero, so the refused touch below can only be due to the moves.
    // The goal of 100000 keeps a win from getting in the way.
    ASSERT_GE(layer->getSecondsLeft(), 1);
    layer->GameMove();
    ASSERT_EQ(layer->getMovesLeft(), 0);
    engine::Touch t;
    t.begin(0, pointOf(0, 0));
    EXPECT_FALSE(game->ccTouchBegan(&t));
    layer->GameMove();  // whatever reports a move, the counter stays at 0
    EXPECT_EQ(layer->getMovesLeft(), 0);
    EXPECT_EQ(layer->getHud().getTurnLabel()->getString(), "0");
}

TEST_F(LevelRulesTest, ObjectivesPastTheFourthStillCountTowardsTheWin) {
    BoardPicture f;
    f.pieces = {"A B A", "C A C", "B D B"};
    f.objective.targetType = TARGET_PIECES;
    f.objective.targets = {
        {"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"F", 1}};  // no F on the board or in the spawns
    open(17, f);
    ASSERT_EQ(layer->getPieceTargetIcons().size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(layer->getPieceTargetIcons()[i]->isVisible(), i < 4) << i;
    skipIntro();
    // Collects one each of A, B, C and D, which fills all four visible entries. Only the hidden
    // fifth, F, stays open, so a check that looked at the visible icons alone would declare a win.
    for (auto rc : {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(2, 1)})
        game->RemoveObj(board->pieceAt(rc.first, rc.second));
    seconds(3);
    EXPECT_FALSE(layer->isTargetMet());
    EXPECT_EQ(layer->getAttemptState(), State::Playing);
}

TEST_F(LevelRulesTest, PendingGiftsGoOnlyToBoardPieces) {
    // These are static settings, so they must be in place before open() makes the pieces, and they
    // are put back at the end to keep later tests free of gifts.
    CandyConfigData::GameCanGift = true;
    CandyConfigData::GameInitGiftFinish = false;
    CandyConfigData::GameGiftSkillType = GIFT_ROW;
    CandyConfigData::GameGiftCondType = 0;  // on "A"
    CandyConfigData::GameGiftCount = 3;
    BoardPicture f;
    f.pieces = {"A B C", "C D B", "B C D"};  // one A
    f.objective.targetType = TARGET_PIECES;
    f.objective.targets = {{"A", 3}};
    open(17, f);
    seconds(1);  // the intro panel's icons are made too
    EXPECT_EQ(board->pieceAt(0, 0)->getObjSkillType(), SKILL_H);
    ASSERT_EQ(layer->getPieceTargetIcons().size(), 1u);
    EXPECT_EQ(layer->getPieceTargetIcons()[0]->getObjSkillType(), SKILL_NONE);
    // One of the three gifts went to the single "A" on the board. Had the objective icon, also an
    // "A", taken one, only 1 would be left.
    EXPECT_EQ(CandyConfigData::GameGiftCount, 2);  // left for new "A" pieces of the board
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameInitGiftFinish = false;
    CandyConfigData::GameGiftCount = 0;
}

TEST_F(LevelRulesTest, BoardWhereNoMoveCanBeMadeEndsTheAttemptAsLostSayingWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces, overlays;
    };
    const Case cases[] = {
        {"two candies and crates: no arrangement has a move", {"A B G", "G G G"}, {}},
        // Caged candies under a caged top row: nothing can be reshuffled and nothing falls in.
        {"only caged candies and crates", {"A B A", "G G G"}, {"C C C", "@ @ @"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens.clear();
        ended = won = false;
        BoardPicture f(c.pieces);
        f.overlays = c.overlays;
        // Twenty moves keep the limit out of play, so a loss with all 20 still there can only come
        // from the board itself.
        f.objective.condition = 20;
        open(2, f);
        skipIntro();
        runToEnd(15);
        ASSERT_TRUE(ended);
        EXPECT_FALSE(won);
        EXPECT_EQ(layer->getMovesLeft(), 20);
        EXPECT_NE(layer->getChildByTag(CandyGameLayer::kNoMoveTag), nullptr);
        EXPECT_EQ(screens, std::vector<Screen>{Screen::Lose});  // more moves would not help
        // The lose screen names what happened: the moves did not run out.
        std::string summary, ranOut;
        float progress = 0;
        ASSERT_TRUE(game->attemptSummary(summary, ranOut, progress));
        EXPECT_EQ(ranOut, "No more moves!");
    }
}
