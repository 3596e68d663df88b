#include "match/CandyReshuffle.h"

#include <algorithm>
#include <string>

#include "board/CandyMapLayer.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "match/CandyActionTags.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace {
void runMovement(CanyGameObj* p, engine::Action* a) {
    a->setTag(CandyActionTags::kMove);
    p->runAction(a);
}
}  // namespace

std::vector<CanyGameObj*> CandyReshuffle::candidates() const {
    std::vector<CanyGameObj*> list;
    CandyMapLayer* board = mode.getMapLayer();
    for (int r = 0; r < mode.getRows(); ++r)
        for (int c = 0; c < mode.getCols(); ++c) {
            CanyGameObj* p = board->pieceAt(r, c);
            // isCanMove also asks the overlay, so a caged piece keeps its cell and is not dealt.
            if (p && mode.isCanMove(p) && p->getKind().canMatch == "Y") list.push_back(p);
        }
    return list;
}

bool CandyReshuffle::shrink() {
    pool.clear();
    for (CanyGameObj* p : candidates()) {
        pool.emplace_back(p);
        runMovement(p, engine::Spawn::create(
                           {engine::ScaleTo::create(0.5f, 0.0f), engine::RotateTo::create(0.5f, 720.0f)}));
    }
    if (!pool.empty()) return true;
    // Nothing can be moved (every piece caged or a blocker) and nothing falls in: the board
    // stays as it is, so the attempt ends rather than looking for a reshuffle forever, unless
    // a swap the search does not see still stands.
    giveUp();
    if (!swapStanding)
        engine::log("gameLevel/%d.json: no piece on the board can move; the attempt ends",
                    mode.getMapLayer()->getLevel());
    return false;
}

void CandyReshuffle::giveUp() {
    gaveUp = true;
    swapStanding = !mode.legalSwaps().empty();
    if (swapStanding)
        engine::log("gameLevel/%d.json: the reshuffle finds no move, but a swap stands; play goes on",
                    mode.getMapLayer()->getLevel());
}

bool CandyReshuffle::anyRun() const {
    std::vector<CanyGameObj*> run;
    for (CanyGameObj* p : candidates()) {
        run.clear();
        mode.getColChain(p, run);
        if (run.size() >= 3) return true;
        run.clear();
        mode.getRowChain(p, run);
        if (run.size() >= 3) return true;
    }
    return false;
}

bool CandyReshuffle::poolOnBoard(const engine::RefPtr<CanyGameObj>& p) const {
    // The matrix must still hold this very piece; another piece standing in its cell counts as a
    // loss too.
    return !p->getIsRemoveing() && mode.getMapLayer()->pieceAt(p->getRow(), p->getCol()) == p.get();
}

void CandyReshuffle::redistribute() {
    CandyMapLayer* board = mode.getMapLayer();
    for (int r = 0; r < mode.getRows() && !pool.empty(); ++r) {
        for (int c = 0; c < mode.getCols() && !pool.empty(); ++c) {
            CanyGameObj* here = board->pieceAt(r, c);
            // The same test as in candidates, so the cells filled are those the pool came from. A
            // cell may still show a piece already dealt elsewhere; isCanMove then asks the overlay
            // of that piece's new cell, which passed this test itself.
            if (!here || !mode.isCanMove(here) || here->getKind().canMatch != "Y") continue;
            const int n = (int)pool.size();
            const float u = (float)engine::random01();
            int k = (int)(u * (float)n);
            // With 10 pieces, u = 0.37 picks index 3. A u that rounds to 1.0 as a float would give
            // 10, one past the end, hence the clamp.
            if (k >= n) k = n - 1;
            engine::RefPtr<CanyGameObj> piece = pool[k];
            pool.erase(pool.begin() + k);
            board->setPieceAt(r, c, piece.get());
            piece->setRow(r);
            piece->setCol(c);
            piece->setPosition(mode.PositionOfItem(r, c));
        }
    }
    pool.clear();
}

void CandyReshuffle::redrawPoolKinds() {
    for (auto& old : pool) {
        // Specials keep what they are; only plain pieces get a new kind.
        if (old->getObjSkillType() != SKILL_NONE) continue;
        const int r = old->getRow(), c = old->getCol();
        CanyGameObj* fresh = mode.getMapLayer()->placePiece(r, c, "@", false);
        // Shrunk like the pieces it stands in for; the reshuffle grows them all back together.
        fresh->setScale(0.0f);
        fresh->setRotation(old->getRotation());
        old->stopAllActions();
        old->RemoveGameObj();
        // The pool slot now holds the new piece, so the next redistribute deals that one and the
        // old piece loses the pool's reference.
        old = fresh;
    }
}

