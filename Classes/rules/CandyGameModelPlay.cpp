// The game model's play: the frame, input, the chain scan, removals and gravity, each as the
// scene's play mode, gravity and level layer do it (same order, same draws, same timing).
#include <algorithm>
#include <cmath>

#include "rules/CandyGameModel.h"
#include "rules/CandyGameModelConstants.h"
#include "rules/CandyStarMeter.h"

using namespace CandyGameModelConstants;
using Part = CandyRulesTimeline::Part;
using EffectKind = CandyModelEvent::EffectKind;

// The adapter the timeline calls back into while step() runs actions and timers. It turns target
// ids into pieces for reading and writing positions, and turns call kinds and timer keys into
// calls on the model's methods. It is built anew in each step and holds nothing but a reference to
// the model, so state that must outlast a frame belongs in the model.
struct CandyGameModel::Host {
    CandyGameModel& m;
    // The two pause flags hold back just the level layer and the play mode. Other targets, such as
    // a piece in mid-fall or the holder of a meteor, report as not paused, so their actions are
    // not held by a pause.
    bool paused(uint32_t target) const {
        return (m.paused || m.suspended) &&
               (target == CandyRulesTimeline::kLevelLayer || target == CandyRulesTimeline::kPlayMode);
    }
    // A target that is no piece leaves x and y as the caller passed them, so targets without a
    // position need no special case. set() below ignores such a target in the same way.
    void get(uint32_t target, float& x, float& y) {
        if (CandyModelPiece* p = m.byId(target)) {
            x = p->x;
            y = p->y;
        }
    }
    void set(uint32_t target, float x, float y) {
        if (CandyModelPiece* p = m.byId(target)) {
            p->x = x;
            p->y = y;
        }
    }
    void call(uint32_t target, const CandyRulesCall& c) {
        switch (c.kind) {
            case CandyRulesCall::Kind::IntroSound:
                m.sound("showTarget");
                break;
            case CandyRulesCall::Kind::IntroEnd:
                m.introEnd();
                break;
            case CandyRulesCall::Kind::Landed:
                // c.a is 1 for a diagonal slide and 0 for a straight fall, as dropTo() set it;
                // here it only picks the sound. The falling flag is cleared before the removal
                // test, because a piece already being removed would otherwise keep the board busy
                // in playModeUpdate().
                if (CandyModelPiece* p = m.byId(target)) {
                    m.sound(c.a ? "xiediao" : "drop1");
                    p->falling = false;
                    m.event(CandyModelEvent::Type::Landed, p->row, p->col).id = p->id;
                    // A piece whose removal has begun keeps the animation it has; starting the
                    // landing one here would replace it.
                    if (p->removing()) break;
                    if (p->skill == kSkillH || p->skill == kSkillV || p->skill == kSkillHV ||
                        p->skill == kSkillX || p->skill == kSkillBall)
                        m.selectMe(*p);
                    else
                        m.playSkeleton(*p, "_MoveEnd");
                }
                break;
            case CandyRulesCall::Kind::RemoveStart:
                m.removeObjAction(target);
                break;
            case CandyRulesCall::Kind::StarSound:
                m.sound("starLighten");
                break;
            case CandyRulesCall::Kind::Combine:
                m.swapSkillEnd(target, c.a);
                break;
            case CandyRulesCall::Kind::MeteorLanded:
                m.meteorLanded(c.a);
                break;
            case CandyRulesCall::Kind::RemoveLater:
                m.removeCallback(c.a);
                break;
            case CandyRulesCall::Kind::RemoveAfter:
                m.laterRemoveCallback(c.a);
                break;
            // The call's id carries the skeleton's index plus one. A flight without a skeleton
            // therefore sends 0, which becomes -1 here, and flightLanded() releases nothing.
            case CandyRulesCall::Kind::PieceFlight:
                m.flightLanded(false, (int)c.a, (int)c.id - 1);
                break;
            case CandyRulesCall::Kind::CellFlight:
                m.flightLanded(true, (int)c.a, -1);
                break;
            case CandyRulesCall::Kind::AddTime:
                m.addTime();
                break;
            case CandyRulesCall::Kind::BonusCount:
                m.sound("shock");
                break;
            case CandyRulesCall::Kind::BonusLanded:
                m.bonusLanded(c.a);
                break;
            case CandyRulesCall::Kind::ShuffleEnd:
                m.isReshuffling = false;
                break;
            case CandyRulesCall::Kind::ToolStrike:
                m.toolStrike((int)c.a, c.id);
                break;
            case CandyRulesCall::Kind::ToolPiece:
                m.toolPiece((int)c.a, c.id);
                break;
            case CandyRulesCall::Kind::ToolLanded:
                m.toolLanded(c.a, c.id);
                break;
            case CandyRulesCall::Kind::ToolKill:
                m.toolKill(c.a, c.id);
                break;
            case CandyRulesCall::Kind::None:
                break;
        }
    }
    void timer(uint32_t, int key, float dt) {
        switch (key) {
            case kTimerTips:
                m.tips();
                break;
            case kTimerClock:
                m.clockStep(dt);
                break;
            case kTimerStateCheck:
                m.stateCheck(dt);
                break;
            // The timer is taken off before gameLose() runs, since gameLose() schedules the same
            // key again when the board is still moving. In the opposite order that new wait would
            // be cancelled and the loss would never be decided.
            case kTimerLoseRetry:
                if (!m.levelRules.stepLoseRetry(dt)) break;
                m.timeline.unschedule(CandyRulesTimeline::kLevelLayer, kTimerLoseRetry);
                m.gameLose();
                break;
            case kTimerShowShock:
                m.showShock();
                break;
            // The bonus wait ends here and hands over to the auto-remove timer, which looks for
            // specials to set off at an interval of one second.
            case kTimerBonusDetonate:
                m.timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerAutoRemove, 1.0f);
                break;
            case kTimerAutoRemove:
                m.autoRemoveExistingSkill();
                break;
            case kTimerGameWin:
                m.gameWin();
                break;
            case kTimerUpStalemate:
                m.upStalemate();
                break;
            // After a full deal the flag is cleared by the ShuffleEnd call that the growing pieces
            // carry. An abandoned deal starts no such call, so the flag has to be cleared here, or
            // gravity and input would stay blocked.
            case kTimerStalemateMove:
                if (!m.deal() || m.gaveUp) m.isReshuffling = false;
                break;
            case kTimerNoMove:
                m.levelRules.stepNoMoveDelay(dt);
                if (!m.levelRules.noMoveTimer().running)
                    m.timeline.unschedule(CandyRulesTimeline::kLevelLayer, kTimerNoMove);
                break;
            default:
                break;
        }
    }
};

// ---- the frame ------------------------------------------------------------------------------------

void CandyGameModel::step() {
    // Events last from one step to the next, so whoever reads them must do so before step() runs
    // again. The order below is fixed: input first, then actions, the board's own step, timers and
    // at last the animations, so a landing is known to the board in the frame it happens.
    stepEvents.clear();
    timeline.beginFrame();
    input();
    Host host{*this};
    timeline.stepActions(kFrame, host);
    // introEnd() runs inside stepActions() and notes the current step's id. The comparison skips
    // the board's step in that same frame, so the first one comes a frame after the intro ends.
    if (updateRegistered && updateAddedStep != timeline.stepId && !paused && !suspended) frameStep();
    timeline.stepTimers(kFrame, host);
    stepPlayheads();
    stepToolPlayheads();
    timeline.endFrame();
    ++frames;
}

void CandyGameModel::frameStep() {
    // The board's step: gravity unless a reshuffle runs, the play mode, the skeleton pool.
    if (!isReshuffling) checkMove();
    // Gravity has already run, so a piece that began to fall in this frame makes the board busy
    // here and the chain scan waits. With the two swapped, a run could be judged on a board that
    // still has holes to fill.
    playModeUpdate();
    settleSkeletons();
    // The level layer's step: cells of a met objective turn plain.
    if (levelRules.getTargetType() == TARGET_CELLS && !contentRef->level.cellTargets.empty()) recoverCells();
}

// The intro's end starts the rules and the board's step. A second call gets no further than the
// check on playing, so the tutorial is not restarted and the first step id stands.
void CandyGameModel::introEnd() {
    timeline.stopAll(CandyRulesTimeline::kIntroPanel);
    levelRules.begin();
    if (playing) return;
    playing = true;
    updateRegistered = true;
    updateAddedStep = timeline.stepId;
    // The level's tutorial starts as the attempt does.
    if (tutorialOn) {
        stepIndex = 0;
        continueTutorial = false;
        stepActive = overlayShowing = false;
        doTutorial();
    }
}

// ---- input ----------------------------------------------------------------------------------------

bool CandyGameModel::takesInput() const {
    // Tells whether a swap may be queued now. The second and third tests read the limits directly:
    // a moves level stops at zero moves, and with both counters below one nothing is accepted,
    // even while the board is still at rest and the loss is not yet decided.
    if (!playing || !takesTouches || suspended) return false;
    if (levelRules.getLevelType() == LEVEL_MOVES && levelRules.movesLeft < 1) return false;
    if (levelRules.secondsLeft < 1 && levelRules.movesLeft < 1) return false;
    return canTouch && !toolInUse && !anyPiece(true, true) && !anyCellOrOverlayRemoving() && !isReshuffling;
}

// Queues a drag and returns at once; true means the gesture was accepted, not that the swap makes
// a run. The finger's touch, drag and lift are then played by input() over the next three steps,
// and a second swap is refused until the gesture is back at 0.
bool CandyGameModel::swap(int row, int col, int dRow, int dCol) {
    if (gesture != 0 || toolGesture != 0 || !takesInput()) return false;
    // The sum of the two distances must be 1, which leaves the four direct neighbours: (0, 1)
    // passes, while (1, 1) gives 2 and (0, 0) gives 0.
    if (std::abs(dRow) + std::abs(dCol) != 1) return false;
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    if (row + dRow < 0 || col + dCol < 0 || row + dRow >= rowCount || col + dCol >= colCount) return false;
    pending = {row, col, dRow, dCol};
    gesture = 1;
    return true;
}

// One kind of gesture is served per step, in a fixed order: tutorial, then tool, then swap. A swap
// that is queued while a tutorial gesture runs stays at its phase until that gesture has ended.
void CandyGameModel::input() {
    if (tutorialGesture != 0) {
        const int phase = tutorialGesture;
        // Two short gestures share one counter. A tap on the page goes 1, 2, 0 and acts in phase
        // 1; the skip button goes 3, 4, 0 and acts in phase 4, as the finger lifts.
        tutorialGesture = phase == 2 || phase == 4 ? 0 : phase + 1;
        if (phase == 1 && overlayShowing) {
            overlayTap();
        } else if (phase == 4 && tutorialOn && stepActive) {
            // The skip button acts as the finger lifts from it.
            sound("btnClick");
            resetTutorialSetting();
            endTutorial();
        }
        return;
    }
    if (toolGesture != 0) {
        toolInput();
        return;
    }
    if (gesture == 0) return;
    const int phase = gesture;
    // A drag goes 1, 2, 3, 0: touch down, move, lift. The counter moves on before the phase is
    // handled, so a handler that refuses the touch can set it to 0 and end the drag.
    gesture = phase == 3 ? 0 : phase + 1;
    if (phase == 1 && overlayShowing) {
        // The tutorial's page overlay stands over everything and takes the drag's touch.
        gesture = 0;
        overlayTap();
        return;
    }
    if (phase == 1) {
        // The touch goes down: the scene claims it only while the attempt plays and the board
        // takes touches.
        bool claimed = playing && takesTouches;
        // The limits were tested when the swap was queued, but that happened before this step, so
        // they are read again as the finger goes down.
        if (levelRules.getLevelType() == LEVEL_MOVES && levelRules.movesLeft < 1) claimed = false;
        if (levelRules.secondsLeft < 1 && levelRules.movesLeft < 1) claimed = false;
        if (claimed) {
            firstObj = secondObj = 0;
            if (canTouch) {
                const CandyModelPiece* p = at(pending.row, pending.col);
                // An empty cell or a piece that cannot move gives 0. The touch is still claimed,
                // so the drag runs its course and phase 2 returns without doing anything.
                firstObj = p && kindOf(*p).canMove ? p->id : 0;
                isTouching = true;
                if (firstObj && !p->enabled) {
                    // The board declines a touch on a piece a tutorial step keeps out of reach.
                    firstObj = 0;
                    isTouching = false;
                    claimed = false;
                }
            }
            claimed = claimed && canTouch;
        }
        if (!claimed) gesture = 0;
        return;
    }
    if (phase == 2) {
        // canTouch is read again here because the board may have started to move since the touch
        // went down. In that case the drag is dropped and the next step merely lifts the finger.
        if (!firstObj || !canTouch) return;
        const CandyModelPiece* first = byId(firstObj);
        if (!first) return;
        // The target is counted from where the piece is now, not from the cell that was first
        // touched.
        const int r = first->row + pending.dRow, c = first->col + pending.dCol;
        if (r >= 0 && c >= 0 && r < rowCount && c < colCount) {
            const CandyModelPiece* q = at(r, c);
            secondObj = q ? q->id : 0;
        }
        swapPieces();
        return;
    }
    // While the finger is down, the scan keeps firstObj and secondObj. From here on the next scan
    // may forget them.
    isTouching = false;
}

// Swaps the two cells and the pieces' row and column, but leaves x and y alone. The move actions
// can thus start from where the pieces are drawn, and calling it a second time with the same pair
// restores the board exactly, which the swap checks rely on.
void CandyGameModel::exchange(CandyModelPiece& a, CandyModelPiece& b) {
    const int ar = a.row, ac = a.col, br = b.row, bc = b.col;
    setAt(ar, ac, b.id);
    setAt(br, bc, a.id);
    a.row = br;
    a.col = bc;
    b.row = ar;
    b.col = ac;
}

// Says whether two neighbours react to each other without a run: two specials of whatever type do,
// and so does a colour ball beside a kind that can match. A ball beside a plain piece that cannot
// match is no combination and must form a run like other swaps.
bool CandyGameModel::combination(const CandyRulesContent& c, const CandyModelPiece* a,
                                 const CandyModelPiece* b) {
    if (!a || !b) return false;
    if (a->skill != kSkillNone && b->skill != kSkillNone) return true;
    return (a->skill == kSkillBall && c.pieceKinds[b->kind].canMatch) ||
           (b->skill == kSkillBall && c.pieceKinds[a->kind].canMatch);
}

bool CandyGameModel::isCombination(int row, int col, int row2, int col2) const {
    return combination(*contentRef, at(row, col), at(row2, col2));
}

