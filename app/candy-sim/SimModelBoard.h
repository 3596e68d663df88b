#pragma once
// The bots' view of a game played by the rules model alone: the model answers which swaps stand
// and, with its own chain walks, what a swap lines up (tests/sim compares them with the scene's
// on the shipped levels).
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
