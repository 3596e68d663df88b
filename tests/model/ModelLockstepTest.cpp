// The game model against the scene on the shipped content: the same level and seed build the same
// board, and the same swaps, played side by side frame by frame, give the same boards, scores,
// limits, states and random draws. On the first difference the test names the frame and the
// positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/CandyMapLayerTools.h"
#include "data/CandyConfigData.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Widget.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameModelContent.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "rules/CandyGameModel.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/CandySoundController.h"

namespace {

// The positions where the model's board and the scene's differ, and any other difference of what
// the two stand at; "" when they stand alike.
std::string difference(const CandyGameModel& model, CandyGameScene* game) {
    CandyMapLayer* board = game->getMapLayer();
    // On another screen shape the scene's pieces stand on that screen: compared on the design
    // screen, and only where they rest (a point between two cells has no exact design point).
    const bool designScreen = engine::Director::getInstance()->getVisibleSize().width == 720 &&
                              engine::Director::getInstance()->getVisibleSize().height == 1280;
    std::ostringstream out;
    if (model.rows() != board->getRows() || model.cols() != board->getCols()) {
        out << "size " << model.rows() << "x" << model.cols() << " vs " << board->getRows() << "x"
            << board->getCols();
        return out.str();
    }
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CanyGameObj* p = board->pieceAt(r, c);
            const CandyModelPiece& m = model.pieceAt(r, c);
            const bool has = m.kind >= 0;
            const std::string sceneKey = p ? p->getKey() : "";
            const int sceneSkill = p ? p->getObjSkillType() : 0, modelSkill = has ? m.skill : 0;
            const int sceneAction = p ? p->getObjActionType() : 0, modelAction = has ? m.action : 0;
            const bool sceneMotion = CandyMoveMode::isInMotion(p), modelMotion = model.inMotion(r, c);
            const engine::Vec2 at = !p             ? engine::Vec2()
                                    : designScreen ? p->getPosition()
                                                   : board->toDesign(p->getPosition());
            const bool same = at.x == m.x && at.y == m.y;
            const bool placed = !p || (designScreen ? same : sceneMotion || same);
            if (sceneKey == model.keyAt(r, c) && sceneSkill == modelSkill && sceneAction == modelAction &&
                sceneMotion == modelMotion && placed &&
                (!p || (p->getIsNeedRemove() == m.marked() && p->getIsRemoveing() == m.removing() &&
                        p->getIsEnabeled() == m.enabled)))
                continue;
            out << " (" << r << "," << c << ") scene " << sceneKey << ":" << sceneSkill << ":" << sceneAction
                << ":" << sceneMotion;
            if (p)
                out << "@" << at.x << "," << at.y << (p->getIsEnabeled() ? "" : " disabled")
                    << (p->getIsNeedRemove() ? " marked" : "") << (p->getIsRemoveing() ? " removing" : "")
                    << (p->getIsMoveing() ? " falling" : "");
            out << " model " << model.keyAt(r, c) << ":" << modelSkill << ":" << modelAction << ":"
                << modelMotion;
            if (has)
                out << "@" << m.x << "," << m.y << (m.enabled ? "" : " disabled")
                    << (m.marked() ? " marked" : "") << (m.removing() ? " removing" : "")
                    << (m.falling ? " falling" : "");
        }
    const CandyLevelRules& rules = game->getGameLayer()->getRules();
    if (rules.score != model.rules().score) out << " score " << rules.score << " vs " << model.rules().score;
    if (rules.movesLeft != model.rules().movesLeft)
        out << " moves " << rules.movesLeft << " vs " << model.rules().movesLeft;
    if (rules.secondsLeft != model.rules().secondsLeft)
        out << " seconds " << rules.secondsLeft << " vs " << model.rules().secondsLeft;
    if (rules.state != model.rules().state)
        out << " state " << CandyLevelRules::stateName(rules.state) << " vs "
            << CandyLevelRules::stateName(model.rules().state);
    // A touch the scene would take: the attempt plays, a move or second is left and the board takes it.
    const bool limitLeft = !(rules.getLevelType() == LEVEL_MOVES && rules.movesLeft < 1) &&
                           !(rules.secondsLeft < 1 && rules.movesLeft < 1);
    const bool sceneInput =
        game->isStarted() && game->getTakesTouches() && limitLeft && board->getMoveMode()->takesInput();
    if (sceneInput != model.takesInput()) out << " input " << sceneInput << " vs " << model.takesInput();
    if (CandyRulesRandom::ofProcess() != model.random()) out << " random draws differ";
    CandyTutorialManager* tutorial = CandyTutorialManager::getInstance();
    if (game->getServices().tutorial.get() == tutorial) {
        const bool pages = game->getChildByTag(CandyTutorialManager::kOverlayTag) != nullptr;
        if (tutorial->isTutorialEnd() != model.tutorialEnded() || pages != model.tutorialPageShowing() ||
            tutorial->getStepIndex() != model.tutorialStep() ||
            tutorial->isPauseTrue() != model.pauseAllowed())
            out << " tutorial step " << tutorial->getStepIndex() << (pages ? " page" : "")
                << (tutorial->isTutorialEnd() ? " ended" : "") << " vs " << model.tutorialStep()
                << (model.tutorialPageShowing() ? " page" : "") << (model.tutorialEnded() ? " ended" : "");
    }
    if (!out.str().empty()) {
        CandyMoveMode* mode = board->getMoveMode();
        out << " | scene canTouch " << mode->getCanTouch() << " reshuffling " << mode->getIsReshuffling()
            << " settled " << mode->isSettled() << " | model " << model.describe();
    }
    return out.str();
}

