#pragma once
// The bots' view of a game played by the rules model alone. The model answers which swaps stand;
// what a swap lines up is read here with the board's chain walks over the model's pieces, the
// same walks the board's play mode makes (tests/sim compares them on the shipped levels).
#include "SimBoard.h"

class CandyGameModel;
struct CandyModelPiece;

class SimModelBoard : public SimBoardView {
public:
    explicit SimModelBoard(const CandyGameModel& model) : model_(model) {}

    int rows() const override;
    int cols() const override;
    SimPiece piece(int row, int col) const override;
    const CandyLevelRules* rules() const override;
    std::vector<SimSwap> takenSwaps() const override;
    bool isCombination(const SimSwap& swap) const override;
    void withExchanged(const SimSwap& swap,
                       const std::function<void(Chains& chains, uint64_t a, uint64_t b)>& look) override;

private:
    const CandyGameModel& model_;
};
