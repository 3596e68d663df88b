/*
 * Checks single pieces: how kind and action are drawn or read from a code, how removal and its
 * variants run frame by frame, and how falling and landing choose an animation. The draw tests
 * predict the next random number by seeding, reading it and seeding again, then compare the
 * created piece with a table. The removal tests call RemoveObj, step a fixed number of frames and
 * look at the board, the old piece and the events reported upwards.
 */
#include <algorithm>

#include "BoardTestSupport.h"
#include "data/CandyLevelData.h"
#include "engine/base/Random.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"

namespace {
// The draw r = floor(u * n) that the next random number will give.
int nextDraw(long seed, int n) {
    // Seeding twice with the same value makes the code under test receive the very number read
    // here. This holds only if that code's first random number is the one being predicted.
    // Example: u = 0.37 and n = 5 give 1.85, so r = 1.
    engine::randomSeed(seed);
    const float u = (float)engine::random01();
    engine::randomSeed(seed);
    return (int)(u * (float)n);
}
}  // namespace

TEST_F(BoardTest, RandomKindTakesEachWeightsShare) {
    build(1, BoardPicture({"A B"}));
    // r = floor(u x total) lies in [0, total): the kind whose running sum first exceeds r is
    // drawn, so a weight of 0 is never drawn and the last kind keeps its full share.
    struct Case {
        std::vector<ObjProb> weights;
        std::vector<const char*> byDraw;  // kind drawn for r = 0, 1, ...
    };
    // The length of each byDraw list equals the total weight and is used as n below. In the last
    // case the negative weight counts as 0, so the total is 3: r = 0 and 1 lie below A's sum of 2,
    // and r = 2 is first exceeded at C's sum of 3.
    const Case cases[] = {
        {{{"A", 0}, {"B", 5}}, {"B", "B", "B", "B", "B"}},
        {{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}}, {"A", "B", "C", "D"}},
        {{{"A", 2}, {"B", -3}, {"C", 1}}, {"A", "A", "C"}},
    };
    for (const Case& c : cases) {
        // Set after the build, directly in the level data, because a piece created with "@" reads
        // the weights at that moment.
        CandyLevelData::getInstance()->spawnWeights = c.weights;
        std::vector<int> seen(c.byDraw.size(), 0);
        for (long seed = 1; seed <= 80; ++seed) {
            const int r = nextDraw(seed, (int)c.byDraw.size());
            CanyGameObj* p = CanyGameObj::create(0, 0, "@", false);
            EXPECT_EQ(p->getKey(), c.byDraw[r]) << "r = " << r;
            ++seen[r];
        }
        // Each r must have come up among the 80 seeds, otherwise a row of the table would pass
        // untested.
        for (size_t r = 0; r < seen.size(); ++r) EXPECT_GT(seen[r], 0) << "r = " << r;
    }
}

TEST_F(BoardTest, PieceCodesCarryActions) {
    build(1, BoardPicture({"A B"}));
    struct Case {
        const char* code;
        const char* kind;
        ActionType action;
    };
    // The "#" separates kind and action. With nothing after it there is no action, and without it
    // "CB" is looked up as one whole key.
    const Case cases[] = {{"C#B", "C", ACTION_BOMB},
                          {"C#T", "C", ACTION_TIME},
                          {"C#", "C", ACTION_NONE},
                          {"CB", "F", ACTION_NONE} /* unknown key: the table's last row */};
    for (const Case& c : cases) {
        CanyGameObj* p = CanyGameObj::create(0, 0, c.code, false);
        EXPECT_EQ(p->getKey(), c.kind) << c.code;
        EXPECT_EQ(p->getObjActionType(), c.action) << c.code;
        EXPECT_EQ(p->getActionOverlay() != nullptr, c.action != ACTION_NONE) << c.code;
        if (!p->getActionOverlay()) continue;
        // Drawn over the candy, as a random action piece's is.
        const auto& kids = p->getChildren();
        const auto skeleton = std::find(kids.begin(), kids.end(), p->getSkeleton());
        const auto overlay = std::find(kids.begin(), kids.end(), p->getActionOverlay());
        // Stops before the subtraction below, which would mean nothing with an end iterator.
        ASSERT_NE(skeleton, kids.end()) << c.code;
        EXPECT_GT(overlay - kids.begin(), skeleton - kids.begin()) << c.code;
    }
    CanyGameObj* t = CanyGameObj::create(0, 0, "C#T", false);
    EXPECT_FLOAT_EQ(t->getActionOverlay()->getScale(), 0.5f);
}

