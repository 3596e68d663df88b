// The game model's play: the frame, input, the chain scan, removals and gravity, each as the
// scene's play mode, gravity and level layer do it (same order, same draws, same timing).
#include <algorithm>
#include <cmath>

#include "rules/CandyGameModel.h"
#include "rules/CandyGameModelConstants.h"
#include "rules/CandyStarMeter.h"

using namespace CandyGameModelConstants;
using Part = CandyRulesTimeline::Part;

struct CandyGameModel::Host {
    CandyGameModel& m;
    bool paused(uint32_t target) const {
        return m.paused && (target == CandyRulesTimeline::kLevelLayer || target == CandyRulesTimeline::kPlayMode);
    }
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
                if (CandyModelPiece* p = m.byId(target)) {
                    m.sound(c.a ? "xiediao" : "drop1");
                    p->falling = false;
                    m.event(CandyModelEvent::Type::Landed, p->row, p->col);
                    if (p->removing()) break;
                    if (p->skill == kSkillH || p->skill == kSkillV || p->skill == kSkillHV || p->skill == kSkillX ||
                        p->skill == kSkillBall)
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
            case kTimerLoseRetry:
                if (!m.levelRules.stepLoseRetry(dt)) break;
                m.timeline.unschedule(CandyRulesTimeline::kLevelLayer, kTimerLoseRetry);
                m.gameLose();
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
    stepEvents.clear();
    timeline.beginFrame();
    input();
    Host host{*this};
    timeline.stepActions(kFrame, host);
    if (updateRegistered && updateAddedStep != timeline.stepId && !paused) frameStep();
    timeline.stepTimers(kFrame, host);
    stepPlayheads();
    timeline.endFrame();
    ++frames;
}

void CandyGameModel::frameStep() {
    // The board's step: gravity unless a reshuffle runs, the play mode, the skeleton pool.
    if (!isReshuffling) checkMove();
    playModeUpdate();
    settleSkeletons();
}

void CandyGameModel::introEnd() {
    timeline.stopAll(CandyRulesTimeline::kIntroPanel);
    levelRules.begin();
    if (playing) return;
    playing = true;
    updateRegistered = true;
    updateAddedStep = timeline.stepId;
}

// ---- input ----------------------------------------------------------------------------------------

bool CandyGameModel::takesInput() const {
    if (!playing || !takesTouches) return false;
    if (levelRules.getLevelType() == LEVEL_MOVES && levelRules.movesLeft < 1) return false;
    if (levelRules.secondsLeft < 1 && levelRules.movesLeft < 1) return false;
    return canTouch && !anyPiece(true, true) && !anyCellOrOverlayRemoving() && !isReshuffling;
}

bool CandyGameModel::swap(int row, int col, int dRow, int dCol) {
    if (gesture != 0 || !takesInput()) return false;
    if (std::abs(dRow) + std::abs(dCol) != 1) return false;
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    if (row + dRow < 0 || col + dCol < 0 || row + dRow >= rowCount || col + dCol >= colCount) return false;
    pending = {row, col, dRow, dCol};
    gesture = 1;
    return true;
}

void CandyGameModel::input() {
    if (gesture == 0) return;
    const int phase = gesture;
    gesture = phase == 3 ? 0 : phase + 1;
    if (phase == 1) {
        // The touch goes down: the scene claims it only while the attempt plays and the board
        // takes touches.
        bool claimed = playing && takesTouches;
        if (levelRules.getLevelType() == LEVEL_MOVES && levelRules.movesLeft < 1) claimed = false;
        if (levelRules.secondsLeft < 1 && levelRules.movesLeft < 1) claimed = false;
        if (claimed) {
            firstObj = secondObj = 0;
            if (canTouch) {
                const CandyModelPiece* p = at(pending.row, pending.col);
                firstObj = p && kindOf(*p).canMove ? p->id : 0;
                isTouching = true;
            }
            claimed = canTouch;
        }
        if (!claimed) gesture = 0;
        return;
    }
    if (phase == 2) {
        if (!firstObj || !canTouch) return;
        const CandyModelPiece* first = byId(firstObj);
        if (!first) return;
        const int r = first->row + pending.dRow, c = first->col + pending.dCol;
        if (r >= 0 && c >= 0 && r < rowCount && c < colCount) {
            const CandyModelPiece* q = at(r, c);
            secondObj = q ? q->id : 0;
        }
        swapPieces();
        return;
    }
    isTouching = false;
}

void CandyGameModel::exchange(CandyModelPiece& a, CandyModelPiece& b) {
    const int ar = a.row, ac = a.col, br = b.row, bc = b.col;
    setAt(ar, ac, b.id);
    setAt(br, bc, a.id);
    a.row = br;
    a.col = bc;
    b.row = ar;
    b.col = ac;
}

bool CandyGameModel::combination(const CandyRulesContent& c, const CandyModelPiece* a, const CandyModelPiece* b) {
    if (!a || !b) return false;
    if (a->skill != kSkillNone && b->skill != kSkillNone) return true;
    return (a->skill == kSkillBall && c.pieceKinds[b->kind].canMatch) ||
           (b->skill == kSkillBall && c.pieceKinds[a->kind].canMatch);
}

bool CandyGameModel::isCombination(int row, int col, int row2, int col2) const {
    return combination(*contentRef, at(row, col), at(row2, col2));
}

bool CandyGameModel::exchangeFormsChain(int r1, int c1, int r2, int c2) const {
    for (const CandyModelPiece* p : {at(r1, c1), at(r2, c2)}) {
        if (!p) continue;
        std::vector<uint32_t> run;
        colChain(*p, run);
        if (run.size() >= 3) return true;
        run.clear();
        rowChain(*p, run);
        if (run.size() >= 3) return true;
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
    self.exchange(pa, pb);
    const bool stands = exchangeFormsChain(pa.row, pa.col, pb.row, pb.col);
    self.exchange(pa, pb);
    return stands;
}

std::vector<CandyGameModel::Swap> CandyGameModel::legalSwaps() const {
    std::vector<Swap> out;
    static const int kDirs[2][2] = {{0, 1}, {1, 0}};
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            for (const auto& d : kDirs) {
                if (r + d[0] >= rowCount || c + d[1] >= colCount) continue;
                if (swapStands(r, c, r + d[0], c + d[1])) out.push_back({r, c, d[0], d[1]});
            }
    return out;
}

void CandyGameModel::swapPieces() {
    isBusy = true;
    canTouch = false;
    CandyModelPiece* a = byId(firstObj);
    CandyModelPiece* b = byId(secondObj);
    if (!a || !b || !canSwapPiece(a) || !canSwapPiece(b)) return;
    timeline.unschedule(CandyRulesTimeline::kPlayMode, kTimerTips);
    timeline.schedule(CandyRulesTimeline::kPlayMode, kTimerTips, kTipsInterval);
    const float ax = a->x, ay = a->y, bx = b->x, by = b->y;
    const int ar = a->row, ac = a->col, br = b->row, bc = b->col;
    exchange(*a, *b);
    if (combination(*contentRef, a, b)) {
        // The special combinations are the scene's still: the swap stands and is counted.
        float tx = 0, ty = 0;
        designPoint(a->row, a->col, tx, ty);
        timeline.run(a->id, kCombineTag, {Part::interval(0.2f), Part::callOf(CandyRulesCall())});
        timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, tx, ty)}, a->x, a->y);
        designPoint(b->row, b->col, tx, ty);
        timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, tx, ty)}, b->x, b->y);
        firstObj = secondObj = 0;
        if (levelRules.move()) event(CandyModelEvent::Type::Limit, 0, 0, levelRules.movesLeft);
        event(CandyModelEvent::Type::Moved, ar, ac, 0, br, bc);
        isTouching = false;
        return;
    }
    if (!exchangeFormsChain(a->row, a->col, b->row, b->col)) {
        exchange(*a, *b);
        sound("error");
        timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, bx, by), Part::moveTo(0.2f, ax, ay)}, a->x, a->y);
        timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, ax, ay), Part::moveTo(0.2f, bx, by)}, b->x, b->y);
        event(CandyModelEvent::Type::SwappedBack, ar, ac, 0, br, bc);
        return;
    }
    timeline.run(a->id, kMoveTag, {Part::moveTo(0.2f, bx, by)}, a->x, a->y);
    timeline.run(b->id, kMoveTag, {Part::moveTo(0.2f, ax, ay)}, b->x, b->y);
    canTouch = false;
    if (levelRules.move()) event(CandyModelEvent::Type::Limit, 0, 0, levelRules.movesLeft);
    event(CandyModelEvent::Type::Moved, ar, ac, 0, br, bc);
    isTouching = false;
}

