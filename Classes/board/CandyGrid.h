/*
 * Holds a cell's kind, pictures and removal state. A cell is made with create, tied to a board
 * with SetMapLayer and only then framed by createCorner and, for walls, createPiece, since both
 * read the neighbours from that board. RemoveGrid and recoverToNormal end in the private
 * callbacks, which replace the cell or hide it.
 */
#pragma once
// One board position's ground: its cell kind, the checkerboard tile of a playable cell, the
// kind's animation, and the frame pieces that draw the walls around the playable area.
#include <string>

#include "data/CandyGridData.h"
#include "engine/armature/Armature.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CandyMapLayer;
namespace engine {
class Armature;
class Sprite;
}  // namespace engine

class CandyGrid : public engine::Node {
public:
    static CandyGrid* create(int row, int col, const Grid& record);
    CandyGrid();
    ~CandyGrid() override;

    // Chooses the pictures from a copy of the record; the frame is not drawn here because the
    // neighbours may not exist yet.
    bool InitGrid(int row, int col, const Grid& record);
    void SetMapLayer(CandyMapLayer* board);
    bool isNormal(int row, int col) const;
    bool isBarrier(int row, int col) const;
    void createPiece(int row, int col);
    void createCorner(int row, int col);
    void RemoveGrid();
    void recoverToNormal();

    int getRow() const { return row; }
    void setRow(int v) { row = v; }
    int getCol() const { return col; }
    void setCol(int v) { col = v; }
    int getLevel() const { return level; }
    void setLevel(int v) { level = v; }
    bool getIsNull() const { return isNull; }
    void setIsNull(bool v) { isNull = v; }
    int gettargetNum() const { return targetNum; }
    void settargetNum(int v) { targetNum = v; }
    int gettargetNowNum() const { return targetNowNum; }
    void settargetNowNum(int v) { targetNowNum = v; }
    int gettargetNowNum2() const { return targetNowNum2; }
    void settargetNowNum2(int v) { targetNowNum2 = v; }
    bool getIsRemoveing() const { return isRemoveing; }
    void setIsRemoveing(bool v) { isRemoveing = v; }
    float getGridScale() const { return gridScale; }
    void setGridScale(float v) { gridScale = v; }

    const Grid& getKind() const { return kind; }
    engine::Sprite* getBlankSprite() const { return blankSprite; }
    engine::Sprite* getTileSprite() const { return tileSprite; }
    engine::Armature* getSkeleton() const { return skeleton.get(); }
    CandyMapLayer* getMapLayer() const { return board; }

private:
    void movementCallback();
    void recoverToMovementCallback();
    // Puts a fresh cell of `kindKey` in this cell's place on the board.
    void replaceWith(const std::string& kindKey);
    engine::Sprite* addFrame(const std::string& picture, float x, float y, float rotation, int z);

    int row = 0;
    int col = 0;
    int level = 1;
    // Starts true and is cleared by InitGrid for playable kinds alone.
    bool isNull = true;
    int targetNum = 0;
    int targetNowNum = 0;
    int targetNowNum2 = 0;
    bool isRemoveing = false;
    float gridScale = 1.0f;
    // The node tree holds this sprite; it is invisible, sets the content size and is the parent of
    // the frame pieces.
    engine::Sprite* blankSprite = nullptr;
    CandyMapLayer* board = nullptr;
    // Null for kinds without an armature file, when creation fails, and after replaceWith.
    engine::RefPtr<engine::Armature> skeleton;
    Grid kind;
    // Null for cells that are not playable and for cells made with a negative row.
    engine::Sprite* tileSprite = nullptr;
    // Shared by both callbacks, so a removal and a recovery cannot both replace the same cell.
    bool replacedOnce = false;
};