struct Side {
    fixture::TempDir save;
    std::unique_ptr<CandyApplication> app;
    CandyGameScene* game = nullptr;
    std::unique_ptr<CandyGameModel> model;
    int windowsOpened = 0;  // pause windows the play opened
    int tools = 0;          // the profile's stock of each tool when the attempt starts

    void open(int level, long seed, int width = 720, int height = 1280, bool withTutorial = false,
              const CandyGameModel::Gift& gift = {}) {
        // A profile in memory: the revival counter the lose step reads is this attempt's alone,
        // not a file other test programs running beside it write too.
        engine::UserDefault::setMemoryOnly(true);
        engine::UserDefault::destroyInstance();
        app = fixture::openShippedLevel(level, save.path());
        // A scene of our own: no windows, a fresh sound throttle and skeleton pool, and the
        // game's tutorial only when asked for.
        fixture::resetDirector();
        if (width != 720 || height != 1280) {
            // The screen as the program sets it up for a frame of that shape.
            engine::Director::getInstance()->runWithScene(engine::Scene::create());
            app->onSurfaceCreated((float)width, (float)height);
        }
        fixture::resetAttempt();
        if (gift.colour >= 0) {
            // The gift box's gift as the box leaves it for the board.
            CandyConfigData::GameCanGift = true;
            CandyConfigData::GameGiftCondType = gift.colour;
            CandyConfigData::GameGiftSkillType = gift.kind;
            CandyConfigData::GameGiftCount = gift.count;
            CandyConfigData::GameInitGiftFinish = false;
        }
        for (int kind = TOOL_HAMMER; kind <= TOOL_BOTTLE; ++kind)
            engine::UserDefault::getInstance()->setIntegerForKey(
                CandyConfigData::stockKeyOf(CandyConfigData::stockIdOfTool(kind)), tools);
        CandySoundController::forgetPlays();
        engine::randomSeed(seed);
        const CandyRulesRandom start = CandyRulesRandom::ofProcess();
        CandyGameServices services;
        if (withTutorial) services.tutorial = CandyTutorialManager::getInstance();
        engine::Scene* scene = CandyGameScene::createScene(level, services);
        engine::Director::getInstance()->runWithScene(scene);
        game = CandyGameScene::of(scene);
        ASSERT_NE(game, nullptr);
        auto content = CandyGameModelContent::ofScene(*game);
        ASSERT_NE(content, nullptr);
        CandyGameModel::Setup setup;
        if (withTutorial) setup.tutorial = CandyGameModelContent::tutorialOf(*services.tutorial, level);
        setup.gift = gift;
        for (int kind = TOOL_HAMMER; kind <= TOOL_BOTTLE; ++kind) setup.tools[kind] = tools;
        model = std::make_unique<CandyGameModel>(content, start, setup);
    }
    // Where a finger touches the screen for a board position (its design point on the screen).
    engine::Vec2 pointOf(int row, int col) const {
        CandyMapLayer* board = game->getMapLayer();
        return CandyGameScene::designToScreen(board->designPositionOfItem(row, col));
    }
};

uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The bot's next drag: the first legal swap, or (picking, from `pick`'s state) a legal swap or
// now and then one that does not stand, which the board sends back.
bool nextSwap(const CandyGameModel& model, uint64_t* pick, CandyGameModel::Swap& out) {
    const auto legal = model.legalSwaps();
    if (!pick) {
        if (legal.empty()) return false;
        out = legal.front();
        return true;
    }
    if (splitmix(*pick) % 4 == 0) {
        std::vector<CandyGameModel::Swap> any;
        for (int r = 0; r < model.rows(); ++r)
            for (int c = 0; c < model.cols(); ++c)
                for (int d = 0; d < 2; ++d) {
                    const int r2 = r + d, c2 = c + 1 - d;
                    if (r2 >= model.rows() || c2 >= model.cols()) continue;
                    if (model.keyAt(r, c).empty() || model.keyAt(r2, c2).empty()) continue;
                    any.push_back({r, c, d, 1 - d});
                }
        if (!any.empty()) {
            out = any[splitmix(*pick) % any.size()];
            return true;
        }
    }
    if (legal.empty()) return false;
    out = legal[splitmix(*pick) % legal.size()];
    return true;
}

// Plays up to `swaps` swaps of the bot on both sides (or until the attempt ends or `frameLimit`),
// comparing after every frame; returns the first difference with its frame, "" when none.
// `windows` times the pause window opens a few frames after a swap (mid-fall, mid-removal, or at
// rest when no swap comes) and closes a while later.
std::string playSideBySide(Side& s, int swaps, int frameLimit, uint64_t* pick, int revivals = 0,
                           int windows = 0) {
    auto* director = engine::Director::getInstance();
    int played = 0, lingered = 0, lastLift = 0, pausedUntil = 0;
    for (int frame = 0; frame < frameLimit; ++frame) {
        CandyGameModel::Swap w;
        const bool taught = s.model->taughtSwap(w);
        lingered = taught ? lingered + 1 : 0;
        bool drag = true;
        if (taught && pick && lingered < 420) {
            // The picking bot lingers on a board step (past the hint timer's interval), then drags
            // a taught piece onto one the step keeps out of reach (the board takes the touch but
            // not the swap) and a piece out of reach (the board declines the touch).
            drag = false;
            const CandyGameModel::Swap taughtOne = w;
            const int dirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
            for (const auto& d : dirs) {
                const int r = taughtOne.row + d[0], c = taughtOne.col + d[1];
                if (lingered != 200 && lingered != 300) break;
                if (r < 0 || c < 0 || r >= s.model->rows() || c >= s.model->cols()) continue;
                if (s.model->keyAt(r, c).empty() || s.model->pieceAt(r, c).enabled) continue;
                w = lingered == 200 ? CandyGameModel::Swap{taughtOne.row, taughtOne.col, d[0], d[1]}
                                    : CandyGameModel::Swap{r, c, -d[0], -d[1]};
                drag = true;
                --played;
                break;
            }
        }
        if (s.model->tutorialPageShowing() && !s.model->windowPaused()) {
            // A tap anywhere on the tutorial's page: down, then up.
            if (!s.model->tapTutorial()) return "frame " + std::to_string(frame) + ": the page takes no tap";
            director->queueTouch(engine::TouchPhase::Began, engine::Vec2(360, 640));
            director->step();
            s.model->step();
            std::string d = difference(*s.model, s.game);
            if (!d.empty()) return "frame " + std::to_string(frame) + " (tutorial tap):" + d;
            director->queueTouch(engine::TouchPhase::Ended, engine::Vec2(360, 640));
            frame += 1;
        } else if (played < swaps && s.model->takesInput() && !s.model->ended()) {
            // A board step of a tutorial is played as it teaches.
            if (drag && (taught || nextSwap(*s.model, pick, w))) {
                s.model->swap(w.row, w.col, w.dRow, w.dCol);
                ++played;
                const engine::Vec2 from = s.pointOf(w.row, w.col),
                                   to = s.pointOf(w.row + w.dRow, w.col + w.dCol);
                // Down, onto the neighbour, up: one frame each, as the model plays its drag.
                director->queueTouch(engine::TouchPhase::Began, from);
                director->step();
                s.model->step();
                std::string d = difference(*s.model, s.game);
                if (!d.empty())
                    return "frame " + std::to_string(frame) + " (swap " + std::to_string(played) + "):" + d;
                director->queueTouch(engine::TouchPhase::Moved, to);
                director->step();
                s.model->step();
                d = difference(*s.model, s.game);
                if (!d.empty()) return "frame " + std::to_string(frame + 1) + " (swap move):" + d;
                director->queueTouch(engine::TouchPhase::Ended, to);
                frame += 2;
                lastLift = frame;
            }
        }
        director->step();
        s.model->step();
        const std::string d = difference(*s.model, s.game);
        if (!d.empty())
            return "frame " + std::to_string(frame) + " after " + std::to_string(played) + " swaps:" + d;
        if (revivals > 0 && s.model->rules().state == CandyLevelRules::State::OfferedRevival) {
            // The revival window's purchase: its counter goes up and the level goes on.
            --revivals;
            engine::UserDefault* store = engine::UserDefault::getInstance();
            store->setIntegerForKey("GAME_RESURRECTION", store->getIntegerForKey("GAME_RESURRECTION", 0) + 1);
            s.game->gameResurrection();
            if (!s.model->revive()) return "frame " + std::to_string(frame) + ": no revival";
            played = std::min(played, swaps - 10);
            continue;
        }
        if (windows > 0 && !s.model->windowPaused() && frame - lastLift == 3 + (played * 17) % 50) {
            // The pause window: the scene declines it where the model does (a tutorial that
            // forbids pausing, a window already open), or they part ways from here; opened by
            // the pause button and the back key in turn.
            const bool button = windows % 2 == 0;
            const bool took =
                s.model->pause(button ? CandyGameModel::PauseBy::Button : CandyGameModel::PauseBy::BackKey);
            if (button)
                s.game->getGameLayer()->menuCallback(nullptr, (int)engine::ui::TouchEventType::Ended);
            else
                s.game->keyBackClicked();
            if (took) {
                --windows;
                ++s.windowsOpened;
                pausedUntil = frame + 40 + (played * 31) % 200;
            }
        } else if (s.model->windowPaused() && frame >= pausedUntil) {
            // The window's resume button: its click, then the level goes on.
            CandySoundController::playEffect("btnClick");
            s.game->resumeGame();
            if (!s.model->resume()) return "frame " + std::to_string(frame) + ": no resume";
        }
        if (s.model->ended()) break;
    }
    if (std::getenv("MODEL_LOCKSTEP_VERBOSE"))
        std::fprintf(stderr, "played %d swaps, %ld frames, score %d, state %s, tutorial step %d%s\n", played,
                     s.model->frame(), s.model->rules().score,
                     CandyLevelRules::stateName(s.model->rules().state), s.model->tutorialStep(),
                     s.model->tutorialEnded() ? " ended" : "");
    return "";
}

