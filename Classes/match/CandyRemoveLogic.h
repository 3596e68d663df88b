#pragma once
// The play mode's base: which piece a touch hits, whether a piece may move or match, and every
// rule that removes pieces other than chain detection: hits on neighbours, overlays and cells,
// line, cross, diagonal and bomb blasts, the colour ball and two colour balls together.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "match/CanyGameObj.h"

class CandyMapLayer;
namespace engine {
class Touch;
}

enum RemoveType : int {
    REMOVE_NONE = 1,
    REMOVE_MOVE = 2,
};

class CandyRemoveLogic : public engine::Node {
public:
    // REMOVE_MOVE builds the swap mode; any other type the plain base.
    static CandyRemoveLogic* create(RemoveType type, CandyMapLayer* layer);
    CandyRemoveLogic();
    ~CandyRemoveLogic() override;

    void update(float dt) override;
    virtual bool TouchBegan(engine::Touch* touch);
    virtual void TouchMoved(engine::Touch* touch);
    virtual void TouchEnded(engine::Touch* touch);
    virtual void startTipsTimer();
    virtual void closeTipsTimer();
    // Horizontal run through a piece.
    virtual void getColChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list);
    // Vertical run through a piece.
    virtual void getRowChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list);

    engine::Vec2 PositionOfItem(int row, int col) const;
    CanyGameObj* ObjOfPoint(const engine::Vec2& point) const;
    bool isCanRemove(CanyGameObj* piece) const;
    bool isCanMove(CanyGameObj* piece) const;
    void CheckObj(CanyGameObj* piece, SkillType type);
    bool UseExplodeObj(CanyGameObj* piece);
    void EffectNObj(CanyGameObj* piece);
    void DisposeByEffectNObj(CanyGameObj* piece);
    bool EffectGrid(CanyGameObj* piece);
    void CheckSkill(CanyGameObj* piece, SkillType direction);
    void UseSkill(CanyGameObj* piece, SkillType direction);
    void ExplodeObjH(int row, int col);
    void ExplodeObjV(int row, int col);
    void ExplodeObjHV(int row, int col);
    void ExplodeObjX(int row, int col);
    void ExplodeObjBOMB(int row, int col, int radius);
    void removeHomochromy(CanyGameObj* trigger, CanyGameObj* ball);
    void removeALL(CanyGameObj* ballA, CanyGameObj* ballB);
    void PlayZhadan(CanyGameObj* piece);

    void removeCallback(CanyGameObj* piece);
    void laterRemoveCallback(CanyGameObj* piece);
    void qklReachCallBack(engine::Node* node);
    void moveCallback(engine::Node* node, CanyGameObj* piece);
    void ExplodeArmCallback(engine::Node* effect);

    bool getIsReshuffling() const { return isReshuffling; }
    void setIsReshuffling(bool on) { isReshuffling = on; }
    RemoveType getMode() const { return mode; }
    CandyMapLayer* getMapLayer() const { return mapLayer; }
    // Where a piece of the board stands on the design screen's board.
    engine::Vec2 designPoint(const CanyGameObj* p) const;
    int getCols() const { return cols; }
    int getRows() const { return rows; }
    int getScoreBase() const { return scoreBase; }
    int getScoreStep() const { return scoreStep; }
    CanyGameObj* getFirstObj() const { return firstObj.get(); }
    CanyGameObj* getSecondObj() const { return secondObj.get(); }
    void setFirstObj(CanyGameObj* p) { firstObj = p; }
    void setSecondObj(CanyGameObj* p) { secondObj = p; }

protected:
    CanyGameObj* pieceAt(int row, int col) const;
    bool isBlastable(CanyGameObj* piece) const;
    // A skeleton effect on the board that plays one movement and then goes (ExplodeArmCallback).
    void playEffectOnce(const std::string& armature, const std::string& movement, const engine::Vec2& at,
                        int z, int tag = engine::kInvalidTag);
    // The "fx_Light_skill" effect of a blast at a cell, removed when its animation ends.
    void showBlastEffect(int row, int col, const std::string& animation);
    // The start of a line or diagonal blast ("H", "V", "X"): its sound and effect, and its centre
    // piece marked.
    void startBlast(int row, int col, const std::string& kind);
    // One blast arm (row or column), numbered outward from the centre.
    void blastLine(int row, int col, int dRow, int dCol, int centreRow, int centreCol, SkillType hitLineType,
                   SkillType turnInto);
    void launchMeteor(CanyGameObj* ball, CanyGameObj* target, float seconds);

    bool isReshuffling = false;
    RemoveType mode = REMOVE_NONE;
    CandyMapLayer* mapLayer = nullptr;
    int cols = 0;
    int rows = 0;
    int scoreBase = 10;
    int scoreStep = 5;
    // Counted, so a piece freed elsewhere can never be reached through them.
    engine::RefPtr<CanyGameObj> firstObj;
    engine::RefPtr<CanyGameObj> secondObj;
};
