// Scripts played on real boards: board steps, tap steps, skipping, and scripts that cannot be
// played.
#include <algorithm>

#include "TutorialTestSupport.h"
#include "board/CandyGrid.h"
#include "engine/scene/Layer.h"
#include "match/CanyGameObj.h"

using fixture::anyLineHas;

// Plays tutorial scripts against 5 x 5 boards and checks what the player can touch, what is drawn
// over the board and when the script ends. A test writes the script's JSON, builds a board, then
// calls start(), which gives the scene to the manager and makes `moves` the board's game scene. A
// swap the board accepts reaches TutorialMoves::GameMove, which sets the flag that lets a board
// step finish, while tap steps go on by touches on their overlay. The script file has to be in
// place before start(), and the manager is a singleton that the fixture recreates for a new
// config.
TEST_F(TutorialTest, BoardStepFreesOnlyTheSwapAndTheNextStepWaitsForTheCascade) {
    script(1, swapStep() + "," + tapStep(R"("t_done")"));
    build(swapBoard());
    start(1);

    ASSERT_TRUE(manager()->isStepActive());
    EXPECT_FALSE(manager()->isTutorialEnd());
    EXPECT_FALSE(manager()->isPauseTrue());
    // Only the two pieces of the swap take touches; the revealed ones are raised with their cells.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // These two cells carry "1" in swapStep(). The "0" cells, (3, 0) and (3, 1), are the A
            // pieces that complete the row: raised to be seen, but still locked.
            const bool swapPiece = (r == 2 && c == 2) || (r == 3 && c == 2);
            const bool shown = swapPiece || (r == 3 && c < 2);
            EXPECT_EQ(at(r, c)->getIsEnabeled(), swapPiece) << r << "," << c;
            EXPECT_EQ(at(r, c)->getZOrder(), shown ? 20001 : 1000) << r << "," << c;
            EXPECT_EQ(board->gridAt(r, c)->getZOrder(), shown ? 20000 : 0) << r << "," << c;
        }
    // The finger hangs on the scene and the hint panel on the mask layer, so a cleanup check has
    // to look in both places.
    engine::Node* finger = scene->getChildByTag(CandyTutorialManager::kFingerTag);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getPosition(), board->positionOfItem(2, 2));
    ASSERT_NE(manager()->getMaskLayer(), nullptr);
    EXPECT_NE(manager()->getMaskLayer()->getChildByTag(CandyTutorialManager::kHintPanelTag), nullptr);

    swap(0, 0, 0, 1);  // a masked piece does not move
    frames(30);
    EXPECT_EQ(moves.moves, 0);

    swap(2, 2, 1, 0);
    ASSERT_EQ(moves.moves, 1);
    bool sawCascade = false, fingerGoneDuringCascade = false;
    ASSERT_TRUE(stepUntil([&] {
        // Tested before the pieces, so the step on which the tap page appears ends the wait and is
        // not recorded as part of the cascade.
        if (overlay()) return true;
        if (mode->anyPiece(CandyMoveMode::kMarked | CandyMoveMode::kRemoving | CandyMoveMode::kFalling)) {
            sawCascade = true;
            // Overwritten on each step with moving pieces, so the value left is that of the last
            // cascade step seen.
            fingerGoneDuringCascade =
                !scene->getChildByTag(CandyTutorialManager::kFingerTag) &&
                !manager()->getMaskLayer()->getChildByTag(CandyTutorialManager::kHintPanelTag);
        }
        return false;
    }));
    EXPECT_TRUE(sawCascade);
    EXPECT_TRUE(fingerGoneDuringCascade);
    // The tap step came only once the board was at rest again, and the board step is undone.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            ASSERT_NE(at(r, c), nullptr);
            EXPECT_FALSE(hit(r, c));
            EXPECT_TRUE(at(r, c)->getIsEnabeled());
            EXPECT_EQ(at(r, c)->getZOrder(), 1000);
        }
    // The mask layer itself outlives the step; only its children are gone.
    EXPECT_EQ(manager()->getMaskLayer()->getChildrenCount(), 0u);
    EXPECT_FALSE(manager()->isTutorialEnd());

    fixture::tap(engine::Vec2(360, 640));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(manager()->isTutorialEnd());
    EXPECT_TRUE(manager()->isPauseTrue());
}

