// The game model's rules on small boards drawn as pictures, stepped without a Director or a
// scene: what a swap makes, a swap sent back, a board without a move, copies and two levels side
// by side.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameModelContent.h"
#include "rules/CandyGameModel.h"
#include "support/BoardPicture.h"
#include "ui/CandySoundController.h"

namespace {

using fixture::BoardPicture;

std::shared_ptr<const CandyRulesContent> contentOf(const BoardPicture& picture, int number = 1) {
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    if (CandyGameObjData::SharedGameObjData()->GetOBJData().empty()) {
        CandyGridData::SharedGridData()->initData();
        CandyGameObjData::SharedGameObjData()->initData();
        CandyGameSubjoinData::SharedGameSubjoinData()->initData();
        ActionData::SharedActionData()->initData();
    }
    CandySoundController::forgetPlays();
    CandyLevelData data;
    std::string error;
    EXPECT_TRUE(data.loadText(fixture::levelJson(picture), &error)) << error;
    return CandyGameModelContent::ofLevelData(data, number);
}

// Steps until `done` holds or a minute of play has gone by; false when it never held.
bool stepUntil(CandyGameModel& m, const std::function<bool()>& done) {
    for (int i = 0; i < 3600; ++i) {
        if (done()) return true;
        m.step();
    }
    return done();
}

// The board as its kinds, one row a line.
std::string kinds(const CandyGameModel& m) {
    std::string out;
    for (int r = 0; r < m.rows(); ++r) {
        for (int c = 0; c < m.cols(); ++c) out += m.keyAt(r, c).empty() ? "." : m.keyAt(r, c);
        out += "\n";
    }
    return out;
}

// Spawns that never line up with the pictures' kinds so that refills stay out of the way.
BoardPicture picture(std::vector<std::string> rows) {
    return BoardPicture(std::move(rows)).withSpawn({{"E", 1}, {"F", 1}});
}

TEST(ModelRules, WhatASwapMakes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        CandyGameModel::Swap swap;
        int special;       // the SkillType the swap leaves on the board, 0 for none
        int atRow, atCol;  // where it stands (-1: not checked)
        int score;
    };
    const Case cases[] = {
        {"a run of three", {"A A B C", "D C A D", "C D C B"}, {1, 2, -1, 0}, 0, 0, 0, 30},
        {"a run of four: a column special where the piece went",
         {"A A B A", "D C A D", "C D C B"},
         {1, 2, -1, 0},
         3,
         0,
         2,
         60},
        {"a run of five: a colour ball",
         {"A A B A A", "D C A D C", "C D C B D"},
         {1, 2, -1, 0},
         5,
         0,
         2,
         100},
        {"two runs crossing: a diagonal special",
         {"A A B A", "D C A D", "C D A B"},
         {0, 3, 0, -1},
         7,
         -1,
         0,
         100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CandyGameModel m(contentOf(picture(k.rows)), CandyRulesRandom::seeded(3));
        ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
        const int before = m.rules().score;
        ASSERT_TRUE(m.swap(k.swap.row, k.swap.col, k.swap.dRow, k.swap.dCol));
        // Played through its drag, removals and refill until the board takes a swap again; what
        // the swap's removals scored comes before the first refill falls.
        int scored = 0;
        bool refilled = false;
        // The drag: down, onto the neighbour, up.
        for (int i = 0; i < 3; ++i) m.step();
        EXPECT_EQ(m.rules().movesLeft, 19);
        ASSERT_TRUE(stepUntil(m, [&] {
            for (const CandyModelEvent& e : m.events()) {
                refilled |= e.type == CandyModelEvent::Type::Fell;
                if (!refilled && e.type == CandyModelEvent::Type::Scored) scored += e.value;
            }
            return m.takesInput();
        }));
        // The specials on the board afterwards (a board left without a move is dealt again, so
        // only where nothing else moves is the place checked).
        std::vector<int> specials;
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c)
                if (m.pieceAt(r, c).skill != 1) specials.push_back(m.pieceAt(r, c).skill);
        EXPECT_EQ(specials, k.special ? std::vector<int>{k.special} : std::vector<int>{}) << kinds(m);
        if (k.atRow >= 0) {
            EXPECT_EQ(m.pieceAt(k.atRow, k.atCol).skill, k.special ? k.special : 1) << kinds(m);
        }
        EXPECT_EQ(scored, k.score);
        EXPECT_GE(m.rules().score - before, k.score);
        EXPECT_EQ(m.rules().movesLeft, 19);
    }
}