// Must be called after the exchange. Only the two cells given have changed, so a run that is new
// on the board passes through one of them, and looking at these two is enough.
bool CandyGameModel::exchangeFormsChain(int r1, int c1, int r2, int c2) const {
    for (const CandyModelPiece* p : {at(r1, c1), at(r2, c2)}) {
        // The lengths of the chain walks along the row and the column, counted without a list.
        if (!p) continue;
        if (runLength(*p, 0, 1) >= 3 || runLength(*p, 1, 0) >= 3) return true;
    }
    return false;
}

bool CandyGameModel::swapStands(int r1, int c1, int r2, int c2) const {
    const CandyModelPiece* a = at(r1, c1);
    const CandyModelPiece* b = at(r2, c2);
    if (!canSwapPiece(a) || !canSwapPiece(b)) return false;
    if (combination(*contentRef, a, b)) return true;
    CandyGameModel& self = const_cast<CandyGameModel&>(*this);
    CandyModelPiece& pa = *self.byId(a->id);
    CandyModelPiece& pb = *self.byId(b->id);
    // The board is changed for the length of the check even though the method is const. The second
    // exchange must be reached on every path, so do not return between the two.
    self.exchange(pa, pb);
    const bool stands = exchangeFormsChain(pa.row, pa.col, pb.row, pb.col);
    self.exchange(pa, pb);
    return stands;
}

std::vector<CandyGameModel::Swap> CandyGameModel::legalSwaps() const {
    std::vector<Swap> out;
    // Right and down are enough: each neighbouring pair is met once, from its left or upper piece,
    // and is not listed a second time from the other side.
    static const int kDirs[2][2] = {{0, 1}, {1, 0}};
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            for (const auto& d : kDirs) {
                if (r + d[0] >= rowCount || c + d[1] >= colCount) continue;
                if (swapStands(r, c, r + d[0], c + d[1])) out.push_back({r, c, d[0], d[1]});
            }
    return out;
}

// Tries the swap of firstObj and secondObj. The pair is exchanged on the board first and judged
// afterwards, which gives three outcomes: a combination that fires after the move, a run that the
// next scan on a resting board will find, or a swap back that costs no move.
void CandyGameModel::swapPieces() {
    isBusy = true;
    canTouch = false;
    CandyModelPiece* a = byId(firstObj);
    CandyModelPiece* b = byId(secondObj);
    if (!a || !b || !canSwapPiece(a) || !canSwapPiece(b)) return;
    // The hint timer starts over with each swap that gets this far, also one that swaps back, so a
    // hint comes five seconds after the last try at the earliest.
    timeline.unschedule(CandyRulesTimeline::kPlayMode, kTimerTips);
    timeline.schedule(CandyRulesTimeline::kPlayMode, kTimerTips, kTipsInterval);
    // Both the drawn positions and the cells are saved before exchange() changes the cells. The
    // events and the way back need the old values.
    const float ax = a->x, ay = a->y, bx = b->x, by = b->y;
    const int ar = a->row, ac = a->col, br = b->row, bc = b->col;
    exchange(*a, *b);
    if (combination(*contentRef, a, b)) {
        float tx = 0, ty = 0;
        designPoint(a->row, a->col, tx, ty);
        // The combination fires as the 0.2 second move ends. By then the first piece stands in the
        // cell it was dragged to, and swapSkillEnd() uses that cell as the centre of the blast;
        // the call carries the other piece's id in a.
        CandyRulesCall combine;
        combine.kind = CandyRulesCall::Kind::Combine;
        combine.a = b->id;
        timeline.run(a->id, kCombineTag, {Part::interval(0.2f), Part::callOf(combine)});
        timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, tx, ty)}, a->x, a->y);
        designPoint(b->row, b->col, tx, ty);
        timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, tx, ty)}, b->x, b->y);
        // The pair is used up by the combination. If the ids were kept, a later scan could take
        // one of these pieces for a swapped one and put a new special there.
        firstObj = secondObj = 0;
        if (levelRules.move()) event(CandyModelEvent::Type::Limit, 0, 0, levelRules.movesLeft);
        gameMoved();
        event(CandyModelEvent::Type::Moved, ar, ac, 0, br, bc).id = a->id;
        isTouching = false;
        return;
    }
    if (!exchangeFormsChain(a->row, a->col, b->row, b->col)) {
        // The cells are put back at once, while the drawing goes there and back in twice 0.2
        // seconds. The board is therefore correct during the whole animation, and
        // levelRules.move() is not called.
        exchange(*a, *b);
        sound("error");
        timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, bx, by), Part::moveTo(0.2f, ax, ay)}, a->x, a->y);
        timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, ax, ay), Part::moveTo(0.2f, bx, by)}, b->x, b->y);
        event(CandyModelEvent::Type::SwappedBack, ar, ac, 0, br, bc).id = a->id;
        return;
    }
    // Here firstObj and secondObj are kept on purpose. The scan waits until the moves are over,
    // and createSkill() then uses them to put a special on the piece the player moved.
    timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, bx, by)}, a->x, a->y);
    timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, ax, ay)}, b->x, b->y);
    canTouch = false;
    if (levelRules.move()) event(CandyModelEvent::Type::Limit, 0, 0, levelRules.movesLeft);
    gameMoved();
    event(CandyModelEvent::Type::Moved, ar, ac, 0, br, bc).id = a->id;
    isTouching = false;
}

// ---- the play mode's step -------------------------------------------------------------------------

void CandyGameModel::playModeUpdate() {
    // One pass over the board for both questions; the timeline is asked only when nothing falls.
    bool falling = false, removingOrFalling = false;
    // The loop stops at the first falling piece, since that alone makes the board busy and closes
    // it to touches. Until then it also notes removals, which close the board to touches without
    // making it busy.
    for (uint32_t id : matrix) {
        const CandyModelPiece* p = byId(id);
        if (!p) continue;
        falling = falling || p->falling;
        removingOrFalling = removingOrFalling || p->removing() || p->falling;
        if (falling) break;
    }
    isBusy = falling || anyMovingOnBoard();
    // The shuffle pool counts as well: between shrink() and deal() the pieces look at rest, yet a
    // swap then would change a board that is about to be dealt anew.
    canTouch = !isBusy && !removingOrFalling && shufflePool.empty();
    if (!isBusy && !anyCellOrOverlayRemoving()) {
        // The tutorial may go on only if the board is at rest and the scan below finds nothing;
        // checkAndRemoveChain() sets the flag to false when it finds a run.
        timeToTutorial = canTouch;
        checkAndRemoveChain();
        checkStalemate();
        // The tutorial's next step comes once a move has been made and the board stands still.
        if (timeToTutorial && !tutorialEnded() && continueTutorial) {
            continueTutorial = false;
            doTutorial();
        }
    }
    // Blasts mark pieces outside the scan, so the marked ones are also collected on frames where
    // the scan did not run.
    removeDue();
    // removeDue() may have just started removals after canTouch was worked out, so the answer is
    // corrected for this frame.
    if (canTouch && anyPiece(false, true)) canTouch = false;
    // A board open to touches ends the cascade, and both wave counters start from zero. They
    // decide when createAndDrop() switches to pieces that form no run.
    if (canTouch) refillWaves = removalWaves = 0;
    isBusy = true;
}

// The next piece is compared with the run's anchor, not with the piece before it. An ignored
// anchor has no run, but an ignored next piece still counts; callers that mark a run therefore
// have to skip ignored members themselves.
bool CandyGameModel::extends(const CandyModelPiece& anchor, const CandyModelPiece* next) const {
    if (!next) return false;
    return kindOf(*next).colourId == kindOf(anchor).colourId && !anchor.ignoreCheck &&
           kindOf(anchor).canMatch && !next->removing();
}

// Counts the run through p in one axis, p included, so the smallest answer is 1. It has to agree
// with rowChain() and colChain(): swaps are judged by this count, while removals use the lists.
int CandyGameModel::runLength(const CandyModelPiece& p, int dRow, int dCol) const {
    // The horizontal scan stops at once on a piece that is ignored.
    if (dCol != 0 && p.ignoreCheck) return 1;
    int n = 1;
    for (int sign = -1; sign <= 1; sign += 2)
        for (int r = p.row + sign * dRow, c = p.col + sign * dCol;
             r >= 0 && r < rowCount && c >= 0 && c < colCount; r += sign * dRow, c += sign * dCol) {
            if (!extends(p, at(r, c))) break;
            ++n;
        }
    return n;
}

// Walks from row to row, so the result is the vertical run in p's column: p itself first, then the
// pieces above from near to far, then those below. Callers rely on p being at the front.
void CandyGameModel::rowChain(const CandyModelPiece& p, std::vector<uint32_t>& out) const {
    out.push_back(p.id);
    for (int r = p.row - 1; r >= 0; --r) {
        const CandyModelPiece* q = at(r, p.col);
        if (!extends(p, q)) break;
        out.push_back(q->id);
    }
    for (int r = p.row + 1; r < rowCount; ++r) {
        const CandyModelPiece* q = at(r, p.col);
        if (!extends(p, q)) break;
        out.push_back(q->id);
    }
}

// Walks from column to column, so this is the horizontal run, again with p at the front, then
// left, then right. An ignored piece gives just itself.
void CandyGameModel::colChain(const CandyModelPiece& p, std::vector<uint32_t>& out) const {
    out.push_back(p.id);
    if (p.ignoreCheck) return;
    for (int c = p.col - 1; c >= 0; --c) {
        const CandyModelPiece* q = at(p.row, c);
        if (!extends(p, q)) break;
        out.push_back(q->id);
    }
    for (int c = p.col + 1; c < colCount; ++c) {
        const CandyModelPiece* q = at(p.row, c);
        if (!extends(p, q)) break;
        out.push_back(q->id);
    }
}

// Collects a crossed shape, starting from the vertical run. Without a vertical run of three the
// list stays empty. The first member that also has a horizontal run of three becomes the centre,
// and later crossings add nothing. A vertical run of 3 crossed by a horizontal run of 3 gives 3 +
// 2 = 5 ids, as the centre is listed once.
void CandyGameModel::colAndRowChain(const CandyModelPiece& p, std::vector<uint32_t>& out,
                                    uint32_t& centre) const {
    std::vector<uint32_t> v;
    rowChain(p, v);
    if (v.size() < 3) return;
    bool crossed = false;
    for (uint32_t id : v) {
        out.push_back(id);
        const CandyModelPiece* piece = const_cast<CandyGameModel*>(this)->byId(id);
        std::vector<uint32_t> h;
        colChain(*piece, h);
        if (h.size() >= 3 && !crossed) {
            for (uint32_t x : h)
                if (x != id) out.push_back(x);
            centre = id;
            crossed = true;
        }
    }
}

// Widens a straight run to the largest crossed shape through one of its members and never returns
// less than it was given. A piece that createSkill() has set removing stops walks that reach it,
// but a walk that starts from it still finds both arms, so the shape remains complete.
std::vector<uint32_t> CandyGameModel::fullExtent(const std::vector<uint32_t>& best) const {
    std::vector<uint32_t> d = best;
    for (uint32_t id : best) {
        std::vector<uint32_t> x;
        uint32_t centre = 0;
        colAndRowChain(*const_cast<CandyGameModel*>(this)->byId(id), x, centre);
        if (x.size() > d.size()) d = x;
    }
    return d;
}

// The first mark wins. A piece that was already marked keeps its number, which later decides how
// long its flight to the objective waits.
void CandyGameModel::markRemove(CandyModelPiece& q, int index) {
    if (q.marked()) return;
    markPiece(q);
    q.removeNum = index;
}

void CandyGameModel::checkAndRemoveChain() {
    // A board that reads as it did at the last scan that found no line has none either; one that
    // has not changed at all since (its ignore marks cleared by that scan) is not read again.
    const bool unchanged = quietVersion == boardVersion && !quietScanKey.empty();
    // An unchanged board needs no key, so the list is made empty and the loop below does nothing.
    // The saved key of the last quiet scan stays as it is.
    scanKey.resize(unchanged ? 0 : matrix.size());
    for (size_t i = 0; i < scanKey.size(); ++i) {
        CandyModelPiece* p = byId(matrix[i]);
        if (!p) {
            scanKey[i] = 0;
            continue;
        }
        // An ignore mark lasts until the next scan. A piece that was marked for removal while
        // ignored was passed over by removeDue(), so dueMaybe is raised to have it looked at
        // again.
        if (p->ignoreCheck) {
            p->ignoreCheck = false;
            dueMaybe = true;
        }
        const CandyRulesContent::PieceKind& k = kindOf(*p);
        // One number per cell holds what a scan depends on: the colour above the lowest eight
        // bits, then 8 for can match, 4 for marked, 2 for removing and 1 for a piece being there.
        // A matchable piece at rest with colourId 3 gives 768 + 8 + 1 = 777, while an empty cell
        // is 0 and equals no piece.
        scanKey[i] = ((uint64_t)(uint32_t)k.colourId << 8) | (k.canMatch ? 8u : 0u) |
                     (p->marked() ? 4u : 0u) | (p->removing() ? 2u : 0u) | 1u;
    }
    bool stop = unchanged || scanKey == quietScanKey;
    bool found = false;
    for (int r = 0; r < rowCount && !stop; ++r) {
        for (int c = 0; c < colCount && !stop; ++c) {
            CandyModelPiece* p = at(r, c);
            if (!p || p->marked() || p->ignoreCheck) continue;
            // Two counts without a list come first, because most cells have no run and building
            // both lists for each of them would be wasted work.
            if (runLength(*p, 0, 1) < 3 && runLength(*p, 1, 0) < 3) continue;
            std::vector<uint32_t> h, v;
            colChain(*p, h);
            rowChain(*p, v);
            // The longer run is taken, and the vertical one when both are equal. The same
            // comparison sets removeNumType further down, so the two have to stay alike.
            const std::vector<uint32_t>& best = v.size() < h.size() ? h : v;
            if (best.size() < 3) continue;
            // Just the id is kept across createSkill(), and the piece is looked up again by it,
            // since a pointer should not be trusted after a call that can change pieces.
            const uint32_t anchor = p->id;
            found = true;
            timeToTutorial = false;
            sound("elimate");
            // The special is made before the run is marked. createSkill() sets its piece removing
            // with the special noted on it, and removeDue() then passes over that piece instead of
            // removing it as a plain one.
            if (kindOf(*p).canBonus) createSkill(best);
            p = byId(anchor);
            if (kindOf(*p).compoundMode != "1") {
                disposeFunction(*p, best);
                // A run of a compounding kind ends the pass, so the rest of the board is scanned
                // again later, once this run has changed it.
                stop = true;
                break;
            }
            const std::vector<uint32_t> d = fullExtent(best);
            const int n = (int)d.size();
            int i = 0;
            for (uint32_t id : d) {
                CandyModelPiece* q = byId(id);
                if (q->ignoreCheck) continue;
                // The score is given to each piece and grows with the shape: 3 pieces earn 10
                // each, 5 pieces earn 10 + 2 * 5 = 20 each.
                q->score = kScoreBase + (n - 3) * kScoreStep;
                markRemove(*q, i);
                q->removeCount = n;
                q->removeNumType = v.size() < h.size() ? 1 : 0;
                ++i;
            }
        }
    }
    if (found) {
        // A scan that found something leaves no quiet key, so the next one must read the board. A
        // quiet scan saves its key and the board's version, and later scans of the same board stop
        // early.
        quietScanKey.clear();
    } else {
        if (!unchanged) quietScanKey.swap(scanKey);
        quietVersion = boardVersion;
    }
    // Once a scan has run and the finger is up, the swap has had its effect. Clearing the pair
    // keeps runs of the following cascade from treating those pieces as swapped ones.
    if (!isTouching) firstObj = secondObj = 0;
    removeDue();
    if (gameFinished) timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerAutoRemove, 1.0f);
}

