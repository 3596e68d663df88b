// What a bot asks of the model before it swaps: the board with two pieces exchanged and the play
// mode's own chain walks on it, so a bot ranks a swap by the runs the game itself would find.
#include "rules/CandyGameModel.h"

bool CandyGameModel::boardTakesTouch() const {
    return canTouch && !toolInUse && !anyPiece(true, true) && !anyCellOrOverlayRemoving() && !isReshuffling;
}

void CandyGameModel::withExchanged(const Swap& swap, const std::function<void()>& look) const {
    CandyGameModel& self = const_cast<CandyGameModel&>(*this);
    CandyModelPiece* a = self.at(swap.row, swap.col);
    CandyModelPiece* b = self.at(swap.row + swap.dRow, swap.col + swap.dCol);
    if (!a || !b) return;
    // As the swap check does: the board is the same again once `look` returns.
    self.exchange(*a, *b);
    look();
    self.exchange(*a, *b);
}

void CandyGameModel::chainAlongRow(uint32_t id, std::vector<uint32_t>& out) const {
    out.clear();
    if (const CandyModelPiece* p = const_cast<CandyGameModel*>(this)->byId(id)) colChain(*p, out);
}

void CandyGameModel::chainAlongColumn(uint32_t id, std::vector<uint32_t>& out) const {
    out.clear();
    if (const CandyModelPiece* p = const_cast<CandyGameModel*>(this)->byId(id)) rowChain(*p, out);
}

uint32_t CandyGameModel::chainCrossing(uint32_t id, std::vector<uint32_t>& out) const {
    out.clear();
    uint32_t centre = 0;
    if (const CandyModelPiece* p = const_cast<CandyGameModel*>(this)->byId(id))
        colAndRowChain(*p, out, centre);
    return centre;
}
