/*
 * Keeps an overlay's place, kind and removal state. After create, SetMapLayer ties it to a board.
 * RemoveSubjoin sets isRemoveing at once, while replaced turns true when the slot is handed over,
 * so the two flags mark the start and the end of a removal.
 */
#pragma once
// An overlay lying over a cell and its piece; it may hold the piece in place, absorb hits and
// turn into another overlay kind when removed.
#include <string>

#include "data/CandyGameSubjoinData.h"
#include "engine/armature/Armature.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class CandyMapLayer;
namespace engine {
class Armature;
}

class CandyGameSubjoin : public engine::Node {
public:
    static CandyGameSubjoin* create(int row, int col, const std::string& code);
    CandyGameSubjoin();
    ~CandyGameSubjoin() override;

    bool InitSubjoin(int row, int col, const std::string& code);
    void SetMapLayer(CandyMapLayer* board);
    void RemoveSubjoin();

    int getRow() const { return row; }
    void setRow(int v) { row = v; }
    int getCol() const { return col; }
    void setCol(int v) { col = v; }
    int getLevel() const { return level; }
    void setLevel(int v) { level = v; }
    bool getIsNull() const { return isNull; }
    void setIsNull(bool v) { isNull = v; }
    bool getIsRemoveing() const { return isRemoveing; }
    void setIsRemoveing(bool v) { isRemoveing = v; }
    float getSubjoinScale() const { return subjoinScale; }
    void setSubjoinScale(float v) { subjoinScale = v; }
    bool getReplaced() const { return replaced; }

    const Subjoin& getKind() const { return kind; }
    engine::Armature* getSkeleton() const { return skeleton.get(); }

private:
    void onFrameEvent(const std::string& event);

    int row = 0;
    int col = 0;
    int level = 0;
    bool isNull = false;
    bool isRemoveing = false;
    float subjoinScale = 1.0f;
    // A plain pointer that holds no reference; it stays null until SetMapLayer.
    CandyMapLayer* board = nullptr;
    // Null for the code "@" and when the kind's skeleton could not be created, so users of
    // getSkeleton must test it.
    engine::RefPtr<engine::Armature> skeleton;
    Subjoin kind;
    // Set by the first onFrameEvent and not reset in this class.
    bool replaced = false;
};
