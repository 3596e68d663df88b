#pragma once
// The layer that holds one level being played: background, board layer and level-play layer. It
// passes what the board reports on to the level rules, hands accepted touches to the board,
// pauses and resumes the level and owns the back key. Result, pause and purchase screens are
// attached to it with fixed tags.
//
// To open a level: CandyGameScene::createScene(level) returns a new engine scene whose only child
// is this layer (tag 963855); make it current with the Director.
#include "board/CandyBoardEvents.h"
#include "engine/scene/Layer.h"

class CandyGameLayer;
class CandyMapLayer;
namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class CandyGameScene : public engine::Layer, public CandyBoardEvents {
public:
    static constexpr int kTag = 963855;
    static constexpr int kWinTag = 4001;
    static constexpr int kLoseTag = 4002;
    static constexpr int kPauseTag = 4003;
    static constexpr int kResurrectionTag = 88821;
    static constexpr int kBuyToolTag = 5566;
    static constexpr int kTutorialTag = 999;

    // Builds the layer for the profile's currentLevel.
    static CandyGameScene* create();
    // Sets the profile's currentLevel to `level` and wraps a new layer in a new scene (loading
    // the record tables first when nothing has loaded them yet).
    static engine::Scene* createScene(int level);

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

    void showTarget();
    void resumeGame();
    void onPause();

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
    CandyGameLayer* getGameLayer() const { return gameLayer; }

private:
    int level = 0;
    bool playing = false;
    bool takesTouches = true;
    engine::Sprite* background = nullptr;
    CandyMapLayer* mapLayer = nullptr;
    CandyGameLayer* gameLayer = nullptr;
};
