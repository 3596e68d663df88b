#pragma once
// Gravity and refill of one board. Once no removal is in progress it lets pieces fall straight
// down their column, drops new random pieces in where a column is open to the top, slides pieces
// diagonally into holes nothing can reach from above, and repeats on every frame until the board
// is full and still. A piece's matrix cell changes when its fall starts, so every pass works on
// the final arrangement while the animations catch up.
#include <string>

#include "engine/scene/Node.h"
#include "match/CandyActionTags.h"

class CandyMapLayer;
class CanyGameObj;

class CandyMoveLogic : public engine::Node {
public:
    static constexpr int kMoveTag = CandyActionTags::kMove;

    static CandyMoveLogic* create(CandyMapLayer* layer);
    virtual void Init(CandyMapLayer* layer);

    // The per-frame entry point.
    void CheckMove();
    void fillVacancies();
    void fillVacanciesExisting();
    void fillVacanciesExistingByCol(int col);
    void fillVacanciesByCol(int col);
    bool moveDownL(int row, int col);
    bool moveDownR(int row, int col);
    void checkNearby();
    void fillVacanciesByNearby(int row, int col);
    bool moveDownL2(int row, int col);
    bool moveDownR2(int row, int col);
    void createAndDropObjByPoint(int k, int startRow, int startCol, int row, int col);

    // The cell cannot hold a piece: a barrier or open space (any kind that is not playable).
    bool isNullGrid(int row, int col) const;
    // The cell passes pieces down (playable ground, and cell, piece kind and overlay all let
    // them fall): a piece never falls through a cell it could not stop in.
    bool isCanMoveDown(int row, int col) const;
    // The piece runs a movement (tag 100).
    bool isMove(const CanyGameObj* piece) const;
    // The cell's overlay holds its piece but lets neighbours slide in beside it.
    bool hasSideFill(int row, int col) const;

    // Seconds a piece takes from its position down to the centre of (row, col), measured on the
    // design screen's board so the fall takes as long on every screen shape.
    float fallDuration(const CanyGameObj* piece, int row, int col) const;
    // The same from a height on the design screen's board.
    float fallDurationFrom(float designY, int row, int col) const;

    // Refill waves since the board last took a touch. Past kCascadeWaves new pieces are drawn so
    // that they line up with nothing where they land, so no cascade goes on for ever (a board of
    // few colours can keep re-forming runs and firing the specials they make).
    static constexpr int kCascadeWaves = 10;
    // Refills that followed a removal since the board last took a touch. Past kEndlessWaves the
    // weights are set aside: every plain colour is drawn alike, none beside its own, since
    // weights of two colours re-form runs whenever a column shifts, however new pieces land.
    static constexpr int kEndlessWaves = kCascadeWaves;
    int getRefillWaves() const { return refillWaves; }
    int getRemovalWaves() const { return removalWaves; }
    void boardTookTouch() {
        refillWaves = 0;
        removalWaves = 0;
    }

    bool getLeftToRight() const { return leftToRight; }
    float getSpeedFactor() const { return speedFactor; }
    bool getIsBusy() const { return isBusy; }

protected:
    bool isEmptyCell(int row, int col) const;
    // Moves `piece` into (row, col) in the matrix and animates it there; `diagonal` picks the
    // landing sound.
    // `designStartY`: where a new piece enters on the design screen's board (null: where it stands).
    void dropTo(CanyGameObj* piece, int row, int col, bool diagonal, const float* designStartY = nullptr);
    bool slide(int row, int col, int dCol, bool thenCompactOwnColumn);
    // A piece of `kindKey` at (row, col) would complete a run of three with its neighbours.
    bool wouldFormRun(int row, int col, const std::string& kindKey) const;
    // A piece of `kindKey` at (row, col) would stand beside a piece of its colour.
    bool touchesSameColour(int row, int col, const std::string& kindKey) const;
    std::string runFreeSpawnKind(int row, int col) const;

    bool isBusy = true;
    CandyMapLayer* mapLayer = nullptr;
    int cols = 0;
    int rows = 0;
    bool leftToRight = true;
    float speedFactor = 0;
    int refillWaves = 0;
    int removalWaves = 0;
    bool removalSinceRefill = false;
    bool createdLastPass = false;
};
