#pragma once
// The swap play mode of every board: the player drags a piece onto a neighbour and the swap
// stands only when it lines up three of a colour or brings specials together. It owns the touch
// handling, the per-frame loop that drives cascades (match scan, removals, stalemate check),
// special-piece creation, compounds, special combinations and hints, and answers the board's
// questions (at rest, takes input, which swaps stand). Two helpers it owns do the rest: the move
// search behind the stalemate test and the hints (CandyMoveSearch) and the reshuffle of a board
// that has no move left (CandyReshuffle).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "match/CandyActionTags.h"
#include "match/CandyMoveSearch.h"
#include "match/CandyRemoveLogic.h"
#include "match/CandyReshuffle.h"

class CandyMoveMode : public CandyRemoveLogic {
public:
    // Short names of CandyActionTags, which the rest of the game uses.
    static constexpr int kMoveTag = CandyActionTags::kMove;
    static constexpr int kCombineTag = CandyActionTags::kCombine;
    // Seconds between hints.
    static constexpr float kTipsInterval = 5.0f;

    static CandyMoveMode* create(CandyMapLayer* layer);
    virtual void Init(CandyMapLayer* layer);

    // ---- touches (from the board layer) and the frame step ----------------------------------
    bool TouchBegan(engine::Touch* touch) override;
    void TouchMoved(engine::Touch* touch) override;
    void TouchEnded(engine::Touch* touch) override;
    void update(float dt) override;

    // ---- swap and chains --------------------------------------------------------------------
    void swapObj();
    void getColChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list) override;
    void getRowChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list) override;
    void getColAndRowChain(CanyGameObj* piece, std::vector<CanyGameObj*>& list, CanyGameObj*& centre);
    void CheckAndRemoveChain();
    void markRemove(CanyGameObj* piece, int index);
    virtual void removeObj();

    // ---- specials, compounds, combinations --------------------------------------------------
    void CreateSkill(const std::vector<CanyGameObj*>& best, const std::vector<CanyGameObj*>& horizontal,
                     const std::vector<CanyGameObj*>& vertical);
    void DisposeFunction(CanyGameObj* anchor, const std::vector<CanyGameObj*>& best);
    bool swapSkill(CanyGameObj* first, CanyGameObj* second);
    void swapSkillEnd(CanyGameObj* first, CanyGameObj* second);

    // ---- move search, hints, reshuffle ------------------------------------------------------
    bool CheckGameStalemate();
    void CheckStalemate();
    void UpStalemate(engine::Node* node);
    void StalemateMove();
    // Recolours two plain pieces so that one swap lines up three, without making a run; false
    // when the board has no place for such a move.
    bool buildMove();
    void StalemateMoveEnd();
    void startTipsTimer() override;
    void closeTipsTimer() override;
    void tipsTimer(float dt);
    void autoTips();
    void playTipsAnim(const std::vector<CanyGameObj*>& pieces);
    // The patterns behind the stalemate test and the hints.
    const CandyMoveSearch& getMoveSearch() const { return moveSearch; }

    // ---- which swaps stand --------------------------------------------------------------------
    // The one rule of a player's swap, asked by the touch handling, the bots and the tests.
    // Swapping these two fires a special combination (two specials, or a colour ball with a
    // matchable piece).
    static bool isCombination(const CanyGameObj* a, const CanyGameObj* b);
    // The player may pick the piece up: movable and enabled.
    bool canSwapPiece(CanyGameObj* piece) const;
    // With `a` and `b` already exchanged on the board: a run of three or more through either.
    bool exchangeFormsChain(CanyGameObj* a, CanyGameObj* b);
    // The swap of two neighbouring pieces would stand: both may be picked up, and it is a
    // combination or forms a chain. The board is left as it was.
    bool swapStands(CanyGameObj* a, CanyGameObj* b);
    // Runs `look` with `a` and `b` exchanged in the matrix (rows and columns too), then puts them
    // back: how a bot or a test reads what a swap would line up.
    void withExchanged(CanyGameObj* a, CanyGameObj* b, const std::function<void()>& look);
    struct Swap {
        int row = 0, col = 0;    // the piece that is dragged
        int dRow = 0, dCol = 0;  // towards its neighbour: (0, 1) right or (1, 0) down
    };
    // Every swap that stands, row by row, each piece with its right and then its lower neighbour.
    std::vector<Swap> legalSwaps();
    // The player's swaps this mode has taken (they stood and are being played), counted from its
    // start, and the last one: a run's trace reads them after each frame.
    unsigned long takenSwapCount() const { return takenSwaps; }
    const Swap& lastTakenSwap() const { return lastTaken; }

    // ---- state ------------------------------------------------------------------------------
    bool getCanTouch() const { return canTouch; }
    bool getIsBusy() const { return isBusy; }
    bool getIsTouching() const { return isTouching; }
    const std::vector<engine::RefPtr<CanyGameObj>>& getShufflePool() const { return reshuffle.getPool(); }

    // ---- the board's questions ----------------------------------------------------------------
    // Asked by the game, the programs, the bots, the benchmarks and the tests alike; nothing else
    // reads the pieces' flags or movement tags to answer them again.
    // What a piece may be doing; or several together to ask whether it does any of them.
    enum PieceState : unsigned {
        kMoving = 1,    // runs a movement: swap, swap back, fall, slide, reshuffle (kMoveTag)
        kFalling = 2,   // falls under gravity, its landing included
        kMarked = 4,    // marked for removal
        kRemoving = 8,  // its removal is playing
        kInMotion = kMoving | kFalling,
    };
    static bool pieceIs(const CanyGameObj* piece, unsigned states);
    bool anyPiece(unsigned states) const;
    static bool isInMotion(const CanyGameObj* piece) { return pieceIs(piece, kInMotion); }
    bool anyPieceInMotion() const { return anyPiece(kInMotion); }
    bool anyCellOrOverlayRemoving() const;
    // No piece in motion, marked or removing, no cell or overlay removing.
    bool isAtRest() const;
    // At rest, and no reshuffle under way or waiting to start.
    bool isSettled() const;
    // A player's swap would be taken now: touch open, settled and no tool running. Scripts,
    // bots, benchmarks and tests wait for this before they swap.
    bool takesInput() const;
    // What keeps the level rules waiting at a position: its piece runs a movement, falls or is
    // removed, or its cell or overlay runs a kMoveOther movement or is removed (in that order).
    enum class Motion { None, Piece, Cell, Overlay };
    Motion motionAt(int row, int col) const;
    // Some position keeps the level rules waiting: the board is in motion for them.
    bool anyMotion() const;

protected:
    // Whether the walk from `anchor` may take `next`.
    bool extends(CanyGameObj* anchor, CanyGameObj* next) const;
    // The length getRowChain (dRow 1) or getColChain (dCol 1) would give for `p`, p not skipped.
    int runLength(CanyGameObj* p, int dRow, int dCol) const;
    // The chain's full extent: the largest crossing shape through any of its pieces.
    std::vector<CanyGameObj*> fullExtent(const std::vector<CanyGameObj*>& best);
    void exchange(CanyGameObj* a, CanyGameObj* b);

    CandyMoveSearch moveSearch{*this};
    CandyReshuffle reshuffle{*this};
    // What the chain scan read of the board, and what it read at the last scan without a line.
    std::vector<uint64_t> scanKey, quietScanKey;
    bool canTouch = false;
    bool isBusy = true;
    bool isTouching = false;
    unsigned long takenSwaps = 0;
    Swap lastTaken;
};
