/*
 * Runs one attempt at a level: moves, removals and elapsed time go to the rules, and what the
 * rules answer goes on to the display, the profile and the result screens. The frame callbacks
 * step the rules' timers into a Tick, which drawTick shows and then turns into Completed or
 * GameLose where the rules say so. A win ends in GameWin and recordWin; a loss goes from GameLose
 * to recordLoss and can come back through GameResurrection. init has to run before SetMapLayer,
 * because it loads the rules from which the objective icons are built.
 */
#include "level/CandyGameLayer.h"

#include <algorithm>
#include <cstdio>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/CandyLevelData.h"
#include "engine/base/Random.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Widget.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "rules/CandyLevelRules.h"
#include "ui/CandySoundController.h"

// The services are moved in before init runs, and a missing tutorial gate is replaced by a default
// one, because GameMove and menuCallback use the gate without a null check. The layer comes back
// autoreleased, so a caller that wants to keep it must retain it or add it to a parent.
CandyGameLayer* CandyGameLayer::create(int level, CandyGameServices services) {
    auto* layer = new CandyGameLayer();
    layer->services = std::move(services);
    if (!layer->services.tutorial) layer->services.tutorial = CandyTutorialGate::create();
    layer->init(level);
    layer->autorelease();
    return layer;
}

CandyGameLayer::CandyGameLayer() = default;
CandyGameLayer::~CandyGameLayer() = default;

// ---- start of an attempt ----------------------------------------------------------------------

bool CandyGameLayer::init(int level) {
    // GameLose hands this stored value to rules.lose(), so a value left by an earlier attempt
    // would count against the new one.
    engine::UserDefault::getInstance()->setIntegerForKey("GAME_RESURRECTION", 0);
    levelId = level;
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setisGameFinished(false);
    user->setisGameCompleted(false);
    // The rules are replaced before the top bar is built, since the bar's level type and condition
    // are read from them.
    rules = CandyLevelRules(*CandyLevelData::getInstance());
    hud.InitTOP(levelId, rules.getLevelType(), rules.getLevelCondition());
    // The state check's frames begin with the board (SetMapLayer).
    if (rules.clockTimer().running) schedule([this](float dt) { upTime(dt); }, "upTime", 0);
    return true;
}

// A null board leaves rows and cols at 0, so the loops over the board have nothing to visit.
// InitTarget fills the two icon lists that RemoveObj and RemoveGrid later index by objective
// number.
void CandyGameLayer::SetMapLayer(CandyMapLayer* board) {
    mapLayer = board;
    rows = board ? board->getRows() : 0;
    cols = board ? board->getCols() : 0;
    hud.InitTarget(rules.getTargetType(), rules.getScoreTarget(), pieceTargetIcons, cellTargetIcons);
    if (rules.stateCheckTimer().running)
        schedule([this](float dt) { CheckGameState(dt); }, "CheckGameState", 0);
}

// Brings the two frame callbacks in line with the rules' timers. A callback is touched only when
// its timer's running flag and its scheduled state differ: a running clock that is already
// scheduled is left alone, while a stopped one that is still scheduled is taken off. Call it after
// any rules step that may start or stop a timer.
void CandyGameLayer::followTimers() {
    if (rules.clockTimer().running != isScheduled("upTime")) {
        if (rules.clockTimer().running)
            schedule([this](float dt) { upTime(dt); }, "upTime", 0);
        else
            unschedule("upTime");
    }
    if (rules.stateCheckTimer().running != isScheduled("CheckGameState")) {
        if (rules.stateCheckTimer().running)
            schedule([this](float dt) { CheckGameState(dt); }, "CheckGameState", 0);
        else
            unschedule("CheckGameState");
    }
}

void CandyGameLayer::SetGameScene(CandyGameScene* scene) {
    gameScene = scene;
}

// The cell icons are detached from their parent before the list drops its references; the piece
// icons are only released from theirs. With the cell list empty, update() returns at once.
void CandyGameLayer::onExit() {
    for (auto& icon : cellTargetIcons) {
        if (icon) icon->removeFromParent();
    }
    cellTargetIcons.clear();
    pieceTargetIcons.clear();
    bonus.clear();
    engine::Layer::onExit();
}

// ---- moves, clock, extra seconds --------------------------------------------------------------

void CandyGameLayer::GameMove() {
    if (rules.move()) hud.showTurn(rules.movesLeft);
    // A move lets a held tutorial go on.
    if (!services.tutorial->getIsContinueTutorial()) services.tutorial->setIsContinueTutorial(true);
}