// Decides which special a run leaves and on which piece. A crossed shape comes first and puts it
// on the crossing. Otherwise a straight run of at least four is needed, so a plain run of three
// leaves nothing.
void CandyGameModel::createSkill(const std::vector<uint32_t>& best) {
    if (best.empty()) return;
    uint32_t centre = 0;
    for (uint32_t id : best) {
        if (centre) break;
        std::vector<uint32_t> x;
        colAndRowChain(*byId(id), x, centre);
    }
    if (centre) {
        std::vector<uint32_t> ch, cv;
        colChain(*byId(centre), ch);
        rowChain(*byId(centre), cv);
        if (firstObj == centre) firstObj = 0;
        if (secondObj == centre) secondObj = 0;
        // An arm of five or more turns the crossing into a colour ball; shorter arms give a
        // diagonal special.
        checkObj(centre, (cv.size() > 4 || ch.size() > 4) ? kSkillBall : kSkillX);
        return;
    }
    if (best.size() < 4) return;
    uint32_t chosen = 0;
    for (uint32_t id : best) {
        const CandyModelPiece* p = byId(id);
        // The special should appear on the piece the player moved. If both swapped pieces are in
        // the run, the later one in the list is taken; if neither is, as in a cascade, the run's
        // front does, which is the piece the scan started from.
        const bool swapped = (firstObj && id == firstObj) || (secondObj && id == secondObj);
        if (swapped && !p->ignoreCheck && kindOf(*p).canBecomeSpecial) chosen = id;
    }
    if (!chosen) chosen = best.front();
    byId(best.back())->score = kScoreBase + ((int)best.size() - 3) * kScoreStep;
    std::vector<uint32_t> h2, v2;
    colChain(*byId(chosen), h2);
    rowChain(*byId(chosen), v2);
    // A run of four leaves a line special that blasts across it: a horizontal four gives a column
    // special and a vertical four a row special. Five or more give a colour ball in both
    // directions. checkObj() does nothing for a piece already being removed, so one special is
    // made at most.
    if (h2.size() >= 4) checkObj(chosen, h2.size() < 5 ? kSkillV : kSkillBall);
    if (v2.size() >= 4) checkObj(chosen, v2.size() < 5 ? kSkillH : kSkillBall);
}

// Handles a run whose pieces merge into another kind. The chosen pieces get the compound flag,
// which makes removeObjAction() put the new kind in their cell at once; the others in the run are
// removed in the normal way.
void CandyGameModel::disposeFunction(CandyModelPiece& anchor, const std::vector<uint32_t>& best) {
    const std::vector<uint32_t> d = fullExtent(best);
    if (kindOf(anchor).compoundMode != "2") return;
    // One member that turns into "B" is enough to call off the merging: the whole run is then
    // marked without a compound flag.
    bool noTarget = false;
    for (uint32_t id : d)
        if (kindOf(*byId(id)).compoundTurnsInto == "B") noTarget = true;
    if (noTarget) {
        int i = 1;
        for (uint32_t id : d)
            if (!byId(id)->ignoreCheck) markRemove(*byId(id), i++);
        return;
    }
    const CandyModelPiece* f = byId(firstObj);
    const CandyModelPiece* s = byId(secondObj);
    // With both swapped pieces known, the merge happens in their cells, as far as these lie in the
    // run. In a cascade there is no such pair and the first piece that is not ignored takes the
    // merge, so one always results.
    const bool bothSet = f && s;
    int i = 0;
    for (uint32_t id : d) {
        CandyModelPiece* q = byId(id);
        if (q->ignoreCheck) continue;
        if (bothSet) {
            const bool inF = q->row == f->row && q->col == f->col;
            const bool inS = q->row == s->row && q->col == s->col;
            if (inF || inS) q->compound = true;
        } else if (i == 0) {
            q->compound = true;
        }
        markRemove(*q, i);
        ++i;
    }
}

void CandyGameModel::removeDue() {
    if (!dueMaybe) return;
    // Each piece found is set removing below, so none is left due.
    dueMaybe = false;
    // The ids are gathered first and the removals start afterwards, with the conditions tested
    // again for each one, since a removal that has been started may already have changed a piece
    // further down the list.
    std::vector<uint32_t> due;
    for (uint32_t id : matrix) {
        const CandyModelPiece* p = id ? byId(id) : nullptr;
        if (p && p->marked() && !p->ignoreCheck && !p->removing()) due.push_back(id);
    }
    for (uint32_t id : due) {
        const CandyModelPiece* p = byId(id);
        if (p && p->marked() && !p->ignoreCheck && !p->removing()) {
            checkObj(id, kSkillNone);
            // The board changed: a stalemate that could not be reshuffled may be over.
            gaveUp = swapStanding = false;
        }
    }
}

// The common way into a removal. A piece that is already being removed is left alone, so several
// marks or blasts on the same piece cannot start it twice.
void CandyGameModel::checkObj(uint32_t id, int skill) {
    CandyModelPiece* p = pieceOrGone(id);
    if (p && !p->removing()) removeObj(*p, skill);
}

// Only starts the removal and notes what the piece should leave behind. The rest follows later,
// through removeObjAction() at the end of the wait and endOfRemoval() at the end of the animation.
void CandyGameModel::removeObj(CandyModelPiece& p, int skill) {
    if (p.removing()) return;
    startRemoving(p);
    if (skill != kSkillNone) sound("hecheng");
    p.removeSkill = skill;
    if (firstObj == p.id) firstObj = 0;
    if (secondObj == p.id) secondObj = 0;
    CandyRulesCall start;
    start.kind = CandyRulesCall::Kind::RemoveStart;
    // The wait is 0.1 seconds for each step of removeIndex, which makes a blast run outwards: the
    // piece with index 3 begins 0.3 seconds after the one with index 0.
    timeline.run(p.id, -1, {Part::interval((float)p.removeIndex * 0.1f), Part::callOf(start)});
    event(CandyModelEvent::Type::Marked, p.row, p.col, p.removeIndex).id = p.id;
}

// Works out what a removal does to its surroundings and returns false if the piece survives
// because an overlay took the hit. Neighbours are hit before that is known, so they are affected
// even if this piece stays.
bool CandyGameModel::useExplodeObj(CandyModelPiece& p) {
    const auto& k = kindOf(p);
    if (k.hitsNeighbours && (!p.removedByKill || k.hitsNeighboursWhenKilled)) {
        static const int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : kDirs) {
            CandyModelPiece* q = at(p.row + d[0], p.col + d[1]);
            if (!q || q->ignoreCheck || q->removing() || !kindOf(*q).neighbourHit) continue;
            sound(kindOf(*q).animName);
            removeObj(*q, kSkillNone);
        }
    }
    // The overlay stopped the hit, so the mark is taken off again. If it stayed, the next
    // removeDue() would remove the piece without a further hit.
    if (k.hitsCell && !effectGrid(p)) {
        unmarkPiece(p);
        return false;
    }
    checkSkill(p, kSkillNone);
    return true;
}

// Passes a hit on to a piece. A plain one is marked if it can be blasted, while a special fires
// instead, and only once, as usedSkill is then set. The direction is that of the arm that hit it;
// kSkillNone means there was none.
void CandyGameModel::checkSkill(CandyModelPiece& p, int direction) {
    if (p.ignoreCheck) return;
    if (p.skill == kSkillNone) {
        if (kindOf(p).canBeBlasted) {
            p.removedByKill = true;
            markPiece(p);
        }
    } else if (!p.usedSkill) {
        useSkill(p, direction);
    }
}

// ---- specials -------------------------------------------------------------------------------------

void CandyGameModel::useSkill(CandyModelPiece& p, int direction) {
    // Set before the blast starts, because a chain of blasts can come back to this piece and would
    // otherwise fire it again without end.
    p.usedSkill = true;
    const int type = p.skill;
    // The blast marks its own centre, so the special is spent first and the later removal finds a
    // plain piece. A colour ball keeps its type, since removeHomochromy() still looks for it when
    // it starts the animation.
    if (type != kSkillBall) p.skill = kSkillNone;
    // The cell and id are copied before a blast begins, as the blasts work by cell and may change
    // the piece behind the reference.
    const int r = p.row, c = p.col;
    const uint32_t id = p.id;
    switch (type) {
        case kSkillH:
            // A line special hit along its own line fires across it. A row special struck by a row
            // blast clears the column, since the row is being cleared already.
            if (direction == kSkillH)
                explodeV(r, c);
            else
                explodeH(r, c);
            break;
        case kSkillV:
            if (direction == kSkillV)
                explodeH(r, c);
            else
                explodeV(r, c);
            break;
        case kSkillHV:
            explodeHV(r, c);
            break;
        case kSkillBomb:
            explodeBomb(r, c, 1);
            break;
        case kSkillX:
            explodeX(r, c);
            break;
        case kSkillBall:
            // A ball that is marked or being removed does not fire again. The 0 stands for no
            // trigger, so the colour is taken from a piece next to the ball.
            if (!p.marked() && !p.removing()) removeHomochromy(0, id);
            break;
        default:
            break;
    }
}

// The common test for the blasts. A marked piece is refused, so when two blasts overlap the first
// keeps its score and delay, and a piece that was just put in place is left out through its ignore
// mark.
bool CandyGameModel::isBlastable(const CandyModelPiece* q) const {
    return q && !q->marked() && !q->ignoreCheck && kindOf(*q).canBeBlasted;
}

void CandyGameModel::startBlast(int row, int col, const char* kind) {
    sound(std::string("skill") + kind);
    effect(kind[0] == 'H'   ? EffectKind::BlastH
           : kind[0] == 'V' ? EffectKind::BlastV
                            : EffectKind::BlastX,
           row, col);
    // The centre gets index 0 and so starts to go without a wait. Its score is 10 + 3 * 5 = 25,
    // the same as for the pieces along the line.
    CandyModelPiece* centre = at(row, col);
    if (isBlastable(centre)) {
        centre->score = kScoreBase + 3 * kScoreStep;
        centre->removeIndex = 0;
        markPiece(*centre);
    }
}

// Marks one arm of a blast, from the given cell to the edge of the board. The count k moves on
// only for pieces that are hit, so gaps add no delay: with pieces in the first and third cell and
// nothing between them, the indices are 0 and 1.
void CandyGameModel::blastLine(int row, int col, int dRow, int dCol, int centreRow, int centreCol,
                               int hitLine, int turnInto) {
    int k = 0;
    for (int r = row, c = col; r >= 0 && c >= 0 && r < rowCount && c < colCount; r += dRow, c += dCol) {
        CandyModelPiece* q = at(r, c);
        if (!isBlastable(q)) continue;
        const uint32_t id = q->id;
        q->score = kScoreBase + 3 * kScoreStep;
        q->removeIndex = k;
        // A ball on the line is not just marked but fires with the colour at the blast's centre.
        // If the centre is empty, removeHomochromy() looks for a colour around the ball.
        if (q->skill == kSkillBall) {
            const CandyModelPiece* centre = at(centreRow, centreCol);
            removeHomochromy(centre ? centre->id : 0, id);
        } else {
            markPiece(*q);
            // A line special lying along this arm is turned before its own blast comes. Struck by
            // a row blast, a row special becomes a column special and so clears something new.
            if (q->skill == hitLine) q->skill = turnInto;
        }
        // The piece is looked up again by its id, because the colour ball's branch may have
        // changed it.
        if (CandyModelPiece* again = byId(id)) again->removedByKill = true;
        ++k;
    }
}

void CandyGameModel::explodeH(int row, int col) {
    startBlast(row, col, "H");
    // Each arm starts beside the centre with its own count, so both sides are removed outwards at
    // the same pace.
    blastLine(row, col + 1, 0, 1, row, col, kSkillH, kSkillV);
    blastLine(row, col - 1, 0, -1, row, col, kSkillH, kSkillV);
}

void CandyGameModel::explodeV(int row, int col) {
    startBlast(row, col, "V");
    blastLine(row - 1, col, -1, 0, row, col, kSkillV, kSkillH);
    blastLine(row + 1, col, 1, 0, row, col, kSkillV, kSkillH);
}

void CandyGameModel::explodeHV(int row, int col) {
    sound("skillHV");
    effect(EffectKind::BlastHV, row, col);
    const int score = kScoreBase + 3 * kScoreStep;
    CandyModelPiece* centre = at(row, col);
    if (isBlastable(centre)) {
        const uint32_t id = centre->id;
        centre->score = score;
        centre->removeIndex = 0;
        // checkSkill() and not a plain mark: a centre whose special is already spent is marked,
        // while one that still holds an unused special fires it as part of this blast.
        checkSkill(*centre, kSkillH);
        if (CandyModelPiece* again = byId(id)) again->removedByKill = true;
    }
    // Right, left, up, down; a special hit by an arm fires at once, inside this blast.
    static const int kArms[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& arm : kArms) {
        // An arm within a row passes on kSkillH and one within a column kSkillV, so that
        // useSkill() can turn a line special that is hit along its own line.
        const int dir = arm[0] == 0 ? kSkillH : kSkillV;
        int k = 0;
        for (int r = row + arm[0], c = col + arm[1]; r >= 0 && c >= 0 && r < rowCount && c < colCount;
             r += arm[0], c += arm[1]) {
            CandyModelPiece* q = at(r, c);
            if (!isBlastable(q)) continue;
            const uint32_t id = q->id;
            q->score = score;
            q->removeIndex = k;
            checkSkill(*q, dir);
            if (CandyModelPiece* again = byId(id)) again->removedByKill = true;
            ++k;
        }
    }
}

