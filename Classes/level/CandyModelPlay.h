#pragma once
// A level played by a game model and drawn by the scene: the game scene is built as for any level
// (background, board layer with its cells and frame, HUD), then this node takes its board over.
// Each frame it steps the model once, lets the board view draw it and feeds the HUD from the
// model's rules (moves or seconds, score, meter, stars, objective counts). Touches on the board
// become the model's swaps. The scene's own board rules stand still the whole time.
//
// The model's end of an attempt runs the level's own end: the profile takes the result and the
// win, rate, lose or revival window opens; the revival window's answer goes back to the model.
// A level's tutorial is the model's: the tutorial manager draws the steps and pages the model
// goes to, and the page's taps and the skip button go to the model.
// What the model does not play (the pre-level gift box, tools) is not offered here: createScene
// says why it cannot take a level, and the caller plays the scene's own rules instead.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "level/CandyGameServices.h"
#include "rules/CandyGameModel.h"
#include "tutorial/CandyTutorialManager.h"

class CandyBoardView;
class CandyGameScene;
namespace engine {
class Scene;
class Touch;
}  // namespace engine

class CandyModelPlay : public engine::Node, public CandyTutorialDriver {
public:
    static constexpr int kTag = 963857;

    // A new scene of `level` played by a model, or null with `why` when the level needs what the
    // model does not play (nothing is left running then). The model starts from the engine
    // generator's state at this call, as the scene's board would.
    static engine::Scene* createScene(int level, CandyGameServices services, std::string* why);
    // The model play of a scene (of the running one without an argument), or null.
    static CandyModelPlay* of(engine::Scene* scene);
    static CandyModelPlay* running();

    ~CandyModelPlay() override;

    const CandyGameModel& getModel() const { return *model; }
    CandyBoardView& getView() const { return *view; }
    CandyGameScene* getGame() const { return game; }
    // A swap for the next step, as a script gives it (false: the model takes none now).
    bool swap(int row, int col, int dRow, int dCol);
    // A whole drag from one screen point to another (in the scene's space), taken as a swap when
    // the board takes touches, the model takes input and it leads from a cell to its neighbour.
    bool drag(const engine::Vec2& from, const engine::Vec2& to);
    // The revival window's answers: the revival taken (false unless the model offers one), or
    // turned down.
    bool revive();
    void declineRevival();
    // Touches the game scene passes on (screen points in the scene's space).
    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);

    // The tutorial's input and what it draws on (see CandyTutorialDriver).
    bool tapPage() override;
    bool skipSteps() override;
    bool stepsEnded() const override { return model->tutorialEnded(); }
    bool pausingAllowed() const override { return model->pauseAllowed(); }
    engine::Node* drawnPiece(int row, int col) const override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    CandyModelPlay() = default;
    bool cellAt(const engine::Vec2& screen, int& row, int& col) const;
    void feedHud();
    void attemptEnded(const CandyModelEvent& e);
    // The HUD's effects of a model event: collection flights, the time bubble, bonus meteors.
    void drawEffect(const CandyModelEvent& e);
    // A design point of the model's board in the level layer's space (where the HUD draws).
    engine::Vec2 layerPoint(float designX, float designY) const;

    // A window over the level holds the model; the tutorial's page is the model's own.
    bool windowHolds() const;
    // A swap the model took: a tutorial's board step stops showing it.
    void swapTaken();

    CandyGameScene* game = nullptr;
    CandyTutorialManager* tutorial = nullptr;  // the manager drawing the model's tutorial
    std::unique_ptr<CandyGameModel> model;
    std::unique_ptr<CandyBoardView> view;
    // The touch being dragged: the cell it went down on, -1 for none.
    int touchRow = -1, touchCol = -1;
    bool completedShown = false;
    bool stepped = false;  // the model stepped this frame: the view's late events wait
    static constexpr const char* kLateStep = "model-play-view";
    std::vector<int> landedShown;  // objective landings the HUD shows, pieces' entries first
};