struct Case {
    int level;
    long seed;
    int swaps;
    uint64_t pick;                   // 0: the first legal swap, else the picking bot's start
    int width = 720, height = 1280;  // the scene's screen
    bool tutorial = false;           // the level's tutorial plays (its pages tapped, its swaps made)
    int revivals = 0;                // revivals taken when the attempt is lost
    int windows = 0;                 // pause windows opened over the level
    CandyGameModel::Gift gift = {};  // the gift box's gift
};

class ModelLockstep : public ::testing::TestWithParam<Case> {};

TEST_P(ModelLockstep, BuildsTheScenesFirstBoard) {
    Side s;
    s.open(GetParam().level, GetParam().seed, 720, 1280, GetParam().tutorial, GetParam().gift);
    if (HasFatalFailure()) return;
    EXPECT_EQ(difference(*s.model, s.game), "") << "level " << GetParam().level;
}

TEST_P(ModelLockstep, PlaysAsTheScene) {
    Side s;
    s.open(GetParam().level, GetParam().seed, GetParam().width, GetParam().height, GetParam().tutorial,
           GetParam().gift);
    if (HasFatalFailure()) return;
    uint64_t pick = GetParam().pick;
    EXPECT_EQ(playSideBySide(s, GetParam().swaps, 20000, pick ? &pick : nullptr, GetParam().revivals,
                             GetParam().windows),
              "")
        << "level " << GetParam().level << " seed " << GetParam().seed;
    // A tutorial was played through: its first step ran and its script came to its end.
    // The attempt ran out and was revived (two at most, as asked).
    if (GetParam().revivals) {
        EXPECT_GT(s.model->rules().revivals, 0);
    }
    // The pause window opened, each time for a while.
    if (GetParam().windows) {
        EXPECT_GT(s.windowsOpened, 1);
    }
    if (GetParam().tutorial) {
        EXPECT_TRUE(s.model->tutorialStep() > 0 && s.model->tutorialEnded());
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    // MODEL_LOCKSTEP_ALL=N: every shipped level up to N with both bots instead (a long run by hand).
    if (const char* all = std::getenv("MODEL_LOCKSTEP_ALL")) {
        for (int level = 1; level <= std::atoi(all); ++level) {
            out.push_back({level, 5, 400, 0});
            out.push_back({level, 21, 400, (uint64_t)level * 7919});
        }
        return out;
    }
    for (int level = 1; level <= 20; ++level) out.push_back({level, 5, 200, 0});
    for (int level : {34, 41, 58, 64, 86}) out.push_back({level, 5, 200, 0});
    out.push_back({1, 11, 200, 0});
    out.push_back({3, 12, 200, 0});
    // The picking bot: other swaps, swaps sent back, other specials and combinations.
    for (int level : {1, 2, 3, 7, 10, 13, 20, 34, 58, 64, 86})
        out.push_back({level, 21, 200, (uint64_t)level * 7919});
    // The scene on a tall phone and on a screen lying on its side times the rules as on the design
    // screen, so the model (always on the design screen) plays its game there too.
    for (int level : {3, 7, 10}) {
        out.push_back({level, 31, 200, (uint64_t)level * 104729, 390, 844});
        out.push_back({level, 31, 200, (uint64_t)level * 104729, 1280, 720});
    }
    // The levels with a tutorial, played through it: its pages tapped, its taught swaps made (a
    // step whose swap this board does not take is left out), then the bot.
    for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 21, 24})
        out.push_back({level, 5, 60, 0, 720, 1280, true});
    // The picking bot also waits on each board step past the hint interval and tries a piece it
    // keeps out of reach.
    for (int level : {2, 4, 7, 13}) out.push_back({level, 21, 60, (uint64_t)level * 7919, 720, 1280, true});
    // Revivals after the moves or the seconds have run out; a second loss offers none.
    for (int level : {1, 3, 6, 7}) out.push_back({level, 5, 400, 0, 720, 1280, false, 2});
    // A time level whose bot stops after three swaps: the clock runs out, the revival's seconds
    // run with the clock started again.
    out.push_back({18, 5, 3, 0, 720, 1280, false, 2});
    // The pause window over falls, removals, specials and the hint timer, on move levels and a
    // time level (its clock stands too); on a tutorial level the script forbids it until its end.
    for (int level : {3, 7, 18, 34}) out.push_back({level, 5, 60, 0, 720, 1280, false, 0, 6});
    out.push_back({10, 21, 60, (uint64_t)10 * 7919, 720, 1280, false, 0, 6});
    out.push_back({2, 5, 60, 0, 720, 1280, true, 0, 6});
    // The gift box's gifts: specials drawn among the first board's pieces of a colour, colour
    // balls drawn onto its random positions (on a tutorial level, off its first step's pieces).
    out.push_back({5, 5, 200, 0, 720, 1280, false, 0, 0, {0, GIFT_ROW, 3}});
    out.push_back({12, 21, 200, (uint64_t)12 * 7919, 720, 1280, false, 0, 0, {1, GIFT_COLUMN, 2}});
    out.push_back({57, 5, 200, 0, 720, 1280, false, 0, 0, {4, GIFT_DIAGONAL, 3}});
    out.push_back({9, 5, 200, 0, 720, 1280, false, 0, 0, {0, GIFT_COLOUR_BALL, 2}});
    out.push_back({4, 5, 60, 0, 720, 1280, true, 0, 0, {2, GIFT_COLOUR_BALL, 2}});
    out.push_back({7, 5, 60, 0, 720, 1280, true, 0, 0, {3, GIFT_ROW, 3}});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ModelLockstep, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& i) {
        return "level" + std::to_string(i.param.level) + "_seed" + std::to_string(i.param.seed) +
               (i.param.pick ? "_picking" : "") +
               (i.param.width != 720 || i.param.height != 1280
                    ? "_" + std::to_string(i.param.width) + "x" + std::to_string(i.param.height)
                    : "") +
               (i.param.tutorial ? "_tutorial" : "") + (i.param.revivals ? "_revived" : "") +
               (i.param.windows ? "_windows" : "") +
               (i.param.gift.colour >= 0 ? "_gift" + std::to_string(i.param.gift.kind) : "");
    });