void CandyGameModel::explodeX(int row, int col) {
    startBlast(row, col, "X");
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            // Equal distances in rows and columns mean the cell lies on one of the two diagonals.
            // The centre passes as well with 0 and 0, but startBlast() has marked it by then if it
            // could be blasted.
            if (std::abs(r - row) != std::abs(c - col)) continue;
            CandyModelPiece* q = at(r, c);
            if (!isBlastable(q)) continue;
            const uint32_t id = q->id;
            q->score = 15;
            if (q->skill == kSkillBall) {
                const CandyModelPiece* centre = at(row, col);
                removeHomochromy(centre ? centre->id : 0, id);
            } else {
                markPiece(*q);
            }
            if (CandyModelPiece* again = byId(id)) {
                // The delay follows the distance from the centre, not a count, so pieces equally
                // far out on the four arms go together; three cells out means 0.3 seconds. It is
                // set last, on a fresh lookup, to hold for a ball too.
                again->removeIndex = std::abs(r - row);
                again->removedByKill = true;
            }
        }
}

// Hits a square around the centre: radius 1 covers 3 by 3 cells and radius 2 covers 5 by 5. There
// is no range check, as at() is relied on to give nothing outside the board. A piece hit scores 10
// + 5 * 5 = 35.
void CandyGameModel::explodeBomb(int row, int col, int radius) {
    effect(EffectKind::BlastBomb, row, col);
    for (int r = row - radius; r <= row + radius; ++r)
        for (int c = col - radius; c <= col + radius; ++c) {
            CandyModelPiece* q = at(r, c);
            if (!isBlastable(q)) continue;
            const uint32_t id = q->id;
            q->score = kScoreBase + 5 * kScoreStep;
            if (q->skill == kSkillBall) {
                const CandyModelPiece* centre = at(row, col);
                removeHomochromy(centre ? centre->id : 0, id);
            } else {
                markPiece(*q);
            }
            if (CandyModelPiece* again = byId(id)) again->removedByKill = true;
        }
}

namespace {
constexpr float kMeteorSpeed = 400.0f;
float distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// Fires a colour ball: the pieces of the trigger's colour are locked now, each is struck by a
// meteor after its own flight time, and the ball goes after the longest flight. If the trigger was
// a special, its type spreads to the pieces hit, which then fire as they are removed.
void CandyGameModel::removeHomochromy(uint32_t triggerId, uint32_t ballId) {
    CandyModelPiece* ball = byId(ballId);
    if (!ball) return;
    CandyModelPiece* trigger = byId(triggerId);
    // Without a trigger the first piece that can match is taken from the 3 by 3 cells around the
    // ball, from the upper left, row by row. If there is none, nothing happens and the ball stays.
    if (!trigger) {
        for (int r = ball->row - 1; r <= ball->row + 1 && !trigger; ++r)
            for (int c = ball->col - 1; c <= ball->col + 1 && !trigger; ++c) {
                CandyModelPiece* p = at(r, c);
                if (p && kindOf(*p).canMatch) trigger = p;
            }
        if (!trigger) return;
    }
    // Colour and type are copied now because the trigger is usually among the targets, and the
    // loop below changes those.
    const std::string colour = kindOf(*trigger).colour;
    const int triggerType = trigger->skill;
    std::vector<uint32_t> targets;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const CandyModelPiece* p = at(r, c);
            if (p && kindOf(*p).colour == colour && !p->removing()) targets.push_back(p->id);
        }
    // The meteors are timed by their length on the design screen's board.
    ball = byId(ballId);
    const float fx = ball->x, fy = ball->y;
    // The longest flight decides when the ball itself goes. At 400 units a second, a piece 800
    // away needs 2 seconds.
    float T = 0;
    for (uint32_t id : targets) {
        const CandyModelPiece* q = byId(id);
        T = std::max(T, distance(fx, fy, q->x, q->y) / kMeteorSpeed);
    }
    if (ball->skill == kSkillBall) playSkeleton(*ball, "_Removing");
    for (uint32_t id : targets) {
        CandyModelPiece* q = byId(id);
        const float t = distance(fx, fy, q->x, q->y) / kMeteorSpeed;
        q->score = kScoreBase + 9 * kScoreStep;
        // Locking the target at once keeps runs and other colour balls from taking it while its
        // meteor is still on the way.
        startRemoving(*q);
        CandyModelEvent& meteor = pieceEvent(CandyModelEvent::Type::Effect, *q);
        meteor.effect = EffectKind::Meteor;
        meteor.x2 = q->x;
        meteor.y2 = q->y;
        meteor.x = fx;
        meteor.y = fy;
        meteor.duration = t;
        // The meteor's flight: the curve, its burst, then it lands on the piece.
        CandyRulesCall landed;
        landed.kind = CandyRulesCall::Kind::MeteorLanded;
        landed.a = id;
        // The landing comes 0.2 of the flight time after the hit, and both are timed from here.
        // For a distance of 200 the hit is at 0.5 seconds, the landing at 0.6 and the removal goes
        // on at 0.5 + 0.6 = 1.1 seconds, so a special passed on has been applied before the piece
        // goes.
        timeline.run(holderId(), -1,
                     {Part::interval(t), Part::callOf(CandyRulesCall()), Part::interval(t * 0.2f),
                      Part::callOf(landed)});
        q = byId(id);
        if (triggerType != kSkillNone) q->skill = triggerType;
        q->removedByKill = true;
        // Marks the piece as struck by a meteor. removeCallback() then adds the wait for the
        // burst, and removeObjAction() picks the other removal animation.
        q->meteorHit = 5;
        CandyRulesCall later;
        later.kind = CandyRulesCall::Kind::RemoveLater;
        later.a = id;
        timeline.run(CandyRulesTimeline::kPlayMode, -1, {Part::interval(t), Part::callOf(later)});
    }
    sound("caiqiu");
    ball = byId(ballId);
    // The ball is locked for the time of the flights and loses its type, so its own removal does
    // not fire it a second time. The extra 0.01 seconds put it behind the last hit.
    startRemoving(*ball);
    ball->skill = kSkillNone;
    CandyRulesCall later;
    later.kind = CandyRulesCall::Kind::RemoveLater;
    later.a = ballId;
    timeline.run(CandyRulesTimeline::kPlayMode, -1, {Part::interval(T + 0.01f), Part::callOf(later)});
}

// The type was written to the piece as the meteor started; changeSkill() applies it now. A piece
// that has gone in the meantime is skipped.
void CandyGameModel::meteorLanded(uint32_t id) {
    CandyModelPiece* q = byId(id);
    if (q && q->skill != kSkillNone) changeSkill(*q, q->skill);
}

// Runs as the wait of a locked piece ends. A piece struck by a meteor gets another 0.6 seconds for
// its burst, others go on at once.
void CandyGameModel::removeCallback(uint32_t id) {
    CandyModelPiece* q = pieceOrGone(id);
    if (!q) return;
    if (q->meteorHit == 5) {
        pieceEvent(CandyModelEvent::Type::Effect, *q).effect = EffectKind::MeteorHit;
        CandyRulesCall after;
        after.kind = CandyRulesCall::Kind::RemoveAfter;
        after.a = id;
        timeline.run(CandyRulesTimeline::kPlayMode, -1, {Part::interval(0.6f), Part::callOf(after)});
        return;
    }
    laterRemoveCallback(id);
}

void CandyGameModel::laterRemoveCallback(uint32_t id) {
    CandyModelPiece* q = pieceOrGone(id);
    if (!q) return;
    // The lock has to be lifted first, as checkObj() ignores pieces that are already being
    // removed. Without it the piece would stay on the board for good.
    unremovePiece(*q);
    markPiece(*q);
    checkObj(id, kSkillNone);
}

// Two colour balls clear all pieces that can match, except those of colour "100". No meteors fly
// here; the pieces go one after another by their cell.
void CandyGameModel::removeAll(uint32_t ballAId, uint32_t ballBId) {
    CandyModelPiece* ballA = byId(ballAId);
    CandyModelPiece* ballB = byId(ballBId);
    if (!ballA || !ballB) return;
    std::vector<uint32_t> targets;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const CandyModelPiece* p = at(r, c);
            if (p && kindOf(*p).canMatch && kindOf(*p).colour != "100") targets.push_back(p->id);
        }
    const float fx = ballA->x, fy = ballA->y;
    float T = 0;
    for (uint32_t id : targets) {
        const CandyModelPiece* q = byId(id);
        T = std::max(T, distance(fx, fy, q->x, q->y) / kMeteorSpeed);
    }
    if (ballB->skill == kSkillBall) playSkeleton(*ballB, "_Removing");
    ballA = byId(ballAId);
    if (ballA->skill == kSkillBall) playSkeleton(*ballA, "_Removing");
    pieceEvent(CandyModelEvent::Type::Effect, *byId(ballBId)).effect = EffectKind::BallsBoom;
    for (uint32_t id : targets) {
        CandyModelPiece* q = byId(id);
        // The cell's number sets the delay, so the board clears from the top left, row by row. On
        // a board 9 wide, row 2 and column 3 give 21, and the piece waits 21 * 0.02 + 0.2 = 0.62
        // seconds.
        const int i = q->row * colCount + q->col;
        q->score = kScoreBase + 9 * kScoreStep;
        startRemoving(*q);
        q->removedByKill = true;
        CandyRulesCall later;
        later.kind = CandyRulesCall::Kind::RemoveLater;
        later.a = id;
        timeline.run(CandyRulesTimeline::kPlayMode, -1,
                     {Part::interval((float)i * 0.02f + 0.2f), Part::callOf(later)});
    }
    for (uint32_t id : {ballAId, ballBId}) {
        // Both balls keep their type here. They are marked by the time their removal starts, and
        // useSkill() does not fire a marked ball, so the pair is not set off again.
        startRemoving(*byId(id));
        CandyRulesCall later;
        later.kind = CandyRulesCall::Kind::RemoveLater;
        later.a = id;
        timeline.run(CandyRulesTimeline::kPlayMode, -1, {Part::interval(T), Part::callOf(later)});
    }
}

// Picks the effect for two swapped pieces once their move has ended. The centre is the first
// piece's cell, the one it was dragged to, and both types are read before a blast can change them.
void CandyGameModel::swapSkillEnd(uint32_t aId, uint32_t bId) {
    CandyModelPiece* a = byId(aId);
    CandyModelPiece* b = byId(bId);
    if (!a || !b) return;
    const int r = a->row, c = a->col;
    const int ta = a->skill, tb = b->skill;
    // Takes the second piece's type away when the combined blast already covers it, so that it
    // does not add a blast of its own.
    auto clearB = [&] {
        if (CandyModelPiece* q = byId(bId)) q->skill = kSkillNone;
    };
    // Having lost its type, the second piece may lie outside the combined blast. The mark makes
    // sure it is removed all the same.
    auto markB = [&] {
        if (CandyModelPiece* q = byId(bId)) markPiece(*q);
    };
    // A line special with a bomb clears three lines side by side. At the edge of the board the
    // line that would lie outside is left out, which leaves two.
    auto rowBlasts = [&] {
        if (r - 1 >= 0) explodeH(r - 1, c);
        if (r + 1 < rowCount) explodeH(r + 1, c);
        explodeH(r, c);
    };
    auto colBlasts = [&] {
        if (c - 1 >= 0) explodeV(r, c - 1);
        if (c + 1 < colCount) explodeV(r, c + 1);
        explodeV(r, c);
    };
    if (ta == kSkillBall) {
        // The colour ball is always the second argument: the other piece picks the colour.
        if (tb == kSkillBall)
            removeAll(bId, aId);
        else
            removeHomochromy(bId, aId);
        return;
    }
    if (tb == kSkillBall) {
        removeHomochromy(aId, bId);
        return;
    }
    switch (ta) {
        case kSkillH:
        case kSkillV:
            // Two line specials make a cross through the centre, whichever way each of them
            // pointed.
            if (tb == kSkillH || tb == kSkillV) {
                clearB();
                explodeHV(r, c);
            } else if (tb == kSkillBomb) {
                if (ta == kSkillH)
                    rowBlasts();
                else
                    colBlasts();
            } else if (tb == kSkillX) {
                clearB();
                markB();
                explodeX(r, c);
                if (ta == kSkillH)
                    explodeH(r, c);
                else
                    explodeV(r, c);
            }
            break;
        case kSkillBomb:
            if (tb == kSkillH) {
                clearB();
                rowBlasts();
            } else if (tb == kSkillV) {
                clearB();
                colBlasts();
            } else if (tb == kSkillBomb) {
                clearB();
                explodeBomb(r, c, 2);
            } else if (tb == kSkillX) {
                clearB();
                markB();
                explodeX(r, c);
            }
            break;
        case kSkillX:
            if (tb == kSkillH || tb == kSkillV) {
                clearB();
                markB();
                explodeX(r, c);
                if (tb == kSkillH)
                    explodeH(r, c);
                else
                    explodeV(r, c);
            } else if (tb == kSkillBomb) {
                clearB();
                markB();
                explodeBomb(r, c, 2);
            } else if (tb == kSkillX) {
                clearB();
                markB();
                // A cross and both diagonals together send the blast out in eight directions from
                // the centre.
                explodeHV(r, c);
                explodeX(r, c);
            }
            break;
        default:
            break;
    }
}

// The removal proper, after its delay. First the effects on the surroundings, then score and
// objectives, then the piece's own action, and last the merge or the removal animation. The piece
// is looked up again after each of these, as each can change the store of pieces.
void CandyGameModel::removeObjAction(uint32_t id) {
    CandyModelPiece* p = pieceOrGone(id);
    if (!p) return;
    if (!useExplodeObj(*p)) {
        // The overlay took the hit: mark and lock are both lifted, so the piece is back in play
        // and earns nothing this time.
        p = pieceOrGone(id);
        unmarkPiece(*p);
        unremovePiece(*p);
        return;
    }
    p = pieceOrGone(id);
    sound(kindOf(*p).removeSound);
    pieceRemoved(*p);
    p = pieceOrGone(id);
    useAction(*p);
    p = pieceOrGone(id);
    if (p->compound) {
        // A merged piece has no removal animation. With "N" its cell just becomes empty, provided
        // it still holds this piece; otherwise the new kind is placed there.
        if (kindOf(*p).compoundTurnsInto == "N") {
            if (at(p->row, p->col) == p) setAt(p->row, p->col, 0);
        } else {
            placeReplacement(*p, kindOf(*p).compoundTurnsInto, kSkillNone);
        }
        // Taken off the board at once; its skeleton stays the pool's, in use, off the screen.
        p = pieceOrGone(id);
        timeline.stopAll(id);
        stopSkeleton(p->skeleton);
        dropPiece(id);
        return;
    }
    stopSkeleton(p->skeleton);
    // Moves and waits still running for the piece are ended, or a later landing call would start
    // another animation over the removal.
    timeline.stopAll(id);
    pieceEvent(CandyModelEvent::Type::RemovalStarted, *p, p->kind).row2 = p->meteorHit == 5 ? 1 : 0;
    const bool played = playSkeleton(*p, p->meteorHit == 5 ? "_Remove2" : "_Remove");
    // When there is no animation to wait for, the removal ends right here. Otherwise removalOf
    // links the skeleton to the piece, and the end comes with the animation's.
    if (!played) {
        endOfRemoval(id);
        return;
    }
    skeletons[p->skeleton].removalOf = id;
}

