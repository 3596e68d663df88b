/*
 * Runs the turns of a match-three board: a drag exchanges two neighbouring pieces, and the frame
 * step then searches for runs of three, marks their pieces and passes the marked ones to CheckObj.
 * A swap changes the matrix before its animation runs, so scans read the final arrangement and
 * have to wait for the movement to end. The touch handlers and the frame step share the two picked
 * pieces and canTouch, which is worked out again each frame. A board without a move is shrunk and
 * dealt again through delayed calls, with isReshuffling set meanwhile. Init comes first, since it
 * supplies the board and the loop bounds.
 */
#include "match/CandyMoveMode.h"

#include <algorithm>

#include "board/CandyBoardEvents.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "engine/action/Actions.h"
#include "engine/input/Touch.h"
#include "match/CandyMoveLogic.h"
#include "match/CandyTutorialGate.h"
#include "profile/CandyUserData.h"
#include "ui/CandySoundController.h"

namespace {
bool gameFinished() {
    return CandyUserData::sharedUserData()->getisGameFinished();
}

// Returns the action it was given, so a tag can be set inside a runAction call. The tag is what
// lets pieceIs find the running movement later.
engine::Action* tagged(engine::Action* a, int tag) {
    a->setTag(tag);
    return a;
}
}  // namespace

CandyMoveMode* CandyMoveMode::create(CandyMapLayer* layer) {
    auto* m = engine::makeAutoreleased<CandyMoveMode>();
    m->Init(layer);
    return m;
}

// The board size is copied once, so a later change of the layer's size is not seen here. A null
// layer gives a size of 0 by 0, and loops over rows and columns then do nothing.
void CandyMoveMode::Init(CandyMapLayer* layer) {
    mapLayer = layer;
    cols = layer ? layer->getCols() : 0;
    rows = layer ? layer->getRows() : 0;
    startTipsTimer();
}

// ---- state -------------------------------------------------------------------------------

bool CandyMoveMode::pieceIs(const CanyGameObj* p, unsigned states) {
    // `states` is a bit mask and one matching bit is enough: kMarked | kRemoving accepts a piece
    // in either state. A null piece, which is an empty cell, is in no state.
    if (!p) return false;
    return ((states & kMoving) && p->getActionByTag(kMoveTag) != nullptr) ||
           ((states & kFalling) && p->getIsMoveing()) || ((states & kMarked) && p->getIsNeedRemove()) ||
           ((states & kRemoving) && p->getIsRemoveing());
}

bool CandyMoveMode::anyPiece(unsigned states) const {
    if (!mapLayer) return false;
    for (const auto& p : mapLayer->pieceMatrix)
        if (pieceIs(p.get(), states)) return true;
    return false;
}

bool CandyMoveMode::anyCellOrOverlayRemoving() const {
    if (!mapLayer) return false;
    for (const auto& g : mapLayer->cellMatrix)
        if (g && g->getIsRemoveing()) return true;
    for (const auto& s : mapLayer->overlayMatrix)
        if (s && s->getIsRemoveing()) return true;
    return false;
}

// Marked pieces count as unrest too, so the board is not taken for still between the scan that
// marks a run and the start of its removal.
bool CandyMoveMode::isAtRest() const {
    return !anyPiece(kInMotion | kMarked | kRemoving) && !anyCellOrOverlayRemoving();
}

// A reshuffle has waits in which no piece need be moving, such as the half second before the
// shrink. Without the flag the board would pass for settled during them.
bool CandyMoveMode::isSettled() const {
    return isAtRest() && !isReshuffling;
}

bool CandyMoveMode::takesInput() const {
    return canTouch && isSettled() && !(mapLayer && mapLayer->getBusy());
}

// The piece is asked first, then the cell, then the overlay, and the first one in motion is the
// answer. A cell where both piece and overlay move therefore reports Motion::Piece.
CandyMoveMode::Motion CandyMoveMode::motionAt(int row, int col) const {
    if (!mapLayer || !mapLayer->inBoard(row, col)) return Motion::None;
    const CanyGameObj* p = mapLayer->pieceAt(row, col);
    if (p && (CandyActionTags::runsMovement(p) || p->getIsRemoveing() || p->getIsMoveing()))
        return Motion::Piece;
    const CandyGrid* g = mapLayer->gridAt(row, col);
    if (g && (CandyActionTags::runsMovement(g, false) || g->getIsRemoveing())) return Motion::Cell;
    const CandyGameSubjoin* s = mapLayer->subjoinAt(row, col);
    if (s && (CandyActionTags::runsMovement(s, false) || s->getIsRemoveing())) return Motion::Overlay;
    return Motion::None;
}