// ---- the props bar's tools -------------------------------------------------------------------------

// The profile's stock of a tool, as the scene keeps it.
int sceneStock(int kind) {
    return engine::UserDefault::getInstance()->getIntegerForKey(
        CandyConfigData::stockKeyOf(CandyConfigData::stockIdOfTool(kind)), 0);
}

// One frame on both sides, the scene's touch (if any) queued first; the difference, "" when none.
std::string stepBoth(Side& s, const char* what, int frame) {
    engine::Director::getInstance()->step();
    s.model->step();
    const std::string d = difference(*s.model, s.game);
    return d.empty() ? "" : std::string(what) + " frame " + std::to_string(frame) + ":" + d;
}

// A drag of tool `kind` from its props-bar button to (row, col) on the scene: down on the button,
// then up where the board aims the carried tool at that position's cell.
void dragToolOnScene(Side& s, int kind, int row, int col, engine::TouchPhase phase) {
    CandyMapLayer* board = s.game->getMapLayer();
    engine::Node* button = nullptr;
    for (engine::Node* b : board->getPropsBar()->getChildren())
        if (CandyMapLayerTools::kindOf(b) == kind) button = b;
    ASSERT_NE(button, nullptr);
    if (phase == engine::TouchPhase::Began) {
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        engine::Director::getInstance()->queueTouch(phase, at);
        return;
    }
    CandyGrid* cell = board->gridAt(row, col);
    ASSERT_NE(cell, nullptr);
    const engine::Size size = cell->getContentSize(), bs = button->getContentSize();
    const engine::Vec2 centre = cell->getParent()->convertToWorldSpace(
        cell->getPosition() + engine::Vec2(size.width / 2, size.height / 2));
    // The board aims a quarter button right and half a button up of the finger, 20 below it.
    engine::Director::getInstance()->queueTouch(phase,
                                                centre - engine::Vec2(bs.width / 4, bs.height / 2 - 20));
}