TEST_F(BoardTest, RandomActionsCountLossesCappedAtTen) {
    build(1, BoardPicture({"A B"}));
    CandyUserData* user = CandyUserData::sharedUserData();
    struct Case {
        int chanceB, losses, limit;  // "B" is taken for r below limit
        bool completed;
    };
    // The limit is chance plus losses, at most 10: 3 + 2 = 5, while 9 + 4 = 13 is cut to 10. A
    // completed game gives no random actions, whatever the chance.
    const Case cases[] = {{3, 2, 5, false}, {9, 4, 10, false}, {3, 2, 0, true}};
    for (const Case& c : cases) {
        CandyLevelData::getInstance()->actionChances = {{"B", c.chanceB}, {"T", 0}};
        user->setLevelLoseTimes(user->currentLevel, c.losses);
        user->setisGameCompleted(c.completed);
        for (long seed = 1; seed <= 80; ++seed) {
            // The kind "A" is fixed and uses up no random number, so the first draw inside create
            // decides the action. With r from 0 to 99 a limit of 5 means five in a hundred.
            const int r = nextDraw(seed, 100);
            CanyGameObj* p = CanyGameObj::create(0, 0, "A", true);
            EXPECT_EQ(p->getObjActionType(), r < c.limit ? ACTION_BOMB : ACTION_NONE)
                << "chance " << c.chanceB << " losses " << c.losses << " r " << r;
        }
    }
    // The user data is a shared object, so the losses and the completed flag would otherwise
    // outlast this test.
    user->setLevelLoseTimes(user->currentLevel, 0);
    user->setisGameCompleted(false);
}

TEST_F(BoardTest, RemovalStepWaitsRemoveIndexTenthsOfASecond) {
    build(1, BoardPicture({"A B C"}));
    CanyGameObj* p = at(0, 1);
    p->setRemoveIndex(3);
    p->RemoveObj(SKILL_NONE);
    EXPECT_TRUE(p->getIsRemoveing());
    // Index 3 means 0.3 s, or 18 frames at 60 a second: nothing is reported after 17 frames, and
    // the report comes with the next one.
    frames(17);
    EXPECT_TRUE(events.removedPieces.empty());
    frames(1);
    ASSERT_EQ(events.removedPieces.size(), 1u);
    EXPECT_EQ(events.removedPieces[0], p);
    p->RemoveObj(SKILL_V);  // a second request is ignored
    EXPECT_EQ(p->getRemoveSkillType(), SKILL_NONE);
}

TEST_F(BoardTest, RemovalReplacesThePieceWithItsSpecial) {
    struct Case {
        const char* code;
        SkillType type;
        const char* expectKind;
    };
    // A colour ball has a kind of its own, "N". A line special keeps kind "A", whereas "K" turns
    // into "B2".
    const Case cases[] = {{"A", SKILL_HOMOCHROMY, "N"}, {"A", SKILL_V, "A"}, {"K", SKILL_V, "B2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " -> " << c.type);
        build(1, BoardPicture({std::string("B ") + c.code + " C"}));
        engine::RefPtr<CanyGameObj> old = at(0, 1);
        old->RemoveObj(c.type);
        // One frame for the removal step and 18 more until the removal animation's event, where
        // the new piece takes the position.
        frames(19);
        CanyGameObj* next = at(0, 1);
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next, old.get());
        EXPECT_EQ(next->getKey(), c.expectKind);
        EXPECT_EQ(next->getObjSkillType(), c.type);
        EXPECT_TRUE(next->getIgnoreCheck());
        EXPECT_FALSE(old->getIsRemoveing());
        // The old piece is still on its way out, and 21 puts it below the ordinary pieces at 1000.
        EXPECT_EQ(old->getZOrder(), 21);
        scene->removeAllChildren();
    }
}

TEST_F(BoardTest, BombActionOnBecomingSpecialMarksTheSquareButNotItself) {
    build(1, BoardPicture({"B C B", "C A#B C", "B G B"}));
    CanyGameObj* bomb = at(1, 1);
    ASSERT_EQ(bomb->getObjActionType(), ACTION_BOMB);
    // Becoming a special sets off the bomb at once: the marks are checked without stepping a
    // single frame.
    bomb->ChangeObjSkillType(SKILL_H);
    EXPECT_FALSE(bomb->getIsNeedRemove());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == 1 && c == 1) continue;
            const bool blastable = !(r == 2 && c == 1);  // "G" cannot be blasted
            EXPECT_EQ(at(r, c)->getIsNeedRemove(), blastable) << r << "," << c;
            if (blastable) {
                // Marked pieces carry the bomb's score of 35 already, before their removal starts.
                EXPECT_EQ(at(r, c)->getScore(), 35);
            }
        }
}