bool CandyMoveMode::anyMotion() const {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (motionAt(r, c) != Motion::None) return true;
    return false;
}

// ---- touches -----------------------------------------------------------------------------

bool CandyMoveMode::TouchBegan(engine::Touch* touch) {
    // The old pair is dropped even when the touch is then refused, so a new drag cannot start from
    // an earlier pick.
    firstObj = nullptr;
    secondObj = nullptr;
    if (canTouch) {
        CanyGameObj* p = ObjOfPoint(touch->getLocation());
        firstObj = p;
        isTouching = true;
        if (p && !p->getIsEnabeled()) {
            // The board declines the touch, so its end never arrives here: forget it now.
            firstObj = nullptr;
            isTouching = false;
            return false;
        }
    }
    // A touch that hits no piece is still accepted while canTouch holds. firstObj stays null then,
    // and TouchMoved ignores the drag.
    return canTouch;
}

void CandyMoveMode::TouchMoved(engine::Touch* touch) {
    CanyGameObj* first = firstObj.get();
    if (!first || !canTouch) return;
    const engine::Vec2 at = touch->getLocation();
    const float x = first->getPositionX(), y = first->getPositionY();
    const float w = first->getContentSize().width, h = first->getContentSize().height;
    struct Side {
        engine::Rect box;
        int dRow, dCol;
    };
    // Four boxes of the piece's own size lie against its sides; a finger still over the piece or
    // at a diagonal matches none. Row numbers grow downwards while y grows upwards, so the box
    // above has dRow -1. For an 80 by 80 piece at (100, 100) the right-hand box covers x 140 to
    // 220 and y 60 to 140, so a finger at (150, 110) picks the next column.
    const Side sides[4] = {
        {engine::Rect(x - w / 2, y + h / 2, w, h), -1, 0},
        {engine::Rect(x - w / 2, y - 3 * h / 2, w, h), 1, 0},
        {engine::Rect(x - 3 * w / 2, y - h / 2, w, h), 0, -1},
        {engine::Rect(x + w / 2, y - h / 2, w, h), 0, 1},
    };
    for (const Side& s : sides) {
        if (!s.box.containsPoint(at)) continue;
        const int r = first->getRow() + s.dRow, c = first->getCol() + s.dCol;
        if (mapLayer && mapLayer->inBoard(r, c)) secondObj = mapLayer->pieceAt(r, c);
        swapObj();
        return;
    }
}

void CandyMoveMode::TouchEnded(engine::Touch*) {
    isTouching = false;
}

// ---- swap --------------------------------------------------------------------------------

void CandyMoveMode::exchange(CanyGameObj* a, CanyGameObj* b) {
    // Both cells are read before anything is written, since the setters below change them. The
    // same call made again undoes the exchange, because it starts from the pieces' current cells.
    const int ar = a->getRow(), ac = a->getCol(), br = b->getRow(), bc = b->getCol();
    // After the first setPieceAt, `a` stands in no matrix cell, so these references keep the
    // pieces alive through the exchange.
    engine::RefPtr<CanyGameObj> keepA(a), keepB(b);
    mapLayer->setPieceAt(ar, ac, b);
    mapLayer->setPieceAt(br, bc, a);
    a->setRow(br);
    a->setCol(bc);
    b->setRow(ar);
    b->setCol(ac);
}

void CandyMoveMode::swapObj() {
    isBusy = true;
    canTouch = false;
    engine::RefPtr<CanyGameObj> a = firstObj, b = secondObj;
    // This return shuts input only until the next update, which works out canTouch afresh. A drag
    // towards the board's edge can end here with no second piece.
    if (!a || !b || !mapLayer || !canSwapPiece(a.get()) || !canSwapPiece(b.get())) return;
    // Restarting the timer gives the player a full interval before the next hint.
    closeTipsTimer();
    startTipsTimer();

    const engine::Vec2 posA = a->getPosition(), posB = b->getPosition();
    // The swap has to be recorded before the exchange changes the rows and columns. Swapping (3,
    // 4) with (3, 5) is stored as 3, 4, 0, 1: the first cell and the step to the second.
    const Swap asked{a->getRow(), a->getCol(), b->getRow() - a->getRow(), b->getCol() - a->getCol()};
    const auto taken = [&] {
        ++takenSwaps;
        lastTaken = asked;
    };
    exchange(a.get(), b.get());
    // Combinations are tried before runs, since they stand without any line. The exchange has to
    // come first because swapSkill animates each piece towards the cell it now holds.
    if (swapSkill(a.get(), b.get())) {
        taken();
        mapLayer->GameMove();
        isTouching = false;
        return;
    }

    // A swap without a line is turned back in the matrix at once, and only the animation goes
    // there and back, 0.4 seconds in all. It is not counted in takenSwaps and GameMove is not
    // called.
    if (!exchangeFormsChain(a.get(), b.get())) {
        exchange(a.get(), b.get());
        CandySoundController::playEffect("error");
        a->runAction(tagged(engine::Sequence::create(
                                {engine::MoveTo::create(0.2f, posB), engine::MoveTo::create(0.2f, posA)}),
                            kMoveTag));
        b->runAction(tagged(engine::Sequence::create(
                                {engine::MoveTo::create(0.2f, posA), engine::MoveTo::create(0.2f, posB)}),
                            kMoveTag));
        return;
    }
    taken();
    // The matrix already holds the swapped arrangement. The tag marks both pieces as moving for
    // 0.2 seconds, so the run is not removed before they arrive.
    a->runAction(tagged(engine::MoveTo::create(0.2f, posB), kMoveTag));
    b->runAction(tagged(engine::MoveTo::create(0.2f, posA), kMoveTag));
    canTouch = false;
    mapLayer->GameMove();
    isTouching = false;
}

