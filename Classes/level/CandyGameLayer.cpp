/*
 * Runs one attempt at a level: it keeps the score, the moves or seconds left and the objective
 * counts, and takes the attempt from the start panel to a won or lost screen. Removals and moves
 * reported from the board change the counters and are passed to the display, while a check every
 * half second compares them with the objective and the limit once the board is at rest. A met
 * objective leads through Completed and the bonus to GameWin; a spent limit leads to GameLose,
 * from which a revival can return to play. SetMapLayer must follow init, because it fills the icon
 * lists that hold the counts and starts the check.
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
#include "level/CandyStarMeter.h"
#include "match/CandyMoveMode.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "ui/CandySoundController.h"

// The switch has no default, so a compiler can warn when a new state is not handled; the "?"
// covers values outside the enumeration.
const char* CandyGameLayer::attemptStateName(AttemptState s) {
    switch (s) {
        case AttemptState::Intro:
            return "intro";
        case AttemptState::Playing:
            return "playing";
        case AttemptState::Bonus:
            return "bonus";
        case AttemptState::Won:
            return "won";
        case AttemptState::Lost:
            return "lost";
        case AttemptState::OfferedRevival:
            return "offered revival";
    }
    return "?";
}

// The layer is returned autoreleased, so the caller must add it to a parent or retain it to keep
// it alive.
CandyGameLayer* CandyGameLayer::create(int level, CandyGameServices services) {
    auto* layer = new CandyGameLayer();
    layer->services = std::move(services);
    // GameMove and menuCallback use the tutorial without a null check, so a gate has to exist even
    // when the caller supplied none.
    if (!layer->services.tutorial) layer->services.tutorial = CandyTutorialGate::create();
    layer->init(level);
    layer->autorelease();
    return layer;
}

CandyGameLayer::CandyGameLayer() = default;
CandyGameLayer::~CandyGameLayer() = default;

// ---- start of an attempt ----------------------------------------------------------------------

bool CandyGameLayer::init(int level) {
    // GameLose shows the plain lose screen when this value is above 0, so a new attempt has to
    // start from 0 to be offered a revival.
    engine::UserDefault::getInstance()->setIntegerForKey("GAME_RESURRECTION", 0);
    levelId = level;
    score = 0;
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setisGameFinished(false);
    user->setisGameCompleted(false);
    // The rules read the copied objective even when the top bar's layout is missing.
    copyObjective();
    hud.InitTOP(levelId, levelType, levelCondition);
    const CandyLevelData* model = CandyLevelData::getInstance();
    std::copy(model->masteryScores, model->masteryScores + 3, masteryScores);
    if (model->levelType == LEVEL_MOVES) {
        movesLeft = model->levelCondition;
    } else if (model->levelType == LEVEL_TIME) {
        secondsLeft = model->levelCondition;
        // The timer runs from here on, but upTime returns early until GameMove sets started, so
        // the clock first counts down after the first move.
        schedule([this](float dt) { upTime(dt); }, "upTime", 1.0f);
    }
    return true;
}

void CandyGameLayer::copyObjective() {
    const CandyLevelData* model = CandyLevelData::getInstance();
    levelType = model->levelType;
    levelCondition = model->levelCondition;
    targetType = model->targetType;
    scoreTarget = model->scoreTarget;
}

// Accepts a null board, which gives 0 rows and columns so that the grid loops do nothing.
void CandyGameLayer::SetMapLayer(CandyMapLayer* board) {
    mapLayer = board;
    rows = board ? board->getRows() : 0;
    cols = board ? board->getCols() : 0;
    // The icons must be in place before the state check starts: with an empty list a piece or cell
    // objective needs 0, has 0 done and would count as met.
    hud.InitTarget(targetType, scoreTarget, pieceTargetIcons, cellTargetIcons);
    schedule([this](float dt) { CheckGameState(dt); }, "CheckGameState", 0.5f);
}

void CandyGameLayer::SetGameScene(CandyGameScene* scene) {
    gameScene = scene;
}

// Lets go of the icons and the bonus before the base class leaves the scene; the lists hold
// counted references, so clearing them gives up this layer's hold.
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
    if (CandyLevelData::getInstance()->levelType == LEVEL_MOVES) {
        // A move can only be made with one left; the counter never shows less than 0.
        movesLeft = std::max(movesLeft - 1, 0);
        hud.showTurn(movesLeft);
        // Only marks the limit as reached. The loss is decided later by CheckGameState, so what
        // the last move sets off can still meet the objective.
        if (movesLeft <= 0) limitReached = true;
    }
    // Set on levels of either kind; on a timed level this is what lets upTime begin counting.
    started = true;
    if (!services.tutorial->getIsContinueTutorial()) services.tutorial->setIsContinueTutorial(true);
}

// Acts once and only during play. The flag it sets also makes GameLose skip the revival, and the
// objective can still be met in the 1.5 seconds before the limit is raised.
void CandyGameLayer::noMovePossible() {
    if (noMoveLeft || limitReached || attemptState != AttemptState::Playing) return;
    noMoveLeft = true;
    // The player reads why before the lose screen; no revival is offered, as more moves would
    // not help.
    scheduleOnce([this](float) { limitReached = true; }, 1.5f, "noMovePossible");
    hud.showNoMoves();
}

void CandyGameLayer::upTime(float) {
    if (!started) return;
    secondsLeft -= 1;
    hud.showTurn(secondsLeft);
    // The warning sounds on the last ten seconds, 10 down to 1, and not on 0, where the limit is
    // reached instead.
    if (secondsLeft >= 1 && secondsLeft <= 10) {
        CandySoundController::playEffect("timeWarning");
        hud.pulseTurn(false);
    }
    if (secondsLeft <= 0 && CandyLevelData::getInstance()->levelType == LEVEL_TIME) {
        hud.showTurn(secondsLeft);
        limitReached = true;
        // The clock removes itself at zero, which is why addTime1 has to schedule it again for a
        // revival.
        unschedule("upTime");
    }
}

void CandyGameLayer::addTime() {
    secondsLeft += 2;
    hud.showTurn(secondsLeft);
    hud.pulseTurn(false);
    CandySoundController::playEffect("addTime");
}

// ---- score and stars --------------------------------------------------------------------------

void CandyGameLayer::showScore(CanyGameObj* piece) {
    if (!piece) return;
    scoreStep(piece->getScore(), piece, false);
}

// For bonus awards: the value comes from the caller instead of the piece, and the stars follow
// ruleB where ordinary removals follow ruleA.
void CandyGameLayer::showScore(int value, CanyGameObj* piece) {
    scoreStep(value, piece, true);
}

void CandyGameLayer::scoreStep(int v, CanyGameObj* piece, bool bonus) {
    if (v == 0) return;
    hud.scorePopup(v, piece, bonus);
    score += v;
    hud.showScore(score, targetType == TARGET_SCORE, scoreTarget);

    // The meter is worked out from the score after this step has been added, and the rule sees the
    // stars as they were lit before it.
    const float m = CandyStarMeter::meterValue(score, masteryScores);
    const CandyStarMeter::Step step =
        bonus ? CandyStarMeter::ruleB(m, starLit) : CandyStarMeter::ruleA(m, starLit);
    if (step.showMeter) hud.showMeter(step.meter);
    const bool shownAsTheyAre[2] = {step.showStar1, step.showStar2};
    for (int star = 1; star <= 2; ++star) {
        if (!shownAsTheyAre[star - 1]) continue;
        starLit[star - 1] = true;
        hud.showStarMark(star);
    }
    // A light of 0 means no star is to be lit, otherwise it is the star's number, counted from 1.
    // The count set here is the one GameWin stores for the level.
    if (step.light) {
        starLit[step.light - 1] = true;
        starCount = step.light;
        hud.lightStar(step.light, m, bonus);
    }
}

// ---- objectives -------------------------------------------------------------------------------

void CandyGameLayer::RemoveObj(CanyGameObj* piece) {
    if (!piece) return;
    // The piece scores whatever the objective is; only the counting below is limited to piece
    // objectives.
    showScore(piece);
    if (targetType != TARGET_PIECES) return;
    for (auto& icon : pieceTargetIcons) {
        if (icon->getKey() != piece->getKey()) continue;
        if (icon->gettargetNum() - icon->gettargetNowNum() < 0) continue;
        // The count rises at removal, before the flight to the icon begins, so the win check does
        // not wait for the copy to land.
        icon->settargetNowNum2(icon->gettargetNowNum2() + 1);
        hud.flyPiece(piece, icon.get());
    }
}

// Cells bring no score here. Every icon whose key matches is counted, as the loop does not stop at
// the first.
void CandyGameLayer::RemoveGrid(CandyGrid* cell) {
    if (!cell || targetType != TARGET_CELLS) return;
    for (auto& icon : cellTargetIcons) {
        if (icon->getKind().key != cell->getKind().key) continue;
        icon->settargetNowNum2(icon->gettargetNowNum2() + 1);
        hud.flyCell(cell, icon.get());
    }
}

// Sums the objective over its kinds, capping each at its own target so that a surplus of one
// cannot stand in for another. With targets 10 and 5 and counts 14 and 3, need is 15 and done is
// 13.
void CandyGameLayer::objectiveCount(int& done, int& need) const {
    done = need = 0;
    auto count = [&](int target, int now) {
        need += std::max(0, target);
        done += std::min(std::max(0, now), std::max(0, target));
    };
    if (targetType == TARGET_SCORE) count(scoreTarget, score);
    if (targetType == TARGET_PIECES)
        for (const auto& icon : pieceTargetIcons) count(icon->gettargetNum(), icon->gettargetNowNum2());
    if (targetType == TARGET_CELLS)
        for (const auto& icon : cellTargetIcons) count(icon->gettargetNum(), icon->gettargetNowNum2());
}

void CandyGameLayer::attemptSummary(std::string& summary, float& progress) const {
    int done = 0, need = 0;
    objectiveCount(done, need);
    // Avoids dividing by zero: an objective that needs nothing is reported as complete. A score of
    // 1200 towards 3000 gives 0.4.
    progress = need > 0 ? static_cast<float>(done) / static_cast<float>(need) : 1;
    char line[160];
    if (targetType == TARGET_SCORE)
        std::snprintf(line, sizeof line, "Score %d of %d: %d to go", score, scoreTarget,
                      std::max(0, scoreTarget - score));
    else
        std::snprintf(line, sizeof line, "Score %d: %d still to %s", score, need - done,
                      targetType == TARGET_CELLS ? "clear" : "collect");
    summary = line;
}

bool CandyGameLayer::isTargetMet() const {
    // An unknown objective type would leave both sums at 0 and pass the comparison below, so it is
    // refused first.
    if (targetType != TARGET_SCORE && targetType != TARGET_PIECES && targetType != TARGET_CELLS) return false;
    int done = 0, need = 0;
    objectiveCount(done, need);
    return done >= need;
}

// Without a board or a move mode nothing can be moving, so the callers treat the level as at rest.
bool CandyGameLayer::isMove() const {
    CandyMoveMode* mode = mapLayer ? mapLayer->getMoveMode() : nullptr;
    return mode && mode->anyMotion();
}

// Once a cell objective has its full count, the cells of that kind still on the board are turned
// back to normal. Cells already being removed are left to finish, and cells whose turnsInto is "N"
// are passed over.
void CandyGameLayer::update(float) {
    if (!mapLayer || cellTargetIcons.empty()) return;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            CandyGrid* cell = mapLayer->gridAt(row, col);
            if (!cell || cell->getKind().turnsInto == "N") continue;
            for (auto& icon : cellTargetIcons) {
                if (icon->getKind().key != cell->getKind().key) continue;
                if (icon->gettargetNowNum2() < icon->gettargetNum()) continue;
                if (!cell->getIsRemoveing()) cell->recoverToNormal();
                break;
            }
        }
    }
}

// ---- state check, win and lose ----------------------------------------------------------------

void CandyGameLayer::CheckGameState(float) {
    // Nothing is judged while pieces move, as a running cascade can still add score or counts.
    if (isMove()) return;
    hud.showTurn(limitLeft());
    // The objective is tested before the limit, so meeting it with the last move or second is a
    // win.
    if (isTargetMet()) {
        Completed();
        return;
    }
    if (limitReached) {
        unschedule("CheckGameState");
        GameLose(0);
    }
}

// Reached from the state check and also from GameLose, when the objective turns out to be met
// during its delay. The completed flag set first also makes menuCallback ignore the pause button.
void CandyGameLayer::Completed() {
    CandyUserData::sharedUserData()->setisGameCompleted(true);
    attemptState = AttemptState::Bonus;
    hud.showTurn(limitLeft());
    if (mapLayer && mapLayer->getRemoveLogic()) {
        // Drops the two pieces the remove logic holds, so that no half-made selection is carried
        // into the bonus.
        mapLayer->getRemoveLogic()->setFirstObj(nullptr);
        mapLayer->getRemoveLogic()->setSecondObj(nullptr);
    }
    // Both timers stop here, otherwise the next check would complete the level again or the clock
    // would run on during the bonus.
    unschedule("CheckGameState");
    unschedule("upTime");
    hud.targetComplete();
    if (gameScene) gameScene->setTakesTouches(false);
    scheduleOnce([this](float dt) { bonus.ShowShock(dt); }, 2.5f, "ShowShock");
}

// Empties the shared pool's list and then hands it the cells and overlays now on the board,
// skipping empty places.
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

// Three nodes are paused, each by its own call; resumeLevel has to resume the same three, or a
// revived attempt stays partly frozen.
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

// Does nothing when there is no screen service or it returns no node. The screen goes on the scene
// if one is set, otherwise on this layer's parent, and kInvalidTag leaves its tag untouched.
void CandyGameLayer::showScreen(int screen, int tag, int z) {
    engine::Node* node = services.screens ? services.screens->createScreen(
                                                static_cast<CandyGameScreens::Screen>(screen), gameScene)
                                          : nullptr;
    if (!node) return;
    if (tag != engine::kInvalidTag) node->setTag(tag);
    engine::Node* parent = gameScene ? static_cast<engine::Node*>(gameScene) : getParent();
    if (parent) parent->addChild(node, z);
}

// Waits until nothing moves and no piece with a skill is left, setting off the remaining skills
// and trying again every half second, so that the score is final before it is stored.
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
    clearEffectPool();
    pauseLevel();
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setisGameFinished(true);
    const int level = user->currentLevel;
    {
        // The result lands whole or not at all: a kill between these writes must not leave a
        // score without its stars or unlock.
        engine::UserDefault::Batch result;
        user->EndGameState(1);
        user->SetLevelScore(level, score);
        user->SetLevelStarNum(level, starCount);
        user->SetUnlockLevel(level);
    }
    CandyAnalytics::setUserLevel(level);
    attemptState = AttemptState::Won;
    // With the default of 6, levels 1 to 5 go straight to the win screen. From level 6 on the
    // FiveStar screen comes first and no win event is sent here; toWinlayer sends it and opens the
    // win screen.
    if (level < engine::UserDefault::getInstance()->getIntegerForKey("HAVE_RATE_LEVEL", 6)) {
        OpJni::onEvent("win_level", "level_id", level);
        showScreen(static_cast<int>(CandyGameScreens::Screen::Win), CandyGameScene::kWinTag, 500);
    } else {
        engine::UserDefault::getInstance()->setBoolForKey("IS_FUHUO", false);
        showScreen(static_cast<int>(CandyGameScreens::Screen::FiveStar), engine::kInvalidTag, 500);
    }
    if (services.attemptEnded) services.attemptEnded(true);
}

void CandyGameLayer::toWinlayer() {
    OpJni::onEvent("win_level", "level_id", CandyUserData::sharedUserData()->currentLevel);
    showScreen(static_cast<int>(CandyGameScreens::Screen::Win), CandyGameScene::kWinTag, 500);
}

// The first call only sets loseDeferred and comes back half a second later, and later calls wait
// while pieces move. The objective is then tested once more, so a late cascade can still turn the
// loss into a win.
void CandyGameLayer::GameLose(float) {
    if (isMove() || !loseDeferred) {
        loseDeferred = true;
        scheduleOnce([this](float dt) { GameLose(dt); }, 0.5f, "GameLose");
        return;
    }
    hud.showTurn(limitLeft());
    if (isTargetMet()) {
        Completed();
        return;
    }
    CandyUserData* user = CandyUserData::sharedUserData();
    const int level = user->currentLevel;
    user->setisGameFinished(true);
    {
        engine::UserDefault::Batch result;
        user->EndGameState(2);
        user->SetLevelScore(level, score);
        const int lost = user->getLevelLoseTimes(level);
        // The stored number of losses stops at 9: a count of 8 becomes 9, and 9 is no longer
        // raised.
        if (lost <= 8) user->setLevelLoseTimes(level, lost + 1);
    }
    OpJni::onEvent("fail_level", "level_id", level);
    clearEffectPool();
    pauseLevel();

    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (store->getIntegerForKey("GAME_RESURRECTION", 0) > 0 || noMoveLeft) {
        attemptState = AttemptState::Lost;
        showScreen(static_cast<int>(CandyGameScreens::Screen::Lose), CandyGameScene::kLoseTag, 500);
    } else {
        const double r = engine::random01();
        const bool video = OpJni::callIsVideoReady();
        const bool rated = store->getBoolForKey("HAVE_RATE", false);
        bool revivalDialog;
        // An unrated player above level 3 gets the revival dialog only when a video is ready and
        // the draw allows it: 0.50 gives 50 and passes, 0.95 gives 95 and leads to the FiveStar
        // screen. Everyone else gets the dialog.
        if (!rated && level > 3) {
            revivalDialog = video && static_cast<int>(r * 100) <= 89;
        } else {
            revivalDialog = true;
        }
        attemptState = AttemptState::OfferedRevival;
        if (revivalDialog) {
            showScreen(static_cast<int>(CandyGameScreens::Screen::Resurrection),
                       CandyGameScene::kResurrectionTag, 999);
        } else {
            // GameWin stores false under this key before opening the same screen, so the value
            // tells a lost attempt from a won one.
            store->setBoolForKey("IS_FUHUO", true);
            showScreen(static_cast<int>(CandyGameScreens::Screen::FiveStar), engine::kInvalidTag, 500);
        }
    }
    // Also reported when a revival is offered, so a receiver can hear of a loss and later of
    // another end for the same attempt.
    if (services.attemptEnded) services.attemptEnded(false);
}

// Gives 3 moves on a moves level and 5 seconds on any other. The level type is read afresh from
// the model first, as it picks the branch.
void CandyGameLayer::GameResurrection(engine::Node*) {
    CandySoundController::playEffect("btnClick");
    OpJni::hiddenIcon();
    copyObjective();
    if (levelType == LEVEL_MOVES) {
        addmoves(3);
    } else {
        addTime1(5);
    }
}

void CandyGameLayer::addmoves(int n) {
    movesLeft += n;
    hud.showTurn(movesLeft);
    hud.pulseTurn(false);
    continueAfterRevival();
}

void CandyGameLayer::addTime1(int n) {
    secondsLeft += n;
    hud.showTurn(secondsLeft);
    hud.pulseTurn(false);
    CandySoundController::playEffect("addTime");
    schedule([this](float dt) { upTime(dt); }, "upTime", 1.0f);
    continueAfterRevival();
}

// What both revivals share once the extra moves or seconds are in: the state check, touches and
// the profile's flags come back and whatever the lose step paused resumes.
void CandyGameLayer::continueAfterRevival() {
    schedule([this](float dt) { CheckGameState(dt); }, "CheckGameState", 0.5f);
    if (gameScene) gameScene->setTakesTouches(true);
    CandyUserData* user = CandyUserData::sharedUserData();
    user->EndGameState(1);
    user->setisGameFinished(false);
    user->setisGameCompleted(false);
    // Has to be cleared before the layer resumes, or the next state check would send the attempt
    // straight back to GameLose.
    limitReached = false;
    hud.hideNoMoves();
    attemptState = AttemptState::Playing;
    resumeLevel();
}

// Looks for the revival dialog by its tag among the children of this layer's parent, and does
// nothing when it is not open.
void CandyGameLayer::refreshGold() {
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Node* dialog = parent->getChildByTag(CandyGameScene::kResurrectionTag);
    if (dialog && services.screens) services.screens->refreshGold(dialog);
}

// ---- the panel at the start and the pause button ------------------------------------------------

void CandyGameLayer::showTargetCallBack() {
    hud.closeTarget();
    // Only the intro may turn into play here, so a call in a later state cannot overwrite it.
    // noMovePossible ignores the board until this has happened.
    if (attemptState == AttemptState::Intro) attemptState = AttemptState::Playing;
    if (gameScene) gameScene->gameStart();
}

// Pauses on the release of the button only, and not during the tutorial, after the objective is
// met or while the objective panel is showing.
void CandyGameLayer::menuCallback(engine::Node*, int touchEvent) {
    if (touchEvent != static_cast<int>(engine::ui::TouchEventType::Ended)) return;
    if (!services.tutorial->isTutorialEnd()) return;
    if (CandyUserData::sharedUserData()->getisGameCompleted()) return;
    if (hud.isShowingTarget()) return;
    if (gameScene) gameScene->onPause();
}