// The script has two more steps after the skipped one, the last a board step again, so ending the
// whole script can be told apart from merely moving on to the next step.
TEST_F(TutorialTest, SkipUndoesTheBoardStepAndEndsTheScriptAtOnce) {
    script(1, swapStep() + "," + tapStep(R"("t_done")") + "," + swapStep());
    build(swapBoard());
    start(1);
    ASSERT_NE(manager()->getMaskLayer(), nullptr);

    // The tap lands on the skip control, centred across the mask layer at height 220.
    fixture::tap(engine::Vec2(manager()->getMaskLayer()->getContentSize().width * 0.5f, 220));

    EXPECT_TRUE(manager()->isTutorialEnd());
    EXPECT_TRUE(manager()->isPauseTrue());
    EXPECT_EQ(scene->getChildByTag(CandyTutorialManager::kFingerTag), nullptr);
    EXPECT_EQ(manager()->getMaskLayer()->getChildrenCount(), 0u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_TRUE(at(r, c)->getIsEnabeled());

    // Play goes on freely: the later steps never show.
    swap(2, 2, 1, 0);
    // The move has to finish first, because that is the moment at which a script still running
    // would bring up its next step. The 30 frames after it leave time for a late one.
    ASSERT_TRUE(settle());
    frames(30);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(manager()->getMaskLayer()->getChildrenCount(), 0u);
}

// Two tap steps, of two pages and one page, need three touches in all: one turns the page, one
// closes the first overlay and opens the second, and one ends the script.
TEST_F(TutorialTest, TapOnlyScriptEndsAfterTheLastPageAndThenAllowsPausing) {
    script(2, tapStep(R"("t_swap", "t_done")") + "," + tapStep(R"("t_done")"));
    build(matchPicture(swapBoard()), 2);
    start(2);

    auto* first = dynamic_cast<CandyOverlayLayer*>(overlay());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getZOrder(), 2000);
    EXPECT_EQ(first->getTextLabel()->getString(), "Swap them.");
    EXPECT_FALSE(manager()->isTutorialEnd());
    EXPECT_FALSE(manager()->isPauseTrue());

    // The overlay takes the touch: the board under it never sees the drag.
    swap(3, 0, 0, 1);
    EXPECT_EQ(overlay(), first);
    EXPECT_EQ(first->getTextLabel()->getString(), "Well done.");
    EXPECT_TRUE(first->isLastPage());
    EXPECT_EQ(moves.moves, 0);

    fixture::tap(engine::Vec2(10, 10));
    auto* second = dynamic_cast<CandyOverlayLayer*>(overlay());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(manager()->isPauseTrue());

    fixture::tap(engine::Vec2(10, 10));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(manager()->isTutorialEnd());
    EXPECT_TRUE(manager()->isPauseTrue());
    // Steps are counted from 1, so a finished script of two steps stands at 3, one past its last.
    EXPECT_EQ(manager()->getStepIndex(), 3);
}

// Both levels used are listed in CandyTutorialLevelID, so isHasToutorial() stays true although
// nothing can be played. The level must then behave as if its tutorial were over, with pausing
// allowed.
TEST_F(TutorialTest, ScriptsThatCannotBePlayedLeaveTheLevelFree) {
    struct Case {
        const char* name;
        int level;
        std::string file;  // "" writes no file
    } cases[] = {
        {"missing file", 7, ""},
        {"broken JSON", 3, R"({"steps": [)"},
        {"steps not an array", 3, R"({"steps": 4})"},
        {"no steps", 3, R"({"steps": []})"},
    };
    build(matchPicture(swapBoard()), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file left by the previous case, so that a case cannot pass on old content.
        // Level 7 never gets a file.
        std::filesystem::remove(engine::FileUtils::getInstance()->getAssetRoot() +
                                "/FileJSON/tutorial_0003.json");
        if (!c.file.empty()) writeAsset("FileJSON/tutorial_0003.json", c.file);
        // Drops earlier lines, so the file name looked for below can only come from this start().
        logs.take();
        const size_t children = scene->getChildrenCount();
        start(c.level);
        EXPECT_TRUE(anyLineHas(logs.take(), c.level == 7 ? "tutorial_0007.json" : "tutorial_0003.json"));
        EXPECT_TRUE(manager()->isHasToutorial(c.level));
        EXPECT_FALSE(manager()->getIsTutorial());
        EXPECT_TRUE(manager()->isTutorialEnd());
        EXPECT_TRUE(manager()->isPauseTrue());
        EXPECT_EQ(scene->getChildrenCount(), children);  // no overlay, no mask, no finger
    }
}