// Two specials combine whatever their kinds. With only one special it must be SKILL_HOMOCHROMY,
// and the other piece's kind must have canMatch "Y"; the order of the two does not matter.
bool CandyMoveMode::isCombination(const CanyGameObj* a, const CanyGameObj* b) {
    if (!a || !b) return false;
    const SkillType ta = a->getObjSkillType(), tb = b->getObjSkillType();
    if (ta != SKILL_NONE && tb != SKILL_NONE) return true;
    return (ta == SKILL_HOMOCHROMY && b->getKind().canMatch == "Y") ||
           (tb == SKILL_HOMOCHROMY && a->getKind().canMatch == "Y");
}

bool CandyMoveMode::canSwapPiece(CanyGameObj* p) const {
    return p && isCanMove(p) && p->getIsEnabeled();
}

// Call this only after the exchange, since the chains are read from the matrix. Looking from the
// two moved pieces is enough: a line made by the swap has to contain one of them. The list is
// cleared each time because the chain functions append.
bool CandyMoveMode::exchangeFormsChain(CanyGameObj* a, CanyGameObj* b) {
    std::vector<CanyGameObj*> run;
    for (CanyGameObj* p : {a, b}) {
        run.clear();
        getColChain(p, run);
        if (run.size() >= 3) return true;
        run.clear();
        getRowChain(p, run);
        if (run.size() >= 3) return true;
    }
    return false;
}

// Applies the tests of swapObj in the same order but without sound, animation or a lasting change.
// It does not check that the two pieces are neighbours, so the caller has to pass adjacent ones.
bool CandyMoveMode::swapStands(CanyGameObj* a, CanyGameObj* b) {
    if (!mapLayer || !canSwapPiece(a) || !canSwapPiece(b)) return false;
    if (isCombination(a, b)) return true;
    bool stands = false;
    withExchanged(a, b, [&] { stands = exchangeFormsChain(a, b); });
    return stands;
}

// `look` must leave the two pieces in their exchanged cells, because the second exchange restores
// the board from wherever they stand then.
void CandyMoveMode::withExchanged(CanyGameObj* a, CanyGameObj* b, const std::function<void()>& look) {
    if (!mapLayer || !a || !b) return;
    engine::RefPtr<CanyGameObj> keepA(a), keepB(b);
    exchange(a, b);
    look();
    exchange(a, b);
}