TEST(ModelRules, ASwapThatLinesUpNothingGoesBack) {
    CandyGameModel m(contentOf(picture({"A B A C", "D C D B", "C D C B"})), CandyRulesRandom::seeded(3));
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    const std::string board = kinds(m);
    const CandyRulesRandom drawn = m.random();
    ASSERT_TRUE(m.swap(0, 0, 0, 1));
    // Not while the drag is under way.
    EXPECT_FALSE(m.swap(1, 0, 0, 1));
    bool sentBack = false;
    for (int i = 0; i < 3; ++i) {
        m.step();
        for (const CandyModelEvent& e : m.events()) sentBack |= e.type == CandyModelEvent::Type::SwappedBack;
    }
    EXPECT_TRUE(sentBack);
    EXPECT_FALSE(m.takesInput());
    EXPECT_TRUE(m.inMotion(0, 0));
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    EXPECT_EQ(kinds(m), board);
    EXPECT_EQ(m.rules().movesLeft, 20);
    EXPECT_EQ(m.rules().score, 0);
    // The error sound had not played before: its throttle drew nothing.
    EXPECT_EQ(m.random(), drawn);
}

TEST(ModelRules, RefusesWhatIsNoSwap) {
    CandyGameModel m(contentOf(picture({"A B A C", "D C D B", "C D C B"})), CandyRulesRandom::seeded(3));
    // The opening panel is still up.
    EXPECT_FALSE(m.swap(0, 0, 0, 1));
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    EXPECT_FALSE(m.swap(0, 0, 1, 1));   // not a neighbour
    EXPECT_FALSE(m.swap(0, 3, 0, 1));   // off the board
    EXPECT_FALSE(m.swap(-1, 0, 1, 0));  // from off the board
    EXPECT_TRUE(m.swap(0, 0, 1, 0));
}

TEST(ModelRules, ABoardWithoutAMoveIsDealtAgain) {
    CandyGameModel m(contentOf(picture({"A B C", "B C A", "C A B"})), CandyRulesRandom::seeded(9));
    ASSERT_TRUE(m.legalSwaps().empty());
    // The opening panel, then the reshuffle's shrink and deal, then the pieces grow back.
    ASSERT_TRUE(stepUntil(m, [&] { return m.started(); }));
    ASSERT_TRUE(stepUntil(m, [&] { return !m.takesInput() && !m.legalSwaps().empty(); }));
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    EXPECT_FALSE(m.legalSwaps().empty()) << kinds(m);
    EXPECT_EQ(m.rules().movesLeft, 20);
}

TEST(ModelRules, ACopyPlaysOnAsTheOriginal) {
    const BoardPicture level = picture({"A A B C D", "D C A D C", "C D C B A", "B A D C B"});
    CandyGameModel a(contentOf(level), CandyRulesRandom::seeded(4));
    ASSERT_TRUE(stepUntil(a, [&] { return a.takesInput(); }));
    CandyGameModel b = a;
    CandyGameModel c = a;
    EXPECT_TRUE(a == b);
    ASSERT_TRUE(a.swap(1, 2, -1, 0));
    ASSERT_TRUE(b.swap(1, 2, -1, 0));
    ASSERT_TRUE(c.swap(0, 0, 1, 0));
    for (int i = 0; i < 240; ++i) {
        a.step();
        b.step();
        c.step();
        ASSERT_TRUE(a == b) << "frame " << a.frame();
    }
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.rules().score, b.rules().score);
}