// The rules decide first; when they refuse, neither the delay nor the notice starts. Otherwise the
// callback feeds frame time to the rules' delay and takes itself off once that timer has stopped.
void CandyGameLayer::noMovePossible() {
    if (!rules.noMovePossible()) return;
    // The player reads why before the lose screen; no revival is offered, as more moves would
    // not help.
    schedule(
        [this](float dt) {
            rules.stepNoMoveDelay(dt);
            if (!rules.noMoveTimer().running) unschedule("noMovePossible");
        },
        "noMovePossible", 0);
    hud.showNoMoves();
}

// One frame of the rules' clock: it counts the second itself.
void CandyGameLayer::upTime(float dt) {
    // A fresh Tick each frame keeps flags of an earlier frame from being acted on again.
    CandyLevelRules::Tick tick;
    rules.stepClock(dt, tick);
    drawTick(tick);
}

// Unlike addTime1, this neither starts the clock nor resumes the level, so it suits an attempt
// that is still being played.
void CandyGameLayer::addTime() {
    rules.addSeconds(CandyLevelRules::kTimePieceSeconds);
    hud.showTurn(rules.secondsLeft);
    hud.pulseTurn(false);
    CandySoundController::playEffect("addTime");
}

// ---- score and stars --------------------------------------------------------------------------

void CandyGameLayer::showScore(CanyGameObj* piece) {
    if (!piece) return;
    scoreStep(piece->getScore(), piece, false);
}

// An explicit value counts as a bonus award, whereas the overload above takes the piece's own
// score as an ordinary one.
void CandyGameLayer::showScore(int value, CanyGameObj* piece) {
    scoreStep(value, piece, true);
}

// Both showScore overloads end here. The rules add the value first, and if they report that
// nothing was scored, no pop-up, score or meter is drawn. The score and meter shown afterwards
// therefore already include this step.
void CandyGameLayer::scoreStep(int v, CanyGameObj* piece, bool bonus) {
    const CandyLevelRules::ScoreStep scored = rules.addScore(v, bonus);
    if (!scored.scored) return;
    hud.scorePopup(v, piece, bonus);
    hud.showScore(rules.score, rules.getTargetType() == TARGET_SCORE, rules.getScoreTarget());

    const CandyStarMeter::Step& step = scored.meter;
    if (step.showMeter) hud.showMeter(step.meter);
    if (step.showStar1) hud.showStarMark(1);
    if (step.showStar2) hud.showStarMark(2);
    // step.light is the number of the star to light, with 0 meaning none; the meter value passed
    // along is worked out from the score just updated.
    if (step.light) {
        const float m = CandyStarMeter::meterValue(rules.score, rules.getMasteryScores());
        hud.lightStar(step.light, m, bonus);
    }
}

// ---- objectives -------------------------------------------------------------------------------

void CandyGameLayer::RemoveObj(CanyGameObj* piece) {
    if (!piece) return;
    showScore(piece);
    // One piece can count for several objectives, so countPiece returns a list of indices. An
    // index is also the icon's place in pieceTargetIcons; with four icons, an objective at index 4
    // finds none and is counted without a flight.
    for (int i : rules.countPiece(piece->getKey())) {
        CanyGameObj* icon =
            i < static_cast<int>(pieceTargetIcons.size()) ? pieceTargetIcons[i].get() : nullptr;
        if (!icon) continue;
        // The icon takes the count at removal, before its copy has flown; the landing is reported
        // separately through objectiveLanded.
        icon->settargetNowNum2(rules.pieceObjectives()[i].counted);
        hud.flyPiece(piece, icon);
    }
}

void CandyGameLayer::RemoveGrid(CandyGrid* cell) {
    if (!cell) return;
    // Works as RemoveObj does, but by the cell's kind and without adding score.
    for (int i : rules.countCell(cell->getKind().key)) {
        CandyGrid* icon = i < static_cast<int>(cellTargetIcons.size()) ? cellTargetIcons[i].get() : nullptr;
        if (!icon) continue;
        icon->settargetNowNum2(rules.cellObjectives()[i].counted);
        hud.flyCell(cell, icon);
    }
}

// The icon is matched by pointer to find its objective's index, which is what the rules count
// landings by. An icon that is not in the list changes nothing.
void CandyGameLayer::objectiveLanded(CanyGameObj* icon) {
    for (size_t i = 0; i < pieceTargetIcons.size(); ++i)
        if (pieceTargetIcons[i].get() == icon) rules.pieceLanded(static_cast<int>(i));
}