// ---- the play mode's step -------------------------------------------------------------------------

void CandyGameModel::playModeUpdate() {
    isBusy = anyPiece(true, false);
    bool removingOrFalling = false;
    for (uint32_t id : matrix) {
        const CandyModelPiece* p = id ? byId(id) : nullptr;
        if (p && (p->removing() || p->falling)) removingOrFalling = true;
    }
    canTouch = !isBusy && !removingOrFalling;
    if (!isBusy && !anyCellOrOverlayRemoving()) {
        checkAndRemoveChain();
        checkStalemate();
    }
    removeDue();
    if (canTouch && anyPiece(false, true)) canTouch = false;
    if (canTouch) refillWaves = removalWaves = 0;
    isBusy = true;
}

bool CandyGameModel::extends(const CandyModelPiece& anchor, const CandyModelPiece* next) const {
    if (!next) return false;
    return kindOf(*next).colourId == kindOf(anchor).colourId && !anchor.ignoreCheck && kindOf(anchor).canMatch &&
           !next->removing();
}

int CandyGameModel::runLength(const CandyModelPiece& p, int dRow, int dCol) const {
    // The horizontal scan stops at once on a piece that is ignored.
    if (dCol != 0 && p.ignoreCheck) return 1;
    int n = 1;
    for (int sign = -1; sign <= 1; sign += 2)
        for (int r = p.row + sign * dRow, c = p.col + sign * dCol; r >= 0 && r < rowCount && c >= 0 && c < colCount;
             r += sign * dRow, c += sign * dCol) {
            if (!extends(p, at(r, c))) break;
            ++n;
        }
    return n;
}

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

