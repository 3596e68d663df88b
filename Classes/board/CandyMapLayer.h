#pragma once
// The board of one level: the cell, piece and overlay matrices, the screen position of every board
// position, and the construction of everything from the level model.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

class CandyBoardEvents;
class CandyGameSubjoin;
class CandyGrid;
class CandyMoveLogic;
class CandyMoveMode;
class CandyRemoveLogic;
class CandyTutorialGate;
class CanyGameObj;
namespace engine {
class ClippingNode;
class Touch;
class Sprite;
}  // namespace engine

class CandyMapLayer : public engine::Layer {
public:
    static constexpr int kMaxPositions = 81;
    static constexpr int kMaxCols = 9;
    static constexpr int kRemoveEffectTag = 55555;

    // `tutorial` is the level's tutorial (null: a plain gate, no tutorial).
    static CandyMapLayer* create(int level, CandyTutorialGate* tutorial = nullptr);
    CandyMapLayer();
    ~CandyMapLayer() override;

    bool init(int level);
    void onExit() override;

    void SetGameScene(CandyBoardEvents* scene) { gameScene = scene; }
    CandyBoardEvents* getGameScene() const { return gameScene; }
    engine::Vec2 positionOfItem(int row, int col);
    // The same cell as laid out on the design screen (720 x 1280), and that layout's cell size.
    engine::Vec2 designPositionOfItem(int row, int col) const;
    float getDesignCellSize() const;
    // A point of this board's space on the design screen's board, and back: the rules measure
    // distances there. Exact at cell centres; the point itself on the design screen.
    engine::Vec2 toDesign(const engine::Vec2& boardPoint) const;
    engine::Vec2 fromDesign(const engine::Vec2& designPoint) const;
    void InitData();
    void InitMatrix();
    void mask();
    bool resetObj(int row, int col);

    // Reports passed on to the game scene.
    void GameMove();
    void RemoveObj(CanyGameObj* piece);
    void RemoveGrid(CandyGrid* cell);
    void addTime();
    void addTimeAnim(const engine::Vec2& point);
    void toRemoveExistingSkill();
    void cancelGameObjchenk();
    // The pooled removal effect of a piece.
    void showRemove(CanyGameObj* piece);
    // Advances the effect pool.
    void upState(float dt);

    // ---- board loop and input -------------------------------------------------------------
    // The game scene calls these: update once per frame (gravity unless reshuffling, the play
    // mode's step, the effect pool), the touch calls for every touch it accepts.
    void update(float dt) override;
    bool TouchBegan(engine::Touch* touch);
    void TouchMoved(engine::Touch* touch);
    void TouchEnded(engine::Touch* touch);
    engine::Node* getSelectedProp() const { return selectedProp; }
    engine::Sprite* getDragIcon() const { return dragIcon; }
    bool getTouchAccepted() const { return touchAccepted; }
    // The carried tool's preview (drop false) and use (drop true) at a point: the board's tools
    // (CandyMapLayerTools::moveSkill) unless a test puts a recorder here for this board.
    using ToolAim = std::function<void(CandyMapLayer* board, const engine::Vec2& point, bool drop)>;
    void setToolAim(ToolAim aim) { toolAim = std::move(aim); }

    // Matrix access by position; null outside the board.
    // Inline: the play mode and gravity ask these for every cell of every frame.
    CandyGrid* gridAt(int row, int col) const {
        return inBoard(row, col) && cellMatrix.size() >= (size_t)(rows * cols)
                   ? cellMatrix[col + row * cols].get()
                   : nullptr;
    }
    CanyGameObj* pieceAt(int row, int col) const {
        return inBoard(row, col) && pieceMatrix.size() >= (size_t)(rows * cols)
                   ? pieceMatrix[col + row * cols].get()
                   : nullptr;
    }
    CandyGameSubjoin* subjoinAt(int row, int col) const {
        return inBoard(row, col) && overlayMatrix.size() >= (size_t)(rows * cols)
                   ? overlayMatrix[col + row * cols].get()
                   : nullptr;
    }
    void setGridAt(int row, int col, CandyGrid* cell);
    void setPieceAt(int row, int col, CanyGameObj* piece);
    void setSubjoinAt(int row, int col, CandyGameSubjoin* overlay);

