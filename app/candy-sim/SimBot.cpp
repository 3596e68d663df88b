/*
 * Turns the board's accepted swaps into a ranked list and picks one by the bot's rule. legalSwaps
 * takes the swaps from the board and fills in removes and special, by estimate for combinations
 * and by the chain walks for the rest. The greedy and cautious rules in choose compare just those
 * two numbers, so the list has to go through legalSwaps first. Random picks draw on state_, which
 * moves on with each draw.
 */
#include "SimBot.h"

#include <algorithm>
#include <set>

#include "match/CanyGameObj.h"

namespace {

bool isLine(int t) {
    return t == SKILL_H || t == SKILL_V || t == SKILL_HV;
}

// Pieces a combination takes, roughly: enough to rank it against chains.
int combinationReach(const SimBoardView& board, const SimPiece& a, const SimPiece& b) {
    const int ta = a.skill, tb = b.skill;
    const int rows = board.rows(), cols = board.cols();
    if (ta == SKILL_HOMOCHROMY && tb == SKILL_HOMOCHROMY) return rows * cols;
    if (ta == SKILL_HOMOCHROMY || tb == SKILL_HOMOCHROMY) {
        const SimPiece& other = ta == SKILL_HOMOCHROMY ? b : a;
        int same = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const SimPiece p = board.piece(r, c);
                if (p.id && p.colour == other.colour) ++same;
            }
        // A special partner counts its colour group three times: with 12 pieces of that colour the
        // estimate is 12 for a plain partner and 36 for a special one.
        return other.skill == SKILL_NONE ? same : same * 3;
    }
    if (ta == SKILL_HV || tb == SKILL_HV) return 2;  // such pairs fire nothing
    if (ta == SKILL_BOMB && tb == SKILL_BOMB) return 25;
    // A full row and a full column share one cell, so a 9 by 9 board gives 17. SKILL_HV has
    // returned above, so only SKILL_H and SKILL_V pass isLine here.
    if (isLine(ta) && isLine(tb)) return rows + cols - 1;
    if (ta == SKILL_BOMB || tb == SKILL_BOMB) return 3 * std::max(rows, cols);
    return rows + cols + std::min(rows, cols);
}

}  // namespace

SimBot::SimBot(SimBotKind kind, uint64_t seed) : kind_(kind), state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

// splitmix64: the bot's own stream, so its picks never shift the game's random sequence.
uint64_t SimBot::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<SimSwap> SimBot::legalSwaps(SimBoardView& board) {
    // Which swaps stand is the game's answer; the bot only ranks them.
    std::vector<SimSwap> out = board.takenSwaps();
    std::vector<uint64_t> h, v, cross;
    for (SimSwap& s : out) {
        if (board.isCombination(s)) {
            s.removes = combinationReach(board, board.piece(s.row, s.col),
                                         board.piece(s.row + s.dRow, s.col + s.dCol));
            s.special = 4;
            continue;
        }

        // Rank it by what the chain walks read with the two exchanged.
        std::set<uint64_t> taken;
        board.withExchanged(s, [&](SimBoardView::Chains& chains, uint64_t a, uint64_t b) {
            // Either piece may complete a chain in its new place, so both are asked. The set
            // counts a piece once even if it lies in several runs: a row run and a column run of 3
            // that share one piece make 5.
            for (uint64_t m : {a, b}) {
                chains.alongRow(m, h);
                chains.alongColumn(m, v);
                const size_t longest = std::max(h.size(), v.size());
                if (longest < 3) continue;
                // The longest run gives 3 for five or more, 1 for four and 0 for three. A crossing
                // found below lifts 0 or 1 to 2 and leaves 3 alone.
                int special = longest >= 5 ? 3 : longest == 4 ? 1 : 0;
                std::vector<uint64_t> runs;
                if (h.size() >= 3) runs.insert(runs.end(), h.begin(), h.end());
                if (v.size() >= 3) runs.insert(runs.end(), v.begin(), v.end());
                for (uint64_t q : runs) {
                    taken.insert(q);
                    if (chains.crossing(q, cross)) {
                        special = std::max(special, 2);
                        taken.insert(cross.begin(), cross.end());
                    }
                }
                s.special = std::max(s.special, special);
            }
        });
        s.removes = (int)taken.size();
    }
    return out;
}

// The result refers into `swaps`, so the list must outlive it. An empty list would make the random
// pick divide by zero.
const SimSwap& SimBot::choose(const std::vector<SimSwap>& swaps) {
    switch (kind_) {
        case SimBotKind::Random:
            return swaps[next() % swaps.size()];
        case SimBotKind::Greedy:
            // max_element returns the first of equal elements, which keeps ties in board order.
            return *std::max_element(swaps.begin(), swaps.end(), [](const SimSwap& x, const SimSwap& y) {
                return x.removes < y.removes;
            });
        case SimBotKind::Cautious:
        case SimBotKind::Lookahead:  // it decides by playouts; this is its order of trial
            // Special outranks count: a swap with special 1 that removes 4 beats one with special
            // 0 that removes 6.
            return *std::max_element(swaps.begin(), swaps.end(), [](const SimSwap& x, const SimSwap& y) {
                return x.special != y.special ? x.special < y.special : x.removes < y.removes;
            });
    }
    return swaps.front();
}
