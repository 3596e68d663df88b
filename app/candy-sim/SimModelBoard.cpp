/*
 * Answers the bots' questions about a board by asking the rules model directly, with no scene
 * behind it. Each call reads the model as it stands at that moment and keeps no copy, so a view
 * must not outlive its model, and its answers change as the model steps. Swaps and pieces are only
 * translated into the bots' own structs.
 */
#include "SimModelBoard.h"

#include "rules/CandyGameModel.h"

namespace {

// The model's own chain walks, on whatever the board stands at when asked. Ids are the model's
// piece ids, which never repeat within an attempt.
class ModelChains : public SimBoardView::Chains {
public:
    explicit ModelChains(const CandyGameModel& model) : model_(model) {}

    void alongRow(uint64_t id, std::vector<uint64_t>& out) override {
        model_.chainAlongRow((uint32_t)id, walk_);
        copy(out);
    }
    void alongColumn(uint64_t id, std::vector<uint64_t>& out) override {
        model_.chainAlongColumn((uint32_t)id, walk_);
        copy(out);
    }
    uint64_t crossing(uint64_t id, std::vector<uint64_t>& out) override {
        const uint32_t centre = model_.chainCrossing((uint32_t)id, walk_);
        copy(out);
        return centre;
    }

private:
    // Replaces whatever the caller's list held and widens the model's 32-bit ids to the bots'
    // 64-bit ones; walk_ is reused from one walk to the next.
    void copy(std::vector<uint64_t>& out) const { out.assign(walk_.begin(), walk_.end()); }
    const CandyGameModel& model_;
    std::vector<uint32_t> walk_;
};

}  // namespace

int SimModelBoard::rows() const {
    return model_.rows();
}

int SimModelBoard::cols() const {
    return model_.cols();
}

SimPiece SimModelBoard::piece(int row, int col) const {
    SimPiece s;
    const CandyModelPiece& p = model_.pieceAt(row, col);
    // A negative kind marks a square without a piece and yields a default SimPiece; the test must
    // precede the lookup below, which uses kind as an index.
    if (p.kind < 0) return s;
    s.id = p.id;
    s.colour = model_.content().pieceKinds[(size_t)p.kind].colourId;
    s.skill = p.skill;
    return s;
}

const CandyLevelRules* SimModelBoard::rules() const {
    return &model_.rules();
}

std::vector<SimSwap> SimModelBoard::takenSwaps() const {
    std::vector<SimSwap> out;
    for (const CandyGameModel::Swap& w : model_.legalSwaps()) {
        SimSwap s;
        s.row = w.row;
        s.col = w.col;
        s.dRow = w.dRow;
        s.dCol = w.dCol;
        out.push_back(s);
    }
    return out;
}

bool SimModelBoard::isCombination(const SimSwap& s) const {
    return model_.isCombination(s.row, s.col, s.row + s.dRow, s.col + s.dCol);
}

void SimModelBoard::withExchanged(const SimSwap& s,
                                  const std::function<void(Chains& chains, uint64_t a, uint64_t b)>& look) {
    const CandyModelPiece& a = model_.pieceAt(s.row, s.col);
    const CandyModelPiece& b = model_.pieceAt(s.row + s.dRow, s.col + s.dCol);
    if (a.kind < 0 || b.kind < 0) return;
    // The ids are taken before the exchange, so `look` gets the piece from the swap's own square
    // first and its neighbour second, whatever the squares hold meanwhile.
    const uint64_t ida = a.id, idb = b.id;
    ModelChains chains(model_);
    model_.withExchanged({s.row, s.col, s.dRow, s.dCol}, [&] { look(chains, ida, idb); });
}