void CandyGameLayer::objectiveLanded(CandyGrid* icon) {
    for (size_t i = 0; i < cellTargetIcons.size(); ++i)
        if (cellTargetIcons[i].get() == icon) rules.cellLanded(static_cast<int>(i));
}

// Without a board or a move mode this reports no motion, so callers that wait for rest are not
// held up.
bool CandyGameLayer::isMove() const {
    CandyMoveMode* mode = mapLayer ? mapLayer->getMoveMode() : nullptr;
    return mode && mode->anyMotion();
}

// Once a cell objective is met, the remaining cells of that kind turn back to normal. Cells whose
// turnsInto is "N" are passed over, and so are cells already being removed, whose removal is left
// to finish.
void CandyGameLayer::update(float) {
    if (!mapLayer || cellTargetIcons.empty()) return;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            CandyGrid* cell = mapLayer->gridAt(row, col);
            if (!cell || cell->getKind().turnsInto == "N") continue;
            if (rules.cellObjectiveMet(cell->getKind().key) && !cell->getIsRemoveing())
                cell->recoverToNormal();
        }
    }
}

// ---- state check, win and lose ----------------------------------------------------------------

// One frame of the rules' state check: it counts the half second itself.
void CandyGameLayer::CheckGameState(float dt) {
    CandyLevelRules::Tick tick;
    // Motion is passed as a function, so the rules can look at the board at the moment they need
    // the answer.
    rules.stepStateCheck(
        dt, [this] { return isMove(); }, tick);
    drawTick(tick);
}

// The label and the timers are settled before Completed or GameLose runs, because both of those
// change the rules' state and schedule callbacks of their own.
void CandyGameLayer::drawTick(const CandyLevelRules::Tick& tick) {
    if (tick.clock) {
        hud.showTurn(rules.secondsLeft);
        if (tick.timeWarning) {
            CandySoundController::playEffect("timeWarning");
            hud.pulseTurn(false);
        }
        if (tick.timeUp) hud.showTurn(rules.secondsLeft);
    }
    if (tick.checked) hud.showTurn(limitLeft());
    followTimers();
    if (tick.completed) Completed();
    if (tick.lost) GameLose(0);
}

// Reached from a tick or from GameLose when the objectives turn out to be met. The completed flag
// also makes menuCallback ignore the pause button from here on.
void CandyGameLayer::Completed() {
    CandyUserData::sharedUserData()->setisGameCompleted(true);
    rules.complete();
    hud.showTurn(limitLeft());
    if (mapLayer && mapLayer->getRemoveLogic()) {
        // Both selected pieces are dropped so that no half-made swap outlasts the end of play.
        mapLayer->getRemoveLogic()->setFirstObj(nullptr);
        mapLayer->getRemoveLogic()->setSecondObj(nullptr);
    }
    followTimers();
    hud.targetComplete();
    if (gameScene) gameScene->setTakesTouches(false);
    // The bonus starts 2.5 seconds later, after the completion effect has been started and touches
    // are off.
    scheduleOnce([this](float dt) { bonus.ShowShock(dt); }, 2.5f, "ShowShock");
}

// The pool's old remove list is emptied before this board's cells and overlays are entered; the
// other way round, the new entries would be lost. Without a board only the emptying happens.
void CandyGameLayer::clearEffectPool() {
    MyArmaturePool* pool = MyArmaturePool::SharedArmaturePool();
    pool->clearRemoveList();
    if (!mapLayer) return;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (CandyGrid* cell = mapLayer->gridAt(row, col)) pool->pushGameGridRemove(cell);
            if (CandyGameSubjoin* overlay = mapLayer->subjoinAt(row, col))
                pool->pushGameSubjoinRemove(overlay);
        }
    }
}

// The scene and the remove logic are paused separately from this layer, and resumeLevel has to
// resume the same three.
void CandyGameLayer::pauseLevel() {
    pauseSchedulerAndActions();
    if (gameScene) gameScene->pauseSchedulerAndActions();
    if (mapLayer && mapLayer->getRemoveLogic()) mapLayer->getRemoveLogic()->pauseSchedulerAndActions();
}

void CandyGameLayer::resumeLevel() {
    if (gameScene) gameScene->resumeSchedulerAndActions();
    resumeSchedulerAndActions();
    if (mapLayer && mapLayer->getRemoveLogic()) mapLayer->getRemoveLogic()->resumeSchedulerAndActions();
}

