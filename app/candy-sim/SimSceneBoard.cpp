/*
 * Answers a bot's questions about the live game board by reading the scene's own pieces and move
 * rules. Pieces leave here as integer ids, which are their addresses, and come back as pointers
 * when a chain is asked for or pieces are held. An id is therefore good only while its piece
 * lives.
 */
#include "SimSceneBoard.h"

#include "board/CandyMapLayer.h"
#include "engine/base/Ref.h"
#include "level/CandyGameLayer.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace {

uint64_t idOf(const CanyGameObj* p) {
    return (uint64_t)(uintptr_t)p;
}

// Valid only for an id made by idOf from a piece that still exists; nothing here checks it.
CanyGameObj* pieceOf(uint64_t id) {
    return reinterpret_cast<CanyGameObj*>((uintptr_t)id);
}

class SceneChains : public SimBoardView::Chains {
public:
    explicit SceneChains(CandyMoveMode* mode) : mode_(mode) {}
    // The mode's names run crosswise to these: the chain along a row comes from getColChain, the
    // one along a column from getRowChain.
    void alongRow(uint64_t piece, std::vector<uint64_t>& out) override {
        mode_->getColChain(pieceOf(piece), walk_);
        copy(out);
    }
    void alongColumn(uint64_t piece, std::vector<uint64_t>& out) override {
        mode_->getRowChain(pieceOf(piece), walk_);
        copy(out);
    }
    uint64_t crossing(uint64_t piece, std::vector<uint64_t>& out) override {
        CanyGameObj* centre = nullptr;
        mode_->getColAndRowChain(pieceOf(piece), walk_, centre);
        copy(out);
        // 0 when the mode leaves the centre null.
        return idOf(centre);
    }

private:
    void copy(std::vector<uint64_t>& out) {
        out.clear();
        for (CanyGameObj* p : walk_) out.push_back(idOf(p));
        // Emptied so the next walk starts from nothing, though its storage is kept for reuse.
        walk_.clear();
    }
    CandyMoveMode* mode_;
    std::vector<CanyGameObj*> walk_;
};

}  // namespace

int SimSceneBoard::rows() const {
    return board_ ? board_->getRows() : 0;
}

int SimSceneBoard::cols() const {
    return board_ ? board_->getCols() : 0;
}

SimPiece SimSceneBoard::piece(int row, int col) const {
    SimPiece s;
    const CanyGameObj* p = board_ ? board_->pieceAt(row, col) : nullptr;
    if (!p) return s;
    s.id = idOf(p);
    s.colour = p->getMatchColour();
    s.skill = (int)p->getObjSkillType();
    return s;
}

const CandyLevelRules* SimSceneBoard::rules() const {
    return layer_ ? &layer_->getRules() : nullptr;
}

std::vector<SimSwap> SimSceneBoard::takenSwaps() const {
    std::vector<SimSwap> out;
    CandyMoveMode* mode = board_ ? board_->getMoveMode() : nullptr;
    if (!mode) return out;
    for (const CandyMoveMode::Swap& w : mode->legalSwaps()) {
        SimSwap s;
        s.row = w.row;
        s.col = w.col;
        s.dRow = w.dRow;
        s.dCol = w.dCol;
        out.push_back(s);
    }
    return out;
}

bool SimSceneBoard::isCombination(const SimSwap& s) const {
    // Needs a board. A swap at (3, 4) with dRow 0 and dCol 1 compares the pieces at (3, 4) and (3,
    // 5).
    return CandyMoveMode::isCombination(board_->pieceAt(s.row, s.col),
                                        board_->pieceAt(s.row + s.dRow, s.col + s.dCol));
}

void SimSceneBoard::withExchanged(const SimSwap& s,
                                  const std::function<void(Chains& chains, uint64_t a, uint64_t b)>& look) {
    CandyMoveMode* mode = board_->getMoveMode();
    // Counted while they are out of their places.
    engine::RefPtr<CanyGameObj> a(board_->pieceAt(s.row, s.col)),
        b(board_->pieceAt(s.row + s.dRow, s.col + s.dCol));
    // Lives on this stack frame, so look must not keep the reference it is given.
    SceneChains chains(mode);
    mode->withExchanged(a.get(), b.get(), [&] { look(chains, idOf(a.get()), idOf(b.get())); });
}

std::shared_ptr<const void> SimSceneBoard::hold(const std::vector<uint64_t>& ids) const {
    // The shared_ptr<const void> still destroys the vector properly, so dropping its last copy
    // releases the pieces. Until then no new piece can take a held address and pass for the old
    // one.
    auto held = std::make_shared<std::vector<engine::RefPtr<CanyGameObj>>>();
    for (uint64_t id : ids) held->emplace_back(pieceOf(id));
    return held;
}
