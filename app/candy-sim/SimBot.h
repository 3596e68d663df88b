#pragma once
// The bot players of candy-sim. A bot looks at a resting board, lists every swap the game would
// accept (two neighbouring movable, enabled pieces that line up three or more, or a special
// combination), and picks one by its rule:
//   random    any accepted swap, uniformly
//   greedy    the swap that removes the most pieces at once; ties go to the first in board order
//   cautious  the swap that makes the best special (combination, colour ball, diagonal, line),
//             then the most pieces at once
// A swap is tried on the game's board by exchanging the two pieces for a moment and asking the
// game's own chain walks, so the bot never disagrees with the game about what forms a chain.
#include <cstdint>
#include <vector>

#include "SimBoard.h"
#include "SimOptions.h"

class SimBot {
public:
    SimBot(SimBotKind kind, uint64_t seed);

    // Every accepted swap on the board, in board order (row-major, right before down), ranked.
    static std::vector<SimSwap> legalSwaps(SimBoardView& board);
    // Picks among `swaps` (not empty) by the bot's rule.
    const SimSwap& choose(const std::vector<SimSwap>& swaps);

    SimBotKind kind() const { return kind_; }

private:
    uint64_t next();

    SimBotKind kind_;
    uint64_t state_;
};