void CandyGameModel::endOfRemoval(uint32_t id) {
    CandyModelPiece* p = pieceOrGone(id);
    if (!p) return;
    // The removal can be reported more than once for the same piece. The first time does the work;
    // a later one must not place a second replacement or report Removed again.
    if (p->finished) {
        // A piece off the board whose second removal has run out: nothing holds it any more.
        if (!byId(id)) dropPiece(id);
        return;
    }
    p->finished = true;
    // A copy is kept because the new piece is placed before the old one is dropped, and the old
    // values are still needed after that.
    const CandyModelPiece old = *p;
    event(CandyModelEvent::Type::Removed, old.row, old.col, old.kind).id = old.id;
    // A kind with further stages is replaced by the next one, which also takes a special earned in
    // the run. Without a next stage the cell is emptied, but only if this piece is still in it.
    if (kindOf(old).turnsInto != "N") {
        placeReplacement(old, kindOf(old).turnsInto, old.removeSkill);
    } else {
        if (matrix[old.col + old.row * colCount] == id) setAt(old.row, old.col, 0);
        // "N" means two things here: as turnsInto it stands for nothing, as a code given to
        // placeReplacement() it is the colour ball's kind. Other earned specials keep the removed
        // piece's own kind, so a red four would leave a red line special.
        if (old.removeSkill != kSkillNone)
            placeReplacement(old, old.removeSkill == kSkillBall ? "N" : kindOf(old).key, old.removeSkill);
    }
    if (old.skeleton >= 0) {
        // The link is cut before the skeleton goes back to the pool. Otherwise its next user's
        // animation would end this piece's removal once more.
        skeletons[old.skeleton].removalOf = 0;
        releaseSkeleton(old.skeleton);
    }
    if (CandyModelPiece* q = pieceOrGone(id)) unremovePiece(*q);
    dropPiece(id);
}

void CandyGameModel::placeReplacement(const CandyModelPiece& old, const std::string& code, int skill) {
    CandyModelPiece& next = place(old.row, old.col, code);
    // The new piece sits out until the next scan clears the mark. A blast still under way passes
    // over it, so a special just earned is not used up by the blast that made room for it.
    ignorePiece(next);
    if (skill != kSkillNone) changeSkill(next, skill);
}

void CandyGameModel::pieceRemoved(const CandyModelPiece& p) {
    scoreStep(p.score, false, &p);
    // One piece can count for several objectives. The count rises here, as the removal starts,
    // while the number that has landed rises when the flying copy arrives.
    for (int i : levelRules.countPiece(kindOf(p).key)) {
        event(CandyModelEvent::Type::ObjectiveCounted, p.row, p.col, i).id = p.id;
        if (i < (int)contentRef->level.pieceTargets.size()) flyPiece(p, i);
    }
}

// ---- collection flights -----------------------------------------------------------------------------

namespace {
// A copy's flight time from where it leaves to its icon on the design screen, the curve's low
// point 400 below the start.
float flightTime(float sx, float sy, float gx, float gy, float wait) {
    // The distance is measured from a point 400 below the start and covered at 1280 / 1.2, about
    // 1067 units a second. With 300 across and 400 left in height the way is 500, which takes
    // about 0.47 seconds plus the wait.
    const float dx = sx - gx, dy = sy - 400 - gy;
    float t = std::sqrt(dx * dx + dy * dy) / (1280.0f / 1.2f) + wait;
    if (t < 0) t = 0;
    return t;
}
}  // namespace

void CandyGameModel::flyPiece(const CandyModelPiece& p, int entry) {
    const CandyRulesContent::Point g = entry < (int)contentRef->pieceGoals.size()
                                           ? contentRef->pieceGoals[entry]
                                           : CandyRulesContent::Point();
    // A piece leaves after the pieces before it in its chain, counted from the side it flies from.
    const float wait =
        p.x < g.x && p.removeNumType != 0 ? (p.removeCount - p.removeNum) * 0.2f : p.removeNum * 0.2f;
    // The wait is part of the flight's length. In a horizontal chain of 4 whose icon lies to the
    // right, the piece numbered 3 waits 0.2 seconds and number 0 waits 0.8, so the nearest one
    // leaves first. Towards the other side the waits are 0.6 and 0.
    const float t = flightTime(p.x, p.y, g.x, g.y, wait);
    // The flying copy is a piece of the icon's kind: it takes a skeleton of the pool.
    const int kind = contentRef->pieceKindOf(contentRef->level.pieceTargets[entry].key);
    int skeleton = -1;
    if (kind >= 0) {
        skeleton = takeSkeleton(kind);
        if (skeleton >= 0) play(skeleton, contentRef->pieceKinds[kind].animName + "_Static");
    }
    CandyRulesCall c;
    c.kind = CandyRulesCall::Kind::PieceFlight;
    c.a = (uint32_t)entry;
    c.id = (uint32_t)(skeleton + 1);
    CandyModelEvent& flight = pieceEvent(CandyModelEvent::Type::Effect, p, kind);
    flight.effect = EffectKind::PieceFlight;
    flight.row2 = entry;
    flight.x2 = g.x;
    flight.y2 = g.y;
    flight.delay = wait;
    flight.duration = t;
    // The flight runs on a holder of its own, because the piece's actions are stopped as its
    // removal goes on, and the call that counts the landing would be lost with them.
    timeline.run(holderId(), -1, {Part::interval(t), Part::callOf(c)});
}

void CandyGameModel::flyCell(int index, int entry) {
    const CandyRulesContent::Point g =
        entry < (int)contentRef->cellGoals.size() ? contentRef->cellGoals[entry] : CandyRulesContent::Point();
    float x = 0, y = 0;
    // The index is row times width plus column, so dividing by the width gives the row and the
    // remainder the column: on a board 9 wide, 21 is row 2, column 3.
    designPoint(index / colCount, index % colCount, x, y);
    const float t = flightTime(x, y, g.x, g.y, 0);
    // The copy is a cell of the icon's kind, with its own skeleton.
    const int kind = contentRef->cellKindOf(contentRef->level.cellTargets[entry].key);
    if (kind >= 0 && contentRef->cellKinds[kind].ground == CandyRulesContent::Ground::Playable &&
        contentRef->cellKinds[kind].hasArmature) {
        const int s = makeSkeleton(contentRef->cellKinds[kind].armatureName);
        play(s, contentRef->cellKinds[kind].animName + "_Static");
    }
    CandyRulesCall c;
    c.kind = CandyRulesCall::Kind::CellFlight;
    c.a = (uint32_t)entry;
    CandyModelEvent& flight = effect(EffectKind::CellFlight, index / colCount, index % colCount);
    flight.value = kind;
    flight.row2 = entry;
    flight.x2 = g.x;
    flight.y2 = g.y;
    flight.duration = t;
    timeline.run(holderId(), -1, {Part::interval(t), Part::callOf(c)});
}

// Counts an arrival at the icon. The sound for completion comes when exactly nothing remains;
// copies that arrive after that bring the number below zero and stay silent.
void CandyGameModel::flightLanded(bool cell, int entry, int skeleton) {
    int remaining = 0;
    if (cell) {
        levelRules.cellLanded(entry);
        const auto& o = levelRules.cellObjectives()[entry];
        remaining = o.need - o.landed;
    } else {
        levelRules.pieceLanded(entry);
        const auto& o = levelRules.pieceObjectives()[entry];
        remaining = o.need - o.landed;
    }
    if (remaining > 0)
        sound("collect");
    else if (remaining == 0)
        sound("complete");
    if (skeleton >= 0) releaseSkeleton(skeleton);
}

// ---- cells and overlays -------------------------------------------------------------------------------

void CandyGameModel::makeCell(int index, int kind) {
    CandyModelCell& cell = cells[index];
    // The whole record is reset for the new kind, so the overlay's values are carried over by
    // hand. An overlay lying on the cell, even one being removed, must outlive the change beneath
    // it.
    const int overlay = cell.overlay, overlaySkeleton = cell.overlaySkeleton;
    const bool overlayRemoving = cell.overlayRemoving;
    cell = CandyModelCell();
    cell.kind = kind;
    cell.overlay = overlay;
    cell.overlaySkeleton = overlaySkeleton;
    cell.overlayRemoving = overlayRemoving;
    if (kind < 0) return;
    const auto& k = contentRef->cellKinds[kind];
    if (k.ground == CandyRulesContent::Ground::Playable && k.hasArmature) {
        cells[index].skeleton = makeSkeleton(k.armatureName);
        play(cells[index].skeleton, k.animName + "_Static");
    }
}

void CandyGameModel::makeOverlay(int index, int kind) {
    cells[index].overlay = kind;
    cells[index].overlayRemoving = false;
    cells[index].overlaySkeleton = -1;
    if (kind < 0) return;
    const auto& k = contentRef->overlayKinds[kind];
    cells[index].overlaySkeleton = makeSkeleton(k.armatureName);
    play(cells[index].overlaySkeleton, k.animName + "_Static");
}

// The overlay shields what is under it: if it can be hit, it takes the hit, the cell below gets
// none, and hitsPiece decides whether the piece goes too. Without such an overlay the cell is hit,
// if it accepts this piece's kind, and the piece always goes.
bool CandyGameModel::effectGrid(const CandyModelPiece& p) {
    const int index = p.col + p.row * colCount;
    const int o = cells[index].overlay;
    if (o >= 0 && contentRef->overlayKinds[o].canBeHit) {
        removeOverlay(index);
        return contentRef->overlayKinds[o].hitsPiece;
    }
    const int k = cells[index].kind;
    if (k >= 0) {
        const auto& g = contentRef->cellKinds[k];
        if (g.canBeHit && !cells[index].hitOff && !cells[index].removing &&
            (g.hitByAll || g.hitBy == kindOf(p).key))
            removeCell(index);
    }
    return true;
}

void CandyGameModel::removeOverlay(int index) {
    CandyModelCell& cell = cells[index];
    const auto& k = contentRef->overlayKinds[cell.overlay];
    // Set before the animation starts. Gravity, scan and input all wait while an overlay is being
    // removed.
    cell.overlayRemoving = true;
    cellsMaybeRemoving = true;
    const int s = cell.overlaySkeleton;
    const bool played = play(s, k.animName + "_Remove");
    if (played) skeletons[s].overlayRemoval = index;
    sound(k.removeSound);
    if (!played) {
        stopSkeleton(s);
        overlayRemoved(index);
    }
}

// The end of an overlay's removal. Overlays can have several layers: "N" leaves the cell bare,
// another code puts the next layer in place, which can be hit again.
void CandyGameModel::overlayRemoved(int index) {
    CandyModelCell& cell = cells[index];
    if (cell.overlay < 0) return;
    const auto& k = contentRef->overlayKinds[cell.overlay];
    if (k.turnsInto == "N") {
        cell.overlay = -1;
        cell.overlaySkeleton = -1;
        cell.overlayRemoving = false;
    } else {
        makeOverlay(index, contentRef->overlayKindOf(k.turnsInto));
    }
}

void CandyGameModel::removeCell(int index) {
    CandyModelCell& cell = cells[index];
    const auto& k = contentRef->cellKinds[cell.kind];
    cell.removing = true;
    cellsMaybeRemoving = true;
    const int s = cell.skeleton;
    const bool played = play(s, k.animName + "_Remove");
    // The objective is counted as the removal begins, not when the animation ends, so the copy
    // starts to fly while the cell is still breaking.
    for (int i : levelRules.countCell(k.key)) {
        event(CandyModelEvent::Type::ObjectiveCounted, index / colCount, index % colCount, i);
        if (i < (int)contentRef->level.cellTargets.size()) flyCell(index, i);
    }
    if (played) skeletons[s].cellRemoval = index;
    sound(k.removeSound);
    // Without an animation the cell changes right here. This has to come last, since cellRemoved()
    // can replace the record the lines above still refer to.
    if (!played) cellRemoved(index);
}

void CandyGameModel::cellRemoved(int index) {
    CandyModelCell& cell = cells[index];
    const auto& k = contentRef->cellKinds[cell.kind];
    if (k.turnsInto != "N") {
        makeCell(index, contentRef->cellKindOf(k.turnsInto));
        return;
    }
    // A cell with no next stage keeps its kind and is only noted as hit off. effectGrid() tests
    // that flag, so the cell is not hit and counted again.
    cell.hitOff = true;
    cell.removing = false;
}

void CandyGameModel::recoverCells() {
    // Most frames no cell objective is met yet: then no cell turns plain, and no key is compared.
    bool anyMet = false;
    for (const CandyLevelRules::Objective& e : levelRules.cellObjectives())
        anyMet = anyMet || e.counted >= e.need;
    if (!anyMet) return;
    for (int index = 0; index < rowCount * colCount; ++index) {
        CandyModelCell& cell = cells[index];
        // A cell whose removal is running finishes that first, so it is not changed twice.
        if (cell.kind < 0 || cell.removing) continue;
        const auto& k = contentRef->cellKinds[cell.kind];
        if (k.turnsInto == "N" || !levelRules.cellObjectiveMet(k.key)) continue;
        cell.removing = true;
        cellsMaybeRemoving = true;
        const int s = cell.skeleton;
        // The change waits for the still animation to run through. If that cannot be played, the
        // cell changes at once rather than staying in removal and blocking the board.
        if (!play(s, k.animName + "_Static")) {
            cellRecovered(index);
            continue;
        }
        skeletons[s].cellRecovery = index;
    }
}

void CandyGameModel::cellRecovered(int index) {
    makeCell(index, contentRef->cellKindOf("X"));
}

