#pragma once
// What the bots read of a game in play: the board's pieces, the swaps the game takes, the chains
// a swap would line up, and the level's counters. The scene and the rules model both answer it,
// so one ranking (SimBot) and one measure (simMeasure) serve either way of playing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CandyLevelRules;

struct SimSwap {
    int row = 0, col = 0;    // the piece that is dragged
    int dRow = 0, dCol = 0;  // towards its neighbour: (0, 1) right or (1, 0) down
    int removes = 0;         // pieces removed at once (estimate for combinations)
    int special = 0;         // 0 none, 1 line special, 2 diagonal, 3 colour ball, 4 combination
    bool operator==(const SimSwap& o) const {
        return row == o.row && col == o.col && dRow == o.dRow && dCol == o.dCol;
    }
};

// A piece as a bot sees it. `id` names the piece for as long as it lives (it follows the piece
// when it falls); 0 is no piece. `colour`: equal numbers are equal match groups on this board.
struct SimPiece {
    uint64_t id = 0;
    int colour = -1;
    int skill = 0;  // a SkillType
};

class SimBoardView {
public:
    virtual ~SimBoardView() = default;

    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual SimPiece piece(int row, int col) const = 0;
    // The level's counters; null while there is no level.
    virtual const CandyLevelRules* rules() const = 0;

    // Every swap the game takes now, in board order (row by row, right before down); only the
    // position and direction are set.
    virtual std::vector<SimSwap> takenSwaps() const = 0;
    // The swap fires a special combination (two specials, or a colour ball with a matchable piece).
    virtual bool isCombination(const SimSwap& swap) const = 0;

    // The game's own chain walks, asked with a swap's two pieces exchanged.
    class Chains {
    public:
        virtual ~Chains() = default;
        // The run along the row through `piece` (the game's column chain) and along its column.
        virtual void alongRow(uint64_t piece, std::vector<uint64_t>& out) = 0;
        virtual void alongColumn(uint64_t piece, std::vector<uint64_t>& out) = 0;
        // The crossing shape through `piece`: its pieces in `out` and its centre (0: none).
        virtual uint64_t crossing(uint64_t piece, std::vector<uint64_t>& out) = 0;
    };
    // Runs `look` with the swap's two pieces exchanged (`a` the dragged one, `b` its neighbour),
    // then puts them back.
    virtual void withExchanged(const SimSwap& swap,
                               const std::function<void(Chains& chains, uint64_t a, uint64_t b)>& look) = 0;

    // Keeps the pieces named in `ids` from having their ids given to other pieces while the
    // result is held (where ids could be reused, as addresses are). May return null.
    virtual std::shared_ptr<const void> hold(const std::vector<uint64_t>& ids) const {
        (void)ids;
        return nullptr;
    }
};