void CandyGameModel::colAndRowChain(const CandyModelPiece& p, std::vector<uint32_t>& out, uint32_t& centre) const {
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

void CandyGameModel::markRemove(CandyModelPiece& q, int index) {
    if (q.marked()) return;
    q.setMarked(true);
    q.removeNum = index;
}

void CandyGameModel::checkAndRemoveChain() {
    for (uint32_t id : matrix)
        if (CandyModelPiece* p = byId(id)) p->ignoreCheck = false;
    bool stop = false;
    for (int r = 0; r < rowCount && !stop; ++r) {
        for (int c = 0; c < colCount && !stop; ++c) {
            CandyModelPiece* p = at(r, c);
            if (!p || p->marked() || p->ignoreCheck) continue;
            if (runLength(*p, 0, 1) < 3 && runLength(*p, 1, 0) < 3) continue;
            std::vector<uint32_t> h, v;
            colChain(*p, h);
            rowChain(*p, v);
            const std::vector<uint32_t>& best = v.size() < h.size() ? h : v;
            if (best.size() < 3) continue;
            const uint32_t anchor = p->id;
            sound("elimate");
            if (kindOf(*p).canBonus) createSkill(best);
            p = byId(anchor);
            if (kindOf(*p).compoundMode != "1") {
                disposeFunction(*p, best);
                stop = true;
                break;
            }
            const std::vector<uint32_t> d = fullExtent(best);
            const int n = (int)d.size();
            int i = 0;
            for (uint32_t id : d) {
                CandyModelPiece* q = byId(id);
                if (q->ignoreCheck) continue;
                q->score = kScoreBase + (n - 3) * kScoreStep;
                markRemove(*q, i);
                q->removeCount = n;
                q->removeNumType = v.size() < h.size() ? 1 : 0;
                ++i;
            }
        }
    }
    if (!isTouching) firstObj = secondObj = 0;
    removeDue();
}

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
        checkObj(centre, (cv.size() > 4 || ch.size() > 4) ? kSkillBall : kSkillX);
        return;
    }
    if (best.size() < 4) return;
    uint32_t chosen = 0;
    for (uint32_t id : best) {
        const CandyModelPiece* p = byId(id);
        const bool swapped = (firstObj && id == firstObj) || (secondObj && id == secondObj);
        if (swapped && !p->ignoreCheck && kindOf(*p).canBecomeSpecial) chosen = id;
    }
    if (!chosen) chosen = best.front();
    byId(best.back())->score = kScoreBase + ((int)best.size() - 3) * kScoreStep;
    std::vector<uint32_t> h2, v2;
    colChain(*byId(chosen), h2);
    rowChain(*byId(chosen), v2);
    if (h2.size() >= 4) checkObj(chosen, h2.size() < 5 ? kSkillV : kSkillBall);
    if (v2.size() >= 4) checkObj(chosen, v2.size() < 5 ? kSkillH : kSkillBall);
}