void CandyGameModel::scoreStep(int value, bool bonus, const CandyModelPiece* at) {
    // The stars are read before the points are added, so that the Stars event is sent only when
    // the number has really changed.
    const int stars = levelRules.starCount;
    const CandyLevelRules::ScoreStep s = levelRules.addScore(value, bonus);
    if (!s.scored) return;
    if (at) {
        CandyModelEvent& pop = pieceEvent(CandyModelEvent::Type::ScorePopup, *at, value);
        pop.row2 = bonus ? 1 : 0;
        pop.col2 = at->kind;
    } else {
        event(CandyModelEvent::Type::ScorePopup, 0, 0, value, bonus ? 1 : 0, -1);
    }
    // What the score shows: the meter (x) when it moves, the marks it passed, the star it lights.
    CandyModelEvent& scored =
        event(CandyModelEvent::Type::Scored, 0, bonus ? 1 : 0, value,
              (s.meter.showMeter ? 1 : 0) | (s.meter.showStar1 ? 2 : 0) | (s.meter.showStar2 ? 4 : 0),
              s.meter.light);
    // The event's flags add up: 1 for the meter, 2 for the first mark and 4 for the second, so 3
    // means that the meter moved and the first mark was passed. The meter's value goes into x.
    scored.x = s.meter.meter;
    if (levelRules.starCount != stars) event(CandyModelEvent::Type::Stars, 0, 0, levelRules.starCount);
    if (s.meter.light) {
        const int star = s.meter.light;
        const float m = CandyStarMeter::meterValue(levelRules.score, levelRules.getMasteryScores());
        // The further the meter is past its base value, the sooner the star lights. A third star
        // with the meter at 69 waits 0.5 - 20 * 0.01 = 0.3 seconds; a result below zero counts as
        // zero.
        float wait = star == 3 ? 0.5f - (m - 49) * 0.01f : 0.5f - (m - 16) * 0.01f;
        if (wait < 0) wait = 0;
        CandyRulesCall c;
        c.kind = CandyRulesCall::Kind::StarSound;
        timeline.run(CandyRulesTimeline::kStarMark + star - 1, -1,
                     {Part::interval(wait), Part::interval(0.2f), Part::interval(bonus ? 0.2f : 0.1f),
                      Part::interval(0.1f), Part::callOf(c)});
    }
}

// ---- moves left, hints --------------------------------------------------------------------------

bool CandyGameModel::findMove(bool hint, std::vector<uint32_t>* out) const {
    // Looks for a move and stops at the first one found. With hint set it serves the hint shown to
    // the player, otherwise the stalemate check; the two differ in the order of neighbours and in
    // which piece must be able to match. The ids go into out if one is given.
    struct Offset {
        int dRow, dCol;
    };
    const Offset kRight{0, 1}, kLeft{0, -1}, kAbove{-1, 0}, kBelow{1, 0};
    auto movable = [&](const CandyModelPiece* p) { return p && canMove(p); };
    auto same = [&](const CandyModelPiece* a, const CandyModelPiece* b) {
        return a && b && kindOf(*a).colourId == kindOf(*b).colourId;
    };
    auto isLine = [](int t) { return t == kSkillH || t == kSkillV || t == kSkillHV; };
    struct ColourPattern {
        Offset pair[2];
        Offset target;
        int sourceCount;
        Offset sources[3];
    };
    // Each row names two cells of one colour, the cell that would complete the three, and the
    // cells from which a third piece could move in. In the first row the pair is the cell and its
    // right neighbour, the target is to the left, and the third piece comes from above, below or
    // left of that target.
    static const ColourPattern kPatterns[] = {
        {{{0, 0}, {0, 1}}, {0, -1}, 3, {{-1, -1}, {1, -1}, {0, -2}}},
        {{{0, 0}, {0, -1}}, {0, 1}, 3, {{-1, 1}, {1, 1}, {0, 2}}},
        {{{0, 0}, {-1, 0}}, {1, 0}, 3, {{1, -1}, {1, 1}, {2, 0}}},
        {{{0, 0}, {1, 0}}, {-1, 0}, 3, {{-1, -1}, {-1, 1}, {-2, 0}}},
        {{{0, -1}, {0, 1}}, {0, 0}, 2, {{-1, 0}, {1, 0}}},
        {{{-1, 0}, {1, 0}}, {0, 0}, 2, {{0, -1}, {0, 1}}},
    };
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const CandyModelPiece* p = at(r, c);
            // Special swaps: a colour ball beside a kind that can become special; a line special
            // beside a line special or a colour ball.
            if (movable(p)) {
                for (int pattern = 0; pattern < 2; ++pattern) {
                    const bool anchor = pattern == 0 ? p->skill == kSkillBall : isLine(p->skill);
                    if (!anchor) continue;
                    // For a line special the hint looks below before it looks above. That changes
                    // which pair is shown, not whether one is found.
                    const Offset order0[4] = {kRight, kLeft, kAbove, kBelow};
                    const Offset order1[4] = {kRight, kLeft, kBelow, kAbove};
                    const Offset* order = pattern == 1 && hint ? order1 : order0;
                    for (int i = 0; i < 4; ++i) {
                        const CandyModelPiece* n = at(r + order[i].dRow, c + order[i].dCol);
                        if (!movable(n)) continue;
                        const bool partner = pattern == 0 ? kindOf(*n).canBecomeSpecial
                                                          : (isLine(n->skill) || n->skill == kSkillBall);
                        if (!partner) continue;
                        if (out) *out = {p->id, n->id};
                        return true;
                    }
                }
            }
            if (!p || c + 1 >= colCount) continue;
            if (hint && !kindOf(*p).canMatch) continue;
            for (const ColourPattern& pt : kPatterns) {
                const CandyModelPiece* a = at(r + pt.pair[0].dRow, c + pt.pair[0].dCol);
                const CandyModelPiece* b = at(r + pt.pair[1].dRow, c + pt.pair[1].dCol);
                if (!same(a, b)) continue;
                if (!hint && !kindOf(*a).canMatch) continue;
                // The piece in the target cell has to move out of the way, so it must exist and be
                // movable. An empty target is no move.
                if (!movable(at(r + pt.target.dRow, c + pt.target.dCol))) continue;
                for (int i = 0; i < pt.sourceCount; ++i) {
                    const CandyModelPiece* s = at(r + pt.sources[i].dRow, c + pt.sources[i].dCol);
                    if (!movable(s) || !same(s, a)) continue;
                    if (out) *out = {a->id, b->id, s->id};
                    return true;
                }
            }
        }
    return false;
}

void CandyGameModel::checkStalemate() {
    if (anyPiece(true, true)) return;
    // A level ends for want of moves only when no swap stands at all.
    if (gaveUp && !swapStanding && !gameFinished) noMovePossible();
    // One reshuffle at a time. After giving up the question rests until removeDue() clears the
    // flag, as the board then has changed.
    if (isReshuffling || gaveUp) return;
    if (!(gameFinished || findMove(false, nullptr))) {
        // Set at once, not when the timer fires: from now on gravity stands still and no swap is
        // accepted, so the board stays as it was judged.
        isReshuffling = true;
        timeline.scheduleOnce(CandyRulesTimeline::kPlayMode, kTimerUpStalemate, 0.5f);
    }
}

void CandyGameModel::noMovePossible() {
    // The rules decide whether the loss for want of moves starts; when they refuse, for instance
    // because it already runs, no timer is set.
    if (!levelRules.noMovePossible()) return;
    timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerNoMove, 0);
}

// ---- the reshuffle --------------------------------------------------------------------------------

std::vector<uint32_t> CandyGameModel::shuffleCandidates() const {
    // The pieces a reshuffle may move, in reading order. Specials are among them; fixed pieces and
    // those that cannot match keep their cells. Both the pool and the cells to fill come from
    // these same conditions, so their numbers agree.
    std::vector<uint32_t> list;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const CandyModelPiece* p = at(r, c);
            if (p && canMove(p) && kindOf(*p).canMatch) list.push_back(p->id);
        }
    return list;
}

void CandyGameModel::upStalemate() {
    // Half a second has passed since the stalemate was found, so the question is asked again.
    // shrink() comes last because it fills the pool, which would otherwise be left over and keep
    // the board closed.
    if (gameFinished || findMove(false, nullptr) || !shrink()) {
        isReshuffling = false;
        return;
    }
    // Slightly longer than the 0.5 seconds for which the pieces shrink, so those actions are over
    // when the deal moves the pieces.
    timeline.scheduleOnce(CandyRulesTimeline::kPlayMode, kTimerStalemateMove, 0.55f);
}

bool CandyGameModel::shrink() {
    shufflePool.clear();
    for (uint32_t id : shuffleCandidates()) {
        shufflePool.push_back(id);
        const CandyModelPiece* p = byId(id);
        timeline.run(id, kMoveTag, {Part::interval(0.5f)}, p->x, p->y);
    }
    // With no piece to move, a reshuffle cannot help, and the model gives up instead of trying
    // again on each frame.
    if (!shufflePool.empty()) return true;
    giveUp();
    return false;
}

void CandyGameModel::giveUp() {
    gaveUp = true;
    // legalSwaps() tests each pair of neighbours and can find a swap that findMove() has no
    // pattern for. The level then goes on, since checkStalemate() ends it only when this is false.
    swapStanding = !legalSwaps().empty();
}

bool CandyGameModel::anyRun() const {
    for (uint32_t id : shuffleCandidates()) {
        const CandyModelPiece& p = *const_cast<CandyGameModel*>(this)->byId(id);
        std::vector<uint32_t> run;
        colChain(p, run);
        if (run.size() >= 3) return true;
        run.clear();
        rowChain(p, run);
        if (run.size() >= 3) return true;
    }
    return false;
}

// Deals the pool out over the cells in reading order, a random piece for each. A cell is read
// before it is overwritten and later cells still hold their old pieces, so the right cells are
// chosen while the board is half dealt.
void CandyGameModel::redistribute() {
    for (int r = 0; r < rowCount && !shufflePool.empty(); ++r)
        for (int c = 0; c < colCount && !shufflePool.empty(); ++c) {
            const CandyModelPiece* here = at(r, c);
            if (!here || !canMove(here) || !kindOf(*here).canMatch) continue;
            const int n = (int)shufflePool.size();
            const float u = (float)rng.random01();
            int k = (int)(u * (float)n);
            // random01() is narrowed to a float, which can round up to 1 and give k equal to n.
            // The limit catches that; with 0.73 and 10 pieces, k is 7.
            if (k >= n) k = n - 1;
            const uint32_t id = shufflePool[k];
            shufflePool.erase(shufflePool.begin() + k);
            setAt(r, c, id);
            CandyModelPiece* p = byId(id);
            p->row = r;
            p->col = c;
            designPoint(r, c, p->x, p->y);
        }
    shufflePool.clear();
}

void CandyGameModel::redrawPoolKinds() {
    for (uint32_t& slot : shufflePool) {
        const CandyModelPiece* old = byId(slot);
        // Specials keep what they are; only plain pieces get a new kind.
        if (!old || old->skill != kSkillNone) continue;
        // The values are copied because place() adds a piece to the store, after which the old
        // pointer may no longer hold.
        const int r = old->row, c = old->col;
        const uint32_t oldId = old->id;
        const int oldSkeleton = old->skeleton;
        const uint32_t fresh = place(r, c, "@", false).id;
        timeline.stopAll(oldId);
        releaseSkeleton(oldSkeleton);
        dropPiece(oldId);
        // The pool must name the new piece, as redistribute() deals from it and the old id has
        // just been dropped.
        slot = fresh;
    }
}

// The last resort: builds a move by recolouring up to two plain pieces around a third. A place is
// accepted if no run stands ready there and findMove() then sees a move; otherwise the old pieces
// are put back and the search goes on.
bool CandyGameModel::buildMove() {
    auto plain = [&](int r, int c) -> CandyModelPiece* {
        CandyModelPiece* p = at(r, c);
        const bool ok =
            p && canMove(p) && kindOf(*p).canMatch && kindOf(*p).canBecomeSpecial && p->skill == kSkillNone;
        return ok ? p : nullptr;
    };
    auto longest = [&](uint32_t id) {
        const CandyModelPiece& p = *byId(id);
        std::vector<uint32_t> h, v;
        colChain(p, h);
        rowChain(p, v);
        return std::max(h.size(), v.size());
    };
    // Four pairs of row and column offsets: two pieces of a colour, the gap that completes the
    // three, and the piece that moves into the gap. In the first row the pieces stand at columns 0
    // and 1, the gap is at column 2, and the mover is just above it.
    static const int kPatterns[][8] = {
        {0, 0, 0, 1, 0, 2, -1, 2}, {0, 0, 0, 1, 0, 2, 1, 2},  {0, 1, 0, 2, 0, 0, -1, 0},
        {0, 1, 0, 2, 0, 0, 1, 0},  {0, 0, 1, 0, 2, 0, 2, -1}, {0, 0, 1, 0, 2, 0, 2, 1},
        {1, 0, 2, 0, 0, 0, 0, -1}, {1, 0, 2, 0, 0, 0, 0, 1},
    };
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            for (const auto& k : kPatterns) {
                CandyModelPiece* a = plain(r + k[0], c + k[1]);
                CandyModelPiece* b = plain(r + k[2], c + k[3]);
                CandyModelPiece* gap = at(r + k[4], c + k[5]);
                CandyModelPiece* s = plain(r + k[6], c + k[7]);
                // A gap piece of the same colour would make the three complete already, which is a
                // run and not a move.
                if (!a || !b || !s || !gap || !canMove(gap) || kindOf(*gap).colour == kindOf(*a).colour)
                    continue;
                const uint32_t aId = a->id, oldB = b->id, oldS = s->id;
                const std::string key = kindOf(*a).key;
                // A recoloured piece is a new piece in the cell; the old one waits to be put back.
                auto recolour = [&](uint32_t id) -> uint32_t {
                    const CandyModelPiece& old = *byId(id);
                    // A piece that has the right kind already is returned unchanged. Equal ids
                    // before and after thus mean there is nothing to drop on success and nothing
                    // to undo on failure.
                    if (kindOf(old).key == key) return id;
                    return place(old.row, old.col, key, false).id;
                };
                const uint32_t nb = recolour(oldB);
                const uint32_t ns = recolour(oldS);
                if (longest(aId) < 3 && longest(nb) < 3 && longest(ns) < 3 && findMove(false, nullptr)) {
                    // The move stands, so the pieces that were replaced are no longer needed.
                    // Until now they were kept off the board, in case they had to go back.
                    for (uint32_t old : {nb != oldB ? oldB : 0u, ns != oldS ? oldS : 0u}) {
                        if (!old) continue;
                        releaseSkeleton(byId(old)->skeleton);
                        dropPiece(old);
                    }
                    return true;
                }
                for (auto pr : {std::make_pair(ns, oldS), std::make_pair(nb, oldB)}) {
                    if (pr.first == pr.second) continue;
                    const CandyModelPiece& old = *byId(pr.second);
                    setAt(old.row, old.col, pr.second);
                    // Taken off the board at once: its skeleton stays the pool's, in use.
                    stopSkeleton(byId(pr.first)->skeleton);
                    dropPiece(pr.first);
                }
            }
    return false;
}

