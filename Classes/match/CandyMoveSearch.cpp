#include "match/CandyMoveSearch.h"

#include "board/CandyMapLayer.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"

namespace {
struct Offset {
    int dRow, dCol;
};
constexpr Offset kRight{0, 1}, kLeft{0, -1}, kAbove{-1, 0}, kBelow{1, 0};

// Equal match groups are equal `colour` texts; the number is cheaper to compare.
bool sameColour(const CanyGameObj* a, const CanyGameObj* b) {
    return a && b && a->getMatchColour() == b->getMatchColour();
}

// Special swaps, looked at only when the anchor is movable: an anchor of the pattern's kind and
// the first neighbour, in the purpose's order, that is movable and accepted. Diagonal specials
// and bombs anchor none.
struct SpecialPattern {
    bool (*anchor)(SkillType);
    bool (*partner)(const CanyGameObj*);
    Offset stalemateOrder[4];
    Offset hintOrder[4];
};

bool isBall(SkillType t) {
    return t == SKILL_HOMOCHROMY;
}
bool isLine(SkillType t) {
    return t == SKILL_H || t == SKILL_V || t == SKILL_HV;
}
bool canBecomeSpecial(const CanyGameObj* n) {
    return n->getKind().canBecomeSpecial == "Y";
}
bool isLineOrBall(const CanyGameObj* n) {
    return isLine(n->getObjSkillType()) || isBall(n->getObjSkillType());
}

const SpecialPattern kSpecialPatterns[] = {
    // A colour ball next to a kind that can become special.
    {isBall, canBecomeSpecial, {kRight, kLeft, kAbove, kBelow}, {kRight, kLeft, kAbove, kBelow}},
    // A line special next to another line special or a colour ball; the hint looks below first.
    {isLine, isLineOrBall, {kRight, kLeft, kAbove, kBelow}, {kRight, kLeft, kBelow, kAbove}},
};

// Colour patterns, looked at only when the anchor exists and is not in the last column: a pair
// of pieces of one colour, the target cell whose movable piece is swapped away, and the source
// cells, in order, from which a movable piece of the pair's colour completes a line of three by
// moving into the target. Offsets are from the anchor. The pair's first piece must be matchable
// for the stalemate test, the anchor for the hint (which skips an unmatchable anchor at once).
// The hint highlights the pair, first piece first, and the source.
struct ColourPattern {
    Offset pair[2];
    Offset target;
    int sourceCount;
    Offset sources[3];
};

const ColourPattern kColourPatterns[] = {
    // 1: the anchor and its right neighbour, completed left of the pair.
    {{{0, 0}, {0, 1}}, {0, -1}, 3, {{-1, -1}, {1, -1}, {0, -2}}},
    // 2: the anchor and its left neighbour, completed right of the pair.
    {{{0, 0}, {0, -1}}, {0, 1}, 3, {{-1, 1}, {1, 1}, {0, 2}}},
    // 3: the anchor under its upper neighbour, completed below the pair.
    {{{0, 0}, {-1, 0}}, {1, 0}, 3, {{1, -1}, {1, 1}, {2, 0}}},
    // 4: the anchor over its lower neighbour, completed above the pair.
    {{{0, 0}, {1, 0}}, {-1, 0}, 3, {{-1, -1}, {-1, 1}, {-2, 0}}},
    // 5: a gap at the anchor between its left and right neighbours, filled from above or below.
    {{{0, -1}, {0, 1}}, {0, 0}, 2, {{-1, 0}, {1, 0}}},
    // 6: a gap at the anchor between its upper and lower neighbours, filled from the left or right.
    {{{-1, 0}, {1, 0}}, {0, 0}, 2, {{0, -1}, {0, 1}}},
};
}  // namespace

CanyGameObj* CandyMoveSearch::at(int row, int col) const {
    // The board answers null outside itself.
    return mode.getMapLayer()->pieceAt(row, col);
}

bool CandyMoveSearch::movable(CanyGameObj* piece) const {
    return piece && mode.isCanMove(piece);
}

bool CandyMoveSearch::find(Purpose purpose, std::vector<CanyGameObj*>* pieces) const {
    if (!mode.getMapLayer()) return false;
    for (int r = 0; r < mode.getRows(); ++r)
        for (int c = 0; c < mode.getCols(); ++c)
            if (specialSwapAt(purpose, r, c, pieces) || colourPatternAt(purpose, r, c, pieces)) return true;
    return false;
}

bool CandyMoveSearch::specialSwapAt(Purpose purpose, int r, int c, std::vector<CanyGameObj*>* pieces) const {
    CanyGameObj* p = at(r, c);
    if (!movable(p)) return false;
    for (const SpecialPattern& pattern : kSpecialPatterns) {
        if (!pattern.anchor(p->getObjSkillType())) continue;
        for (const Offset& d : purpose == Purpose::Hint ? pattern.hintOrder : pattern.stalemateOrder) {
            CanyGameObj* n = at(r + d.dRow, c + d.dCol);
            if (!movable(n) || !pattern.partner(n)) continue;
            if (pieces) pieces->assign({p, n});
            return true;
        }
    }
    return false;
}

bool CandyMoveSearch::colourPatternAt(Purpose purpose, int r, int c,
                                      std::vector<CanyGameObj*>* pieces) const {
    CanyGameObj* p = at(r, c);
    if (!p || c + 1 >= mode.getCols()) return false;
    if (purpose == Purpose::Hint && !p->getKindMatches()) return false;
    for (const ColourPattern& pattern : kColourPatterns) {
        CanyGameObj* a = at(r + pattern.pair[0].dRow, c + pattern.pair[0].dCol);
        CanyGameObj* b = at(r + pattern.pair[1].dRow, c + pattern.pair[1].dCol);
        if (!sameColour(a, b)) continue;
        if (purpose == Purpose::Stalemate && !a->getKindMatches()) continue;
        if (!movable(at(r + pattern.target.dRow, c + pattern.target.dCol))) continue;
        for (int i = 0; i < pattern.sourceCount; ++i) {
            CanyGameObj* s = at(r + pattern.sources[i].dRow, c + pattern.sources[i].dCol);
            if (!movable(s) || !sameColour(s, a)) continue;
            if (pieces) pieces->assign({a, b, s});
            return true;
        }
    }
    return false;
}
