#pragma once
// The level-play layer of one attempt at a level: the move or time limit, the score and the
// three stars, the objective counters, the periodic decision whether the level is won or lost,
// the continuation after a revival, the end-of-level bonus, and the heads-up display that shows
// all of it (top bar, objective icons and panel, pop-ups, flights, time bubble).
//
// Timers are registered on this layer: the state check every 0.5 s, the clock every 1.0 s (time
// levels), the win and lose retries, the bonus steps and the detonation runs. Pausing the layer
// (win, lose) stops them all until a revival resumes it.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "level/CandyGameServices.h"

class CandyGameScene;
class CandyGrid;
class CandyMapLayer;
class CanyGameObj;
namespace engine {
class LabelAtlas;
class ProgressTimer;
class Sprite;
namespace ui {
class LabelAtlas;
class TouchGroup;
class Widget;
}  // namespace ui
}  // namespace engine

class CandyGameLayer : public engine::Layer {
public:
    static constexpr int kTag = 963853;
    static constexpr int kIntroPanelTag = 888;

    // Where the attempt stands (shown in state dumps).
    enum class AttemptState { Intro, Playing, Bonus, Won, Lost, OfferedRevival };
    static const char* attemptStateName(AttemptState s);

    // `services`: the game scene's (its tutorial, windows and end-of-attempt listener).
    static CandyGameLayer* create(int level, CandyGameServices services = CandyGameServices());
    CandyGameLayer();
    ~CandyGameLayer() override;

    bool init(int level);
    void onExit() override;

    // ---- wiring -----------------------------------------------------------------------------
    void SetMapLayer(CandyMapLayer* mapLayer);
    void SetGameScene(CandyGameScene* scene);
    CandyMapLayer* getMapLayer() const { return mapLayer; }
    CandyGameScene* getGameScene() const { return gameScene; }

    // ---- reports from the board -------------------------------------------------------------
    void GameMove();
    void RemoveObj(CanyGameObj* piece);
    void RemoveGrid(CandyGrid* cell);
    void addTime();
    void addTimeAnim(const engine::Vec2& point);
    // The per-frame step (called by the game scene): recovers cells of completed cell objectives.
    void update(float dt) override;

    // ---- rules --------------------------------------------------------------------------------
    void upTime(float dt);
    void CheckGameState(float dt);
    bool isMove() const;
    bool isTargetMet() const;
    void Completed();
    void GameWin(float dt);
    void GameLose(float dt);
    void GameResurrection(engine::Node* sender);
    void addmoves(int n);
    void addTime1(int n);
    void toWinlayer();
    void refreshGold();

    // ---- end-of-level bonus -------------------------------------------------------------------
    void ShowShock(float dt);
    void GameOverAddSkill(const engine::Vec2& origin, int n, int mode);
    CanyGameObj* createShock();
    void upConditionNum(int i);
    void GameOverAddSkillMoveEnd(engine::Node* node, CanyGameObj* piece);
    void RemoveExistingSkill();
    void AutoRemoveExistingSkill(float dt);

    // ---- display ------------------------------------------------------------------------------
    void InitTOP();
    void InitTarget();
    void showTarget();
    void showTargetCallBack();
    void showScore(CanyGameObj* piece);
    void showScore(int value, CanyGameObj* piece);
    void moveCallback(engine::Node* node, CanyGameObj* icon);
    void gridMoveCallback(engine::Node* node, CandyGrid* icon);
    void targetComplete();
    void playTargetMusic();
    void menuCallback(engine::Node* sender, int touchEvent);