// Does nothing when there is no screen service or it returns no node. kInvalidTag leaves the
// node's tag as it was. The node goes under the scene, or under this layer's parent when no scene
// is set.
void CandyGameLayer::showScreen(int screen, int tag, int z) {
    engine::Node* node = services.screens ? services.screens->createScreen(
                                                static_cast<CandyGameScreens::Screen>(screen), gameScene)
                                          : nullptr;
    if (!node) return;
    if (tag != engine::kInvalidTag) node->setTag(tag);
    engine::Node* parent = gameScene ? static_cast<engine::Node*>(gameScene) : getParent();
    if (parent) parent->addChild(node, z);
}

// Looks again every half second until nothing moves and no piece with a skill is left. Each failed
// look calls RemoveExistingSkill, so the win is recorded only after the remaining skill pieces are
// used up.
void CandyGameLayer::GameWin(float) {
    bool resting = !isMove();
    if (resting && mapLayer) {
        for (int row = 0; row < rows && resting; ++row) {
            for (int col = 0; col < cols; ++col) {
                CanyGameObj* piece = mapLayer->pieceAt(row, col);
                if (piece && piece->getObjSkillType() != SKILL_NONE) {
                    resting = false;
                    break;
                }
            }
        }
    }
    if (!resting) {
        bonus.RemoveExistingSkill();
        scheduleOnce([this](float dt) { GameWin(dt); }, 0.5f, "GameWin");
        return;
    }
    rules.win();
    recordWin(rules);
}

void CandyGameLayer::recordWin(const CandyLevelRules& result) {
    clearEffectPool();
    pauseLevel();
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setisGameFinished(true);
    // The level comes from the profile's currentLevel, not from this layer's levelId.
    const int level = user->currentLevel;
    {
        // The result lands whole or not at all: a kill between these writes must not leave a
        // score without its stars or unlock.
        engine::UserDefault::Batch written;
        user->EndGameState(1);
        user->SetLevelScore(level, result.score);
        user->SetLevelStarNum(level, result.starCount);
        user->SetUnlockLevel(level);
    }
    CandyAnalytics::setUserLevel(level);
    // With nothing stored the limit is 6, so level 5 goes straight to the win screen and level 6
    // gets the FiveStar screen. That branch sends no "win_level" event, because toWinlayer sends
    // it together with the win screen.
    if (level < engine::UserDefault::getInstance()->getIntegerForKey("HAVE_RATE_LEVEL", 6)) {
        OpJni::onEvent("win_level", "level_id", level);
        showScreen(static_cast<int>(CandyGameScreens::Screen::Win), CandyGameScene::kWinTag, 500);
    } else {
        // recordLoss sets this flag to true before opening the same screen, so its value tells a
        // win from a loss there.
        engine::UserDefault::getInstance()->setBoolForKey("IS_FUHUO", false);
        showScreen(static_cast<int>(CandyGameScreens::Screen::FiveStar), engine::kInvalidTag, 500);
    }
    if (services.attemptEnded) services.attemptEnded(true);
}

void CandyGameLayer::toWinlayer() {
    OpJni::onEvent("win_level", "level_id", CandyUserData::sharedUserData()->currentLevel);
    showScreen(static_cast<int>(CandyGameScreens::Screen::Win), CandyGameScene::kWinTag, 500);
}

void CandyGameLayer::GameLose(float) {
    // While the rules hold the loss back, for which they are told whether pieces still move, the
    // look is repeated through a scheduled callback.
    if (!rules.loseMayProceed(isMove())) {
        // The rules count the wait; a new entry each time keeps the look's place in the frame.
        schedule(
            [this](float dt) {
                if (!rules.stepLoseRetry(dt)) return;
                // The callback comes off before the new look, which may need to schedule itself
                // again under the same key.
                unschedule("GameLose");
                GameLose(0);
            },
            "GameLose", 0);
        return;
    }
    hud.showTurn(limitLeft());
    // Objectives can be met while the loss was waiting, and the attempt is then completed instead
    // of lost.
    if (isTargetMet()) {
        Completed();
        return;
    }
    rules.lose(engine::UserDefault::getInstance()->getIntegerForKey("GAME_RESURRECTION", 0));
    // Whether the revival comes by video is a draw of the game's generator.
    const double draw = rules.state == AttemptState::Lost ? 0.0 : engine::random01();
    recordLoss(rules, static_cast<int>(draw * 100));
}