void CandyGameModel::disposeFunction(CandyModelPiece& anchor, const std::vector<uint32_t>& best) {
    const std::vector<uint32_t> d = fullExtent(best);
    if (kindOf(anchor).compoundMode != "2") return;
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
    std::vector<uint32_t> due;
    for (uint32_t id : matrix) {
        const CandyModelPiece* p = id ? byId(id) : nullptr;
        if (p && p->marked() && !p->ignoreCheck && !p->removing()) due.push_back(id);
    }
    for (uint32_t id : due) {
        const CandyModelPiece* p = byId(id);
        if (p && p->marked() && !p->ignoreCheck && !p->removing()) checkObj(id, kSkillNone);
    }
}

void CandyGameModel::checkObj(uint32_t id, int skill) {
    CandyModelPiece* p = byId(id);
    if (p && !p->removing()) removeObj(*p, skill);
}

void CandyGameModel::removeObj(CandyModelPiece& p, int skill) {
    if (p.removing()) return;
    p.setRemoving(true);
    if (skill != kSkillNone) sound("hecheng");
    p.removeSkill = skill;
    if (firstObj == p.id) firstObj = 0;
    if (secondObj == p.id) secondObj = 0;
    CandyRulesCall start;
    start.kind = CandyRulesCall::Kind::RemoveStart;
    timeline.run(p.id, -1, {Part::interval((float)p.removeIndex * 0.1f), Part::callOf(start)});
    event(CandyModelEvent::Type::Marked, p.row, p.col, p.removeIndex);
}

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
    if (k.hitsCell) {
        // Hits on overlays and cells are the scene's still: the piece goes as on plain ground.
    }
    checkSkill(p, kSkillNone);
    return true;
}

void CandyGameModel::checkSkill(CandyModelPiece& p, int) {
    if (p.ignoreCheck) return;
    if (p.skill == kSkillNone) {
        if (kindOf(p).canBeBlasted) {
            p.removedByKill = true;
            p.setMarked(true);
        }
    } else if (!p.usedSkill) {
        // A special's blast is the scene's still: it goes as a plain piece.
        p.usedSkill = true;
    }
}

void CandyGameModel::removeObjAction(uint32_t id) {
    CandyModelPiece* p = byId(id);
    if (!p) return;
    if (!useExplodeObj(*p)) {
        p->setMarked(false);
        p->setRemoving(false);
        return;
    }
    p = byId(id);
    sound(kindOf(*p).removeSound);
    pieceRemoved(*p);
    p = byId(id);
    useAction(*p);
    p = byId(id);
    if (p->compound) {
        if (kindOf(*p).compoundTurnsInto == "N") {
            if (at(p->row, p->col) == p) setAt(p->row, p->col, 0);
        } else {
            placeReplacement(*p, kindOf(*p).compoundTurnsInto, kSkillNone);
        }
        // Taken off the board at once; its skeleton stays the pool's, in use, off the screen.
        p = byId(id);
        timeline.stopAll(id);
        stopSkeleton(p->skeleton);
        dropPiece(id);
        return;
    }
    stopSkeleton(p->skeleton);
    timeline.stopAll(id);
    const bool played = playSkeleton(*p, p->meteorHit == 5 ? "_Remove2" : "_Remove");
    if (!played) {
        endOfRemoval(id);
        return;
    }
    skeletons[p->skeleton].removalOf = id;
}