TEST_F(BoardTest, ScoreColourPacksRedGreenBlue) {
    build(1, BoardPicture({"A F"}));
    // Red is in the lowest byte, green in the next and blue above it: 255 + 0 + 10 x 65536 =
    // 655615. A text with only two numbers gives white.
    EXPECT_EQ(at(0, 0)->getScoreColor(), 255u | (0u << 8) | (10u << 16));  // "255;0;10"
    EXPECT_EQ(at(0, 1)->getScoreColor(), 0xFFFFFFu);                       // "255;0"
}

TEST_F(BoardTest, CompoundAndClaimedPiecesSkipTheRemovalEffect) {
    build(1, BoardPicture({"A B C"}));
    engine::RefPtr<CanyGameObj> merged = at(0, 0);
    engine::RefPtr<CanyGameObj> claimed = at(0, 2);
    merged->setIsCompound(true);  // its kind turns into nothing after a compound removal
    // A piece with this value set plays "candyC_Remove2" on its own skeleton, high above the
    // board, in place of the separate removal effect.
    claimed->setcaiqiuxiaochu(5);
    merged->RemoveObj(SKILL_NONE);
    claimed->RemoveObj(SKILL_NONE);
    frames(1);
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(merged->getParent(), nullptr);  // gone at once, no animation
    EXPECT_EQ(claimed->getParent(), board);
    EXPECT_EQ(claimed->getZOrder(), 1200000);
    EXPECT_EQ(claimed->getSkeleton()->getAnimation()->getCurrentMovementID(), "candyC_Remove2");
    EXPECT_TRUE(claimed->getSkeleton()->isVisible());
    EXPECT_EQ(board->getChildByTag(CandyMapLayer::kRemoveEffectTag), nullptr);
    // Frame 19 in all, the point at which a removed piece gives up its position. By then both
    // pieces have been reported, including the one that left without an animation.
    frames(18);
    EXPECT_EQ(at(0, 2), nullptr);
    EXPECT_EQ(events.removedPieces.size(), 2u);
}

TEST_F(BoardTest, FallAnimationsDependOnTheSpecialKind) {
    build(1, BoardPicture({"A B"}));
    struct Case {
        SkillType type;
        bool playsMoveDown, selectsOnLanding;
    };
    // Line, cross and X specials keep their resting animation while falling and are selected on
    // landing. The bomb behaves like a plain piece, and the colour ball does both.
    const Case cases[] = {{SKILL_NONE, true, false},     {SKILL_H, false, true}, {SKILL_V, false, true},
                          {SKILL_HV, false, true},       {SKILL_X, false, true}, {SKILL_BOMB, true, false},
                          {SKILL_HOMOCHROMY, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.type);
        CanyGameObj* p = CanyGameObj::create(0, 0, "A", false);
        p->setObjSkillType(c.type);
        // Bound by reference, so both checks below read the movement playing at that moment; a
        // copy would stay at "candyA_Static". Setting the type alone keeps the candy_A skeleton,
        // hence the candyA names for all types.
        const auto& playing = p->getSkeleton()->getAnimation()->getCurrentMovementID();
        p->MoveDownAnimation();
        EXPECT_TRUE(p->getIsMoveing());
        EXPECT_EQ(playing, c.playsMoveDown ? "candyA_MoveDown" : "candyA_Static");
        p->MoveDownEndAnimation();
        EXPECT_FALSE(p->getIsMoveing());
        EXPECT_EQ(playing, c.selectsOnLanding ? "candyA_SelectMe" : "candyA_MoveEnd");
        EXPECT_EQ(p->getIsSelect(), c.selectsOnLanding);
    }
    CanyGameObj* going = CanyGameObj::create(0, 0, "A", false);
    going->setIsRemoveing(true);  // a removing piece keeps its animation
    going->MoveDownAnimation();
    going->MoveDownEndAnimation();
    EXPECT_EQ(going->getSkeleton()->getAnimation()->getCurrentMovementID(), "candyA_Static");
    EXPECT_FALSE(going->getIsMoveing());
}