    // Depths of the board layer's children, bottom to top.
    struct Z {
        static constexpr int kCell = 0;
        static constexpr int kPiece = 1000;
        static constexpr int kOverlay = 2000;
        static constexpr int kFrame = 10000;  // the clipped background and frame
        static constexpr int kPropsBar = 10001;
        static constexpr int kDragIcon = 10002;     // the carried tool
        static constexpr int kEffect = 30000;       // line and bomb effects
        static constexpr int kTopEffect = 1200000;  // removal bursts, meteors
    };
    // Tags of the board layer's children that others look up.
    static constexpr int kPropsBarTag = 11111;

    // A new piece of kind `key` in the matrix at (row, col), at its cell's centre on this board
    // (withAction: with its idle skeleton); whatever stood there before is the caller's.
    CanyGameObj* placePiece(int row, int col, const std::string& key, bool withAction);
    // A new overlay of kind `key` at (row, col), likewise.
    CandyGameSubjoin* placeOverlay(int row, int col, const std::string& key);
    bool inBoard(int row, int col) const { return row >= 0 && col >= 0 && row < rows && col < cols; }

    int getCols() const { return cols; }
    int getRows() const { return rows; }
    int getLevel() const { return level; }
    float getCellSize() const { return cellSize; }
    int getPlayMode() const { return playMode; }
    bool getBoolMusic() const { return boolMusic; }
    void setBoolMusic(bool on) { boolMusic = on; }
    bool getBusy() const { return busy; }
    void setBusy(bool on) { busy = on; }
    CandyRemoveLogic* getRemoveLogic() const { return removeLogic; }
    // The swap play mode, which answers the board's questions (null before the board is built).
    CandyMoveMode* getMoveMode() const;
    CandyMoveLogic* getMoveLogic() const { return moveLogic; }
    engine::Node* getPropsBar() const { return propsBar; }
    engine::ClippingNode* getClipper() const { return clipper; }
    engine::Sprite* getBackground() const { return background; }
    // What play asks of the level's tutorial; never null.
    CandyTutorialGate* getTutorial() const { return tutorial.get(); }

    // The matrices hold counted references: a piece, cell or overlay the board still points at
    // is never freed under it.
    std::vector<engine::RefPtr<CandyGrid>> cellMatrix;
    std::vector<engine::RefPtr<CanyGameObj>> pieceMatrix;
    std::vector<engine::RefPtr<CandyGameSubjoin>> overlayMatrix;

    engine::RefPtr<CanyGameObj> toolTarget;
    int toolRow = 0;

    // Loads the animation files every board needs (from the tables); loaded once per process.
    static void loadArmatureFiles();

private:
    void loadLevel();
    void aimTool(const engine::Vec2& point, bool drop);
    bool levelFits() const;
    void createPropsBar();
    void placeGiftBalls(std::vector<int>& slots);
    void placeGiftSpecials();
    void buildFrame(engine::Node* holder, bool playableOnly);
    int longestRun(CanyGameObj* piece);
    void discardPiece(CanyGameObj* piece);

    bool refused = false;
    // Where cell (row, col) lies on a `screen` with the props bar at `barY`, and the cell size there.
    engine::Vec2 layoutPoint(const engine::Size& screen, float barY, int row, int col, float* cell) const;

    bool boolMusic = false;
    bool busy = false;
    ToolAim toolAim;
    int cols = 0;
    int rows = 0;
    int level = 0;
    float cellSize = 0;
    int playMode = 2;
    engine::Sprite* background = nullptr;
    engine::ClippingNode* clipper = nullptr;
    engine::Node* propsBar = nullptr;
    CandyBoardEvents* gameScene = nullptr;
    engine::RefPtr<CandyTutorialGate> tutorial;
    CandyRemoveLogic* removeLogic = nullptr;
    CandyMoveLogic* moveLogic = nullptr;
    engine::Node* selectedProp = nullptr;
    engine::Sprite* dragIcon = nullptr;
    bool touchAccepted = false;
};