std::vector<CandyMoveMode::Swap> CandyMoveMode::legalSwaps() {
    std::vector<Swap> out;
    if (!mapLayer) return out;
    // Looking only right and down visits each neighbouring pair once. A 3 by 3 board gives 6 pairs
    // across and 6 down, 12 instead of 24.
    static const int kDirs[2][2] = {{0, 1}, {1, 0}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (const auto& d : kDirs) {
                if (!mapLayer->inBoard(r + d[0], c + d[1])) continue;
                if (swapStands(pieceAt(r, c), pieceAt(r + d[0], c + d[1]))) out.push_back({r, c, d[0], d[1]});
            }
    return out;
}

// ---- frame step --------------------------------------------------------------------------

void CandyMoveMode::update(float) {
    // isBusy has its computed value only inside this function. It is set back to true at the end,
    // so code that runs between frames finds the board busy.
    isBusy = anyPieceInMotion();
    // Nor while shrunk pieces wait to be redistributed.
    canTouch = !isBusy && !anyPiece(kRemoving | kFalling) && reshuffle.getPool().empty();
    if (!isBusy && !anyCellOrOverlayRemoving()) {
        CandyTutorialGate* gate = mapLayer->getTutorial();
        // The scan on the next line withdraws this again when it finds a line, so a tutorial step
        // starts only on a board with nothing to remove.
        gate->setIsTimeToTutorial(canTouch);
        CheckAndRemoveChain();
        // Follows the scan because it returns at once when pieces are marked or being removed. A
        // board about to change is thus not judged to be out of moves.
        CheckStalemate();
        if (gate->getIsTimeToTutorial() && !gate->isTutorialEnd() && gate->getIsContinueTutorial()) {
            gate->setIsContinueTutorial(false);
            gate->doTutorial();
        } else if (!gate->isTutorialEnd() && gate->getIsContinueTutorial()) {
            gate->resetGridsZOrder();
        }
    }
    // Also runs on busy frames, so marks set outside the scan, such as those of swapSkillEnd, are
    // picked up without waiting for the board to come to rest.
    removeObj();
    // A scan that has just started removals must not let the next frame's touch in.
    if (canTouch && anyPiece(kMarked | kRemoving)) canTouch = false;
    // The refill counters are zeroed on every frame in which the board is open to touches, whether
    // or not one comes. They therefore count the waves of a single cascade.
    if (canTouch && mapLayer && mapLayer->getMoveLogic()) mapLayer->getMoveLogic()->boardTookTouch();
    isBusy = true;
}

// ---- chains ------------------------------------------------------------------------------

bool CandyMoveMode::extends(CanyGameObj* anchor, CanyGameObj* next) const {
    // Each piece is compared with the anchor, not with the one before it. A piece already marked
    // still extends a line, so a second line crossing a marked one is found; one whose removal has
    // started does not.
    return next && next->getMatchColour() == anchor->getMatchColour() && !anchor->getIgnoreCheck() &&
           anchor->getKindMatches() && !next->getIsRemoveing();
}

// Counts what the chain functions would collect, without building a list. The piece itself is the
// starting 1, and both directions add to it: with one match to the left and two to the right the
// result is 4.
int CandyMoveMode::runLength(CanyGameObj* p, int dRow, int dCol) const {
    int n = 1;
    for (int sign = -1; sign <= 1; sign += 2) {
        for (int r = p->getRow() + sign * dRow, c = p->getCol() + sign * dCol;
             r >= 0 && r < rows && c >= 0 && c < cols; r += sign * dRow, c += sign * dCol) {
            if (!extends(p, mapLayer->pieceAt(r, c))) break;
            ++n;
        }
    }
    return n;
}

// The row number varies here and the column is fixed, so this collects the vertical line, while
// getColChain collects the horizontal one. The piece itself comes first in the list, which is
// never empty for a non-null piece, so a result of size 1 means no neighbour matched.
void CandyMoveMode::getRowChain(CanyGameObj* p, std::vector<CanyGameObj*>& list) {
    if (!p) return;
    list.push_back(p);
    for (int r = p->getRow() - 1; r >= 0; --r) {
        CanyGameObj* q = pieceAt(r, p->getCol());
        if (!extends(p, q)) break;
        list.push_back(q);
    }
    for (int r = p->getRow() + 1; r < rows; ++r) {
        CanyGameObj* q = pieceAt(r, p->getCol());
        if (!extends(p, q)) break;
        list.push_back(q);
    }
}

void CandyMoveMode::getColChain(CanyGameObj* p, std::vector<CanyGameObj*>& list) {
    if (!p) return;
    list.push_back(p);
    if (p->getIgnoreCheck()) return;
    for (int c = p->getCol() - 1; c >= 0; --c) {
        CanyGameObj* q = pieceAt(p->getRow(), c);
        if (!extends(p, q)) break;
        list.push_back(q);
    }
    for (int c = p->getCol() + 1; c < cols; ++c) {
        CanyGameObj* q = pieceAt(p->getRow(), c);
        if (!extends(p, q)) break;
        list.push_back(q);
    }
}

// Leaves the list empty unless a vertical line of three passes through `p`. Only the first
// horizontal line that crosses it is added, without the shared piece: two lines of three give 5
// pieces, not 6. `centre` is written only at a crossing, so the caller has to set it to null
// beforehand.
void CandyMoveMode::getColAndRowChain(CanyGameObj* p, std::vector<CanyGameObj*>& list, CanyGameObj*& centre) {
    std::vector<CanyGameObj*> v;
    getRowChain(p, v);
    if (v.size() < 3) return;
    bool crossed = false;
    for (CanyGameObj* piece : v) {
        list.push_back(piece);
        std::vector<CanyGameObj*> h;
        getColChain(piece, h);
        if (h.size() >= 3 && !crossed) {
            for (CanyGameObj* x : h)
                if (x != piece) list.push_back(x);
            centre = piece;
            crossed = true;
        }
    }
}

// A horizontal run may be crossed at any of its pieces, so each is tried as part of a vertical
// line. A run of 3 with a vertical 3 at its end grows to 5. On equal size the earlier result
// stays.
std::vector<CanyGameObj*> CandyMoveMode::fullExtent(const std::vector<CanyGameObj*>& best) {
    std::vector<CanyGameObj*> d = best;
    for (CanyGameObj* q : best) {
        std::vector<CanyGameObj*> x;
        CanyGameObj* centre = nullptr;
        getColAndRowChain(q, x, centre);
        if (x.size() > d.size()) d = x;
    }
    return d;
}

void CandyMoveMode::markRemove(CanyGameObj* q, int index) {
    // A piece already marked keeps its first index, even when a second line runs through it.
    if (!q || q->getIsNeedRemove()) return;
    q->setIsNeedRemove(true);
    q->setRemoveNum(index);
}

void CandyMoveMode::CheckAndRemoveChain() {
    if (!mapLayer) return;
    // The ignore flags of the previous scan end here. They need no place in the scan key below,
    // since each one is false when the key is built.
    for (const auto& p : mapLayer->pieceMatrix)
        if (p) p->setIgnoreCheck(false);
    // Holding the pieces keeps the scan safe whatever the removals it starts do to the matrix.
    // Only a line found, a removal due or a finished game changes it, so without them no copy.
    std::vector<engine::RefPtr<CanyGameObj>> pieces;
    if (gameFinished() || std::any_of(mapLayer->pieceMatrix.begin(), mapLayer->pieceMatrix.end(),
                                      [](const engine::RefPtr<CanyGameObj>& p) {
                                          return p && p->getIsNeedRemove() && !p->getIsRemoveing();
                                      }))
        pieces = mapLayer->pieceMatrix;

    // The search for lines reads, per cell, only whether there is a piece, its match group and
    // flags: a board that reads as it did at the last scan that found nothing has no line either.
    scanKey.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const CanyGameObj* p = pieceAt(r, c);
            // The colour sits above the low 8 bits and the flags below it. An idle matching piece
            // of colour 3 gives 3 * 256 + 8 + 1 = 777. The lowest bit is set for every piece, so
            // none can read like an empty cell, which is 0.
            scanKey.push_back(p ? ((uint64_t)(uint32_t)p->getMatchColour() << 8) |
                                      (p->getKindMatches() ? 8u : 0u) | (p->getIsNeedRemove() ? 4u : 0u) |
                                      (p->getIsRemoveing() ? 2u : 0u) | 1u
                                : 0u);
        }
    bool stop = scanKey == quietScanKey;
    bool found = false;
    for (int r = 0; r < rows && !stop; ++r) {
        for (int c = 0; c < cols && !stop; ++c) {
            CanyGameObj* p = pieceAt(r, c);
            if (!p || p->getIsNeedRemove() || p->getIgnoreCheck()) continue;
            // Most cells start no line: count first, collect the pieces only for a line of three.
            if (runLength(p, 0, 1) < 3 && runLength(p, 1, 0) < 3) continue;
            std::vector<CanyGameObj*> h, v;
            getColChain(p, h);
            getRowChain(p, v);
            // On equal length the vertical line wins.
            const std::vector<CanyGameObj*>& best = v.size() < h.size() ? h : v;
            if (best.size() < 3) continue;
            found = true;
            if (pieces.empty()) pieces = mapLayer->pieceMatrix;
            engine::RefPtr<CanyGameObj> anchor(p);
            mapLayer->getTutorial()->setIsTimeToTutorial(false);
            CandySoundController::playEffect("elimate");
            // Specials are made before the run is marked, so that a piece flagged to be ignored by
            // then is passed over in the marking loop below.
            if (p->getKind().canBonus == "Y") CreateSkill(best, h, v);
            // A kind with another compoundMode ends the scan after its line; other lines on the
            // board wait for a later scan.
            if (p->getKind().compoundMode != "1") {
                DisposeFunction(p, best);
                stop = true;
                break;
            }
            const std::vector<CanyGameObj*> d = fullExtent(best);
            const int n = (int)d.size();
            int i = 0;
            for (CanyGameObj* q : d) {
                if (q->getIgnoreCheck()) continue;
                // Each piece gets the score for the whole shape: 3 pieces give scoreBase, 5 give
                // scoreBase + 2 * scoreStep.
                q->setScore(scoreBase + (n - 3) * scoreStep);
                markRemove(q, i);
                q->setRemoveCount(n);
                q->setRemoveNumType(v.size() < h.size() ? 1 : 0);
                ++i;
            }
        }
    }
    // Only a scan that found nothing leaves a key to compare with. After a find the key is
    // emptied, so the next scan searches in full.
    if (found)
        quietScanKey.clear();
    else
        quietScanKey.swap(scanKey);
    // The pair has to last until CreateSkill has read it, since that decides which piece of a run
    // of four becomes special. While a finger is still down the pair is kept.
    if (!isTouching) {
        firstObj = nullptr;
        secondObj = nullptr;
    }
    removeObj();
    if (gameFinished()) mapLayer->toRemoveExistingSkill();
}