void CandyGameModel::growBack(uint32_t id, bool ends) {
    CandyRulesCall end;
    end.kind = CandyRulesCall::Kind::ShuffleEnd;
    const CandyModelPiece* p = byId(id);
    // With ends set, the call comes before the 0.5 seconds, so the reshuffle counts as over when
    // the pieces begin to grow. Without it the caller has to clear the flag, as the timer does for
    // an abandoned deal.
    if (ends)
        timeline.run(id, kMoveTag, {Part::callOf(end), Part::interval(0.5f)});
    else
        timeline.run(id, kMoveTag, {Part::interval(0.5f)}, p->x, p->y);
}

bool CandyGameModel::deal() {
    // Removals that started since the pool was taken may have taken pieces of it off the board:
    // the pieces grow back where they are and the deal is abandoned.
    auto onBoard = [this](uint32_t id) {
        const CandyModelPiece* p = byId(id);
        return p && !p->removing() && at(p->row, p->col) == p;
    };
    // A single piece that has gone is enough to give up this deal, since dealing its id would
    // bring a removed piece back. checkStalemate() can ask for a new reshuffle later.
    if (!std::all_of(shufflePool.begin(), shufflePool.end(), onBoard)) {
        for (uint32_t id : shufflePool)
            if (onBoard(id)) growBack(id, false);
        shufflePool.clear();
        return false;
    }
    // The deal gets harder means step by step: up to 99 plain shuffles after the first, new kinds
    // from the 100th on, built moves from the 300th, and an end at the 400th, so the loop cannot
    // run forever.
    constexpr int kPlain = 100, kRedraw = 200, kStanding = 100;
    redistribute();
    int attempts = 1;
    while (!(gameFinished || findMove(false, nullptr))) {
        isReshuffling = true;
        if (attempts >= kPlain + kRedraw) {
            if (buildMove()) break;
            // No run is ready, but some swap stands that findMove() does not see. The board is
            // kept: giveUp() notes the swap, and the level does not end for want of moves.
            if (!anyRun() && !legalSwaps().empty()) {
                giveUp();
                break;
            }
            if (attempts >= kPlain + kRedraw + kStanding) {
                giveUp();
                break;
            }
        }
        for (uint32_t id : shuffleCandidates()) shufflePool.push_back(id);
        if (attempts >= kPlain) redrawPoolKinds();
        redistribute();
        ++attempts;
    }
    for (uint32_t id : shuffleCandidates()) {
        CandyModelPiece* p = byId(id);
        // Pieces placed by a redraw or a built move, and those dealt around, are all set to their
        // cell's position before they grow back.
        designPoint(p->row, p->col, p->x, p->y);
        growBack(id, true);
    }
    return true;
}

void CandyGameModel::tips() {
    // A hint needs a board at rest, and it keeps out of the way of the tutorial. The timer goes on
    // regardless, so the next hint gets its turn at the next interval.
    if (!canTouch || !tutorialEnded() || gameFinished) return;
    std::vector<uint32_t> pieces;
    if (!findMove(true, &pieces)) return;
    sound("tips");
    for (uint32_t id : pieces) {
        timeline.run(id, -1, {Part::interval(0.2f), Part::interval(0.2f)});
        if (const CandyModelPiece* p = byId(id)) {
            CandyModelEvent& hint = pieceEvent(CandyModelEvent::Type::Effect, *p);
            hint.effect = EffectKind::Hint;
            hint.duration = 0.2f;
        }
    }
}

// ---- gravity --------------------------------------------------------------------------------------

bool CandyGameModel::isNullGrid(int row, int col) const {
    // True only for a cell that exists and is not playable. Outside the board and for a cell
    // without a kind the answer is false, so callers must not take false to mean that a piece can
    // lie there.
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    const int k = cells[col + row * colCount].kind;
    return k >= 0 && contentRef->cellKinds[k].ground != CandyRulesContent::Ground::Playable;
}

// Tells whether falling can go through a cell. Its ground, a fixed piece in it or an overlay can
// block it. Outside the board the answer is true, so the edge never counts as an obstacle.
bool CandyGameModel::isCanMoveDown(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return true;
    const CandyModelCell& cell = cells[col + row * colCount];
    if (cell.kind >= 0) {
        const auto& g = contentRef->cellKinds[cell.kind];
        if (g.fallBlocked || g.ground != CandyRulesContent::Ground::Playable) return false;
    }
    const CandyModelPiece* p = at(row, col);
    if (p && kindOf(*p).fall == CandyRulesContent::Fall::Fixed) return false;
    if (cell.overlay >= 0 && contentRef->overlayKinds[cell.overlay].pieceFallBlocked) return false;
    return true;
}

bool CandyGameModel::hasSideFill(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    const int o = cells[col + row * colCount].overlay;
    // Marks a cell whose overlay stops pieces from falling but lets them come in from the side.
    // The gravity below treats it as blocked, except as the cell to be filled.
    return o >= 0 && !contentRef->overlayKinds[o].pieceCanFall && contentRef->overlayKinds[o].sideFill;
}

bool CandyGameModel::isEmptyCell(int row, int col) const {
    return row >= 0 && col >= 0 && row < rowCount && col < colCount && !matrix[col + row * colCount] &&
           !isNullGrid(row, col);
}

void CandyGameModel::checkMove() {
    if (anyPiece(false, true) || anyCellOrOverlayRemoving()) {
        // Gravity waits until all removals are over, so the holes of one blast fill together. The
        // note lets fillExisting() count the next refill as one caused by a removal.
        removalSinceRefill = true;
        return;
    }
    fillVacancies();
}

// One pass of gravity in a fixed order: straight falls and new pieces first, then slides from the
// side, then holes beneath an obstacle. Slides come later because a hole that its own column can
// fill should not be filled diagonally.
void CandyGameModel::fillVacancies() {
    fillExisting();
    if (leftToRight) {
        for (int c = 0; c < colCount; ++c) fillByCol(c);
    } else {
        for (int c = colCount - 1; c >= 0; --c) fillByCol(c);
    }
    // The direction changes with each pass, since the column served first has the first pick of
    // the pieces beside it.
    leftToRight = !leftToRight;
    checkNearby();
}

// Goes from the bottom up and gives each hole the nearest piece above it. With rows 5 and 4 empty
// and a piece in row 3, the gap is 2 and it falls to row 3 + 2 = 5. Row 4, now empty above it,
// then takes the next piece.
void CandyGameModel::fillExistingByCol(int c) {
    for (int r = rowCount - 1; r >= 0; --r) {
        if (!isEmptyCell(r, c)) continue;
        int gap = 0;
        for (int k = r; k >= 0; --k) {
            // An obstacle ends the search, but the hole itself may be one that lets pieces in from
            // the side: it still counts as a hole although nothing could fall through it.
            if (!isCanMoveDown(k, c) && !(k == r && hasSideFill(k, c))) break;
            CandyModelPiece* p = at(k, c);
            if (movesPiece(p)) break;
            if (!p) {
                ++gap;
                continue;
            }
            dropTo(*p, k + gap, c, false, nullptr);
            break;
        }
    }
}

// First the pieces on the board fall in all columns, then holes with a free way to the top get new
// ones. An obstacle or a piece above a hole means no new piece for it in this pass.
void CandyGameModel::fillExisting() {
    for (int c = 0; c < colCount; ++c) fillExistingByCol(c);
    bool created = false;
    for (int c = 0; c < colCount; ++c) {
        int k = 0;
        for (int r = rowCount - 1; r >= 0; --r) {
            if (!isEmptyCell(r, c)) continue;
            bool open = true;
            for (int l = r; l >= 0; --l) {
                if (!isCanMoveDown(l, c) && !(l == r && hasSideFill(l, c))) {
                    k = 0;
                    open = false;
                    break;
                }
                if (at(l, c)) {
                    open = false;
                    break;
                }
                if (l == r) ++k;
            }
            if (open) {
                // A wave is counted once, when a pass makes new pieces and the pass before made
                // none. Several columns, or frames that follow on directly, belong to the same
                // wave.
                if (!created && !createdLastPass) ++refillWaves;
                if (removalSinceRefill) {
                    ++removalWaves;
                    removalSinceRefill = false;
                }
                created = true;
                // k is the number of the hole in its column, counted from below, and gives the
                // starting height. For three holes the lowest gets a piece starting one cell above
                // the top row, the next two and the last three, so they fall in a line without
                // overlapping.
                createAndDrop(k, r, c);
            }
        }
    }
    createdLastPass = created;
}

// Asks whether a piece of this kind would complete three here. The neighbours on both sides are
// added up: one to the left and one to the right make 2, which with the new piece is a run.
bool CandyGameModel::wouldFormRun(int row, int col, int kind) const {
    const auto& k = contentRef->pieceKinds[kind];
    if (!k.canMatch) return false;
    auto same = [&](int r, int c) {
        const CandyModelPiece* p = at(r, c);
        return p && !p->removing() && kindOf(*p).canMatch && kindOf(*p).colour == k.colour;
    };
    // Counts outwards and does not read the cell itself. It ends at the edge because at() is
    // relied on to give nothing there.
    auto line = [&](int dr, int dc) {
        int n = 0;
        for (int r = row + dr, c = col + dc; same(r, c); r += dr, c += dc) ++n;
        return n;
    };
    return line(0, -1) + line(0, 1) >= 2 || line(-1, 0) + line(1, 0) >= 2;
}

bool CandyGameModel::touchesSameColour(int row, int col, int kind) const {
    const auto& k = contentRef->pieceKinds[kind];
    if (!k.canMatch) return false;
    static const int kSides[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& d : kSides) {
        const CandyModelPiece* p = at(row + d[0], col + d[1]);
        if (p && !p->removing() && kindOf(*p).canMatch && kindOf(*p).colour == k.colour) return true;
    }
    return false;
}

// Used in long cascades so that they come to an end. After many removal waves a colour is
// preferred that no direct neighbour has; otherwise up to eight normal draws are tried, then a
// fixed list. If each kind would form a run, one is drawn anyway, because a cell must be filled.
int CandyGameModel::runFreeSpawnKind(int row, int col) {
    if (removalWaves > kEndlessWaves) {
        std::vector<int> apart;
        for (int kind : plainColourKinds())
            if (!touchesSameColour(row, col, kind)) apart.push_back(kind);
        if (!apart.empty()) return apart[rng.randomIndex((int)apart.size())];
    }
    for (int tries = 0; tries < 8; ++tries) {
        const int kind = drawSpawnKind();
        if (kind >= 0 && !wouldFormRun(row, col, kind)) return kind;
    }
    for (int kind : fallbackSpawnKinds())
        if (!wouldFormRun(row, col, kind)) return kind;
    return drawSpawnKind();
}

void CandyGameModel::createAndDrop(int k, int row, int col) {
    const bool longCascade = refillWaves > kCascadeWaves || removalWaves > kEndlessWaves;
    const std::string code =
        longCascade ? contentRef->pieceKinds[runFreeSpawnKind(row, col)].key : std::string("@");
    CandyModelPiece& p = place(row, col, code);
    float x = 0, y = 0;
    designPoint(0, col, x, y);
    // The start lies k cells above the top row, as y grows upwards. With k = 2 the piece begins
    // two cell sizes above row 0, then passes the rows on its way down.
    y += (float)k * cellSize();
    p.x = x;
    p.y = y;
    event(CandyModelEvent::Type::Spawned, row, col, p.kind).id = p.id;
    const float start = y;
    dropTo(p, row, col, false, &start);
}

void CandyGameModel::dropTo(CandyModelPiece& p, int row, int col, bool diagonal, const float* designStartY) {
    const int fromRow = p.row, fromCol = p.col;
    // The old cell is cleared only if it still holds this piece; another may have taken it in the
    // same pass. A new piece already stands in its target cell, which is cleared and set again.
    if (matrix[fromCol + fromRow * colCount] == p.id) setAt(fromRow, fromCol, 0);
    setAt(row, col, p.id);
    p.row = row;
    p.col = col;
    float tx = 0, ty = 0;
    designPoint(row, col, tx, ty);
    const float fromY = designStartY ? *designStartY : p.y;
    // All pieces fall at the same speed, so the time grows with the distance: 320 units at a
    // speedFactor of 1 take 320 / 1280 = 0.25 seconds. A start below the target would give a
    // negative time and counts as 0.
    const float t = std::max((fromY - ty) / (kDesignHeight * speedFactor), 0.0f);
    CandyRulesCall landed;
    landed.kind = CandyRulesCall::Kind::Landed;
    landed.a = diagonal ? 1 : 0;
    timeline.run(p.id, kMoveTag, {Part::moveTo(t, tx, ty), Part::interval(0.001f), Part::callOf(landed)});
    // The cell belongs to the piece from now on, while it is still drawn higher up. The flag holds
    // back scan and input until the landing call clears it.
    p.falling = true;
    event(CandyModelEvent::Type::Fell, row, col, 0, fromRow, fromCol).id = p.id;
    if (!p.removing() &&
        !(p.skill == kSkillH || p.skill == kSkillV || p.skill == kSkillHV || p.skill == kSkillX))
        playSkeleton(p, "_MoveDown");
}

void CandyGameModel::fillByCol(int c) {
    for (int r = rowCount - 1; r >= 0; --r) {
        if (!isEmptyCell(r, c)) continue;
        if (!isCanMoveDown(r, c) && !hasSideFill(r, c)) continue;
        // A draw below 500 tries the left side first, otherwise the right. The other side is tried
        // when the first has nothing to give. A draw is made for each open hole, even if no piece
        // can slide, so skipping one would shift the random numbers that follow.
        if (coin() < 500) {
            if (!moveDown(r, c, -1)) moveDown(r, c, 1);
        } else {
            if (!moveDown(r, c, 1)) moveDown(r, c, -1);
        }
    }
}

// Moves the piece diagonally above into the hole. The column it left is closed up at once, so the
// pieces above it follow in the same pass; the hole's own column is closed up too when asked.
bool CandyGameModel::slide(int r, int c, int dCol, bool thenCompactOwnColumn) {
    const int sc = c + dCol;
    if (!isEmptyCell(r, c) || r <= 0 || sc < 0 || sc >= colCount) return false;
    if (!isCanMoveDown(r - 1, sc)) return false;
    CandyModelPiece* source = at(r - 1, sc);
    if (!source || movesPiece(source)) return false;
    dropTo(*source, r, c, true, nullptr);
    fillExistingByCol(sc);
    if (thenCompactOwnColumn) fillExistingByCol(c);
    return true;
}

bool CandyGameModel::moveDown(int r, int c, int dCol) {
    if (!isEmptyCell(r, c) || r <= 0) return false;
    if (dCol < 0 ? c <= 0 : c + 1 >= colCount) return false;
    // If the cell above the hole is open, the hole will be filled from its own column, so no slide
    // is made. Only a hole under an obstacle needs a piece from the side.
    if (isCanMoveDown(r - 1, c) && !hasSideFill(r - 1, c)) return false;
    return slide(r, c, dCol, false);
}