TEST(ModelRules, TwoLevelsLiveSideBySide) {
    const BoardPicture one = picture({"A A B C", "D C A D", "C D C B"});
    BoardPicture two = picture({"B C B D A", "A D C B D", "C B D A C", "D A B C B"});
    two.objective.condition = 12;
    CandyGameModel a(contentOf(one, 1), CandyRulesRandom::seeded(5));
    CandyGameModel b(contentOf(two, 2), CandyRulesRandom::seeded(6));
    CandyGameModel aloneA = a, aloneB = b;
    for (int i = 0; i < 400; ++i) {
        a.step();
        b.step();
    }
    for (int i = 0; i < 400; ++i) aloneA.step();
    for (int i = 0; i < 400; ++i) aloneB.step();
    EXPECT_TRUE(a == aloneA);
    EXPECT_TRUE(b == aloneB);
    EXPECT_EQ(b.rules().movesLeft, 12);
    EXPECT_EQ(a.cols(), 4);
    EXPECT_EQ(b.cols(), 5);
}

TEST(ModelRules, ATutorialScriptThatCannotBePlayedLeavesTheLevelFree) {
    struct Case {
        const char* name;
        const char* text;  // null: unreadable
        bool on;
    };
    const Case cases[] = {
        {"unreadable", nullptr, false},
        {"not JSON", "{steps", false},
        {"not an object", "[1]", false},
        {"no steps", "{}", false},
        {"no step at all", "{\"steps\": []}", false},
        {"a step that is no object", "{\"steps\": [3]}", false},
        {"a page that is no object", "{\"steps\": [{\"tapLayer\": 1}]}", false},
        {"board lines that are no array", "{\"steps\": [{\"disabledGemsArray\": \"x1\"}]}", false},
        {"a page and a board step",
         "{\"steps\": [{\"tapLayer\": {\"tutorialText\": [\"a\", \"b\"]}}, {\"disabledGemsArray\": [\"x1\", "
         "7]}]}",
         true},
    };
    for (const Case& c : cases) {
        const std::string text = c.text ? c.text : "";
        std::string fault;
        const CandyRulesTutorial t = CandyRulesTutorial::ofScript(c.text ? &text : nullptr, &fault);
        EXPECT_EQ(t.on, c.on) << c.name;
        // Without a script the level can be paused; a script keeps it from pausing until it ends.
        EXPECT_EQ(t.pauseAllowed, !c.on) << c.name;
        EXPECT_EQ(fault.empty(), c.on) << c.name;
        if (!c.on) continue;
        ASSERT_EQ(t.steps.size(), 2u);
        EXPECT_TRUE(t.steps[0].tap);
        EXPECT_EQ(t.steps[0].pages, 2);
        EXPECT_TRUE(t.steps[1].board);
        EXPECT_EQ(t.steps[1].gems, (std::vector<std::string>{"x1", ""}));
    }
}

