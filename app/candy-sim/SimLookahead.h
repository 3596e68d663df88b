#pragma once
// The lookahead bot: at each decision it plays every candidate swap on the real game, in a copy
// of this very process (fork), until the board rests, and keeps the swap whose outcome its
// persona values most. Nothing is modelled: the copy runs the same scene, rules and timers from
// the same frame, so what it reports is what the game does with that swap.
//
// The copy cannot see the pieces that will drop in: it reseeds the game's generator (the same
// seed for every candidate of one decision, so they are compared on equal luck), as a player
// does not know the refill either. With depth d a copy that rests makes its own decision the
// same way, d - 1 levels further, and the deepest copies report how far the root decision got.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimOptions.h"

// The state of the attempt as the bot's utility sees it.
struct SimMeasure {
    double objective = 0;  // share of the objective met, 0 to 1
    int left = 0;          // moves or seconds left
    int score = 0;
    bool won = false;   // objective met
    bool lost = false;  // limit reached without it
    // The specials on the board (piece id, skill), held so a freed piece's id is never mistaken
    // for one.
    std::vector<std::pair<uint64_t, int>> specials;
    std::shared_ptr<const void> held;
};

SimMeasure simMeasure(const SimBoardView& board);
// The value of getting from `from` to `to` for `persona`.
double simUtility(const SimPersona& persona, const SimMeasure& from, const SimMeasure& to);

class SimLookahead {
public:
    SimLookahead(const SimPersona& persona, int depth, int width, long seed)
        : persona_(persona), depth_(depth), width_(width), seed_(seed) {}

    struct Decision {
        bool playout = false;          // true in a forked copy that must now play `swap`
        SimSwap swap;                  // the chosen swap (or the one to play out)
        double value = 0;              // the best candidate's value
        std::vector<SimSwap> refused;  // candidates the game did not take
        bool any = false;              // a candidate could be chosen
    };

    // Decides among `swaps` (not empty) at a resting board. In a forked copy it returns with
    // `playout` set; the caller feeds the swap as usual and calls atRest/atEnd later.
    Decision decide(const std::vector<SimSwap>& swaps, const SimBoardView& board, int moveIndex);

    bool inPlayout() const { return fd_ >= 0; }
    // In a copy, once the board rests after its swap: true when the copy must decide again
    // (depth left); otherwise it reports and ends the process.
    bool wantsAnotherMove() const { return depthLeft_ > 0; }
    // In a copy: reports the value reached (or `best` of its own copies) and ends the process.
    [[noreturn]] void report(const SimBoardView& board);
    [[noreturn]] void reportValue(double value);
    [[noreturn]] void reportRefused();

    // Candidates in the order they are tried: specials first, then the most pieces at once.
    static std::vector<SimSwap> ranked(const std::vector<SimSwap>& swaps, int width);

    // Playouts run so far by this process (and its copies that reported).
    long playouts() const { return playouts_; }

private:
    SimPersona persona_;
    int depth_, width_;
    long seed_;
    int fd_ = -1;        // in a copy: where the value goes
    int depthLeft_ = 0;  // in a copy: decisions still to make
    SimMeasure root_;    // in a copy: the state at the root decision
    long playouts_ = 0;
};