    // ---- state --------------------------------------------------------------------------------
    int getLevelId() const { return levelId; }
    int getMovesLeft() const { return movesLeft; }
    // The board has no move and none can be made: the attempt ends as lost, saying why (a label
    // tagged kNoMoveTag).
    void noMovePossible();
    static constexpr int kNoMoveTag = 7301;
    int getSecondsLeft() const { return secondsLeft; }
    int getScore() const { return score; }
    // For the lose screen: "Score 60 of 2500: 2440 to go" or "Score 850: 7 still to collect",
    // and the share of the objective met (0 to 1).
    void attemptSummary(std::string& summary, float& progress) const;
    int getStarCount() const { return starCount; }
    bool getStarted() const { return started; }
    bool getLimitReached() const { return limitReached; }
    bool getLoseDeferred() const { return loseDeferred; }
    bool isStarLit(int star) const { return star >= 1 && star <= 3 && starLit[star - 1]; }
    AttemptState getAttemptState() const { return attemptState; }
    void setAttemptState(AttemptState s) { attemptState = s; }
    int getLevelType() const { return levelType; }
    int getTargetType() const { return targetType; }
    int getBonusPending() const { return bonusPending; }
    int getBonusCount() const { return bonusCount; }
    const std::vector<engine::RefPtr<CanyGameObj>>& getPieceTargetIcons() const { return pieceTargetIcons; }
    const std::vector<engine::RefPtr<CandyGrid>>& getCellTargetIcons() const { return cellTargetIcons; }
    engine::LabelAtlas* getTurnLabel() const { return turnLabel; }
    engine::LabelAtlas* getScoreGoalLabel() const { return scoreGoalLabel; }
    engine::Node* getTargetBox() const { return targetBox; }
    float getMeterPercentage() const { return meterPercentage; }

    // Test and tool access: the counters as a scripted run would leave them.
    void setMovesLeft(int v) { movesLeft = v; }
    void setSecondsLeft(int v) { secondsLeft = v; }
    void setScore(int v) { score = v; }
    void setStarted(bool v) { started = v; }
    void setLimitReached(bool v) { limitReached = v; }

private:
    void copyObjective();
    void showTurn(int value);
    void pulseTurn(bool quick);
    void scoreStep(int value, CanyGameObj* piece, bool bonus);
    void lightStar(int star, float m, bool bonus);
    void showStarMark(int star);
    void pauseLevel();
    void resumeLevel();
    void continueAfterRevival();
    void clearEffectPool();
    void showScreen(int screen, int tag, int z);
    engine::Vec2 layerPointOf(engine::Node* node) const;
    void flyPiece(CanyGameObj* piece, CanyGameObj* icon);
    void flyCell(CandyGrid* cell, CandyGrid* icon);
    void landingPulse(engine::Node* icon, float high, float low);
    bool landOn(engine::Node* icon, int required, int& arrived);
    engine::Vec2 bonusOrigin() const;
    void explodeResting(CanyGameObj* piece);

    // rule state
    int levelId = 0;
    int movesLeft = 0;
    int secondsLeft = 0;
    int score = 0;
    int starCount = 0;
    bool started = false;
    bool limitReached = false;
    bool loseDeferred = false;
    bool starLit[3] = {false, false, false};
    AttemptState attemptState = AttemptState::Intro;
    bool noMoveLeft = false;
    // the objective copied from the level model
    int levelType = 0;
    int levelCondition = 0;
    int targetType = 0;
    int scoreTarget = 0;
    int masteryScores[3] = {0, 0, 0};
    std::vector<engine::RefPtr<CanyGameObj>> pieceTargetIcons;
    std::vector<engine::RefPtr<CandyGrid>> cellTargetIcons;

    // bonus state
    int bonusPending = 0;
    int bonusMode = 0;
    int bonusCount = 0;
    std::vector<engine::RefPtr<CanyGameObj>> bonusCandidates;

    // wiring
    CandyMapLayer* mapLayer = nullptr;
    CandyGameScene* gameScene = nullptr;
    CandyGameServices services;
    int rows = 0;
    int cols = 0;

    // display
    engine::ui::TouchGroup* topBar = nullptr;
    engine::ui::Widget* topPanel = nullptr;
    engine::LabelAtlas* turnLabel = nullptr;
    engine::ui::LabelAtlas* scoreLabel = nullptr;
    engine::ui::LabelAtlas* scoreTargetLabel = nullptr;
    engine::LabelAtlas* scoreGoalLabel = nullptr;  // the score to reach, in the objective box
    engine::ProgressTimer* starMeter = nullptr;
    float meterPercentage = 0;
    engine::Sprite* dimStars[3] = {nullptr, nullptr, nullptr};
    engine::Sprite* litStars[3] = {nullptr, nullptr, nullptr};
    engine::Node* targetBox = nullptr;
    std::vector<engine::Vec2> iconSlots;
    engine::Vec2 singleSlot;
    bool hasSlots = false;
    float layoutScale = 1;
};
