#pragma once
// The level-play layer of one attempt at a level: it feeds the attempt's rules
// (`CandyLevelRules`: the limit, score, stars, objectives, win and lose) what the board reports,
// and draws and plays what they decide, through the heads-up display (`CandyGameHud`), the
// windows and the end-of-level bonus (`CandyLevelBonus`). It also writes the attempt's result to
// the profile.
//
// Timers are registered on this layer: the frames of the rules' state check and clock (the rules
// count their intervals; the layer's entries give them their place in the frame), the win and lose
// retries, the bonus steps and the detonation runs. Pausing the layer (win, lose) stops them all
// until a revival resumes it.
#include <string>
#include <vector>

#include "data/CandyLevelData.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "level/CandyGameHud.h"
#include "level/CandyGameServices.h"
#include "level/CandyLevelBonus.h"
#include "rules/CandyLevelRules.h"

class CandyGameScene;
class CandyGrid;
class CandyMapLayer;
class CanyGameObj;

class CandyGameLayer : public engine::Layer {
public:
    static constexpr int kTag = 963853;
    static constexpr int kIntroPanelTag = 888;

    // Where the attempt stands (shown in state dumps).
    using AttemptState = CandyLevelRules::State;
    static const char* attemptStateName(AttemptState s) { return CandyLevelRules::stateName(s); }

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
    // A flight reached an objective icon (the HUD's landing).
    void objectiveLanded(CanyGameObj* icon);
    void objectiveLanded(CandyGrid* icon);
    // The time bubble of a time piece; it adds the second two seconds when it lands.
    void addTimeAnim(const engine::Vec2& point) { hud.addTimeAnim(point); }
    // The per-frame step (called by the game scene): recovers cells of completed cell objectives.
    void update(float dt) override;

    // ---- rules --------------------------------------------------------------------------------
    void upTime(float dt);
    void CheckGameState(float dt);
    bool isMove() const;
    bool isTargetMet() const { return rules.isTargetMet(); }
    void Completed();
    void GameWin(float dt);
    void GameLose(float dt);
    void GameResurrection(engine::Node* sender);
    void addmoves(int n);
    void addTime1(int n);
    void toWinlayer();
    void refreshGold();
    // What follows the end of an attempt whose rules are `result` (these rules, or a game
    // model's): the level stops, the profile takes the result and the result's window opens.
    // `revivalDraw` (0 to 99) is the generator's draw that offers an offered revival by video.
    void recordWin(const CandyLevelRules& result);
    void recordLoss(const CandyLevelRules& result, int revivalDraw);
    // Touches, the profile's flags and what the lose step paused come back after a revival
    // (the rules' part taken by whoever holds the rules).
    void resumeAfterRevival();

    // The detonation of resting specials (the win step, and swap mode while the attempt is
    // finished).
    void RemoveExistingSkill() { bonus.RemoveExistingSkill(); }

    // ---- score and what the player sees ----------------------------------------------------------
    // The score step of a removed piece, and the bonus award of `value` at a piece.
    void showScore(CanyGameObj* piece);
    void showScore(int value, CanyGameObj* piece);
    // The objective panel at the start; its end (showTargetCallBack) starts the game.
    void showTarget() { hud.showTarget(rules.getTargetType(), rules.getScoreTarget()); }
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
    // The attempt's rules: what the state dump, the simulator and the lose screen read.
    const CandyLevelRules& getRules() const { return rules; }
    int getLevelId() const { return levelId; }
    int getMovesLeft() const { return rules.movesLeft; }
    // The board has no move and none can be made: the attempt ends as lost, saying why (a label
    // tagged kNoMoveTag).
    void noMovePossible();
    static constexpr int kNoMoveTag = 7301;
    // The attempt is ending or ended because no swap was left.
    bool getNoMoveLeft() const { return rules.noMoveLeft; }
    int getSecondsLeft() const { return rules.secondsLeft; }
    int getScore() const { return rules.score; }
    // For the lose screen: "Score 60 of 2500: 2440 to go" or "Score 850: 7 still to collect",
    // and the share of the objective met (0 to 1).
    void attemptSummary(std::string& summary, float& progress) const {
        rules.attemptSummary(summary, progress);
    }
    // How far the objective is: `done` of `need` points of score, pieces collected or cells
    // cleared, each kind counted up to its target (0 of 0 for a level without an objective).
    // The objective is met when done reaches need.
    void objectiveCount(int& done, int& need) const { rules.objectiveCount(done, need); }
    // The moves or seconds left, whichever limits the level.
    int limitLeft() const { return rules.limitLeft(); }
    int getStarCount() const { return rules.starCount; }
    bool getStarted() const { return rules.started; }
    bool getLimitReached() const { return rules.limitReached; }
    bool getLoseDeferred() const { return rules.loseDeferred; }
    bool isStarLit(int star) const { return rules.isStarLit(star); }
    AttemptState getAttemptState() const { return rules.state; }
    void setAttemptState(AttemptState s) { rules.state = s; }
    int getLevelType() const { return rules.getLevelType(); }
    int getTargetType() const { return rules.getTargetType(); }
    const std::vector<engine::RefPtr<CanyGameObj>>& getPieceTargetIcons() const { return pieceTargetIcons; }
    const std::vector<engine::RefPtr<CandyGrid>>& getCellTargetIcons() const { return cellTargetIcons; }

    // The counters as the bonus spends them, or as a scripted run or a test leaves them.
    void setMovesLeft(int v) { rules.movesLeft = v; }
    void setSecondsLeft(int v) { rules.secondsLeft = v; }
    void setScore(int v) { rules.score = v; }
    void setStarted(bool v) { rules.started = v; }
    void setLimitReached(bool v) { rules.limitReached = v; }

private:
    void scoreStep(int value, CanyGameObj* piece, bool bonus);
    // Registers or removes the frame entries of the rules' two timers as the rules start and
    // stop them, at the moment they do, so each keeps the place in the frame it always had.
    void followTimers();
    void drawTick(const CandyLevelRules::Tick& tick);
    void pauseLevel();
    void resumeLevel();
    void continueAfterRevival();
    void clearEffectPool();
    void showScreen(int screen, int tag, int z);

    int levelId = 0;
    CandyLevelRules rules;
    // the objective icons, in the order of the rules' objective entries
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
