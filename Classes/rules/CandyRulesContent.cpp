#include "rules/CandyRulesContent.h"

#include <unordered_map>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"

namespace {

bool yes(const std::string& flag) {
    return flag == "Y";
}

// The index a table lookup by key lands on: the first row of the key, else the last row (the
// tables' lookups walk every row and leave the last one when no key matches); -1 for no rows.
template <class Kind>
int indexOf(const std::vector<Kind>& kinds, const std::string& key) {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].key == key) return (int)i;
    return kinds.empty() ? -1 : (int)kinds.size() - 1;
}

template <class Kind>
int turnsIntoIndex(const std::vector<Kind>& kinds, const std::string& key) {
    return key == "N" ? -1 : indexOf(kinds, key);
}

}  // namespace

CandyRulesContent CandyRulesContent::build(const std::vector<OBJ>& pieceRows,
                                           const std::vector<Grid>& cellRows,
                                           const std::vector<Subjoin>& overlayRows,
                                           const std::vector<ObjAction>& actionRows,
                                           const CandyLevelData& level, int levelNumber, int losses,
                                           bool gameCompleted, ReadFile read, void* readContext) {
    (void)actionRows;
    CandyRulesContent c;
    std::unordered_map<std::string, int> colours;
    for (const OBJ& o : pieceRows) {
        PieceKind k;
        k.key = o.key;
        k.colour = o.colour;
        k.colourId = colours.emplace(o.colour, (int)colours.size()).first->second;
        k.animName = o.animName;
        k.armatureName = o.armatureName;
        k.removeSound = o.removeSound;
        k.turnsInto = o.turnsInto;
        k.compoundTurnsInto = o.compoundTurnsInto;
        k.canMatch = yes(o.canMatch);
        k.canMove = yes(o.canMove);
        k.fall = o.canFall == "N" ? Fall::Fixed : o.canFall == "Y" ? Fall::FallsAndSlides : Fall::Straight;
        k.neighbourHit = o.neighbourHit == "2";
        k.hitsNeighbours = yes(o.hitsNeighbours);
        k.hitsNeighboursWhenKilled = yes(o.hitsNeighboursWhenKilled);
        k.hitsCell = yes(o.hitsCell);
        k.canBecomeSpecial = yes(o.canBecomeSpecial);
        k.canBonus = yes(o.canBonus);
        k.canBeBlasted = yes(o.canBeBlasted);
        k.canCarryAction = yes(o.canCarryAction);
        k.compoundMode = o.compoundMode;
        c.pieceKinds.push_back(k);
    }
    for (PieceKind& k : c.pieceKinds) {
        k.turnsIntoKind = turnsIntoIndex(c.pieceKinds, k.turnsInto);
        k.compoundTurnsIntoKind = turnsIntoIndex(c.pieceKinds, k.compoundTurnsInto);
    }
    for (const Grid& g : cellRows) {
        CellKind k;
        k.key = g.key;
        k.animName = g.animName;
        k.hitBy = g.hitBy;
        k.hitByAll = g.hitBy == "ALL";
        k.turnsInto = g.turnsInto;
        k.removeSound = g.removeSound;
        k.armatureName = g.armatureName;
        k.ground = g.isBarrier == "N"   ? Ground::Playable
                   : g.isBarrier == "Y" ? Ground::Barrier
                                        : Ground::Open;
        k.canFall = yes(g.canFall);
        k.canBeHit = yes(g.canBeHit);
        k.hasArmature = g.armatureFile != "N";
        c.cellKinds.push_back(k);
    }
    for (CellKind& k : c.cellKinds) k.turnsIntoKind = turnsIntoIndex(c.cellKinds, k.turnsInto);
    for (const Subjoin& s : overlayRows) {
        OverlayKind k;
        k.key = s.key;
        k.animName = s.animName;
        k.turnsInto = s.turnsInto;
        k.removeSound = s.removeSound;
        k.armatureName = s.armatureName;
        k.pieceCanMove = yes(s.pieceCanMove);
        k.pieceCanFall = yes(s.pieceCanFall);
        k.sideFill = yes(s.sideFill);
        k.canBeHit = yes(s.canBeHit);
        k.hitsPiece = yes(s.hitsPiece);
        k.hasArmature = s.armatureFile != "N";
        c.overlayKinds.push_back(k);
    }
    for (OverlayKind& k : c.overlayKinds) k.turnsIntoKind = turnsIntoIndex(c.overlayKinds, k.turnsInto);

    c.level = level;
    c.levelNumber = levelNumber;
    c.losses = losses;
    c.gameCompleted = gameCompleted;
    // The board as the scene sizes it: a level that does not fit builds an empty board.
    const int cols = (int)level.GetViewSize().width, rows = (int)level.GetViewSize().height;
    const bool fits = cols >= 0 && rows >= 0 && cols <= 9 && rows * cols <= 81 &&
                      (int)level.tiles.size() >= rows * cols && (int)level.pieces.size() >= rows * cols &&
                      (int)level.subjoins.size() >= rows * cols;
    c.cols = fits ? cols : 0;
    c.rows = fits ? rows : 0;
    (void)read;
    (void)readContext;
    return c;
}

int CandyRulesContent::pieceKindOf(const std::string& key) const {
    return indexOf(pieceKinds, key);
}
int CandyRulesContent::cellKindOf(const std::string& key) const {
    return indexOf(cellKinds, key);
}
int CandyRulesContent::overlayKindOf(const std::string& key) const {
    return indexOf(overlayKinds, key);
}

const CandyRulesContent::Movement* CandyRulesContent::movement(const std::string& armature,
                                                               const std::string& name) const {
    auto a = movements.find(armature);
    if (a == movements.end()) return nullptr;
    auto m = a->second.find(name);
    return m == a->second.end() ? nullptr : &m->second;
}