void CandyGameLayer::recordLoss(const CandyLevelRules& result, int revivalDraw) {
    CandyUserData* user = CandyUserData::sharedUserData();
    const int level = user->currentLevel;
    user->setisGameFinished(true);
    {
        engine::UserDefault::Batch written;
        user->EndGameState(2);
        user->SetLevelScore(level, result.score);
        const int lost = user->getLevelLoseTimes(level);
        // The count stops growing at 9: a stored 8 becomes 9, and a 9 is left as it is.
        if (lost <= 8) user->setLevelLoseTimes(level, lost + 1);
    }
    OpJni::onEvent("fail_level", "level_id", level);
    clearEffectPool();
    pauseLevel();

    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (result.state == AttemptState::Lost) {
        showScreen(static_cast<int>(CandyGameScreens::Screen::Lose), CandyGameScene::kLoseTag, 500);
    } else {
        const bool video = OpJni::callIsVideoReady();
        const bool rated = store->getBoolForKey("HAVE_RATE", false);
        bool revivalDialog;
        // Players who have rated, and levels up to 3, get the revival dialog whatever the draw.
        // Otherwise it needs a ready video and a draw of at most 89: on level 5 with a video
        // ready, 89 opens the dialog and 90 the FiveStar screen.
        if (!rated && level > 3) {
            revivalDialog = video && revivalDraw <= 89;
        } else {
            revivalDialog = true;
        }
        if (revivalDialog) {
            showScreen(static_cast<int>(CandyGameScreens::Screen::Resurrection),
                       CandyGameScene::kResurrectionTag, 999);
        } else {
            store->setBoolForKey("IS_FUHUO", true);
            showScreen(static_cast<int>(CandyGameScreens::Screen::FiveStar), engine::kInvalidTag, 500);
        }
    }
    if (services.attemptEnded) services.attemptEnded(false);
}

// A moves level is revived with extra moves and any other type with extra seconds; both paths join
// in continueAfterRevival.
void CandyGameLayer::GameResurrection(engine::Node*) {
    CandySoundController::playEffect("btnClick");
    OpJni::hiddenIcon();
    if (rules.getLevelType() == LEVEL_MOVES) {
        addmoves(CandyLevelRules::kRevivalMoves);
    } else {
        addTime1(CandyLevelRules::kRevivalSeconds);
    }
}

void CandyGameLayer::addmoves(int n) {
    rules.addMoves(n);
    hud.showTurn(rules.movesLeft);
    hud.pulseTurn(false);
    continueAfterRevival();
}

void CandyGameLayer::addTime1(int n) {
    rules.addSeconds(n);
    // A revival by time has to start the clock again as well as add the seconds; addmoves has no
    // such step.
    rules.startClock();
    hud.showTurn(rules.secondsLeft);
    hud.pulseTurn(false);
    CandySoundController::playEffect("addTime");
    followTimers();
    continueAfterRevival();
}

// What both revivals share once the extra moves or seconds are in: the state check, touches and
// the profile's flags come back and whatever the lose step paused resumes.
void CandyGameLayer::continueAfterRevival() {
    rules.resumeAfterRevival();
    followTimers();
    resumeAfterRevival();
}

// Undoes what recordLoss did to the running level: touches return, the end state 2 is replaced by
// 1, both profile flags are cleared, and the no-move notice goes before the paused schedulers
// resume.
void CandyGameLayer::resumeAfterRevival() {
    if (gameScene) gameScene->setTakesTouches(true);
    CandyUserData* user = CandyUserData::sharedUserData();
    user->EndGameState(1);
    user->setisGameFinished(false);
    user->setisGameCompleted(false);
    hud.hideNoMoves();
    resumeLevel();
}

// The revival dialog is looked up by its tag under this layer's parent; when it is not open,
// nothing is refreshed.
void CandyGameLayer::refreshGold() {
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Node* dialog = parent->getChildByTag(CandyGameScene::kResurrectionTag);
    if (dialog && services.screens) services.screens->refreshGold(dialog);
}

// ---- the panel at the start and the pause button ------------------------------------------------

void CandyGameLayer::showTargetCallBack() {
    hud.closeTarget();
    rules.begin();
    if (gameScene) gameScene->gameStart();
}

// Only the end of a touch counts, so one press pauses once. The button is ignored during the
// tutorial, after completion and while the objective panel is showing.
void CandyGameLayer::menuCallback(engine::Node*, int touchEvent) {
    if (touchEvent != static_cast<int>(engine::ui::TouchEventType::Ended)) return;
    if (!services.tutorial->isTutorialEnd()) return;
    if (CandyUserData::sharedUserData()->getisGameCompleted()) return;
    if (hud.isShowingTarget()) return;
    if (gameScene) gameScene->onPause();
}