// Looks in each column for the lowest hole and for what lies over it. A piece that can fall by
// itself settles the column; an obstacle with empty cells below it hands the topmost of those to
// fillByNearby().
void CandyGameModel::checkNearby() {
    for (int c = colCount - 1; c >= 0; --c) {
        bool settled = false;
        for (int r = rowCount - 1; r >= 0 && !settled; --r) {
            if (!isEmptyCell(r, c)) continue;
            for (int j = r; j >= 0; --j) {
                const CandyModelPiece* p = at(j, c);
                const int o = cells[c + j * colCount].overlay;
                const bool overlayHolds = o >= 0 && !contentRef->overlayKinds[o].pieceCanFall;
                if (p && kindOf(*p).fall == CandyRulesContent::Fall::FallsAndSlides && !overlayHolds) {
                    settled = true;
                    break;
                }
                if (p || isNullGrid(j, c) || overlayHolds) {
                    if (j < r) {
                        fillByNearby(j + 1, c);
                        settled = true;
                    }
                    break;
                }
            }
        }
    }
}

void CandyGameModel::fillByNearby(int r0, int c) {
    auto canFeed = [this](int r, int c2) {
        const CandyModelPiece* p = at(r, c2);
        if (!p || movesPiece(p) || p->removing() ||
            kindOf(*p).fall != CandyRulesContent::Fall::FallsAndSlides)
            return false;
        const int o = cells[c2 + r * colCount].overlay;
        return !(o >= 0 && contentRef->overlayKinds[o].pieceFallBlocked);
    };
    int found = -1;
    // Finds the highest row, from r0 down, that a piece diagonally above could feed. Row 0 is left
    // out, since there is no row above it.
    for (int r = std::max(r0, 1); r < rowCount && found < 0; ++r) {
        if ((c > 0 && canFeed(r - 1, c - 1)) || (c + 1 < colCount && canFeed(r - 1, c + 1))) found = r;
    }
    if (found < 0) return;
    for (int r = found; r < rowCount; ++r) {
        const CandyModelPiece* p = at(r, c);
        // While something in the column below is still moving, the shape of the hole is not final,
        // so the slide waits for a later pass.
        if (p && (p->falling || movesPiece(p))) return;
    }
    auto l2 = [&] { return c > 0 && slide(found, c, -1, true); };
    auto r2 = [&] { return c + 1 < colCount && slide(found, c, 1, true); };
    if (coin() < 500) {
        if (!l2()) r2();
    } else {
        if (!r2()) l2();
    }
}

// ---- the level --------------------------------------------------------------------------------------

void CandyGameModel::followTimers() {
    const uint32_t layer = CandyRulesTimeline::kLevelLayer;
    // Brings the timeline's timers in line with the rules' own. Just a difference is acted on, so
    // a timer that already runs is not scheduled anew on each call.
    if (levelRules.clockTimer().running != timeline.isScheduled(layer, kTimerClock)) {
        if (levelRules.clockTimer().running)
            timeline.schedule(layer, kTimerClock, 0);
        else
            timeline.unschedule(layer, kTimerClock);
    }
    if (levelRules.stateCheckTimer().running != timeline.isScheduled(layer, kTimerStateCheck)) {
        if (levelRules.stateCheckTimer().running)
            timeline.schedule(layer, kTimerStateCheck, 0);
        else
            timeline.unschedule(layer, kTimerStateCheck);
    }
}

void CandyGameModel::clockStep(float dt) {
    CandyLevelRules::Tick tick;
    levelRules.stepClock(dt, tick);
    drawTick(tick);
}

void CandyGameModel::stateCheck(float dt) {
    CandyLevelRules::Tick tick;
    levelRules.stepStateCheck(
        dt, [this] { return anyMotion(); }, tick);
    drawTick(tick);
}

void CandyGameModel::drawTick(const CandyLevelRules::Tick& tick) {
    if (tick.clock) {
        event(CandyModelEvent::Type::Limit, 0, 0, levelRules.secondsLeft, tick.timeWarning ? 1 : 0);
        if (tick.timeWarning) sound("timeWarning");
    }
    // The timers are brought in line before the outcome is handled, because completed() and
    // gameLose() can change or schedule timers themselves.
    followTimers();
    if (tick.completed) completed();
    if (tick.lost) gameLose();
}

void CandyGameModel::completed() {
    gameCompleted = true;
    levelRules.complete();
    firstObj = secondObj = 0;
    followTimers();
    sound("targetComplete");
    // Swaps are closed from here on, while removals already running go on. The bonus begins after
    // 2.5 seconds, and later still if the board is moving then.
    takesTouches = false;
    timeline.scheduleOnce(CandyRulesTimeline::kLevelLayer, kTimerShowShock, 2.5f);
}

// ---- the end bonus ------------------------------------------------------------------------------------

void CandyGameModel::showShock() {
    const uint32_t layer = CandyRulesTimeline::kLevelLayer;
    // The bonus needs a board at rest, so while something moves it asks again every 0.8 seconds.
    if (anyMotion()) {
        timeline.scheduleOnce(layer, kTimerShowShock, 0.8f);
        return;
    }
    if (levelRules.getLevelType() == LEVEL_MOVES) {
        if (levelRules.movesLeft == 0) {
            gameWin();
            return;
        }
        // The moves left become specials and are set to 0, so the next call goes straight to
        // gameWin(). With 5 moves and enough pieces, that call comes after 5 * 0.2 + 3 = 4
        // seconds.
        gameOverAddSkill(levelRules.movesLeft);
        levelRules.movesLeft = 0;
        event(CandyModelEvent::Type::Limit, 0, 0, 0);
        timeline.scheduleOnce(layer, kTimerShowShock, bonusPending * 0.2f + 3.0f);
    } else if (levelRules.getLevelType() == LEVEL_TIME) {
        // A special costs 3 seconds, so 2 or fewer would give none and the level is won directly.
        // With 20 seconds left, 20 / 3 gives 6 specials.
        if (levelRules.secondsLeft <= 2) {
            levelRules.secondsLeft = 0;
            gameWin();
            return;
        }
        gameOverAddSkill(levelRules.secondsLeft / 3);
        levelRules.secondsLeft = 0;
        event(CandyModelEvent::Type::Limit, 0, 0, 0);
        timeline.scheduleOnce(layer, kTimerShowShock, bonusPending * 0.2f + 2.0f);
    }
}

void CandyGameModel::collectCandidates(bool bonusTargets) {
    bonusCandidates.clear();
    for (int i = 0; i < rowCount * colCount; ++i) {
        const CandyModelPiece* p = at(i / colCount, i % colCount);
        if (!p || !kindOf(*p).canMatch || p->skill != kSkillNone) continue;
        if (bonusTargets && !kindOf(*p).canBonus) continue;
        bonusCandidates.push_back(p->id);
    }
}

uint32_t CandyGameModel::createShock() {
    auto eligible = [this](uint32_t id) {
        const CandyModelPiece* p = byId(id);
        return p && kindOf(*p).canMatch && p->skill == kSkillNone;
    };
    // Without this test the draw below would never end if no candidate were left that is still
    // plain.
    if (std::none_of(bonusCandidates.begin(), bonusCandidates.end(), eligible)) return 0;
    int index;
    do {
        index = rng.randomIndex((int)bonusCandidates.size());
    } while (!eligible(bonusCandidates[index]));
    const uint32_t id = bonusCandidates[index];
    // A piece that was drawn leaves the list, so two bonus meteors never go to the same one.
    bonusCandidates.erase(bonusCandidates.begin() + index);
    return id;
}

void CandyGameModel::gameOverAddSkill(int n) {
    collectCandidates(true);
    const int count = std::max(0, std::min(n, (int)bonusCandidates.size()));
    // Counts the meteors still in the air. bonusLanded() lowers it, and autoRemoveExistingSkill()
    // waits for it to reach 0 before it sets off a special.
    bonusPending = count;
    float acc = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t target = createShock();
        if (!target) continue;
        const CandyModelPiece* p = byId(target);
        const float dx = p->x - contentRef->bonusOrigin.x, dy = p->y - contentRef->bonusOrigin.y;
        // The flight takes 0.8 of d, and each meteor starts a fifth of d after the one before. For
        // a distance of 300, d is 0.5: the meteor flies 0.4 seconds and the next leaves 0.1
        // seconds later.
        const float d = std::sqrt(dx * dx + dy * dy) / 600.0f;
        CandyModelEvent& meteor = pieceEvent(CandyModelEvent::Type::Effect, *p, i);
        meteor.effect = EffectKind::BonusMeteor;
        meteor.x2 = p->x;
        meteor.y2 = p->y;
        meteor.x = contentRef->bonusOrigin.x;
        meteor.y = contentRef->bonusOrigin.y;
        meteor.delay = acc / 5.0f;
        meteor.duration = d * 0.8f;
        meteor.row2 = count;
        CandyRulesCall counted, landed;
        counted.kind = CandyRulesCall::Kind::BonusCount;
        counted.a = (uint32_t)i;
        landed.kind = CandyRulesCall::Kind::BonusLanded;
        landed.a = target;
        timeline.run(holderId(), -1,
                     {Part::interval(acc / 5.0f), Part::interval(d * 0.8f), Part::callOf(counted),
                      Part::callOf(landed)});
        acc += d;
    }
    timeline.scheduleOnce(CandyRulesTimeline::kLevelLayer, kTimerBonusDetonate, count * 0.2f + 0.6f);
}

void CandyGameModel::bonusLanded(uint32_t id) {
    CandyModelPiece* p = byId(id);
    const bool onBoard = p && at(p->row, p->col) == p;
    if (onBoard && !p->removing()) {
        const double r = rng.random01();
        changeSkill(*p, (int)(r * 1000) > 499 ? kSkillV : kSkillH);
    }
    // Points and count do not depend on the piece still being there. If a lost target were not
    // counted, the bonus would wait for it forever.
    scoreStep(300, true, byId(id));
    bonusPending -= 1;
}

// Sets off one special per call, the first in reading order, and takes its own timer off.
// gameWin() schedules it again while specials or motion remain, so each blast can end before the
// next.
void CandyGameModel::autoRemoveExistingSkill() {
    if (bonusPending > 0) return;
    timeline.unschedule(CandyRulesTimeline::kLevelLayer, kTimerAutoRemove);
    for (int i = 0; i < rowCount * colCount; ++i) {
        CandyModelPiece* p = at(i / colCount, i % colCount);
        if (!p || p->removing()) continue;
        const int k = p->skill;
        if (k == kSkillH || k == kSkillV || k == kSkillX || k == kSkillBall || k == kSkillHV ||
            k == kSkillBomb) {
            explodeResting(*p);
            return;
        }
    }
}

void CandyGameModel::explodeResting(CandyModelPiece& p) {
    const int row = p.row, col = p.col;
    switch (p.skill) {
        case kSkillH:
            explodeH(row, col);
            break;
        case kSkillV:
            explodeV(row, col);
            break;
        case kSkillX:
            explodeX(row, col);
            break;
        case kSkillHV:
            explodeHV(row, col);
            break;
        case kSkillBomb:
            explodeBomb(row, col, 1);
            break;
        case kSkillBall: {
            const uint32_t ball = p.id;
            collectCandidates(false);
            const uint32_t target = createShock();
            // The colour comes from a plain piece drawn at random. If there is none, the id is 0
            // and removeHomochromy() falls back on the pieces around the ball.
            removeHomochromy(target, ball);
            break;
        }
        default:
            break;
    }
}

void CandyGameModel::gameWin() {
    // The win is declared only when nothing moves and no special is left. Until then it asks again
    // every half second and keeps the auto-remove timer going, which clears the specials that
    // stand in the way.
    bool resting = !anyMotion();
    for (int i = 0; resting && i < rowCount * colCount; ++i) {
        const CandyModelPiece* p = at(i / colCount, i % colCount);
        if (p && p->skill != kSkillNone) resting = false;
    }
    if (!resting) {
        timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerAutoRemove, 1.0f);
        timeline.scheduleOnce(CandyRulesTimeline::kLevelLayer, kTimerGameWin, 0.5f);
        return;
    }
    paused = true;
    gameFinished = true;
    levelRules.win();
    event(CandyModelEvent::Type::Ended, 0, 0, 1);
}

void CandyGameModel::gameLose() {
    // The last move may still be running. The loss waits with a timer that asks the rules each
    // time, since a cascade can still meet the objective.
    if (!levelRules.loseMayProceed(anyMotion())) {
        timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerLoseRetry, 0);
        return;
    }
    // Objectives met while the loss was waiting turn it into a win.
    if (levelRules.isTargetMet()) {
        completed();
        return;
    }
    gameFinished = true;
    paused = true;
    // A second loss offers no revival.
    levelRules.lose(levelRules.revivals);
    // The scene draws whether to offer the revival by video; the event carries the draw.
    const double draw = levelRules.state != CandyLevelRules::State::Lost ? rng.random01() : 0.0;
    // The draw is made only while a revival can still be offered, so a final loss uses up no
    // random number. It is sent as a whole number: 0.37 becomes 37.
    event(CandyModelEvent::Type::Ended, 0, 0, 0, static_cast<int>(draw * 100));
}

bool CandyGameModel::declineRevival() {
    // Only an offer that is open can be declined; a second call, or one during play, changes
    // nothing and returns false.
    if (levelRules.state != CandyLevelRules::State::OfferedRevival) return false;
    levelRules.state = CandyLevelRules::State::Lost;
    return true;
}

bool CandyGameModel::revive() {
    if (levelRules.state != CandyLevelRules::State::OfferedRevival) return false;
    sound("btnClick");
    if (levelRules.getLevelType() == LEVEL_MOVES) {
        levelRules.addMoves(CandyLevelRules::kRevivalMoves);
        event(CandyModelEvent::Type::Limit, 0, 0, levelRules.movesLeft);
    } else {
        levelRules.addSeconds(CandyLevelRules::kRevivalSeconds);
        // The clock was stopped by the loss and has to be started in the rules before
        // followTimers() can put it back on the timeline.
        levelRules.startClock();
        event(CandyModelEvent::Type::Limit, 0, 0, levelRules.secondsLeft);
        sound("addTime");
        followTimers();
    }
    levelRules.resumeAfterRevival();
    followTimers();
    // Undoes what the end of the game had closed: touches, the finished flags and the pause. The
    // board itself is left as it was, so play goes on from the same position.
    takesTouches = true;
    gameFinished = gameCompleted = false;
    paused = false;
    return true;
}
