#pragma once
// The bot players of candy-sim. A bot looks at a resting board, lists every swap the game would
// accept (two neighbouring movable, enabled pieces that line up three or more, or a special
// combination), and picks one by its rule:
//   random    any accepted swap, uniformly
//   greedy    the swap that removes the most pieces at once; ties go to the first in board order
//   cautious  the swap that makes the best special (combination, colour ball, diagonal, line),
//             then the most pieces at once
// A swap is tried on the real board by exchanging the two pieces in the matrix for a moment and
// asking the play mode's own chain walks, so the bot never disagrees with the game about what
// forms a chain.
#include <cstdint>
#include <vector>

#include "SimOptions.h"

class CandyMapLayer;

struct SimSwap {
    int row = 0, col = 0;    // the piece that is dragged
    int dRow = 0, dCol = 0;  // towards its neighbour: (0, 1) right or (1, 0) down
    int removes = 0;         // pieces removed at once (estimate for combinations)
    int special = 0;         // 0 none, 1 line special, 2 diagonal, 3 colour ball, 4 combination
    bool operator==(const SimSwap& o) const {
        return row == o.row && col == o.col && dRow == o.dRow && dCol == o.dCol;
    }
};

class SimBot {
public:
    SimBot(SimBotKind kind, uint64_t seed);

    // Every accepted swap on the board, in board order (row-major, right before down).
    static std::vector<SimSwap> legalSwaps(CandyMapLayer* board);
    // Picks among `swaps` (not empty) by the bot's rule.
    const SimSwap& choose(const std::vector<SimSwap>& swaps);

    SimBotKind kind() const { return kind_; }

private:
    uint64_t next();

    SimBotKind kind_;
    uint64_t state_;
};