bool CandyReshuffle::buildMove() {
    CandyMapLayer* board = mode.getMapLayer();
    if (!board) return false;
    auto plain = [&](int r, int c) -> CanyGameObj* {
        // Only ordinary pieces may be recoloured or copied from; specials and kinds that cannot
        // become special are left as they are.
        CanyGameObj* p = board->pieceAt(r, c);
        const bool ok = p && mode.isCanMove(p) && p->getKind().canMatch == "Y" &&
                        p->getKind().canBecomeSpecial == "Y" && p->getObjSkillType() == SKILL_NONE;
        return ok ? p : nullptr;
    };
    auto recolour = [&](CanyGameObj* old, const std::string& key) -> CanyGameObj* {
        const int r = old->getRow(), c = old->getCol();
        CanyGameObj* fresh = board->placePiece(r, c, key, false);
        // Taking over scale and rotation keeps the replacement shrunk like the piece it replaces,
        // so it grows back with the others.
        fresh->setScale(old->getScale());
        fresh->setRotation(old->getRotation());
        return fresh;
    };
    auto restore = [&](CanyGameObj* fresh, CanyGameObj* old) {
        board->setPieceAt(old->getRow(), old->getCol(), old);
        fresh->removeFromParent();
    };
    auto longest = [&](CanyGameObj* p) {
        std::vector<CanyGameObj*> h, v;
        mode.getColChain(p, h);
        mode.getRowChain(p, v);
        return std::max(h.size(), v.size());
    };
    // A pair, the cell that completes it and a neighbour of that cell that can be swapped in:
    // {pair 1, pair 2, gap, source} as (row, col) offsets.
    static const int kPatterns[][8] = {
        {0, 0, 0, 1, 0, 2, -1, 2}, {0, 0, 0, 1, 0, 2, 1, 2},  {0, 1, 0, 2, 0, 0, -1, 0},
        {0, 1, 0, 2, 0, 0, 1, 0},  {0, 0, 1, 0, 2, 0, 2, -1}, {0, 0, 1, 0, 2, 0, 2, 1},
        {1, 0, 2, 0, 0, 0, 0, -1}, {1, 0, 2, 0, 0, 0, 0, 1},
    };
    for (int r = 0; r < mode.getRows(); ++r)
        for (int c = 0; c < mode.getCols(); ++c)
            for (const auto& k : kPatterns) {
                // With r = 2 and c = 3, the first pattern pairs (2, 3) and (2, 4), with the gap at
                // (2, 5) and the source at (1, 5): swapping the source down lines up three in row
                // 2.
                CanyGameObj* a = plain(r + k[0], c + k[1]);
                CanyGameObj* b = plain(r + k[2], c + k[3]);
                CanyGameObj* gap = board->pieceAt(r + k[4], c + k[5]);
                CanyGameObj* s = plain(r + k[6], c + k[7]);
                // A gap that already has the pair's colour would complete the run without any
                // swap, so it is refused. The gap need not be plain, only movable.
                if (!a || !b || !s || !gap || !mode.isCanMove(gap) ||
                    gap->getKind().colour == a->getKind().colour)
                    continue;
                // These references keep the replaced pieces alive while they are off the board, so
                // a rejected try can put them back.
                engine::RefPtr<CanyGameObj> oldB(b), oldS(s);
                const std::string key = a->getKey();
                CanyGameObj* nb = b->getKey() == key ? b : recolour(b, key);
                CanyGameObj* ns = s->getKey() == key ? s : recolour(s, key);
                // CheckGameStalemate returns true when the board has a move. The run lengths are
                // checked too, since a line of three already standing would be a match and not a
                // move.
                if (longest(a) < 3 && longest(nb) < 3 && longest(ns) < 3 && mode.CheckGameStalemate()) {
                    if (nb != b) oldB->RemoveGameObj();
                    if (ns != s) oldS->RemoveGameObj();
                    return true;
                }
                if (ns != s) restore(ns, oldS.get());
                if (nb != b) restore(nb, oldB.get());
            }
    return false;
}

bool CandyReshuffle::deal() {
    CandyMapLayer* board = mode.getMapLayer();
    if (!board) return false;
    // The pool was taken 0.55 s ago. Removals that started since (the end-of-level bonus going
    // off, say) may have taken pieces of it off the board; dealing those out again would put dead
    // pieces back into the matrix, where they never finish. The pieces grow back where they are.
    if (!std::all_of(pool.begin(), pool.end(), [this](const auto& p) { return poolOnBoard(p); })) {
        engine::log("gameLevel/%d.json: pieces were removed during the reshuffle; it is abandoned",
                    board->getLevel());
        for (const auto& p : pool) {
            if (!poolOnBoard(p)) continue;
            runMovement(p.get(), engine::Spawn::create({engine::ScaleTo::create(0.5f, p->getScaleFactor()),
                                                        engine::RotateTo::create(0.5f, 720.0f)}));
        }
        pool.clear();
        return false;
    }
    redistribute();
    int attempts = 1;
    while (!mode.CheckGameStalemate()) {
        mode.setIsReshuffling(true);
        if (attempts >= kMaxPlainShuffles + kMaxRedrawShuffles) {
            if (buildMove()) {
                engine::log("gameLevel/%d.json: no reshuffle found a move; one is built into the board",
                            board->getLevel());
                break;
            }
            // The search does not see every swap the game takes: deal on until one stands on a
            // board without a run (a dealt run would be cleared and reshuffled again for ever).
            if (!anyRun() && !mode.legalSwaps().empty()) {
                giveUp();
                break;
            }
            if (attempts >= kMaxPlainShuffles + kMaxRedrawShuffles + kMaxStandingSwapShuffles) {
                engine::log(
                    "gameLevel/%d.json: no arrangement of the board has a move; the reshuffle stops "
                    "and the attempt ends",
                    board->getLevel());
                giveUp();
                break;
            }
        }
        for (CanyGameObj* p : candidates()) pool.emplace_back(p);
        if (attempts >= kMaxPlainShuffles) {
            if (attempts == kMaxPlainShuffles)
                engine::log(
                    "gameLevel/%d.json: %d reshuffles found no move; drawing new kinds for the "
                    "reshuffled pieces",
                    board->getLevel(), kMaxPlainShuffles);
            redrawPoolKinds();
        }
        redistribute();
        ++attempts;
    }
    CandyMoveMode* owner = &mode;
    for (CanyGameObj* p : candidates()) {
        p->setPosition(mode.PositionOfItem(p->getRow(), p->getCol()));
        runMovement(
            p, engine::Spawn::create({engine::ScaleTo::create(0.5f, p->getScaleFactor()),
                                      engine::RotateTo::create(0.5f, 720.0f),
                                      engine::CallFunc::create([owner]() { owner->StalemateMoveEnd(); })}));
    }
    return true;
}