void CandyMoveMode::removeObj() {
    if (!mapLayer) return;
    auto due = [](const CanyGameObj* p) {
        return p && p->getIsNeedRemove() && !p->getIgnoreCheck() && !p->getIsRemoveing();
    };
    // Most frames have nothing due: look before copying.
    if (std::none_of(mapLayer->pieceMatrix.begin(), mapLayer->pieceMatrix.end(),
                     [&](const engine::RefPtr<CanyGameObj>& p) { return due(p.get()); }))
        return;
    // CheckObj can change the matrix, so the loop walks a copy that also keeps the pieces alive.
    // The flags are read again for each piece because handling an earlier one may have altered
    // them.
    const std::vector<engine::RefPtr<CanyGameObj>> pieces = mapLayer->pieceMatrix;
    for (const auto& p : pieces) {
        if (p && p->getIsNeedRemove() && !p->getIgnoreCheck() && !p->getIsRemoveing()) {
            CheckObj(p.get(), SKILL_NONE);
            // The board changed: a stalemate that could not be reshuffled may be over.
            reshuffle.boardChanged();
        }
    }
}

// ---- specials ----------------------------------------------------------------------------

void CandyMoveMode::CreateSkill(const std::vector<CanyGameObj*>& best, const std::vector<CanyGameObj*>&,
                                const std::vector<CanyGameObj*>&) {
    if (best.empty()) return;
    std::vector<CanyGameObj*> b = best;
    CanyGameObj* centre = nullptr;
    // A crossing is looked for first and outranks a straight line: once a centre is found, the
    // rule for runs of four below is not reached.
    for (CanyGameObj* p : best) {
        if (centre) break;
        std::vector<CanyGameObj*> x;
        getColAndRowChain(p, x, centre);
        if (x.size() > b.size()) b = x;
    }
    if (centre) {
        std::vector<CanyGameObj*> ch, cv;
        getColChain(centre, ch);
        getRowChain(centre, cv);
        if (firstObj.get() == centre) firstObj = nullptr;
        if (secondObj.get() == centre) secondObj = nullptr;
        // More than 4 pieces in either line through the centre give SKILL_HOMOCHROMY. Two lines of
        // 3 or 4 give SKILL_X.
        CheckObj(centre, (cv.size() > 4 || ch.size() > 4) ? SKILL_HOMOCHROMY : SKILL_X);
        return;
    }
    if (best.size() < 4) return;
    CanyGameObj* chosen = nullptr;
    // The special should appear where the player moved a piece. If both swapped pieces are in the
    // run and qualify, the later one in the list wins; if neither does, the front piece is used,
    // which is the one the scan started from.
    for (CanyGameObj* p : best) {
        const bool swapped = (firstObj && p == firstObj.get()) || (secondObj && p == secondObj.get());
        if (swapped && !p->getIgnoreCheck() && p->getKind().canBecomeSpecial == "Y") chosen = p;
    }
    if (!chosen) chosen = best.front();
    best.back()->setScore(scoreBase + ((int)best.size() - 3) * scoreStep);
    std::vector<CanyGameObj*> h2, v2;
    getColChain(chosen, h2);
    getRowChain(chosen, v2);
    // A horizontal run of 4 gives SKILL_V and a vertical one SKILL_H, across the direction of the
    // run. Five or more give SKILL_HOMOCHROMY either way.
    if (h2.size() >= 4) CheckObj(chosen, h2.size() < 5 ? SKILL_V : SKILL_HOMOCHROMY);
    if (v2.size() >= 4) CheckObj(chosen, v2.size() < 5 ? SKILL_H : SKILL_HOMOCHROMY);
}

