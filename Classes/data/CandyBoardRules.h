#pragma once
// What the definition tables make of a level's board before anything moves: which positions hold
// pieces, which keep their piece in place and whether play can ever clear what holds it, where
// new pieces can get to, and whether a swap of the level's fixed pieces stands. It reads the
// level model and the tables only (no board is built), so that the content checks and the tools
// judge a level by the rules gravity and the swap mode play by.
#include <string>
#include <vector>

class CandyLevelData;

class CandyBoardRules {
public:
    // The tables must be loaded; `level` holds the level, just read.
    explicit CandyBoardRules(const CandyLevelData& level);

    int rows() const { return rowCount; }
    int cols() const { return colCount; }
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < rowCount && col < colCount; }
    int index(int row, int col) const { return col + row * colCount; }

    // The cell kind holds pieces (its "isBarrier" is "N"); walls and open space never do.
    bool holdsPiece(int i) const;
    // What the level puts there keeps its piece from falling: the cell kind, the piece kind or
    // the overlay does not let it fall. Such a position also stops falls from above.
    bool startsHeld(int i) const;
    // Every hold at the position is removed by play: overlays and cells that can be hit, pieces
    // that neighbouring matches break, each turning into something that ends (or lets go).
    bool holdClears(int i) const;
    // The piece the level puts there is a fixed kind (not random, not empty).
    bool fixedPiece(int i) const;
    // The piece there can be part of a run: random, or a fixed kind that matches.
    bool pieceMatches(int i) const;

    // Positions new pieces reach, falling in from above row 0 and down or diagonally down from
    // position to position, while the positions marked in `held` keep their pieces.
    std::vector<bool> refillReach(const std::vector<bool>& held) const;

    struct Refills {
        std::vector<int> sealed;  // not refilled until a blocker goes, and refills cannot clear one
        std::vector<int> seals;   // the blockers that cut those off, facing the refilled side
        std::vector<int> never;   // never refilled, whatever play clears
        std::vector<bool> reach;  // refilled once every blocker play can clear has gone
    };
    // Blockers are cleared one after another where a run of three through or beside them can
    // form among refilled positions; what stays cut off after that is `sealed`.
    Refills refills() const;

    // A swap of two fixed pieces on the board as the level builds it (random pieces are unknown
    // and complete no run). `why` says what stops it; `run` lists the positions it lines up.
    struct Swap {
        bool stands = false;
        std::string why;
        std::vector<int> run;
    };
    Swap fixedSwap(int a, int b) const;

    // Runs of three or more that the level's fixed pieces already form.
    std::vector<int> fixedRuns() const;

private:
    std::string pieceKind(int i) const;  // "" for random or empty
    bool canLineUp(int i, const std::vector<bool>& fed) const;
    std::vector<int> runsThrough(const std::vector<std::string>& colours, int i) const;
    std::vector<std::string> fixedColours() const;

    int rowCount = 0, colCount = 0;
    std::vector<std::string> tiles, pieces, overlays;
};