void CandyGameModel::endOfRemoval(uint32_t id) {
    CandyModelPiece* p = byId(id);
    if (!p || p->finished) return;
    p->finished = true;
    const CandyModelPiece old = *p;
    event(CandyModelEvent::Type::Removed, old.row, old.col, old.kind);
    if (kindOf(old).turnsInto != "N") {
        placeReplacement(old, kindOf(old).turnsInto, old.removeSkill);
    } else {
        if (matrix[old.col + old.row * colCount] == id) setAt(old.row, old.col, 0);
        if (old.removeSkill != kSkillNone)
            placeReplacement(old, old.removeSkill == kSkillBall ? "N" : kindOf(old).key, old.removeSkill);
    }
    if (old.skeleton >= 0) {
        skeletons[old.skeleton].removalOf = 0;
        releaseSkeleton(old.skeleton);
    }
    dropPiece(id);
}

void CandyGameModel::placeReplacement(const CandyModelPiece& old, const std::string& code, int skill) {
    CandyModelPiece& next = place(old.row, old.col, code);
    next.ignoreCheck = true;
    if (skill != kSkillNone) changeSkill(next, skill);
}

void CandyGameModel::pieceRemoved(const CandyModelPiece& p) {
    scoreStep(p.score, false);
    for (int i : levelRules.countPiece(kindOf(p).key)) event(CandyModelEvent::Type::ObjectiveCounted, p.row, p.col, i);
}

void CandyGameModel::scoreStep(int value, bool bonus) {
    const int stars = levelRules.starCount;
    const CandyLevelRules::ScoreStep s = levelRules.addScore(value, bonus);
    if (!s.scored) return;
    event(CandyModelEvent::Type::Scored, 0, 0, value);
    if (levelRules.starCount != stars) event(CandyModelEvent::Type::Stars, 0, 0, levelRules.starCount);
    if (s.meter.light) {
        const int star = s.meter.light;
        const float m = CandyStarMeter::meterValue(levelRules.score, levelRules.getMasteryScores());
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
    if (isReshuffling) return;
    if (!(gameFinished || findMove(false, nullptr))) {
        // The reshuffle is the scene's still: the model waits where the scene deals again.
        isReshuffling = true;
    }
}

void CandyGameModel::tips() {
    if (!canTouch || gameFinished) return;
    std::vector<uint32_t> pieces;
    if (!findMove(true, &pieces)) return;
    sound("tips");
    for (uint32_t id : pieces) timeline.run(id, -1, {Part::interval(0.2f), Part::interval(0.2f)});
}

// ---- gravity --------------------------------------------------------------------------------------

bool CandyGameModel::isNullGrid(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    const int k = cells[col + row * colCount].kind;
    return k >= 0 && contentRef->cellKinds[k].ground != CandyRulesContent::Ground::Playable;
}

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
    return o >= 0 && !contentRef->overlayKinds[o].pieceCanFall && contentRef->overlayKinds[o].sideFill;
}

bool CandyGameModel::isEmptyCell(int row, int col) const {
    return row >= 0 && col >= 0 && row < rowCount && col < colCount && !matrix[col + row * colCount] &&
           !isNullGrid(row, col);
}

void CandyGameModel::checkMove() {
    if (anyPiece(false, true) || anyCellOrOverlayRemoving()) {
        removalSinceRefill = true;
        return;
    }
    fillVacancies();
}

void CandyGameModel::fillVacancies() {
    fillExisting();
    if (leftToRight) {
        for (int c = 0; c < colCount; ++c) fillByCol(c);
    } else {
        for (int c = colCount - 1; c >= 0; --c) fillByCol(c);
    }
    leftToRight = !leftToRight;
    checkNearby();
}

void CandyGameModel::fillExistingByCol(int c) {
    for (int r = rowCount - 1; r >= 0; --r) {
        if (!isEmptyCell(r, c)) continue;
        int gap = 0;
        for (int k = r; k >= 0; --k) {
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
                if (!created && !createdLastPass) ++refillWaves;
                if (removalSinceRefill) {
                    ++removalWaves;
                    removalSinceRefill = false;
                }
                created = true;
                createAndDrop(k, r, c);
            }
        }
    }
    createdLastPass = created;
}

