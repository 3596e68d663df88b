#pragma once
// The bots' view of a game played by the scene: the board layer's pieces and play mode, and the
// game layer's level rules. Piece ids are the pieces' addresses, which `hold` keeps alive.
#include "SimBoard.h"

class CandyGameLayer;
class CandyMapLayer;

class SimSceneBoard : public SimBoardView {
public:
    SimSceneBoard(CandyGameLayer* layer, CandyMapLayer* board) : layer_(layer), board_(board) {}

    int rows() const override;
    int cols() const override;
    SimPiece piece(int row, int col) const override;
    const CandyLevelRules* rules() const override;
    std::vector<SimSwap> takenSwaps() const override;
    bool isCombination(const SimSwap& swap) const override;
    void withExchanged(const SimSwap& swap,
                       const std::function<void(Chains& chains, uint64_t a, uint64_t b)>& look) override;
    std::shared_ptr<const void> hold(const std::vector<uint64_t>& ids) const override;

private:
    CandyGameLayer* layer_;
    CandyMapLayer* board_;
};
