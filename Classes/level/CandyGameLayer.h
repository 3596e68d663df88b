#pragma once
// The level-play layer of one attempt at a level: the move or time limit, the score and the
// three stars, the objective counters, the periodic decision whether the level is won or lost,
// the continuation after a revival and what the attempt writes to the profile. It owns the two
// helpers that carry the rest of its job: the heads-up display that shows all of it
// (`CandyGameHud`) and the end-of-level bonus (`CandyLevelBonus`).
//
// Timers are registered on this layer: the state check every 0.5 s, the clock every 1.0 s (time
// levels), the win and lose retries, the bonus steps and the detonation runs. Pausing the layer
// (win, lose) stops them all until a revival resumes it.
#include <string>
#include <vector>

#include "data/CandyLevelData.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "level/CandyGameHud.h"
#include "level/CandyGameServices.h"
#include "level/CandyLevelBonus.h"

class CandyGameScene;
class CandyGrid;
class CandyMapLayer;
class CanyGameObj;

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
    // The time bubble of a time piece; it adds the second two seconds when it lands.
    void addTimeAnim(const engine::Vec2& point) { hud.addTimeAnim(point); }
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

    // The detonation of resting specials (the win step, and swap mode while the attempt is
    // finished).
    void RemoveExistingSkill() { bonus.RemoveExistingSkill(); }

    // ---- score and what the player sees ----------------------------------------------------------
    // The score step of a removed piece, and the bonus award of `value` at a piece.
    void showScore(CanyGameObj* piece);
    void showScore(int value, CanyGameObj* piece);
    // The objective panel at the start; its end (showTargetCallBack) starts the game.
    void showTarget() { hud.showTarget(targetType, scoreTarget); }
    void showTargetCallBack();
    // The pause button.
    void menuCallback(engine::Node* sender, int touchEvent);
    // The level's tutorial (a plain gate when the level has none).
    CandyTutorialGate& getTutorial() const { return *services.tutorial; }
    CandyGameHud& getHud() { return hud; }
    const CandyGameHud& getHud() const { return hud; }
    CandyLevelBonus& getBonus() { return bonus; }
    const CandyLevelBonus& getBonus() const { return bonus; }

    // ---- state --------------------------------------------------------------------------------
    int getLevelId() const { return levelId; }
    int getMovesLeft() const { return movesLeft; }
    // The board has no move and none can be made: the attempt ends as lost, saying why (a label
    // tagged kNoMoveTag).
    void noMovePossible();
    static constexpr int kNoMoveTag = 7301;
    // The attempt is ending or ended because no swap was left.
    bool getNoMoveLeft() const { return noMoveLeft; }
    int getSecondsLeft() const { return secondsLeft; }
    int getScore() const { return score; }
    // For the lose screen: "Score 60 of 2500: 2440 to go" or "Score 850: 7 still to collect",
    // and the share of the objective met (0 to 1).
    void attemptSummary(std::string& summary, float& progress) const;
    // How far the objective is: `done` of `need` points of score, pieces collected or cells
    // cleared, each kind counted up to its target (0 of 0 for a level without an objective).
    // The objective is met when done reaches need.
    void objectiveCount(int& done, int& need) const;
    // The moves or seconds left, whichever limits the level.
    int limitLeft() const { return levelType == LEVEL_TIME ? secondsLeft : movesLeft; }
    int getStarCount() const { return starCount; }
    bool getStarted() const { return started; }
    bool getLimitReached() const { return limitReached; }
    bool getLoseDeferred() const { return loseDeferred; }
    bool isStarLit(int star) const { return star >= 1 && star <= 3 && starLit[star - 1]; }
    AttemptState getAttemptState() const { return attemptState; }
    void setAttemptState(AttemptState s) { attemptState = s; }
    int getLevelType() const { return levelType; }
    int getTargetType() const { return targetType; }
    const std::vector<engine::RefPtr<CanyGameObj>>& getPieceTargetIcons() const { return pieceTargetIcons; }
    const std::vector<engine::RefPtr<CandyGrid>>& getCellTargetIcons() const { return cellTargetIcons; }

    // The counters as the bonus spends them, or as a scripted run or a test leaves them.
    void setMovesLeft(int v) { movesLeft = v; }
    void setSecondsLeft(int v) { secondsLeft = v; }
    void setScore(int v) { score = v; }
    void setStarted(bool v) { started = v; }
    void setLimitReached(bool v) { limitReached = v; }

private:
    void copyObjective();
    void scoreStep(int value, CanyGameObj* piece, bool bonus);
    void pauseLevel();
    void resumeLevel();
    void continueAfterRevival();
    void clearEffectPool();
    void showScreen(int screen, int tag, int z);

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

    // wiring
    CandyMapLayer* mapLayer = nullptr;
    CandyGameScene* gameScene = nullptr;
    CandyGameServices services;
    int rows = 0;
    int cols = 0;

    CandyGameHud hud{this};
    CandyLevelBonus bonus{this};
};
