#pragma once
// The play mode's move search: one fixed list of patterns, tried per anchor cell in row-major
// order, that tells whether the board has a move left (the stalemate test) and which pieces a
// hint pulses. The first pattern that fits ends the search, so the order of the tables is the
// order of the hints. It reads the board and never changes it.
#include <vector>

class CandyRemoveLogic;
class CanyGameObj;

class CandyMoveSearch {
public:
    // The two searches share the patterns and differ in a few rules (see the tables).
    enum class Purpose { Stalemate, Hint };

    explicit CandyMoveSearch(const CandyRemoveLogic& mode) : mode(mode) {}
    // The first move in search order; its pieces go to `pieces` (the hint's highlights).
    bool find(Purpose purpose, std::vector<CanyGameObj*>* pieces) const;

private:
    CanyGameObj* at(int row, int col) const;
    bool movable(CanyGameObj* piece) const;
    bool specialSwapAt(Purpose purpose, int row, int col, std::vector<CanyGameObj*>* pieces) const;
    bool colourPatternAt(Purpose purpose, int row, int col, std::vector<CanyGameObj*>* pieces) const;

    const CandyRemoveLogic& mode;
};