// A position near the board's middle whose piece a tool takes.
bool toolTarget(const CandyGameModel& m, int& row, int& col) {
    for (int d = 0; d < m.rows() + m.cols(); ++d)
        for (int r = 0; r < m.rows(); ++r)
            for (int c = 0; c < m.cols(); ++c) {
                if (std::abs(r - m.rows() / 2) + std::abs(c - m.cols() / 2) != d) continue;
                const CandyModelPiece& p = m.pieceAt(r, c);
                if (p.kind >= 0 && m.content().pieceKinds[p.kind].canBecomeSpecial) {
                    row = r;
                    col = c;
                    return true;
                }
            }
    return false;
}

struct ToolCase {
    int level;
    long seed;
    int kind;    // a ToolKind
    int before;  // swaps of the bot before the tool
};

class ModelTools : public ::testing::TestWithParam<ToolCase> {};

// Each tool mid-level: refused while the board moves after a swap (the scene's bar takes no touch
// then either), then dropped at rest; both sides go on frame by frame through its effect, the
// removals and refill it starts, and spend the same stock.
TEST_P(ModelTools, PlaysAsTheScene) {
    const ToolCase& tc = GetParam();
    Side s;
    s.tools = 2;
    s.open(tc.level, tc.seed);
    if (HasFatalFailure()) return;
    ASSERT_EQ(playSideBySide(s, tc.before, 900, nullptr), "");
    int frame = 0;
    auto settle = [&]() -> std::string {
        for (int i = 0; i < 1200 && !s.model->takesInput(); ++i) {
            const std::string d = stepBoth(s, "settling", frame++);
            if (!d.empty()) return d;
        }
        return s.model->takesInput() ? "" : "the board never settles";
    };
    ASSERT_EQ(settle(), "");
    CandyGameModel::Swap w;
    ASSERT_TRUE(s.model->legalSwaps().size() > 0);
    w = s.model->legalSwaps().front();
    // A swap, then the tool while its pieces move: the bar declines the touch.
    ASSERT_TRUE(s.model->swap(w.row, w.col, w.dRow, w.dCol));
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, s.pointOf(w.row, w.col));
    ASSERT_EQ(stepBoth(s, "swap down", frame++), "");
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Moved,
                                                s.pointOf(w.row + w.dRow, w.col + w.dCol));
    ASSERT_EQ(stepBoth(s, "swap move", frame++), "");
    engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended,
                                                s.pointOf(w.row + w.dRow, w.col + w.dCol));
    ASSERT_EQ(stepBoth(s, "swap up", frame++), "");
    int row = 0, col = 0;
    ASSERT_TRUE(toolTarget(*s.model, row, col));
    EXPECT_FALSE(s.model->useTool(tc.kind, row, col));
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Began);
    ASSERT_EQ(stepBoth(s, "busy tool down", frame++), "");
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Ended);
    ASSERT_EQ(stepBoth(s, "busy tool up", frame++), "");
    EXPECT_EQ(sceneStock(tc.kind), 2);
    ASSERT_EQ(settle(), "");

    // At rest: the tool is taken and dropped.
    ASSERT_TRUE(toolTarget(*s.model, row, col));
    ASSERT_TRUE(s.model->useTool(tc.kind, row, col));
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Began);
    ASSERT_EQ(stepBoth(s, "tool down", frame++), "");
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Ended);
    ASSERT_EQ(stepBoth(s, "tool up", frame++), "");
    bool used = false;
    for (const CandyModelEvent& e : s.model->events())
        if (e.type == CandyModelEvent::Type::ToolUsed && e.value == tc.kind && e.row == row && e.col == col)
            used = e.row2 == 1;
    EXPECT_TRUE(used) << "no ToolUsed event";
    EXPECT_TRUE(s.model->toolBusy());
    EXPECT_FALSE(s.model->takesInput());
    // The same tool again while its effect plays: the busy board declines it.
    EXPECT_FALSE(s.model->useTool(tc.kind, row, col));
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Began);
    ASSERT_EQ(stepBoth(s, "tool again down", frame++), "");
    dragToolOnScene(s, tc.kind, row, col, engine::TouchPhase::Ended);
    ASSERT_EQ(stepBoth(s, "tool again up", frame++), "");
    EXPECT_EQ(s.model->toolsLeft(tc.kind), 1);
    EXPECT_EQ(sceneStock(tc.kind), 1);
    // Its effect, the removals and the refill, to rest.
    ASSERT_EQ(settle(), "");
    EXPECT_FALSE(s.model->toolBusy());
    // And the level plays on alike.
    EXPECT_EQ(playSideBySide(s, 3, 900, nullptr), "");
}

