#pragma once
// The layer that holds one level being played: background, board layer and level-play layer. It
// passes what the board reports on to the level rules, hands accepted touches to the board,
// pauses and resumes the level and owns the back key. Result, pause and purchase screens are
// attached to it with fixed tags.
//
// To open a level: CandyGameScene::createScene(level) returns a new engine scene whose only child
// is this layer (tag 963855); make it current with the Director. The scene owns the level's
// services (tutorial, windows, end-of-attempt listener, where leaving goes) and hands them to its
// board and its level-play layer.
#include "board/CandyBoardEvents.h"
#include "engine/scene/Layer.h"
#include "level/CandyGameServices.h"
#include "screens/CandyLevelBridge.h"

class CandyGameLayer;
class CandyMapLayer;
class CandyModelPlay;
namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class CandyGameScene : public engine::Layer, public CandyBoardEvents, public CandyLevelBridge {
public:
    static constexpr int kTag = 963855;
    static constexpr int kWinTag = 4001;
    static constexpr int kLoseTag = 4002;
    static constexpr int kPauseTag = 4003;
    static constexpr int kResurrectionTag = 88821;
    static constexpr int kBuyToolTag = 5566;
    static constexpr int kTutorialTag = 999;

    // Builds the layer for the profile's currentLevel.
    static CandyGameScene* create(CandyGameServices services = CandyGameServices::standard());
    // Sets the profile's currentLevel to `level` and wraps a new layer in a new scene (loading
    // the record tables first when nothing has loaded them yet).
    static engine::Scene* createScene(int level, CandyGameServices services = CandyGameServices::standard());
    // The layer in a scene made by createScene; nullptr for any other scene or none.
    static CandyGameScene* of(engine::Scene* scene);
    // That of the Director's running scene: the level on screen, if any.
    static CandyGameScene* running();
    // Scripts and replays give touches as design points: where they fall on the game as laid out
    // on the design screen (720 x 1280). On another screen shape a design point goes with what it
    // points at: a board point to the same spot of its cell, a point above the board keeps its
    // distance from the top, one below from the bottom, and over a window, a menu or another
    // scene from the screen's centre. The same point on the design screen.
    static engine::Vec2 designToScreen(const engine::Vec2& designPoint);
    static engine::Vec2 screenToDesign(const engine::Vec2& screenPoint);

    bool init();
    void onEnter() override;
    void onExit() override;

    void gameStart();
    bool isStarted() const { return playing; }

    // Board reports.
    void GameMove() override;
    void RemoveObj(CanyGameObj* piece) override;
    void RemoveGrid(CandyGrid* cell) override;
    void addTime() override;
    void addTimeAnim(const engine::Vec2& point) override;
    void PauseGame() override;
    void toRemoveExistingSkill() override;
    void NoMovePossible() override;
    void toBuyTool(engine::Node* propButton) override;

    void showTarget();
    void resumeGame() override;
    void onPause();

    // What the windows over the level ask of it.
    void gameResurrection() override;
    bool toWinlayer() override;
    void hideBoardMask() override;
    void emptyEffectPool() override;
    bool attemptSummary(std::string& summary, std::string& ranOut, float& progress) override;
    void leaveLevel() override;
    void attemptLost() override;
    // A window (pause, result, revival, purchase, coin prompt or reward) or the tutorial is over the
    // level: one modal window at a time, so the pause button and the back key wait. The tutorial's
    // page is left out with `withTutorialPage` false (a model plays it).
    bool windowOpen(bool withTutorialPage = true) const;

    // Whether touches reach the board (closed while the level completes, reopened by a revival).
    void setTakesTouches(bool on) { takesTouches = on; }
    bool getTakesTouches() const { return takesTouches; }

    bool ccTouchBegan(engine::Touch* touch) override;
    void ccTouchMoved(engine::Touch* touch) override;
    void ccTouchEnded(engine::Touch* touch) override;
    void ccTouchCancelled(engine::Touch* touch) override;
    void keyBackClicked() override;
    void update(float dt) override;

    int getLevel() const { return level; }
    CandyMapLayer* getMapLayer() const { return mapLayer; }
    // A game model plays this level (CandyModelPlay): the board's own step stands still and the
    // board's touches go to the model.
    void setModelPlay(CandyModelPlay* play) { modelPlay = play; }
    CandyModelPlay* getModelPlay() const { return modelPlay; }
    CandyGameLayer* getGameLayer() const { return gameLayer; }
    const CandyGameServices& getServices() const { return services; }

    // A new window of the level's windows handed this scene (null without one); the caller
    // attaches it.
    engine::Node* createScreen(CandyGameScreens::Screen screen, engine::Node* arg = nullptr);

private:
    explicit CandyGameScene(CandyGameServices services);

    CandyGameServices services;
    int level = 0;
    bool playing = false;
    bool takesTouches = true;
    engine::Sprite* background = nullptr;
    CandyMapLayer* mapLayer = nullptr;
    CandyGameLayer* gameLayer = nullptr;
    CandyModelPlay* modelPlay = nullptr;  // a child of this layer
};