void CandyMoveMode::DisposeFunction(CanyGameObj* anchor, const std::vector<CanyGameObj*>& best) {
    const std::vector<CanyGameObj*> d = fullExtent(best);
    if (!anchor || anchor->getKind().compoundMode != "2") return;
    // One piece whose compoundTurnsInto is "B" settles it for the whole shape: all are marked with
    // indexes from 1, and none is flagged as compound.
    const bool noTarget =
        std::any_of(d.begin(), d.end(), [](CanyGameObj* q) { return q->getKind().compoundTurnsInto == "B"; });
    if (noTarget) {
        int i = 1;
        for (CanyGameObj* q : d)
            if (!q->getIgnoreCheck()) markRemove(q, i++);
        return;
    }
    CanyGameObj* f = firstObj.get();
    CanyGameObj* s = secondObj.get();
    // With a swapped pair, the compound flag goes to pieces of the shape standing in either one's
    // cell. Without a pair, as after a fall, it goes to the first piece not ignored.
    const bool bothSet = f && s;
    int i = 0;
    for (CanyGameObj* q : d) {
        if (q->getIgnoreCheck()) continue;
        if (bothSet) {
            const bool inF = q->getRow() == f->getRow() && q->getCol() == f->getCol();
            const bool inS = q->getRow() == s->getRow() && q->getCol() == s->getCol();
            if (inF || inS) q->setIsCompound(true);
        } else if (i == 0) {
            q->setIsCompound(true);
        }
        markRemove(q, i);
        ++i;
    }
}

