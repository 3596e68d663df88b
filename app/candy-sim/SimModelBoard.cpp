#include "SimModelBoard.h"

#include <utility>

#include "rules/CandyGameModel.h"

namespace {

// The board with two pieces exchanged, and the play mode's chain walks on it. Ids are the
// model's piece ids, which never repeat within an attempt.
class ModelChains : public SimBoardView::Chains {
public:
    ModelChains(const CandyGameModel& model, std::vector<const CandyModelPiece*> grid)
        : kinds_(model.content().pieceKinds),
          rows_(model.rows()),
          cols_(model.cols()),
          grid_(std::move(grid)) {}

    void alongRow(uint64_t id, std::vector<uint64_t>& out) override {
        out.clear();
        int r = 0, c = 0;
        if (!find(id, r, c)) return;
        const CandyModelPiece& p = *grid_[index(r, c)];
        out.push_back(id);
        if (p.ignoreCheck) return;
        walk(p, r, c, 0, -1, out);
        walk(p, r, c, 0, 1, out);
    }
    void alongColumn(uint64_t id, std::vector<uint64_t>& out) override {
        out.clear();
        int r = 0, c = 0;
        if (!find(id, r, c)) return;
        const CandyModelPiece& p = *grid_[index(r, c)];
        out.push_back(id);
        walk(p, r, c, -1, 0, out);
        walk(p, r, c, 1, 0, out);
    }
    uint64_t crossing(uint64_t id, std::vector<uint64_t>& out) override {
        out.clear();
        std::vector<uint64_t> v, h;
        alongColumn(id, v);
        if (v.size() < 3) return 0;
        uint64_t centre = 0;
        for (uint64_t piece : v) {
            out.push_back(piece);
            alongRow(piece, h);
            if (h.size() >= 3 && !centre) {
                for (uint64_t x : h)
                    if (x != piece) out.push_back(x);
                centre = piece;
            }
        }
        return centre;
    }

private:
    size_t index(int r, int c) const { return (size_t)(c + r * cols_); }
    bool find(uint64_t id, int& r, int& c) const {
        for (size_t i = 0; i < grid_.size(); ++i)
            if (grid_[i] && grid_[i]->id == id) {
                r = (int)i / cols_;
                c = (int)i % cols_;
                return true;
            }
        return false;
    }
    bool extends(const CandyModelPiece& anchor, const CandyModelPiece* next) const {
        return next && !next->empty() && kinds_[next->kind].colourId == kinds_[anchor.kind].colourId &&
               !anchor.ignoreCheck && kinds_[anchor.kind].canMatch &&
               next->state != CandyModelPiece::State::Removing;
    }
    void walk(const CandyModelPiece& p, int r, int c, int dr, int dc, std::vector<uint64_t>& out) const {
        for (r += dr, c += dc; r >= 0 && r < rows_ && c >= 0 && c < cols_; r += dr, c += dc) {
            const CandyModelPiece* q = grid_[index(r, c)];
            if (!extends(p, q)) break;
            out.push_back(q->id);
        }
    }

    const std::vector<CandyRulesContent::PieceKind>& kinds_;
    int rows_, cols_;
    std::vector<const CandyModelPiece*> grid_;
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
    if (p.empty()) return s;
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
    const int rows = model_.rows(), cols = model_.cols();
    std::vector<const CandyModelPiece*> grid((size_t)(rows * cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const CandyModelPiece& p = model_.pieceAt(r, c);
            grid[(size_t)(c + r * cols)] = p.empty() ? nullptr : &p;
        }
    const size_t i = (size_t)(s.col + s.row * cols), j = (size_t)(s.col + s.dCol + (s.row + s.dRow) * cols);
    const CandyModelPiece *a = grid[i], *b = grid[j];
    if (!a || !b) return;
    std::swap(grid[i], grid[j]);
    ModelChains chains(model_, std::move(grid));
    look(chains, a->id, b->id);
}
