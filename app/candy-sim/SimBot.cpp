/*
 * Turns the swaps a board allows into a ranked list and picks one by the bot's kind. The play mode
 * decides which swaps stand; each then gets an estimate of the pieces it removes and a grade for
 * the special effect it promises. The pick reads only those two numbers, or the bot's private
 * random stream, so the list must be built first and must not be empty.
 */
#include "SimBot.h"

#include <algorithm>
#include <set>

#include "board/CandyMapLayer.h"
#include "engine/base/Ref.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace {

bool isLine(SkillType t) {
    return t == SKILL_H || t == SKILL_V || t == SKILL_HV;
}

// Pieces a combination takes, roughly: enough to rank it against chains.
int combinationReach(CandyMapLayer* board, CanyGameObj* a, CanyGameObj* b) {
    const SkillType ta = a->getObjSkillType(), tb = b->getObjSkillType();
    const int rows = board->getRows(), cols = board->getCols();
    if (ta == SKILL_HOMOCHROMY && tb == SKILL_HOMOCHROMY) return rows * cols;
    // The plain piece's colour is counted over the whole matrix, skipping empty cells. A partner
    // with a skill triples that: 12 pieces of its colour rank as 36, a score that may exceed the
    // number of cells.
    if (ta == SKILL_HOMOCHROMY || tb == SKILL_HOMOCHROMY) {
        CanyGameObj* other = ta == SKILL_HOMOCHROMY ? b : a;
        int same = 0;
        for (const auto& p : board->pieceMatrix)
            if (p && p->getKind().colour == other->getKind().colour) ++same;
        return other->getObjSkillType() == SKILL_NONE ? same : same * 3;
    }
    // Must stay ahead of the line test, since isLine also accepts SKILL_HV and would rank such a
    // pair as a full cross.
    if (ta == SKILL_HV || tb == SKILL_HV) return 2;  // such pairs fire nothing
    if (ta == SKILL_BOMB && tb == SKILL_BOMB) return 25;
    // A row and a column share one cell, hence the minus one: 17 on a 9 by 9 board.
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

std::vector<SimSwap> SimBot::legalSwaps(CandyMapLayer* board) {
    std::vector<SimSwap> out;
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    if (!mode) return out;

    // Which swaps stand is the play mode's answer; the bot only ranks them.
    for (const CandyMoveMode::Swap& w : mode->legalSwaps()) {
        const int r = w.row, c = w.col, r2 = r + w.dRow, c2 = c + w.dCol;
        engine::RefPtr<CanyGameObj> a(board->pieceAt(r, c)), b(board->pieceAt(r2, c2));
        SimSwap s;
        s.row = r;
        s.col = c;
        s.dRow = w.dRow;
        s.dCol = w.dCol;
        if (CandyMoveMode::isCombination(a.get(), b.get())) {
            s.removes = combinationReach(board, a.get(), b.get());
            // Chains grade at most 3, so 4 puts every combination ahead of them when grades are
            // compared first.
            s.special = 4;
            out.push_back(s);
            continue;
        }

        // Rank it by what the chain walks read with the two exchanged.
        std::set<CanyGameObj*> taken;
        // The chain walks have to run inside this callback, while the two pieces stand exchanged.
        mode->withExchanged(a.get(), b.get(), [&] {
            for (CanyGameObj* m : {a.get(), b.get()}) {
                std::vector<CanyGameObj*> h, v;
                mode->getColChain(m, h);
                mode->getRowChain(m, v);
                const size_t longest = std::max(h.size(), v.size());
                if (longest < 3) continue;
                int special = longest >= 5 ? 3 : longest == 4 ? 1 : 0;
                std::vector<CanyGameObj*> runs;
                if (h.size() >= 3) runs.insert(runs.end(), h.begin(), h.end());
                if (v.size() >= 3) runs.insert(runs.end(), v.begin(), v.end());
                // A crossing may lie at any piece of the run, not just the moved one, so each is
                // tried.
                for (CanyGameObj* q : runs) {
                    taken.insert(q);
                    std::vector<CanyGameObj*> cross;
                    CanyGameObj* centre = nullptr;
                    mode->getColAndRowChain(q, cross, centre);
                    if (centre) {
                        special = std::max(special, 2);
                        taken.insert(cross.begin(), cross.end());
                    }
                }
                s.special = std::max(s.special, special);
            }
        });
        // The set counts a shared piece once: two runs of three crossing at the moved piece give
        // 5, not 6.
        s.removes = (int)taken.size();
        out.push_back(s);
    }
    return out;
}

// Returns a reference into `swaps`, so the list must outlive its use. Ties go to the earliest
// entry.
const SimSwap& SimBot::choose(const std::vector<SimSwap>& swaps) {
    switch (kind_) {
        case SimBotKind::Random:
            return swaps[next() % swaps.size()];
        case SimBotKind::Greedy:
            return *std::max_element(swaps.begin(), swaps.end(), [](const SimSwap& x, const SimSwap& y) {
                return x.removes < y.removes;
            });
        case SimBotKind::Cautious:
        case SimBotKind::Lookahead:  // it decides by playouts; this is its order of trial
            return *std::max_element(swaps.begin(), swaps.end(), [](const SimSwap& x, const SimSwap& y) {
                // Grade first, size second: a run of four (grade 1) beats six pieces at grade 0,
                // where Greedy would take the six.
                return x.special != y.special ? x.special < y.special : x.removes < y.removes;
            });
    }
    return swaps.front();
}