// A board step keeps the player's hands off all but the taught pieces until the taught move has
// been made and the board has settled; a step whose swap this board does not take is left out.
TEST(ModelRules, ATutorialBoardStepTakesOnlyItsSwap) {
    const auto content = contentOf(picture({"A A B C", "D C A D", "C D C B"}));
    auto tutorialOf = [](const std::string& lines) {
        const std::string text = "{\"steps\": [{\"disabledGemsArray\": [" + lines + "]}]}";
        return CandyRulesTutorial::ofScript(&text);
    };
    CandyGameModel::Setup setup;
    setup.tutorial = tutorialOf("\"xx1x\", \"xx1x\", \"xxxx\"");
    CandyGameModel m(content, CandyRulesRandom::seeded(5), setup);
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    EXPECT_FALSE(m.tutorialEnded());
    EXPECT_FALSE(m.pauseAllowed());
    EXPECT_FALSE(m.pieceAt(1, 1).enabled);
    EXPECT_TRUE(m.pieceAt(1, 2).enabled);
    EXPECT_TRUE((m.legalSwaps() == std::vector<CandyGameModel::Swap>{{0, 2, 1, 0}}));
    // A piece out of reach is not taken up, nor is a taught piece dragged onto one.
    for (const CandyGameModel::Swap& refused :
         {CandyGameModel::Swap{1, 1, 0, 1}, CandyGameModel::Swap{1, 2, 0, 1}}) {
        ASSERT_TRUE(m.swap(refused.row, refused.col, refused.dRow, refused.dCol));
        for (int i = 0; i < 40; ++i) m.step();
        EXPECT_EQ(m.keyAt(1, 1), "C");
        EXPECT_EQ(m.rules().movesLeft, 20);
    }
    CandyGameModel::Swap taught;
    ASSERT_TRUE(m.taughtSwap(taught));
    ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput(); }));
    ASSERT_TRUE(m.swap(taught.row, taught.col, taught.dRow, taught.dCol));
    ASSERT_TRUE(stepUntil(m, [&] { return m.tutorialEnded(); }));
    EXPECT_EQ(m.rules().movesLeft, 19);
    EXPECT_TRUE(m.pauseAllowed());
    EXPECT_TRUE(m.pieceAt(1, 1).enabled);

    // Swapping (2,0) with (2,1) makes no run here: the step is left out and the script ends.
    setup.tutorial = tutorialOf("\"xxxx\", \"xxxx\", \"11xx\"");
    CandyGameModel left(content, CandyRulesRandom::seeded(5), setup);
    ASSERT_TRUE(stepUntil(left, [&] { return left.takesInput(); }));
    EXPECT_TRUE(left.tutorialEnded());
    EXPECT_TRUE(left.pieceAt(1, 1).enabled);
}

// A gift of a colour the first board lacks waits for the pieces of that colour that join the
// board: the first ones take its specials, later ones come plain, and the first board keeps its own.
TEST(ModelRules, AGiftTheFirstBoardCannotTakeGoesToNewPieces) {
    auto content = contentOf(picture({"A A B C", "D C A D", "C D C B"}));
    CandyGameModel::Setup setup;
    setup.gift = {4, GIFT_ROW, 2};  // "E": only refills bring it
    CandyGameModel m(content, CandyRulesRandom::seeded(3), setup);
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) EXPECT_EQ(m.pieceAt(r, c).skill, 1) << r << "," << c;
    const int e = content->pieceKindOf("E");
    std::vector<uint32_t> spawnedE, gifted;
    for (int swaps = 0; swaps < 6 && spawnedE.size() < 3; ++swaps) {
        ASSERT_TRUE(stepUntil(m, [&] { return m.takesInput() || m.ended(); }));
        if (m.ended()) break;
        const auto legal = m.legalSwaps();
        ASSERT_FALSE(legal.empty()) << kinds(m);
        ASSERT_TRUE(m.swap(legal.front().row, legal.front().col, legal.front().dRow, legal.front().dCol));
        bool dragged = false;  // down, onto the neighbour, up: the board is busy from there
        ASSERT_TRUE(stepUntil(m, [&] {
            dragged = dragged || !m.takesInput();
            for (const CandyModelEvent& ev : m.events()) {
                if (ev.type == CandyModelEvent::Type::Spawned && ev.value == e) spawnedE.push_back(ev.id);
                if (ev.type == CandyModelEvent::Type::BecameSpecial && ev.value == 2) gifted.push_back(ev.id);
            }
            return (dragged && m.takesInput()) || m.ended();
        }));
    }
    ASSERT_GE(spawnedE.size(), 3u) << kinds(m);
    EXPECT_EQ(gifted, std::vector<uint32_t>(spawnedE.begin(), spawnedE.begin() + 2));
}

}  // namespace