TEST_F(TutorialTest, ABoardStepWithoutOneSwapIsLoggedAndTheScriptGoesOn) {
    // Step 2 names one swap position, so there is nothing to demonstrate: it is left out and the
    // tap pages before and after it still show. Step 4 names three: the finger shows the first two.
    script(3, tapStep(R"("t_done")") + R"(, {"disabledGemsArray": ["xxxxx", "xx1xx"]}, )" +
                  tapStep(R"("t_swap")") +
                  R"(, {"disabledGemsArray": ["xxxxx", "xxxxx", "xx1xx", "011xx", "xxxxx"]})");
    build(matchPicture(swapBoard()), 3);
    start(3);
    ASSERT_NE(overlay(), nullptr);
    logs.take();
    // One tap does three things: it closes step 1, rejects step 2 with a log entry and opens step
    // 3. That is why the index goes from 1 straight to 3.
    fixture::tap(engine::Vec2(10, 10));
    const std::vector<std::string> log = logs.take();
    EXPECT_TRUE(anyLineHas(log, "Assert failed: tutorial data error"));
    EXPECT_TRUE(anyLineHas(log, "tutorial_0003.json: step 2 names 1 swap positions"));
    EXPECT_EQ(manager()->getStepIndex(), 3);
    ASSERT_NE(overlay(), nullptr) << "the page after the faulty step";
    EXPECT_TRUE(manager()->getIsTutorial());
    EXPECT_FALSE(manager()->isPauseTrue());
    fixture::tap(engine::Vec2(10, 10));
    EXPECT_EQ(manager()->getStepIndex(), 4);
    // Too many positions are logged like too few, but the step still runs, since two of them are
    // enough to show a swap.
    EXPECT_TRUE(anyLineHas(logs.take(), "step 4 names 3 swap positions"));
    EXPECT_NE(scene->getChildByTag(CandyTutorialManager::kFingerTag), nullptr);
    EXPECT_FALSE(manager()->isTutorialEnd());
    // Read row by row, the "1" cells are (2, 2), (3, 1) and (3, 2), so (3, 1) is the second. Its
    // neighbour (3, 0) is a "0" cell and stays locked.
    EXPECT_TRUE(at(3, 1)->getIsEnabeled());
    EXPECT_FALSE(at(3, 0)->getIsEnabeled());
}

TEST_F(TutorialTest, SwapPositionsOffTheBoardLeaveTheStepOutInsteadOfBlockingInput) {
    // Two "1" in the file, but the second lies past the last column of this 5 x 5 board.
    script(1, R"({"disabledGemsArray": ["xxxxx", "xx1xx", "xxxxx1"]})");
    build(swapBoard());
    start(1);
    const std::vector<std::string> log = logs.take();
    EXPECT_TRUE(anyLineHas(log, "Assert failed: tutorial data error"));
    EXPECT_TRUE(anyLineHas(log, "tutorial_0001.json"));
    // The left-out step was the only one, so the script is already over when start() returns.
    EXPECT_TRUE(manager()->isTutorialEnd());
    EXPECT_TRUE(manager()->isPauseTrue());
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_TRUE(at(r, c)->getIsEnabeled());
    ASSERT_TRUE(settle());
    // The same swap the first test teaches; being counted as a move proves that no lock was left
    // on the pieces.
    swap(2, 2, 1, 0);
    EXPECT_EQ(moves.moves, 1);
}

TEST_F(TutorialTest, ABoardStepWhoseSwapIsNoMoveOnThisBoardIsLeftOut) {
    // One fixed piece changed: the taught swap of (2, 2) and (3, 2) no longer lines anything up,
    // so the step would wait for ever for a swap the game refuses.
    std::vector<std::string> pieces = swapBoard();
    // Puts F instead of A at (2, 2). The swap would turn row 3 into A A F F C, which holds pairs
    // but no three alike.
    pieces[2] = "E F F E F";
    script(1, swapStep() + "," + tapStep(R"("t_done")"));
    build(matchPicture(pieces));
    // Empties the log so that the count below covers start() alone: the rejected step has to be
    // reported exactly once, not again on later checks.
    logs.take();
    start(1);
    const std::vector<std::string> log = logs.take();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.find("tutorial_0001.json") != std::string::npos; }),
        1);
    EXPECT_TRUE(anyLineHas(log, "step 1 teaches a swap that is not a move on this board"));
    EXPECT_EQ(manager()->getStepIndex(), 2);
    ASSERT_NE(overlay(), nullptr) << "the page after the left-out step";
    fixture::tap(engine::Vec2(10, 10));
    EXPECT_TRUE(manager()->isTutorialEnd());
    // A rejected step must not leave its mask behind, so pieces outside the taught swap have to be
    // touchable too.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_TRUE(at(r, c)->getIsEnabeled()) << r << "," << c;
    EXPECT_EQ(scene->getChildByTag(CandyTutorialManager::kFingerTag), nullptr);
}