bool CandyGameModel::wouldFormRun(int row, int col, int kind) const {
    const auto& k = contentRef->pieceKinds[kind];
    if (!k.canMatch) return false;
    auto same = [&](int r, int c) {
        const CandyModelPiece* p = at(r, c);
        return p && !p->removing() && kindOf(*p).canMatch && kindOf(*p).colour == k.colour;
    };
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
    const std::string code = longCascade ? contentRef->pieceKinds[runFreeSpawnKind(row, col)].key : std::string("@");
    CandyModelPiece& p = place(row, col, code);
    float x = 0, y = 0;
    designPoint(0, col, x, y);
    y += (float)k * cellSize();
    p.x = x;
    p.y = y;
    event(CandyModelEvent::Type::Spawned, row, col, p.kind);
    const float start = y;
    dropTo(p, row, col, false, &start);
}

void CandyGameModel::dropTo(CandyModelPiece& p, int row, int col, bool diagonal, const float* designStartY) {
    const int fromRow = p.row, fromCol = p.col;
    if (matrix[fromCol + fromRow * colCount] == p.id) setAt(fromRow, fromCol, 0);
    setAt(row, col, p.id);
    p.row = row;
    p.col = col;
    float tx = 0, ty = 0;
    designPoint(row, col, tx, ty);
    const float fromY = designStartY ? *designStartY : p.y;
    const float t = std::max((fromY - ty) / (kDesignHeight * speedFactor), 0.0f);
    CandyRulesCall landed;
    landed.kind = CandyRulesCall::Kind::Landed;
    landed.a = diagonal ? 1 : 0;
    timeline.run(p.id, kMoveTag, {Part::moveTo(t, tx, ty), Part::interval(0.001f), Part::callOf(landed)});
    p.falling = true;
    event(CandyModelEvent::Type::Fell, row, col, 0, fromRow, fromCol);
    if (!p.removing() && !(p.skill == kSkillH || p.skill == kSkillV || p.skill == kSkillHV || p.skill == kSkillX))
        playSkeleton(p, "_MoveDown");
}

void CandyGameModel::fillByCol(int c) {
    for (int r = rowCount - 1; r >= 0; --r) {
        if (!isEmptyCell(r, c)) continue;
        if (!isCanMoveDown(r, c) && !hasSideFill(r, c)) continue;
        if (coin() < 500) {
            if (!moveDown(r, c, -1)) moveDown(r, c, 1);
        } else {
            if (!moveDown(r, c, 1)) moveDown(r, c, -1);
        }
    }
}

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
    if (isCanMoveDown(r - 1, c) && !hasSideFill(r - 1, c)) return false;
    return slide(r, c, dCol, false);
}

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
        if (!p || movesPiece(p) || p->removing() || kindOf(*p).fall != CandyRulesContent::Fall::FallsAndSlides)
            return false;
        const int o = cells[c2 + r * colCount].overlay;
        return !(o >= 0 && contentRef->overlayKinds[o].pieceFallBlocked);
    };
    int found = -1;
    for (int r = std::max(r0, 1); r < rowCount && found < 0; ++r) {
        if ((c > 0 && canFeed(r - 1, c - 1)) || (c + 1 < colCount && canFeed(r - 1, c + 1))) found = r;
    }
    if (found < 0) return;
    for (int r = found; r < rowCount; ++r) {
        const CandyModelPiece* p = at(r, c);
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
        event(CandyModelEvent::Type::Limit, 0, 0, levelRules.secondsLeft);
        if (tick.timeWarning) sound("timeWarning");
    }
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
    takesTouches = false;
    // The end bonus is the scene's still.
    timeline.scheduleOnce(CandyRulesTimeline::kLevelLayer, kTimerShowShock, 2.5f);
}

void CandyGameModel::gameLose() {
    if (!levelRules.loseMayProceed(anyMotion())) {
        timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerLoseRetry, 0);
        return;
    }
    if (levelRules.isTargetMet()) {
        completed();
        return;
    }
    gameFinished = true;
    paused = true;
    levelRules.lose(0);
    // The scene draws whether to offer the revival by video.
    if (levelRules.state != CandyLevelRules::State::Lost) rng.random01();
    event(CandyModelEvent::Type::Ended, 0, 0, 0);
}
