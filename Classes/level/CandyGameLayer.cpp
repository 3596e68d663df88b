#include "level/CandyGameLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "level/CandyGameScene.h"
#include "level/CandyStarMeter.h"
#include "match/CandyMoveMode.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "shell/CandySoundController.h"

namespace {
constexpr int kFlightTag = 732;
constexpr int kPulseTag = 200;
constexpr int kCountLabelTag = 100;
constexpr int kFinishedTag = 200;

void sound(const char* key) {
    CandySoundController::shareSoundController()->effectSound(key);
}

std::string number(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// What a counter shows: the digit fonts have no minus sign, and a counter below zero must never
// draw a wrong number, so it stops at 0.
std::string counter(int v) {
    return number(v < 0 ? 0 : v);
}

// Glyph cell of the item digit font and the widest a HUD number may be.
constexpr float kItemGlyphW = 32, kItemGlyphH = 48;
// The score fills the star meter's ring; objective counts stand under their icons, as wide as
// the gap between two icons allows.
constexpr float kScoreWidth = 108, kScoreScale = 0.9f;
constexpr float kCountWidth = 66, kCountScale = 1.0f;

// Scales a number label to fill `maxWidth` (at most `maxScale`), so short and long numbers both
// stay as large as their place allows.
void fitNumber(engine::Node* label, size_t digits, float maxWidth, float maxScale) {
    if (!label || digits == 0) return;
    label->setScale(std::min(maxScale, maxWidth / (kItemGlyphW * static_cast<float>(digits))));
}

engine::LabelAtlas* numberLabel(int v) {
    return engine::LabelAtlas::create(number(v), "UI/Candyfont/item_number.png", 32, 48, '0');
}

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

engine::Vec2 widgetPos(engine::ui::Widget* w) {
    return w ? w->getPosition() : engine::Vec2();
}
}  // namespace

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
    engine::UserDefault::getInstance()->setIntegerForKey("GAME_RESURRECTION", 0);
    levelId = level;
    score = 0;
    CandyUserData* user = CandyUserData::sharedUserData();
    user->setisGameFinished(false);
    user->setisGameCompleted(false);
    InitTOP();
    const CandyLevelData* model = CandyLevelData::getInstance();
    std::copy(model->masteryScores, model->masteryScores + 3, masteryScores);
    if (model->levelType == 1) {
        movesLeft = model->levelCondition;
    } else if (model->levelType == 2) {
        secondsLeft = model->levelCondition;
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

void CandyGameLayer::SetMapLayer(CandyMapLayer* board) {
    mapLayer = board;
    rows = board ? board->getRows() : 0;
    cols = board ? board->getCols() : 0;
    InitTarget();
    schedule([this](float dt) { CheckGameState(dt); }, "CheckGameState", 0.5f);
}

void CandyGameLayer::SetGameScene(CandyGameScene* scene) {
    gameScene = scene;
}

void CandyGameLayer::onExit() {
    for (auto& icon : cellTargetIcons) {
        if (icon) icon->removeFromParent();
    }
    cellTargetIcons.clear();
    pieceTargetIcons.clear();
    bonusCandidates.clear();
    engine::Layer::onExit();
}

// ---- moves, clock, extra seconds --------------------------------------------------------------

void CandyGameLayer::GameMove() {
    if (CandyLevelData::getInstance()->levelType == 1) {
        // A move can only be made with one left; the counter never shows less than 0.
        movesLeft = std::max(movesLeft - 1, 0);
        showTurn(movesLeft);
        if (movesLeft <= 0) limitReached = true;
    }
    started = true;
    if (!services.tutorial->getIsContinueTutorial()) services.tutorial->setIsContinueTutorial(true);
}

void CandyGameLayer::noMovePossible() {
    if (noMoveLeft || limitReached || attemptState != AttemptState::Playing) return;
    noMoveLeft = true;
    // The player reads why before the lose screen; no revival is offered, as more moves would
    // not help.
    scheduleOnce([this](float) { limitReached = true; }, 1.5f, "noMovePossible");
    if (!getChildByTag(kNoMoveTag)) {
        const engine::Size v = engine::Director::getInstance()->getVisibleSize();
        // A dark band across the board keeps the words readable over any pieces.
        engine::LayerColor* band = engine::LayerColor::create(engine::Color4B(40, 20, 60, 200), v.width, 140);
        band->setPosition(0, v.height / 2 - 70);
        addChild(band, 30, kNoMoveTag);
        engine::LabelTTF* reason =
            engine::LabelTTF::create("No more moves!", "fonts/VAG Rounded LT Pro Thin.ttf", 64);
        reason->setColor(engine::Color3B(255, 236, 140));
        reason->setPosition(v.width / 2, 70);
        band->addChild(reason);
    }
}

void CandyGameLayer::upTime(float) {
    if (!started) return;
    secondsLeft -= 1;
    showTurn(secondsLeft);
    if (secondsLeft >= 1 && secondsLeft <= 10) {
        sound("timeWarning");
        pulseTurn(false);
    }
    if (secondsLeft <= 0 && CandyLevelData::getInstance()->levelType == 2) {
        showTurn(secondsLeft);
        limitReached = true;
        unschedule("upTime");
    }
}

void CandyGameLayer::addTime() {
    secondsLeft += 2;
    showTurn(secondsLeft);
    pulseTurn(false);
    sound("addTime");
}

// ---- score and stars --------------------------------------------------------------------------

void CandyGameLayer::showScore(CanyGameObj* piece) {
    if (!piece) return;
    scoreStep(piece->getScore(), piece, false);
}

void CandyGameLayer::showScore(int value, CanyGameObj* piece) {
    scoreStep(value, piece, true);
}

void CandyGameLayer::scoreStep(int v, CanyGameObj* piece, bool bonus) {
    if (v == 0) return;
    // The pop-up.
    engine::LabelAtlas* pop = numberLabel(v);
    pop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pop->setPosition(piece ? layerPointOf(piece) : engine::Vec2());
    pop->setScale(bonus ? 0.7f : 0.5f);
    if (piece) {
        const unsigned c = piece->getScoreColor();
        pop->setColor(engine::Color3B(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    }
    addChild(pop, 22, 100);
    pop->runAction(engine::Sequence::create({engine::MoveBy::create(0.4f, engine::Vec2(0, 50)),
                                             engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));

    score += v;
    if (scoreLabel) {
        scoreLabel->setStringValue(counter(score));
        fitNumber(scoreLabel, counter(score).size(), kScoreWidth, kScoreScale);
    }
    if (targetType == 1 && scoreTargetLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%d", score, scoreTarget);
        scoreTargetLabel->setStringValue(text);
    }

    const float m = CandyStarMeter::meterValue(score, masteryScores);
    const CandyStarMeter::Step step =
        bonus ? CandyStarMeter::ruleB(m, starLit) : CandyStarMeter::ruleA(m, starLit);
    if (step.showMeter) {
        meterPercentage = step.meter;
        if (starMeter) starMeter->setPercentage(step.meter);
    }
    if (step.showStar1) showStarMark(1);
    if (step.showStar2) showStarMark(2);
    if (step.light) lightStar(step.light, m, bonus);
}

void CandyGameLayer::showStarMark(int star) {
    starLit[star - 1] = true;
    if (litStars[star - 1]) litStars[star - 1]->setVisible(true);
}

void CandyGameLayer::lightStar(int star, float m, bool bonus) {
    starLit[star - 1] = true;
    starCount = star;
    engine::Sprite* mark = litStars[star - 1];
    if (!mark) {
        sound("starLighten");
        return;
    }
    mark->setVisible(true);
    float wait = star == 3 ? 0.5f - (m - 49) * 0.01f : 0.5f - (m - 16) * 0.01f;
    if (wait < 0) wait = 0;
    mark->runAction(engine::Sequence::create(
        {engine::DelayTime::create(wait), engine::ScaleTo::create(0.2f, 0.8f),
         engine::ScaleTo::create(bonus ? 0.2f : 0.1f, 0.6f), engine::ScaleTo::create(0.1f, 1.0f),
         engine::CallFunc::create([] { sound("starLighten"); })}));
}

// ---- objectives -------------------------------------------------------------------------------

void CandyGameLayer::RemoveObj(CanyGameObj* piece) {
    if (!piece) return;
    showScore(piece);
    if (targetType != 2) return;
    for (auto& icon : pieceTargetIcons) {
        if (icon->getKey() != piece->getKey()) continue;
        if (icon->gettargetNum() - icon->gettargetNowNum() < 0) continue;
        icon->settargetNowNum2(icon->gettargetNowNum2() + 1);
        flyPiece(piece, icon.get());
    }
}

void CandyGameLayer::RemoveGrid(CandyGrid* cell) {
    if (!cell || targetType != 3) return;
    for (auto& icon : cellTargetIcons) {
        if (icon->getKind().key != cell->getKind().key) continue;
        icon->settargetNowNum2(icon->gettargetNowNum2() + 1);
        flyCell(cell, icon.get());
    }
}

void CandyGameLayer::attemptSummary(std::string& summary, float& progress) const {
    char line[160];
    if (targetType == 1) {
        const int left = std::max(0, scoreTarget - score);
        progress =
            scoreTarget > 0 ? std::min(1.0f, static_cast<float>(score) / static_cast<float>(scoreTarget)) : 1;
        std::snprintf(line, sizeof line, "Score %d of %d: %d to go", score, scoreTarget, left);
        summary = line;
        return;
    }
    int need = 0, done = 0;
    auto count = [&](int target, int now) {
        need += std::max(0, target);
        done += std::min(std::max(0, now), std::max(0, target));
    };
    if (targetType == 2)
        for (const auto& icon : pieceTargetIcons) count(icon->gettargetNum(), icon->gettargetNowNum2());
    if (targetType == 3)
        for (const auto& icon : cellTargetIcons) count(icon->gettargetNum(), icon->gettargetNowNum2());
    progress = need > 0 ? static_cast<float>(done) / static_cast<float>(need) : 1;
    std::snprintf(line, sizeof line, "Score %d: %d still to %s", score, need - done,
                  targetType == 3 ? "clear" : "collect");
    summary = line;
}

bool CandyGameLayer::isTargetMet() const {
    switch (targetType) {
        case 1:
            return score >= scoreTarget;
        case 2:
            for (auto& icon : pieceTargetIcons) {
                if (icon->gettargetNowNum2() < icon->gettargetNum()) return false;
            }
            return true;
        case 3:
            for (auto& icon : cellTargetIcons) {
                if (icon->gettargetNowNum2() < icon->gettargetNum()) return false;
            }
            return true;
        default:
            return false;
    }
}

bool CandyGameLayer::isMove() const {
    CandyMoveMode* mode = mapLayer ? mapLayer->getMoveMode() : nullptr;
    return mode && mode->anyMotion();
}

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
    if (isMove()) return;
    showTurn(levelType == 2 ? secondsLeft : movesLeft);
    if (isTargetMet()) {
        Completed();
        return;
    }
    if (limitReached) {
        unschedule("CheckGameState");
        GameLose(0);
    }
}

void CandyGameLayer::Completed() {
    CandyUserData::sharedUserData()->setisGameCompleted(true);
    attemptState = AttemptState::Bonus;
    showTurn(levelType == 2 ? secondsLeft : movesLeft);
    if (mapLayer && mapLayer->getRemoveLogic()) {
        mapLayer->getRemoveLogic()->setFirstObj(nullptr);
        mapLayer->getRemoveLogic()->setSecondObj(nullptr);
    }
    unschedule("CheckGameState");
    unschedule("upTime");
    targetComplete();
    if (gameScene) gameScene->setTakesTouches(false);
    scheduleOnce([this](float dt) { ShowShock(dt); }, 2.5f, "ShowShock");
}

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

void CandyGameLayer::showScreen(int screen, int tag, int z) {
    engine::Node* node = services.screens ? services.screens->createScreen(
                                                static_cast<CandyGameScreens::Screen>(screen), gameScene)
                                          : nullptr;
    if (!node) return;
    if (tag != engine::kInvalidTag) node->setTag(tag);
    engine::Node* parent = gameScene ? static_cast<engine::Node*>(gameScene) : getParent();
    if (parent) parent->addChild(node, z);
}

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
        RemoveExistingSkill();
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

void CandyGameLayer::GameLose(float) {
    if (isMove() || !loseDeferred) {
        loseDeferred = true;
        scheduleOnce([this](float dt) { GameLose(dt); }, 0.5f, "GameLose");
        return;
    }
    showTurn(levelType == 2 ? secondsLeft : movesLeft);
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
            store->setBoolForKey("IS_FUHUO", true);
            showScreen(static_cast<int>(CandyGameScreens::Screen::FiveStar), engine::kInvalidTag, 500);
        }
    }
    if (services.attemptEnded) services.attemptEnded(false);
}

void CandyGameLayer::GameResurrection(engine::Node*) {
    sound("btnClick");
    OpJni::hiddenIcon();
    copyObjective();
    if (levelType == 1) {
        addmoves(3);
    } else {
        addTime1(5);
    }
}

void CandyGameLayer::addmoves(int n) {
    movesLeft += n;
    showTurn(movesLeft);
    pulseTurn(false);
    continueAfterRevival();
}

void CandyGameLayer::addTime1(int n) {
    secondsLeft += n;
    showTurn(secondsLeft);
    pulseTurn(false);
    sound("addTime");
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
    limitReached = false;
    removeChildByTag(kNoMoveTag);
    attemptState = AttemptState::Playing;
    resumeLevel();
}

void CandyGameLayer::refreshGold() {
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Node* dialog = parent->getChildByTag(CandyGameScene::kResurrectionTag);
    if (dialog && services.screens) services.screens->refreshGold(dialog);
}

// ---- end-of-level bonus -----------------------------------------------------------------------

engine::Vec2 CandyGameLayer::bonusOrigin() const {
    const engine::Size win = visibleSize();
    const float x = turnLabel ? turnLabel->getPositionX() : win.width / 2;
    float y = win.height - 100;
    if (topPanel)
        y = topPanel->getPositionY() + topPanel->getContentSize().height * topPanel->getScaleY() - 30;
    return engine::Vec2(x, y);
}

void CandyGameLayer::ShowShock(float) {
    if (isMove()) {
        scheduleOnce([this](float dt) { ShowShock(dt); }, 0.8f, "ShowShock");
        return;
    }
    const engine::Vec2 origin = bonusOrigin();
    if (levelType == 1) {
        if (movesLeft == 0) {
            showTurn(0);
            GameWin(0);
            return;
        }
        GameOverAddSkill(origin, movesLeft, 1);
        movesLeft = 0;
        scheduleOnce([this](float dt) { ShowShock(dt); }, bonusPending * 0.2f + 3.0f, "ShowShock");
    } else if (levelType == 2) {
        if (secondsLeft <= 2) {
            secondsLeft = 0;
            showTurn(0);
            GameWin(0);
            return;
        }
        GameOverAddSkill(origin, secondsLeft / 3, 2);
        secondsLeft = 0;
        scheduleOnce([this](float dt) { ShowShock(dt); }, bonusPending * 0.2f + 2.0f, "ShowShock");
    }
}

void CandyGameLayer::GameOverAddSkill(const engine::Vec2& origin, int n, int mode) {
    bonusCandidates.clear();
    if (mapLayer) {
        for (int i = 0; i < rows * cols; ++i) {
            CanyGameObj* piece = mapLayer->pieceAt(i / cols, i % cols);
            if (!piece) continue;
            if (piece->getKind().canMatch != "Y" || piece->getKind().canBonus != "Y") continue;
            if (piece->getObjSkillType() != SKILL_NONE) continue;
            bonusCandidates.emplace_back(piece);
        }
    }
    const int count = std::max(0, std::min(n, static_cast<int>(bonusCandidates.size())));
    bonusMode = mode;
    bonusCount = count;
    bonusPending = count;
    float acc = 0;
    std::string armature = ActionData::SharedActionData()->GetObjActionByKey("LIUXING").armatureName;
    for (int i = 0; i < count; ++i) {
        engine::RefPtr<CanyGameObj> target(createShock());
        if (!target) continue;
        const engine::Vec2 goal = layerPointOf(target.get());
        const float dx = goal.x - origin.x, dy = goal.y - origin.y;
        const float d = std::sqrt(dx * dx + dy * dy) / 600.0f;
        engine::Node* flight = engine::Node::create();
        flight->setPosition(origin);
        addChild(flight, 3000);
        if (engine::Armature* meteor = engine::Armature::create(armature)) {
            meteor->getAnimation()->play("fx_liuxing_01");
            flight->addChild(meteor, 0, 999);
        }
        engine::BezierConfig bez;
        bez.controlPoint_1 = origin;
        bez.controlPoint_2 = origin.x < goal.x ? engine::Vec2(origin.x + dx * 0.2f, origin.y + dy * 0.8f)
                                               : engine::Vec2(origin.x + dx * 0.8f, origin.y + dy * 0.8f);
        bez.endPosition = goal;
        engine::RefPtr<engine::Node> holder(flight);
        flight->runAction(engine::Sequence::create(
            {engine::DelayTime::create(acc / 5.0f), engine::BezierTo::create(d * 0.8f, bez),
             engine::CallFunc::create([this, i] { upConditionNum(i); }),
             engine::CallFunc::create(
                 [this, holder, target] { GameOverAddSkillMoveEnd(holder.get(), target.get()); })}));
        acc += d;
    }
    scheduleOnce([this](float) { RemoveExistingSkill(); }, count * 0.2f + 0.6f, "BonusDetonate");
}

CanyGameObj* CandyGameLayer::createShock() {
    // Only entries that can still take a special are drawn; without one the pick fails rather
    // than drawing for ever.
    auto eligible = [](CanyGameObj* p) {
        return p && p->getKind().canMatch == "Y" && p->getObjSkillType() == SKILL_NONE;
    };
    if (std::none_of(bonusCandidates.begin(), bonusCandidates.end(),
                     [&](const engine::RefPtr<CanyGameObj>& p) { return eligible(p.get()); })) {
        return nullptr;
    }
    int index;
    do {
        index = engine::randomIndex(static_cast<int>(bonusCandidates.size()));
    } while (!eligible(bonusCandidates[index].get()));
    CanyGameObj* piece = bonusCandidates[index].get();
    piece->retain();
    bonusCandidates.erase(bonusCandidates.begin() + index);
    piece->autorelease();
    return piece;
}

void CandyGameLayer::upConditionNum(int i) {
    sound("shock");
    if (bonusMode == 1) {
        showTurn(bonusCount - i - 1 + movesLeft);
    } else {
        showTurn(5 * (bonusCount - i - 1) + secondsLeft);
    }
    pulseTurn(true);
}

void CandyGameLayer::GameOverAddSkillMoveEnd(engine::Node* node, CanyGameObj* piece) {
    // A target blasted away while its flight was under way is no longer the board's piece: its
    // skeleton may already serve another piece, which the conversion would stop mid-removal.
    const bool onBoard = piece && piece->getMapLayer() &&
                         piece->getMapLayer()->pieceAt(piece->getRow(), piece->getCol()) == piece;
    if (onBoard && !piece->getIsRemoveing()) {
        const double r = engine::random01();
        piece->ChangeObjSkillType(static_cast<int>(r * 1000) > 499 ? SKILL_V : SKILL_H);
    }
    showScore(300, piece);
    if (node) node->removeFromParent();
    bonusPending -= 1;
}

void CandyGameLayer::RemoveExistingSkill() {
    schedule([this](float dt) { AutoRemoveExistingSkill(dt); }, "AutoRemoveExistingSkill", 1.0f);
}

void CandyGameLayer::AutoRemoveExistingSkill(float) {
    if (bonusPending > 0) return;
    unschedule("AutoRemoveExistingSkill");
    if (!mapLayer) return;
    for (int i = 0; i < rows * cols; ++i) {
        CanyGameObj* piece = mapLayer->pieceAt(i / cols, i % cols);
        if (!piece || piece->getIsRemoveing()) continue;
        const int kind = piece->getObjSkillType();
        // Cross and bomb specials are detonated too: passing them over would keep the win step
        // waiting for a board without specials for ever.
        if (kind == SKILL_H || kind == SKILL_V || kind == SKILL_X || kind == SKILL_HOMOCHROMY ||
            kind == SKILL_HV || kind == SKILL_BOMB) {
            explodeResting(piece);
            return;
        }
    }
}

void CandyGameLayer::explodeResting(CanyGameObj* piece) {
    CandyRemoveLogic* logic = mapLayer->getRemoveLogic();
    if (!logic) return;
    const int row = piece->getRow(), col = piece->getCol();
    switch (piece->getObjSkillType()) {
        case SKILL_H:
            logic->ExplodeObjH(row, col);
            break;
        case SKILL_V:
            logic->ExplodeObjV(row, col);
            break;
        case SKILL_X:
            logic->ExplodeObjX(row, col);
            break;
        case SKILL_HV:
            logic->ExplodeObjHV(row, col);
            break;
        case SKILL_BOMB:
            logic->ExplodeObjBOMB(row, col, 1);
            break;
        case SKILL_HOMOCHROMY: {
            bonusCandidates.clear();
            for (int i = 0; i < rows * cols; ++i) {
                CanyGameObj* p = mapLayer->pieceAt(i / cols, i % cols);
                if (p && p->getKind().canMatch == "Y" && p->getObjSkillType() == SKILL_NONE)
                    bonusCandidates.emplace_back(p);
            }
            engine::RefPtr<CanyGameObj> target(createShock());
            logic->removeHomochromy(target.get(), piece);
            break;
        }
        default:
            break;
    }
}

// ---- display: top bar ---------------------------------------------------------------------------

void CandyGameLayer::InitTOP() {
    const engine::Size win = visibleSize();
    const float W = win.width, H = win.height;
    layoutScale = (H * 720 - W * 1280 >= 0) ? 720 / W : 1280 / H;
    targetBox = engine::Node::create();
    targetBox->setContentSize(win);
    targetBox->setAnchorPoint(engine::Vec2(0, 0));
    targetBox->setPosition(0, 0);
    // Over the top bar, under its labels.
    addChild(targetBox, 100);

    // The rules read the copied objective even when the layout is missing.
    copyObjective();
    engine::ui::Widget* root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("Game_UI.ExportJson");
    if (!root) return;
    topBar = engine::ui::TouchGroup::create();
    topBar->setTouchPriority(-1280);
    topBar->addWidget(root);
    addChild(topBar);
    engine::ui::Widget* P = topBar->getWidgetByName("Panel_game_UI");
    topPanel = P;
    const engine::Vec2 pp = widgetPos(P);

    engine::ui::Widget* moveCaption = topBar->getWidgetByName("game_move");
    engine::ui::Widget* timeCaption = topBar->getWidgetByName("game_time");
    if (levelType == 1 || levelType == 2) {
        if (moveCaption) moveCaption->setVisible(levelType == 1);
        if (timeCaption) timeCaption->setVisible(levelType == 2);
    }
    if (engine::ui::Widget* I = topBar->getWidgetByName("Image_21")) {
        const float x = I->getPositionX() - (720 - W) * 0.5f;
        const float y = pp.y - (1280 - H) * 0.5f + I->getPositionY();
        // The badge with its caption above it, and nothing of the board below.
        const engine::Size s = I->getContentSize();
        engine::ui::Widget* caption = levelType == 2 ? timeCaption : moveCaption;
        float top = y + s.height * 0.5f;
        if (caption)
            top = std::max(top, y + caption->getPositionY() - I->getPositionY() +
                                    caption->getContentSize().height * 0.5f);
        const float pad = 8;
        const engine::Rect rect(x - s.width * 0.5f - pad, y - s.height * 0.5f - pad, s.width + 2 * pad,
                                top - (y - s.height * 0.5f) + 2 * pad);
        if (levelType == 1) {
            services.tutorial->setMoveAreaRect(rect);
            CandyUserData::sharedUserData()->SetLevelMode(1);
        } else if (levelType == 2) {
            services.tutorial->setTimeAreaRect(rect);
        }
    }
    if (engine::ui::Widget* pause = topBar->getWidgetByName("btn_paused")) {
        pause->setTouchEnabled(true);
        pause->addTouchEventListener([this](engine::ui::Widget* sender, engine::ui::TouchEventType type) {
            menuCallback(sender, static_cast<int>(type));
        });
    }
    if (auto* lv = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_gameLevel"))
        lv->setStringValue(number(levelId));
    scoreLabel = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_score");
    if (scoreLabel) {
        scoreLabel->setStringValue("0");
        fitNumber(scoreLabel, 1, kScoreWidth, kScoreScale);
    }

    turnLabel =
        engine::LabelAtlas::create(number(levelCondition), "UI/Candyfont/play_moves_time.png", 52, 80, '0');
    turnLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 a = widgetPos(topBar->getWidgetByName("AtlasLabel_move"));
    turnLabel->setPosition(a.x + pp.x - (720 - W) * 0.5f, a.y + pp.y - (1280 - H) * 0.5f);
    turnLabel->setScale(0.9f);
    addChild(turnLabel, 101);

    const engine::Vec2 f = widgetPos(topBar->getWidgetByName("game_Fraction_2"));
    const engine::Vec2 m((W - 720) * 0.5f + pp.x + f.x, pp.y + f.y);
    engine::Sprite* meterBack = engine::Sprite::create("UI/Candygame/Candy_Fraction_1.png");
    meterBack->setPosition(m);
    meterBack->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(meterBack, 2);
    starMeter = engine::ProgressTimer::create(engine::Sprite::create("UI/Candygame/Candy_Fraction_2.png"));
    starMeter->setType(engine::ProgressTimerType::Radial);
    starMeter->setRotation(-87);
    starMeter->setReverseDirection(true);
    starMeter->setPercentage(0);
    starMeter->setPosition(m);
    addChild(starMeter, 2);

    static const char* dimNames[3] = {"game_1star_2", "game_2star_2", "game_3star_2"};
    static const char* hiddenNames[3] = {"game_1star", "game_2star", "game_3star"};
    for (int i = 0; i < 3; ++i) {
        const engine::Vec2 at = widgetPos(topBar->getWidgetByName(dimNames[i])) + m;
        dimStars[i] = engine::Sprite::create("UI/Candygame/Candy_star2.png");
        dimStars[i]->setPosition(at);
        dimStars[i]->setRotation(20);
        addChild(dimStars[i], 101);
        litStars[i] = engine::Sprite::create("UI/Candygame/Candy_star.png");
        litStars[i]->setPosition(at);
        litStars[i]->setRotation(20);
        litStars[i]->setVisible(false);
        addChild(litStars[i], 102);
        if (engine::ui::Widget* w = topBar->getWidgetByName(hiddenNames[i])) w->setVisible(false);
    }
    scoreTargetLabel = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_28");
    if (scoreTargetLabel) {
        scoreTargetLabel->setScale(0.45f);
        scoreTargetLabel->setVisible(false);
    }
    static const char* slotNames[4] = {"it1", "it2", "it3", "it4"};
    for (const char* name : slotNames) iconSlots.push_back(widgetPos(topBar->getWidgetByName(name)));
    singleSlot = widgetPos(topBar->getWidgetByName("muban"));
    hasSlots = true;
}

// ---- display: objective icons -----------------------------------------------------------------

void CandyGameLayer::InitTarget() {
    const engine::Size win = visibleSize();
    const float W = win.width, H = win.height, k = layoutScale;
    const engine::Vec2 pp = widgetPos(topPanel);
    // Without the layout the icons line up under the top of the screen.
    // n icons stand centred in the box, a slot's width apart.
    auto slot = [&](int i, int n) {
        const float offset = i - (n - 1) * 0.5f;
        if (hasSlots && iconSlots.size() >= 4) {
            const float mid = (iconSlots[0].x + iconSlots[3].x) * 0.5f,
                        step = iconSlots[1].x - iconSlots[0].x;
            return engine::Vec2(mid + offset * step, iconSlots[i].y) + pp;
        }
        return engine::Vec2(W * 0.5f + offset * 110, H - 90);
    };
    auto setTargetRect = [this](const engine::Rect& r) { services.tutorial->setTargetAreaRect(r); };
    // Each objective icon carries its count under it (readable, never over the picture) and,
    // hidden until the count is met, a tick in the count's place.
    auto addCountAndMark = [this](engine::Node* icon, int num, float iconScale) {
        const engine::Size s = icon->getContentSize();
        engine::LabelAtlas* count = numberLabel(num);
        count->setString(counter(num));
        // Pieces and cells draw centred on their origin.
        count->setAnchorPoint(engine::Vec2(0.5f, 1));
        count->setPosition(0, -s.height * 0.5f + 4);
        fitNumber(count, counter(num).size(), kCountWidth, kCountScale);
        count->setScale(count->getScale() / iconScale);
        icon->addChild(count, 22, kCountLabelTag);
        engine::Sprite* done = engine::Sprite::create("UI/Candygame/Candy_finish.png");
        done->setPosition(0, -s.height * 0.5f + 4 - kItemGlyphH * 0.5f / iconScale);
        done->setVisible(false);
        icon->addChild(done, 22, kFinishedTag);
    };
    // The tutorial's "Target" area: every icon with its count, or the score target.
    auto boundsOf = [](engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const float sx = n->getScaleX(), sy = n->getScaleY();
        const engine::Vec2 a = n->getAnchorPoint();
        return engine::Rect(n->getPositionX() - a.x * s.width * sx, n->getPositionY() - a.y * s.height * sy,
                            s.width * sx, s.height * sy);
    };
    auto merge = [](const engine::Rect& a, const engine::Rect& b) {
        if (a.size.width <= 0 || a.size.height <= 0) return b;
        const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
        const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    };
    auto iconsRect = [&](const auto& icons, float countDrop) {
        engine::Rect all;
        for (const auto& icon : icons) {
            const engine::Size is(icon->getContentSize().width * icon->getScale(),
                                  icon->getContentSize().height * icon->getScale());
            engine::Rect r(icon->getPositionX() - is.width * 0.5f, icon->getPositionY() - is.height * 0.5f,
                           is.width, is.height);
            r.origin.y -= countDrop;
            r.size.height += countDrop;
            all = merge(all, r);
        }
        const float pad = 6;
        return engine::Rect(all.origin.x - pad, all.origin.y - pad, all.size.width + 2 * pad,
                            all.size.height + 2 * pad);
    };
    const CandyLevelData* model = CandyLevelData::getInstance();
    if (targetType == 1) {
        // The box shows the score to reach; the progress "score:target" stands under it.
        const engine::Vec2 q(singleSlot.x * W / 720, singleSlot.y + H - k * 258);
        scoreGoalLabel =
            engine::LabelAtlas::create(counter(scoreTarget), "UI/Candyfont/play_moves_time.png", 52, 80, '0');
        scoreGoalLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        scoreGoalLabel->setPosition(q);
        scoreGoalLabel->setScale(
            std::min(0.8f, 230.0f / (52.0f * static_cast<float>(counter(scoreTarget).size()))));
        targetBox->addChild(scoreGoalLabel);
        engine::Rect area = boundsOf(scoreGoalLabel);
        if (scoreTargetLabel) {
            scoreTargetLabel->setPosition(W * 0.5f, pp.y);
            scoreTargetLabel->setTag(100);
            scoreTargetLabel->setVisible(true);
            scoreTargetLabel->setStringValue("0:" + counter(scoreTarget));
            const engine::Size ls = scoreTargetLabel->getContentSize();
            const float sc = scoreTargetLabel->getScale();
            area = merge(area, engine::Rect(W * 0.5f - ls.width * sc * 0.5f, pp.y - ls.height * sc * 0.5f,
                                            ls.width * sc, ls.height * sc));
        }
        setTargetRect(
            engine::Rect(area.origin.x - 8, area.origin.y - 6, area.size.width + 16, area.size.height + 12));
    } else if (targetType == 2) {
        // The HUD has four slots; entries past them still count towards the win, unseen.
        const int all = static_cast<int>(model->pieceTargets.size());
        const int n = std::min<int>(4, all);
        if (all > 4) {
            engine::log("level %d: more than four objective entries; the rest count but are not shown",
                        levelId);
        }
        for (int i = 0; i < all; ++i) {
            const targetNum& entry = model->pieceTargets[i];
            CanyGameObj* icon = CanyGameObj::create(0, 0, entry.key, false);
            icon->setScale(0.7f);
            icon->settargetNum(entry.num);
            targetBox->addChild(icon);
            addCountAndMark(icon, entry.num, 0.7f);
            icon->setPosition(n == 1 && hasSlots
                                  ? engine::Vec2(singleSlot.x * W / 720, singleSlot.y + H - k * 258 + 12)
                                  : slot(std::min(i, 3), n) + engine::Vec2(0, 12));
            icon->setVisible(i < 4);
            pieceTargetIcons.emplace_back(icon);
        }
        if (!pieceTargetIcons.empty()) setTargetRect(iconsRect(pieceTargetIcons, kItemGlyphH + 30));
    } else if (targetType == 3) {
        const int all = static_cast<int>(model->cellTargets.size());
        const int n = std::min<int>(4, all);
        if (all > 4) {
            engine::log("level %d: more than four objective entries; the rest count but are not shown",
                        levelId);
        }
        for (int i = 0; i < all; ++i) {
            const targetNum& entry = model->cellTargets[i];
            CandyGrid* icon =
                CandyGrid::create(-1, -1, CandyGridData::SharedGridData()->GetGridByKey(entry.key));
            const float scale = n == 1 ? 0.7f : 0.6f;
            icon->setScale(scale);
            icon->settargetNum(entry.num);
            targetBox->addChild(icon);
            addCountAndMark(icon, entry.num, scale);
            icon->setPosition((n == 1 && hasSlots ? singleSlot + pp : slot(std::min(i, 3), n)) +
                              engine::Vec2(0, 12));
            icon->setVisible(i < 4);
            cellTargetIcons.emplace_back(icon);
        }
        if (!cellTargetIcons.empty()) setTargetRect(iconsRect(cellTargetIcons, kItemGlyphH + 30));
    }
}

// ---- display: objective panel -----------------------------------------------------------------

void CandyGameLayer::showTarget() {
    const engine::Size win = visibleSize();
    const float W = win.width, H = win.height;
    engine::Sprite* panel = engine::Sprite::create("UI/Candygame/Candy_target_panel.png");
    panel->setScale(W / 720);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size ps = panel->getContentSize();
    panel->setPosition(W * 0.5f, H * 0.65f + ps.height * 0.5f);
    engine::Node* content = engine::Node::create();
    content->setAnchorPoint(engine::Vec2(0, 0));
    content->setPosition(0, 0);
    content->setContentSize(engine::Size(ps.width, ps.height * 0.55f));
    panel->addChild(content, 0, 100);
    const engine::Size cs = content->getContentSize();
    const CandyLevelData* model = CandyLevelData::getInstance();

    if (targetType == 1) {
        engine::Sprite* label = engine::Sprite::create("UI/Candygame/Candy_score.png");
        const engine::Size ls = label->getContentSize();
        label->setPosition(cs.width * 0.5f - ls.width * 0.5f, cs.height * 0.6f);
        label->setScale(0.6f);
        content->addChild(label, 22);
        engine::LabelAtlas* value = numberLabel(scoreTarget);
        value->setAnchorPoint(engine::Vec2(0, 0.5f));
        value->setPosition(label->getPositionX() + ls.width * 0.5f + 10, label->getPositionY() + 5);
        value->setScaleX(0);
        content->addChild(value, 22);
        value->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.7f), engine::ScaleTo::create(0.2f, 1.5f)}));
    } else if (targetType == 2 || targetType == 3) {
        const bool cells = targetType == 3;
        const auto& entries = cells ? model->cellTargets : model->pieceTargets;
        const int n = std::min<int>(4, static_cast<int>(entries.size()));
        const int firstX = static_cast<int>(cs.width * 0.5f - (120.0f * n - 120) / 2);
        for (int i = 0; i < n; ++i) {
            engine::Node* icon;
            if (cells) {
                icon =
                    CandyGrid::create(-1, -1, CandyGridData::SharedGridData()->GetGridByKey(entries[i].key));
            } else {
                icon = CanyGameObj::create(0, 0, entries[i].key, false);
            }
            const engine::Size s = icon->getContentSize();
            engine::LabelAtlas* count = numberLabel(entries[i].num);
            count->setAnchorPoint(engine::Vec2(1, 0.5f));
            count->setPosition(cells ? s.width * 0.45f : s.width * 0.95f,
                               cells ? -s.height * 0.3f : -s.height * 0.2f);
            count->setScale(0.7f);
            icon->addChild(count, 22);
            icon->setPosition(firstX + 120.0f * i, cs.height - s.height * 0.5f - (cells ? 10 : 0));
            icon->setScale(0);
            content->addChild(icon);
            icon->runAction(engine::Sequence::create(
                {engine::DelayTime::create(0.6f + 0.2f * i), engine::ScaleTo::create(0.2f, 1.0f)}));
        }
    }
    panel->setVisible(false);
    addChild(panel, 0, kIntroPanelTag);
    panel->runAction(engine::Sequence::create(
        {engine::Show::create(), engine::MoveBy::create(0.6f, engine::Vec2(0, -300)),
         engine::CallFunc::create([this] { playTargetMusic(); }), engine::DelayTime::create(1.2f),
         engine::MoveBy::create(0.1f, engine::Vec2(30, 0)),
         engine::MoveBy::create(0.3f, engine::Vec2(-800, 0)),
         engine::CallFunc::create([this] { showTargetCallBack(); })}));
}