const char* toolName(int kind) {
    static const char* names[5] = {"", "hammer", "shovel", "missile", "bottle"};
    return names[kind];
}

std::vector<ToolCase> toolCases() {
    return {{3, 5, TOOL_HAMMER, 2},   {34, 5, TOOL_HAMMER, 1}, {3, 5, TOOL_MISSILE, 2},
            {34, 5, TOOL_MISSILE, 1}, {7, 5, TOOL_SHOVEL, 2},  {58, 5, TOOL_SHOVEL, 1},
            {10, 5, TOOL_BOTTLE, 2},  {64, 5, TOOL_BOTTLE, 1}};
}

INSTANTIATE_TEST_SUITE_P(Tools, ModelTools, ::testing::ValuesIn(toolCases()),
                         [](const ::testing::TestParamInfo<ToolCase>& i) {
                             return std::string(toolName(i.param.kind)) + "_level" +
                                    std::to_string(i.param.level);
                         });

TEST(ModelRandom, DrawsAsTheProcessGenerator) {
    engine::randomSeed(12345);
    CandyRulesRandom r = CandyRulesRandom::seeded(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.random01(), engine::random01()) << "draw " << i;
    EXPECT_EQ(r, CandyRulesRandom::ofProcess());
    // Reading the process generator leaves it where it was; a copy draws on alike.
    CandyRulesRandom copy = r;
    const int drawn = copy.randomIndex(7);
    EXPECT_EQ(drawn, engine::randomIndex(7));
    EXPECT_EQ(r.randomIndex(7), drawn);
    EXPECT_EQ(r, copy);
}

}  // namespace