bool CandyMoveMode::swapSkill(CanyGameObj* a, CanyGameObj* b) {
    if (!isCombination(a, b)) return false;
    engine::RefPtr<CanyGameObj> keepA(a), keepB(b);
    // The delay equals the 0.2 seconds of the moves below, so the effect fires when both pieces
    // have arrived. The captured references keep them alive until then.
    a->runAction(tagged(engine::Sequence::create({engine::DelayTime::create(0.2f),
                                                  engine::CallFunc::create([this, keepA, keepB]() {
                                                      swapSkillEnd(keepA.get(), keepB.get());
                                                  })}),
                        kCombineTag));
    a->runAction(tagged(engine::MoveTo::create(0.2f, PositionOfItem(a->getRow(), a->getCol())), kMoveTag));
    b->runAction(tagged(engine::MoveTo::create(0.2f, PositionOfItem(b->getRow(), b->getCol())), kMoveTag));
    firstObj = nullptr;
    secondObj = nullptr;
    return true;
}

void CandyMoveMode::swapSkillEnd(CanyGameObj* a, CanyGameObj* b) {
    if (!a || !b || !mapLayer) return;
    // The effects centre on the cell `a` holds after the exchange, which is where the player
    // dragged it.
    const int r = a->getRow(), c = a->getCol();
    const SkillType ta = a->getObjSkillType(), tb = b->getObjSkillType();
    // Clearing the skill makes `b` count as plain in the blasts that follow. markB only sets the
    // flag; the removal itself is left to removeObj.
    auto clearB = [b]() { b->setObjSkillType(SKILL_NONE); };
    auto markB = [b]() { b->setIsNeedRemove(true); };
    // Three rows around the centre, or two when the centre is in the top or bottom row.
    auto rowBlasts = [&]() {
        if (r - 1 >= 0) ExplodeObjH(r - 1, c);
        if (r + 1 < rows) ExplodeObjH(r + 1, c);
        ExplodeObjH(r, c);
    };
    auto colBlasts = [&]() {
        if (c - 1 >= 0) ExplodeObjV(r, c - 1);
        if (c + 1 < cols) ExplodeObjV(r, c + 1);
        ExplodeObjV(r, c);
    };

    if (ta == SKILL_HOMOCHROMY) {
        // The colour ball is always the second argument: the other piece picks the colour.
        if (tb == SKILL_HOMOCHROMY)
            removeALL(b, a);
        else
            removeHomochromy(b, a);
        return;
    }
    if (tb == SKILL_HOMOCHROMY) {
        removeHomochromy(a, b);
        return;
    }
    switch (ta) {
        case SKILL_H:
        case SKILL_V:
            if (tb == SKILL_H || tb == SKILL_V) {
                clearB();
                ExplodeObjHV(r, c);
            } else if (tb == SKILL_BOMB) {
                if (ta == SKILL_H)
                    rowBlasts();
                else
                    colBlasts();
            } else if (tb == SKILL_X) {
                clearB();
                markB();
                ExplodeObjX(r, c);
                if (ta == SKILL_H)
                    ExplodeObjH(r, c);
                else
                    ExplodeObjV(r, c);
            }
            break;
        case SKILL_BOMB:
            if (tb == SKILL_H) {
                clearB();
                rowBlasts();
            } else if (tb == SKILL_V) {
                clearB();
                colBlasts();
            } else if (tb == SKILL_BOMB) {
                clearB();
                ExplodeObjBOMB(r, c, 2);
            } else if (tb == SKILL_X) {
                clearB();
                markB();
                ExplodeObjX(r, c);
            }
            break;
        case SKILL_X:
            // Mirrors the line-and-SKILL_X case above: the extra blast follows the direction of
            // whichever piece is the line special, here `b`.
            if (tb == SKILL_H || tb == SKILL_V) {
                clearB();
                markB();
                ExplodeObjX(r, c);
                if (tb == SKILL_H)
                    ExplodeObjH(r, c);
                else
                    ExplodeObjV(r, c);
            } else if (tb == SKILL_BOMB) {
                clearB();
                markB();
                ExplodeObjBOMB(r, c, 2);
            } else if (tb == SKILL_X) {
                clearB();
                markB();
                ExplodeObjHV(r, c);
                ExplodeObjX(r, c);
            }
            break;
        default:
            // SKILL_HV or plain with anything but a colour ball: the swap stands, nothing fires.
            break;
    }
}