void CandyGameLayer::playTargetMusic() {
    sound("showTarget");
}

void CandyGameLayer::showTargetCallBack() {
    removeChildByTag(kIntroPanelTag, true);
    sound("showTargetClose");
    if (attemptState == AttemptState::Intro) attemptState = AttemptState::Playing;
    if (gameScene) gameScene->gameStart();
}

// ---- display: labels, flights, bubble, completion -------------------------------------------------

void CandyGameLayer::showTurn(int value) {
    if (turnLabel) turnLabel->setString(counter(value));
}

void CandyGameLayer::pulseTurn(bool quick) {
    if (!turnLabel) return;
    if (quick) turnLabel->stopAllActions();
    const float t = quick ? 0.1f : 0.2f;
    turnLabel->runAction(
        engine::Sequence::create({engine::ScaleTo::create(t, 1.0f), engine::ScaleTo::create(t, 0.8f)}));
}

engine::Vec2 CandyGameLayer::layerPointOf(engine::Node* node) const {
    if (!node) return engine::Vec2();
    engine::Node* parent = node->getParent();
    if (!parent) return node->getPosition();
    return convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

void CandyGameLayer::flyPiece(CanyGameObj* piece, CanyGameObj* icon) {
    const engine::Size win = visibleSize();
    const engine::Vec2 s = layerPointOf(piece);
    const engine::Vec2 g = icon->getPosition() * targetBox->getScale() + targetBox->getPosition();
    CanyGameObj* copy = CanyGameObj::create(0, 0, icon->getKey(), false);
    copy->setPosition(s);
    addChild(copy);
    engine::BezierConfig bez;
    bez.controlPoint_1 = s;
    bez.controlPoint_2 = s.x < g.x ? engine::Vec2(s.x + (g.x - s.x) * 0.75f, s.y - 400)
                                   : engine::Vec2(s.x + (g.x - s.x) * 0.25f, s.y - 400);
    bez.endPosition = g;
    const float dx = s.x - g.x, dy = s.y - 400 - g.y;
    float t = std::sqrt(dx * dx + dy * dy) / (win.height / 1.2f);
    if (s.x < g.x && piece->getRemoveNumType() != 0) {
        t += (piece->getRemoveCount() - piece->getRemoveNum()) * 0.2f;
    } else {
        t += piece->getRemoveNum() * 0.2f;
    }
    if (t < 0) t = 0;
    engine::RefPtr<CanyGameObj> target(icon);
    engine::Action* fly = engine::Sequence::create(
        {engine::EaseSineOut::create(engine::BezierTo::create(t, bez)),
         engine::CallFuncN::create([this, target](engine::Node* n) { moveCallback(n, target.get()); })});
    fly->setTag(kFlightTag);
    copy->runAction(fly);
}

void CandyGameLayer::flyCell(CandyGrid* cell, CandyGrid* icon) {
    const engine::Size win = visibleSize();
    const engine::Vec2 s = layerPointOf(cell);
    const engine::Vec2 g = icon->getPosition() * targetBox->getScale() + targetBox->getPosition();
    CandyGrid* copy = CandyGrid::create(-1, -1, icon->getKind());
    copy->setPosition(s);
    addChild(copy);
    engine::BezierConfig bez;
    bez.controlPoint_1 = s;
    bez.controlPoint_2 = s.x < g.x ? engine::Vec2(s.x + (g.x - s.x) * 0.75f, s.y - 400)
                                   : engine::Vec2(s.x + (g.x - s.x) * 0.25f, s.y - 400);
    bez.endPosition = g;
    const float dx = s.x - g.x, dy = s.y - 400 - g.y;
    const float t = std::sqrt(dx * dx + dy * dy) / (win.height / 1.2f);
    engine::RefPtr<CandyGrid> target(icon);
    engine::Action* fly = engine::Sequence::create(
        {engine::EaseSineOut::create(engine::BezierTo::create(t, bez)),
         engine::CallFuncN::create([this, target](engine::Node* n) { gridMoveCallback(n, target.get()); })});
    fly->setTag(kFlightTag);
    copy->runAction(fly);
}

void CandyGameLayer::landingPulse(engine::Node* icon, float high, float low) {
    icon->stopAllActions();
    engine::Action* pulse =
        engine::Sequence::create({engine::ScaleTo::create(0.1f, high), engine::ScaleTo::create(0.1f, low)});
    pulse->setTag(kPulseTag);
    icon->runAction(pulse);
}

bool CandyGameLayer::landOn(engine::Node* icon, int required, int& arrived) {
    auto* label = dynamic_cast<engine::LabelAtlas*>(icon->getChildByTag(kCountLabelTag));
    if (!label) return false;
    arrived += 1;
    const int remaining = required - arrived;
    if (remaining > 0) {
        label->setString(counter(remaining));
        sound("collect");
    } else if (remaining == 0) {
        if (engine::Node* done = icon->getChildByTag(kFinishedTag)) done->setVisible(true);
        label->setVisible(false);
        sound("complete");
    }
    return true;
}

void CandyGameLayer::moveCallback(engine::Node* node, CanyGameObj* icon) {
    if (icon) {
        landingPulse(icon, 1.0f, 0.8f);
        int arrived = icon->gettargetNowNum();
        if (landOn(icon, icon->gettargetNum(), arrived)) icon->settargetNowNum(arrived);
    }
    if (auto* flying = dynamic_cast<CanyGameObj*>(node)) {
        flying->RemoveGameObj();
    } else if (node) {
        node->removeFromParent();
    }
}

void CandyGameLayer::gridMoveCallback(engine::Node* node, CandyGrid* icon) {
    if (icon) {
        landingPulse(icon, 0.85f, 0.65f);
        int arrived = icon->gettargetNowNum();
        if (landOn(icon, icon->gettargetNum(), arrived)) icon->settargetNowNum(arrived);
    }
    if (node) node->removeFromParent();
}

void CandyGameLayer::addTimeAnim(const engine::Vec2& point) {
    engine::Sprite* bubble = engine::Sprite::create("jiashiPP/jiashipaopao.png");
    bubble->setPosition(point);
    addChild(bubble, 3000);
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create("jiashiPP/jiashipaopao.plist");
    if (sparkle) {
        const engine::Size bs = bubble->getContentSize();
        sparkle->setPosition(bs.width / 2, bs.height / 2);
        sparkle->setAutoRemoveOnFinish(true);
        bubble->addChild(sparkle);
    }
    const engine::Vec2 goal = turnLabel ? turnLabel->getPosition() : point;
    const float dx = goal.x - point.x, dy = goal.y - point.y;
    const float t = std::min(std::sqrt(dx * dx + dy * dy) / 60 * 0.1f, 0.8f);
    bubble->runAction(engine::Sequence::create({engine::MoveTo::create(t, goal),
                                                engine::CallFunc::create([this] { addTime(); }),
                                                engine::RemoveSelf::create()}));
}

void CandyGameLayer::targetComplete() {
    sound("targetComplete");
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "Effects/fx_complete/fx_complete.ExportJson");
    if (engine::Armature* fx = engine::Armature::create("complete")) {
        const engine::Size win = visibleSize();
        fx->setPosition(win.width / 2, win.height / 2);
        fx->getAnimation()->play("Complete_light");
        addChild(fx, 100002);
    }
}

void CandyGameLayer::menuCallback(engine::Node*, int touchEvent) {
    if (touchEvent != static_cast<int>(engine::ui::TouchEventType::Ended)) return;
    if (!services.tutorial->isTutorialEnd()) return;
    if (CandyUserData::sharedUserData()->getisGameCompleted()) return;
    if (getChildByTag(kIntroPanelTag)) return;
    if (gameScene) gameScene->onPause();
}
