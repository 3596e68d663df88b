#pragma once
// The scripted tutorials of the early levels. One manager for the whole run: it knows which
// levels have a script ("FileJSON/tutorial.json"), loads the script of the level being started
// ("FileJSON/tutorial_%04d.json") and plays it step by step. A tap step shows an overlay
// (CandyOverlayLayer, tag 999 on the game scene) that the player taps through; a board step masks
// the board except for the cells that matter, lets only the two pieces of the demonstrated swap
// move, draws the swap with a finger, shows a hint panel and a skip button, and ends once the
// player's move and its cascade have settled.
//
// The manager is the tutorial gate of the game's own levels: the game scene holds it (see
// CandyGameServices) and hands it to the board and the level-play layer. The application's
// teardown deletes the manager (destroyInstance).
//
// A script that cannot be played safely (unreadable, no "steps" array, or a board step whose
// "disabledGemsArray" does not name exactly two swap positions) is dropped with a log line naming
// the file: the level is then played as if it had no tutorial, so input is never left blocked.
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "match/CandyTutorialGate.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine
class CandyMapLayer;

// A level whose rules a game model plays: the model runs the script and says which step and page
// show; the manager draws them on the model's board and hands the page's taps and the skip button
// back to it.
class CandyTutorialDriver {
public:
    virtual ~CandyTutorialDriver() = default;
    virtual bool tapPage() = 0;
    virtual bool skipSteps() = 0;
    virtual bool stepsEnded() const = 0;
    virtual bool pausingAllowed() const = 0;
    // The node drawing the piece at a board position, null for none.
    virtual engine::Node* drawnPiece(int row, int col) const = 0;
};

class CandyTutorialManager : public CandyTutorialGate {
public:
    static constexpr int kOverlayTag = 999;
    static constexpr int kFingerTag = 1234567;
    static constexpr int kHintPanelTag = 123;

    static CandyTutorialManager* getInstance();
    static void destroyInstance();

    // Reads the config; a missing or broken one leaves no level with a tutorial.
    void Init();

    void InitTutorialData(int level);
    void startTutorial();
    // InitTutorialData, setgameScene and startTutorial for the level's game scene.
    void startLevel(int level, engine::Node* gameScene) override;
    void doTutorial() override;
    void endTutorial();
    void skipTutorial(engine::Ref* sender);
    bool isTutorialEnd() override;
    bool isPauseTrue() const override { return driver ? driver->pausingAllowed() : pauseAllowed; }
    bool isHasToutorial(int level) const override;

    void resetTutorialSetting();
    void resetGridsZOrder() override;

    // ---- a level played by a game model -------------------------------------------------------
    // The model of `level` (on `scene`) plays the script from now on; null hands the scripts back
    // to the scene's own board. While a driver is set, startLevel starts nothing of its own.
    void setDriver(CandyTutorialDriver* driver, int level = 0, engine::Node* scene = nullptr);
    CandyTutorialDriver* getDriver() const { return driver; }
    // The model went to step `n` (1 the first; 0: the script ended) or turned its page overlay to
    // page `page` (1 the first).
    void showModelStep(int n);
    void showModelPage(int page);
    // The taught swap was made: the finger and the hint panel go, as on the scene's board.
    void modelMoveMade() { resetGridsZOrder(); }
    void showFinger(const engine::Vec2& from, const engine::Vec2& to);
    void removeFinger();

    // Screen rectangles of board pieces the overlay points at; (0, 0, 0, 0) when there is none.
    engine::Rect getTutorialBombPos() const;
    engine::Rect getTutorialClockPos() const;
    engine::Rect getTutorialGridPos(int row, int col) const;

    bool getIsTutorial() const { return isTutorial; }
    void setIsTutorial(bool on) { isTutorial = on; }
    int getTutorialLevel() const { return tutorialLevel; }
    void setTutorialLevel(int level) { tutorialLevel = level; }
    engine::Node* getgameScene() const { return gameScene.get(); }
    void setgameScene(engine::Node* scene);
    bool getIsContinueTutorial() override { return isContinueTutorial; }
    void setIsContinueTutorial(bool on) override { isContinueTutorial = on; }
    bool getIsTimeToTutorial() override { return isTimeToTutorial; }
    void setIsTimeToTutorial(bool on) override { isTimeToTutorial = on; }
    bool getOverlayShowing() const { return overlayShowing; }
    void setOverlayShowing(bool on) { overlayShowing = on; }
    const engine::Rect& getTargetAreaRect() const { return targetAreaRect; }
    void setTargetAreaRect(const engine::Rect& r) override { targetAreaRect = r; }
    const engine::Rect& getMoveAreaRect() const { return moveAreaRect; }
    void setMoveAreaRect(const engine::Rect& r) override { moveAreaRect = r; }
    const engine::Rect& getTimeAreaRect() const { return timeAreaRect; }
    void setTimeAreaRect(const engine::Rect& r) override { timeAreaRect = r; }

    int getStepIndex() const { return stepIndex; }
    bool isStepActive() const { return stepActive; }
    engine::Layer* getMaskLayer() const { return maskLayer.get(); }
    const std::vector<int>& getTutorialLevels() const { return tutorialLevels; }
    // The config (an empty object when it could not be read).
    const rapidjson::Document& getConfig() const { return config; }

    // Fonts and pictures of the hint panel and the overlay.
    static const char* const kFont;

    ~CandyTutorialManager() override;

private:
    CandyTutorialManager();
    // Empty when the script can be played; otherwise what is wrong with it.
    std::string checkScript(const rapidjson::Value& script) const;
    const rapidjson::Value* steps() const;
    static bool isTapStep(const rapidjson::Value& step);
    static bool hasDisabledGems(const rapidjson::Value& step);
    void doDisableGameObj(const rapidjson::Value& step);
    void doHideOverLay(const rapidjson::Value& step);
    // Two neighbouring swap positions of the step hold pieces whose swap the game takes.
    bool taughtSwapStands() const;
    void showTutorialPic(engine::Node* panel, const rapidjson::Value& picInfo);
    engine::Node* initTutorialPic(const rapidjson::Value& picture, int rows, int cols,
                                  const engine::Size& box);
    engine::Node* getPic(char ch) const;
    CandyMapLayer* mapLayer() const;
    engine::Rect firstPieceWithAction(int action) const;
    engine::Vec2 boardToScene(const engine::Vec2& boardPoint) const;

    bool isTutorial = false;
    int tutorialLevel = 0;
    engine::RefPtr<engine::Node> gameScene;
    bool isContinueTutorial = false;
    int stepIndex = 0;
    bool pauseAllowed = false;
    engine::RefPtr<engine::Layer> maskLayer;
    bool stepActive = false;
    // Set by doDisableGameObj when the step names fewer than two swap positions on this board.
    bool stepCannotBeShown = false;
    // The step's swap positions on this board, in reading order.
    std::vector<std::pair<int, int>> swapCells;
    engine::Rect targetAreaRect, moveAreaRect, timeAreaRect;
    bool isTimeToTutorial = false;
    bool overlayShowing = false;
    std::vector<int> tutorialLevels;
    rapidjson::Document config;
    rapidjson::Document script;
    std::string scriptFile;
    CandyTutorialDriver* driver = nullptr;
    // The model's pieces a board step lifted over the mask, with the order they had.
    std::vector<std::pair<engine::RefPtr<engine::Node>, int>> lifted;
    bool boardStepDrawn = false;
};
