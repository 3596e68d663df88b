#pragma once
// The reshuffle of a board that has no move left, for the play mode that owns it: the pieces it
// moves (movable and matchable) shrink, are dealt at random into the cells they came from until
// the move search finds a move, and grow back. A board on which no arrangement has a move gets
// new kinds for its plain pieces, then a move built into it, then more deals until any swap the
// game takes stands (the search does not see them all); a board where even that fails is given
// up until it changes, and its attempt ends only when no swap stands. The play mode decides when
// each step runs.
#include <vector>

#include "engine/base/Ref.h"

class CandyMoveMode;
class CanyGameObj;

class CandyReshuffle {
public:
    // Deals of a stalemated board before its pieces get new kinds.
    static constexpr int kMaxPlainShuffles = 100;
    // Deals with new kinds before a move is built in or the reshuffle gives up.
    static constexpr int kMaxRedrawShuffles = 200;
    // Deals after that until a swap the search cannot see stands (specials side by side, a line
    // in the last column) before the reshuffle gives up.
    static constexpr int kMaxStandingSwapShuffles = 100;

    explicit CandyReshuffle(CandyMoveMode& mode) : mode(mode) {}

    // Takes the pieces to move into the pool and starts shrinking them; false when there are
    // none, and then the board is given up: nothing on it can ever move.
    bool shrink();
    // Deals the pool, and deals again until the board has a move (or gives up). Then every
    // moved piece grows back; the play mode's StalemateMoveEnd runs as the growing starts.
    // False, with the pieces grown back where they stand, when a removal took pieces of the pool
    // while they were shrunk.
    bool deal();
    // Recolours two plain pieces so that one swap lines up three, without making a run; false
    // when the board has no place for such a move.
    bool buildMove();

    const std::vector<engine::RefPtr<CanyGameObj>>& getPool() const { return pool; }
    // No arrangement had a move: the reshuffle does not start again until the board changes.
    bool hasGivenUp() const { return gaveUp; }
    // Given up, but a swap the game takes stands on the board: the attempt goes on.
    bool hasSwapStanding() const { return gaveUp && swapStanding; }
    void boardChanged() {
        gaveUp = false;
        swapStanding = false;
    }

private:
    // The pieces a reshuffle moves: movable and matchable, row-major.
    std::vector<CanyGameObj*> candidates() const;
    // The pool piece still stands in its cell and is not being removed.
    bool poolOnBoard(const engine::RefPtr<CanyGameObj>& piece) const;
    void redistribute();
    // Some reshuffled piece stands in a run of three or more.
    bool anyRun() const;
    // Gives every pool piece a new kind drawn from the level's spawn weights.
    void redrawPoolKinds();
    // Stops reshuffling until the board changes; whether a swap still stands decides whether
    // the attempt may go on.
    void giveUp();

    CandyMoveMode& mode;
    // Pieces being dealt; counted so a piece can never go away while it waits here.
    std::vector<engine::RefPtr<CanyGameObj>> pool;
    bool gaveUp = false;
    bool swapStanding = false;
};