// ---- stalemate and reshuffle -------------------------------------------------------------

bool CandyMoveMode::CheckGameStalemate() {
    // The result is the reverse of what the name suggests: true means a move is still available. A
    // finished game also returns true, so it is not reshuffled.
    if (gameFinished()) return true;
    return moveSearch.find(CandyMoveSearch::Purpose::Stalemate, nullptr);
}

void CandyMoveMode::CheckStalemate() {
    if (!mapLayer || anyPiece(kInMotion | kRemoving | kMarked)) return;
    // A level ends for want of moves only when no swap stands at all.
    if (reshuffle.hasGivenUp() && !reshuffle.hasSwapStanding() && !gameFinished() && mapLayer->getGameScene())
        mapLayer->getGameScene()->NoMovePossible();
    if (isReshuffling || reshuffle.hasGivenUp()) return;
    if (!CheckGameStalemate()) {
        // Set before the delayed call, so that the frames in the next half second do not schedule
        // a second reshuffle.
        isReshuffling = true;
        scheduleOnce([this](float) { UpStalemate(this); }, 0.5f, "UpStalemate");
    }
}

void CandyMoveMode::UpStalemate(engine::Node*) {
    // The board is searched again because it may have changed during the wait. If a move has
    // appeared or the shrink fails, clearing the flag lets a later frame start over.
    if (CheckGameStalemate() || !reshuffle.shrink()) {
        isReshuffling = false;
        return;
    }
    scheduleOnce([this](float) { StalemateMove(); }, 0.55f, "StalemateMove");
}

void CandyMoveMode::StalemateMove() {
    if (!mapLayer) return;
    // After a deal that succeeds the flag stays set until StalemateMoveEnd is called; only a
    // failed or abandoned deal ends the reshuffle here.
    if (!reshuffle.deal() || reshuffle.hasGivenUp()) StalemateMoveEnd();
}

bool CandyMoveMode::buildMove() {
    return reshuffle.buildMove();
}

void CandyMoveMode::StalemateMoveEnd() {
    isReshuffling = false;
}

// ---- hints -------------------------------------------------------------------------------

void CandyMoveMode::startTipsTimer() {
    schedule([this](float dt) { tipsTimer(dt); }, "tipsTimer", kTipsInterval);
}

void CandyMoveMode::closeTipsTimer() {
    unschedule("tipsTimer");
}

void CandyMoveMode::tipsTimer(float) {
    // A hint that falls due at a bad moment is dropped, not held back. The timer goes on, so the
    // next chance comes one interval later.
    if (!canTouch || !mapLayer->getTutorial()->isTutorialEnd() || gameFinished()) return;
    autoTips();
}

void CandyMoveMode::autoTips() {
    std::vector<CanyGameObj*> pieces;
    if (moveSearch.find(CandyMoveSearch::Purpose::Hint, &pieces)) playTipsAnim(pieces);
}

void CandyMoveMode::playTipsAnim(const std::vector<CanyGameObj*>& pieces) {
    CandySoundController::playEffect("tips");
    for (CanyGameObj* p : pieces) {
        // The scale is read first so that the piece returns to its own size: 1.0 grows to 1.3 and
        // is back after 0.4 seconds. The action carries no kMoveTag, so pieceIs does not take a
        // hinted piece for a moving one.
        const float s = p->getScale();
        p->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.2f, s + 0.3f), engine::ScaleTo::create(0.2f, s)}));
    }
}
