/*
 * Plays the match board as plain data: `matrix` names the piece in a cell by id, `store` holds the
 * pieces, and `skeletons` stands for the animations whose key frames and ends drive removals. The
 * constructor takes over the run's setup and then builds the whole board. From then on, a change
 * to the board is made on this state and reported through `stepEvents`. Starting a movement puts
 * its skeleton on `stepList`; `stepPlayheads` advances it and calls the removal and recovery
 * handlers. Random numbers come from one generator, so the order of the draws is part of the
 * result.
 */
#include "rules/CandyGameModel.h"

#include <algorithm>
#include <cmath>

#include "rules/CandyGameModelConstants.h"

using namespace CandyGameModelConstants;
using Part = CandyRulesTimeline::Part;

// Ids and skeleton indices count too, so boards that look alike but whose pieces were made in a
// different order are unequal. Positions are compared exactly, without a tolerance.
bool CandyModelPiece::operator==(const CandyModelPiece& o) const {
    return id == o.id && kind == o.kind && skill == o.skill && action == o.action && state == o.state &&
           falling == o.falling && row == o.row && col == o.col && x == o.x && y == o.y &&
           ignoreCheck == o.ignoreCheck && usedSkill == o.usedSkill && removedByKill == o.removedByKill &&
           compound == o.compound && finished == o.finished && removeNum == o.removeNum &&
           removeNumType == o.removeNumType && removeCount == o.removeCount && removeIndex == o.removeIndex &&
           score == o.score && meteorHit == o.meteorHit && removeSkill == o.removeSkill &&
           skeleton == o.skeleton && enabled == o.enabled;
}

// One enum holds two independent flags, so the other flag is read first and carried over: marking
// a `Removing` piece gives `MarkedRemoving`, and unmarking it gives `Removing` again, not `Idle`.
void CandyModelPiece::setMarked(bool on) {
    const bool r = removing();
    state = on ? (r ? State::MarkedRemoving : State::Marked) : (r ? State::Removing : State::Idle);
}

void CandyModelPiece::setRemoving(bool on) {
    const bool m = marked();
    state = on ? (m ? State::MarkedRemoving : State::Removing) : (m ? State::Marked : State::Idle);
}

// Movements are compared by address. That works because the model's own comparison first requires
// both sides to share the same content object.
bool CandyGameModel::Skeleton::operator==(const Skeleton& o) const {
    return armature == o.armature && created == o.created && inUse == o.inUse && movement == o.movement &&
           frame == o.frame && playing == o.playing && loop == o.loop && includeStart == o.includeStart &&
           playedInLate == o.playedInLate && removalOf == o.removalOf;
}

CandyGameModel::CandyGameModel(std::shared_ptr<const CandyRulesContent> content,
                               const CandyRulesRandom& random)
    : CandyGameModel(std::move(content), random, Setup()) {}

// `levelRules` is built from `contentRef`, not from the parameter, which has been moved from by
// then. This relies on `contentRef` being declared before `levelRules` in the class, since members
// initialise in that order.
CandyGameModel::CandyGameModel(std::shared_ptr<const CandyRulesContent> content,
                               const CandyRulesRandom& random, const Setup& setup)
    : contentRef(std::move(content)), rng(random), levelRules(contentRef->level) {
    played = contentRef->playedAtStart;
    speedFactor = contentRef->speedFactor;
    // Held as a shared constant, so copies of the model share one tutorial; the comparison below
    // looks at its contents, not its address.
    tutorial = std::make_shared<const CandyRulesTutorial>(setup.tutorial);
    tutorialOn = tutorial->on;
    tutorialPause = tutorial->pauseAllowed;
    gift = setup.gift;
    // Tool kinds run from 1 to 4, and a negative count becomes zero.
    for (int k = 1; k <= 4; ++k) toolStock[k] = setup.tools[k] > 0 ? setup.tools[k] : 0;
    // A gift needs a colour from 0 to 5 and a positive count. An unusable one is reset to the
    // default, so its leftover values can't make two models differ. This must be settled before
    // `build`, which deals the gifts out.
    giftOn = gift.colour >= 0 && gift.colour <= 5 && gift.count > 0;
    if (!giftOn) gift = Gift();
    build();
}

const CandyModelPiece* CandyGameModel::piece(uint32_t id) const {
    return const_cast<CandyGameModel*>(this)->byId(id);
}

// An empty cell yields a shared blank piece, so callers get a valid reference without a null
// check.
const CandyModelPiece& CandyGameModel::pieceAt(int row, int col) const {
    static const CandyModelPiece none;
    const CandyModelPiece* p = at(row, col);
    return p ? *p : none;
}

// A piece whose kind is unknown (negative) reads the same as an empty cell: an empty key.
const std::string& CandyGameModel::keyAt(int row, int col) const {
    static const std::string none;
    const CandyModelPiece* p = at(row, col);
    return p && p->kind >= 0 ? contentRef->pieceKinds[p->kind].key : none;
}

bool CandyGameModel::inMotion(int row, int col) const {
    const CandyModelPiece* p = at(row, col);
    return p && (p->falling || movesPiece(p));
}

// An offered revival counts as ended as well, not just a win or a loss.
bool CandyGameModel::ended() const {
    return levelRules.state == CandyLevelRules::State::Won ||
           levelRules.state == CandyLevelRules::State::Lost ||
           levelRules.state == CandyLevelRules::State::OfferedRevival;
}

// `stepEvents`, `boardVersion` and the movement look-up cache are left out, so equal models may
// have got here by different numbers of board changes. A new field that influences play has to be
// added here.
bool CandyGameModel::operator==(const CandyGameModel& o) const {
    return contentRef == o.contentRef && rng == o.rng && timeline == o.timeline &&
           levelRules == o.levelRules && rowCount == o.rowCount && colCount == o.colCount &&
           cells == o.cells && matrix == o.matrix && store == o.store && gone == o.gone &&
           skeletons == o.skeletons && poolOrder == o.poolOrder && poolWaiting == o.poolWaiting &&
           played == o.played && frames == o.frames && nextId == o.nextId && nextHolder == o.nextHolder &&
           nextSkeleton == o.nextSkeleton && canTouch == o.canTouch && isBusy == o.isBusy &&
           isTouching == o.isTouching && isReshuffling == o.isReshuffling && firstObj == o.firstObj &&
           secondObj == o.secondObj && gesture == o.gesture && pending == o.pending &&
           leftToRight == o.leftToRight && createdLastPass == o.createdLastPass &&
           removalSinceRefill == o.removalSinceRefill && refillWaves == o.refillWaves &&
           removalWaves == o.removalWaves && playing == o.playing && takesTouches == o.takesTouches &&
           gameFinished == o.gameFinished && gameCompleted == o.gameCompleted && paused == o.paused &&
           suspended == o.suspended && updateAddedStep == o.updateAddedStep && *tutorial == *o.tutorial &&
           tutorialOn == o.tutorialOn && continueTutorial == o.continueTutorial &&
           timeToTutorial == o.timeToTutorial && stepActive == o.stepActive &&
           overlayShowing == o.overlayShowing && overlayLastPage == o.overlayLastPage &&
           tutorialPause == o.tutorialPause && stepIndex == o.stepIndex &&
           overlayPagesLeft == o.overlayPagesLeft && swapCells == o.swapCells &&
           tutorialGesture == o.tutorialGesture && gift == o.gift && giftOn == o.giftOn &&
           giftLater == o.giftLater && std::equal(toolStock, toolStock + 5, o.toolStock) &&
           toolGesture == o.toolGesture && toolKind == o.toolKind && toolRow == o.toolRow &&
           toolCol == o.toolCol && toolInUse == o.toolInUse && toolTarget == o.toolTarget &&
           toolPlayheads == o.toolPlayheads;
}

// ---- positions and pieces -------------------------------------------------------------------------

float CandyGameModel::cellSize() const {
    // Repeats the arithmetic of `designPoint`, and the two must stay in step. The lower bound of 1
    // for rows and columns avoids dividing by zero on an empty board.
    const float width = kDesignWidth, height = kDesignHeight, bar = kDesignBarY;
    const float avail = height - 300 - (bar + 130);
    const float base = width >= avail ? avail / 8 : width / 8;
    const float square = 8 * base;
    const int across = std::max(colCount, 1), down = std::max(rowCount, 1);
    return std::min({base, std::max(square, 0.0f) / across, std::max(avail, 0.0f) / down});
}

void CandyGameModel::designPoint(int row, int col, float& x, float& y) const {
    // The board layer's layout on the design screen (720 x 1280, the props bar at 170).
    const float width = kDesignWidth, height = kDesignHeight, bar = kDesignBarY;
    // With the sizes above, avail is 1280 - 300 - 300 = 680, base is 85 and square is 680. A board
    // of 6 rows by 8 columns keeps 85 per cell; one of 9 by 9 shrinks to about 75.6.
    const float avail = height - 300 - (bar + 130);
    const float base = width >= avail ? avail / 8 : width / 8;
    const float square = 8 * base;
    const int across = std::max(colCount, 1), down = std::max(rowCount, 1);
    const float size = std::min({base, std::max(square, 0.0f) / across, std::max(avail, 0.0f) / down});
    const float w = across * size, h = down * size;
    const float left = (width - w) / 2;
    // A board lower than the square is centred in it. For 6 rows of 85, top is 980 - (680 - 510) /
    // 2 = 895, so cell (0, 0) has its centre at x 62.5, y 852.5; y falls as the row number grows.
    const float top = height - 300 - std::max(0.0f, (square - h) / 2);
    x = left + size * col + size / 2;
    y = top - (size * row + size / 2);
}

// Cells outside the board are ignored. Code that writes `matrix` directly has to raise
// `boardVersion` itself, as `discard` in `build` does.
void CandyGameModel::setAt(int row, int col, uint32_t id) {
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return;
    matrix[col + row * colCount] = id;
    dueMaybe = true;
    ++boardVersion;
}

// Looks among the live pieces first, then among the copies `dropPiece` kept for calls still
// pending. The pointer is good until either list changes.
CandyModelPiece* CandyGameModel::pieceOrGone(uint32_t id) {
    if (CandyModelPiece* p = byId(id)) return p;
    for (CandyModelPiece& p : gone)
        if (p.id == id) return &p;
    return nullptr;
}

// Frees the piece's slot. If the timeline still holds a call for this id, a copy goes to `gone` so
// that the call can read it; dropping the id again once no call is left erases that copy. The cell
// in `matrix` and the skeleton are not touched here, so callers deal with them separately.
void CandyGameModel::dropPiece(uint32_t id) {
    ++boardVersion;
    const bool held = timeline.callsWith(CandyRulesTimeline::kPlayMode, id);
    if (CandyModelPiece* p = byId(id)) {
        if (held) gone.push_back(*p);
        *p = CandyModelPiece();
        return;
    }
    if (!held)
        gone.erase(
            std::remove_if(gone.begin(), gone.end(), [id](const CandyModelPiece& p) { return p.id == id; }),
            gone.end());
}

bool CandyGameModel::canMove(const CandyModelPiece* p) const {
    // An empty cell holds nothing back; callers that need a piece check for one themselves.
    if (!p) return true;
    // The overlay is asked first: one that pins its piece holds it even when the piece's own kind
    // could move. A negative index means no overlay.
    const int o = cells[p->col + p->row * colCount].overlay;
    if (o >= 0 && !contentRef->overlayKinds[o].pieceCanMove) return false;
    return kindOf(*p).canMove;
}

// Unlike `canMove`, an empty cell gives false here, because a swap needs a piece.
bool CandyGameModel::canSwapPiece(const CandyModelPiece* p) const {
    return p && canMove(p) && p->enabled;
}

// This kind of movement isn't stored on the piece: it lasts as long as the timeline has an action
// with the move tag for its id.
bool CandyGameModel::movesPiece(const CandyModelPiece* p) const {
    return p && timeline.hasTag(p->id, kMoveTag);
}

// The two switches choose what counts, and with both off the answer is false. Timeline movement is
// looked at last, after the cheaper flags on the pieces.
bool CandyGameModel::anyPiece(bool motion, bool markedOrRemoving) const {
    for (uint32_t id : matrix) {
        if (!id) continue;
        const CandyModelPiece* p = const_cast<CandyGameModel*>(this)->byId(id);
        if (!p) continue;
        if (motion && p->falling) return true;
        if (markedOrRemoving && (p->marked() || p->removing())) return true;
    }
    return motion && anyMovingOnBoard();
}

bool CandyGameModel::anyMovingOnBoard() const {
    // A piece on the board running its movement: few targets hold one, so look from their side
    // rather than ask the timeline once per piece.
    for (const CandyRulesTimeline::Entry& e : timeline.entries) {
        bool moving = false;
        for (const CandyRulesTimeline::Action& a : e.slots)
            if (a.alive && a.tag == kMoveTag) moving = true;
        // Timeline targets also include things that are not pieces, such as layers and holders;
        // `byId` sorts those out before the board is searched.
        if (!moving || !const_cast<CandyGameModel*>(this)->byId(e.target)) continue;
        for (uint32_t id : matrix)
            if (id == e.target) return true;
    }
    return false;
}

// `cellsMaybeRemoving` is a hint that may be true for too long but must not be false while a
// removal runs, so code that sets a removing flag has to raise it. It is lowered here after a full
// scan finds nothing.
bool CandyGameModel::anyCellOrOverlayRemoving() const {
    if (!cellsMaybeRemoving) return false;
    for (const CandyModelCell& c : cells)
        if (c.removing || c.overlayRemoving) return true;
    cellsMaybeRemoving = false;
    return false;
}

// Marked pieces that are not yet being removed don't count here, in contrast to `anyPiece`, while
// cells and overlays being removed do.
bool CandyGameModel::anyMotion() const {
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const CandyModelPiece* p = at(r, c);
            if (p && (movesPiece(p) || p->removing() || p->falling)) return true;
            const CandyModelCell& cell = cells[c + r * colCount];
            if (cell.removing || cell.overlayRemoving) return true;
        }
    return false;
}

// The reference points into `stepEvents` and is good only until the next event is added, so
// callers fill in their extra fields at once. `late` tells events raised while playheads step from
// the others.
CandyModelEvent& CandyGameModel::event(CandyModelEvent::Type type, int row, int col, int value, int row2,
                                       int col2) {
    CandyModelEvent e;
    e.type = type;
    e.row = row;
    e.col = col;
    e.row2 = row2;
    e.col2 = col2;
    e.value = value;
    e.frame = frames;
    e.late = inLateStep;
    stepEvents.push_back(e);
    return stepEvents.back();
}

// Carries the piece's current position, which during a fall can differ from the centre of its
// cell.
CandyModelEvent& CandyGameModel::pieceEvent(CandyModelEvent::Type type, const CandyModelPiece& p, int value) {
    CandyModelEvent& e = event(type, p.row, p.col, value);
    e.id = p.id;
    e.x = p.x;
    e.y = p.y;
    return e;
}

CandyModelEvent& CandyGameModel::effect(CandyModelEvent::EffectKind kind, int row, int col) {
    CandyModelEvent& e = event(CandyModelEvent::Type::Effect, row, col);
    e.effect = kind;
    // An effect outside the board keeps the event's default position.
    if (row >= 0 && col >= 0 && row < rowCount && col < colCount) designPoint(row, col, e.x, e.y);
    return e;
}

// ---- sounds ---------------------------------------------------------------------------------------

void CandyGameModel::sound(const std::string& key) {
    // Several keys may lead to one sound file: `played` is kept per file, while the event carries
    // the key's number. An unknown key returns before the draw, so it uses up no random number.
    auto it = contentRef->soundKeyIds.find(key);
    if (it == contentRef->soundKeyIds.end()) return;
    const int id = contentRef->soundIdOfKey[it->second];
    // The throttle draws its gap for a file it has played before, whether it plays again or not.
    int gap = -1;
    // The gap lies between 99 and 148: a remainder of 7 gives 106. A first play draws nothing and
    // reports -1.
    if (played[id]) gap = 99 + (int)(rng.next() % 50);
    played[id] = true;
    event(CandyModelEvent::Type::Sound, 0, 0, it->second).gap = gap;
}

// Marks the file as played without an event or a draw, so the next `sound` for it will draw a gap.
void CandyGameModel::heardSound(const std::string& key) {
    auto it = contentRef->soundKeyIds.find(key);
    if (it != contentRef->soundKeyIds.end()) played[contentRef->soundIdOfKey[it->second]] = true;
}

// ---- skeletons ------------------------------------------------------------------------------------

int CandyGameModel::takeSkeleton(int kind) {
    // Takes the first idle skeleton of the right armature in pool order, so that order decides
    // which one is reused. An armature name not yet listed has no skeleton to offer.
    const auto& k = contentRef->pieceKinds[kind];
    int name = -1;
    for (size_t i = 0; i < armatureNames.size(); ++i)
        if (armatureNames[i] == k.armatureName) name = (int)i;
    // Kinds with this animation skip the search and get a new skeleton each time.
    if (name >= 0 && k.animName != "fx_caiqiu") {
        for (int s : poolOrder)
            if (skeletons[s].armature == name && !skeletons[s].inUse) {
                Skeleton& sk = skeletons[s];
                sk.inUse = true;
                sk.removalOf = 0;
                return s;
            }
    }
    // None free: a new one, which joins the pool.
    const int made = makeSkeleton(k.armatureName);
    // An armature the content doesn't have gives -1, which must stay out of the pool because the
    // pool's entries are used as indices.
    if (made >= 0) poolOrder.push_back(made);
    return made;
}

// Skeletons are added at the end and addressed by index. Adding one may move the others in memory,
// so a reference taken before this call must not be used after it.
int CandyGameModel::makeSkeleton(const std::string& armature) {
    if (!contentRef->hasArmature(armature)) return -1;
    int name = -1;
    for (size_t i = 0; i < armatureNames.size(); ++i)
        if (armatureNames[i] == armature) name = (int)i;
    if (name < 0) {
        armatureNames.push_back(armature);
        name = (int)armatureNames.size() - 1;
    }
    Skeleton sk;
    sk.armature = name;
    sk.created = nextSkeleton++;
    sk.inUse = true;
    skeletons.push_back(sk);
    return (int)skeletons.size() - 1;
}

// Starts a movement by its full name without raising an event. An unknown movement returns false
// and leaves the running one as it is.
bool CandyGameModel::play(int s, const std::string& movement) {
    if (s < 0) return false;
    Skeleton& sk = skeletons[s];
    const CandyRulesContent::Movement* m = contentRef->movement(armatureNames[sk.armature], movement);
    if (!m) return false;
    sk.movement = m;
    sk.loop = m->loop;
    sk.frame = 0;
    sk.playing = true;
    sk.includeStart = true;
    sk.playedInLate = inLateStep;
    if (inLateStep) startedInLate.push_back(s);
    listForStep(s);
    return true;
}

// Starts the movement named by the piece's animation name plus the suffix and raises an `Animated`
// event; without such a movement nothing changes and nothing is reported.
bool CandyGameModel::playSkeleton(CandyModelPiece& p, const std::string& suffix) {
    if (p.skeleton < 0) return false;
    Skeleton& sk = skeletons[p.skeleton];
    // The index in this list is the number the event reports, so the order has to match the
    // movement values of `CandyModelEvent`, with an entry for each value below `OtherMovement`.
    static const char* const kSuffixes[] = {"_Static",   "_MoveDown", "_MoveEnd", "_SelectMe",
                                            "_Removing", "_Remove",   "_Remove2"};
    int movement = CandyModelEvent::OtherMovement;
    for (int i = 0; i < CandyModelEvent::OtherMovement; ++i)
        if (suffix == kSuffixes[i]) movement = i;
    // Pieces play the same few movements over and over: the content's look-up by names is made
    // once per armature, kind and movement.
    const CandyRulesContent::Movement* m = nullptr;
    bool known = false;
    if (movement != CandyModelEvent::OtherMovement)
        for (const MovementLookup& l : movementLookups)
            if (l.armature == sk.armature && l.kind == p.kind && l.movement == movement) {
                m = l.found;
                known = true;
                break;
            }
    if (!known) {
        m = contentRef->movement(armatureNames[sk.armature], kindOf(p).animName + suffix);
        // A failed look-up is cached too, as null, so it isn't searched for again. Other suffixes
        // are not cached because they all share one number.
        if (movement != CandyModelEvent::OtherMovement)
            movementLookups.push_back({sk.armature, p.kind, movement, m});
    }
    if (!m) return false;
    sk.movement = m;
    sk.loop = m->loop;
    sk.frame = 0;
    sk.playing = true;
    sk.includeStart = true;
    sk.playedInLate = inLateStep;
    if (inLateStep) startedInLate.push_back(p.skeleton);
    listForStep(p.skeleton);
    pieceEvent(CandyModelEvent::Type::Animated, p, movement);
    return true;
}

// The `listed` mark keeps a skeleton from entering the list twice, which would advance it twice in
// one frame.
void CandyGameModel::listForStep(int s) {
    if (skeletons[s].listed) return;
    skeletons[s].listed = true;
    stepList.push_back(s);
}

// Halts the playhead without running any end handler; the list drops the skeleton at the next
// `stepPlayheads`.
void CandyGameModel::stopSkeleton(int s) {
    if (s >= 0) skeletons[s].playing = false;
}

// Takes the skeleton out of the pool at once, but it stays in use until `settleSkeletons` finds it
// no longer playing. A looping movement has to be stopped first, or it would wait there
// indefinitely.
void CandyGameModel::releaseSkeleton(int s) {
    if (s < 0) return;
    poolOrder.erase(std::remove(poolOrder.begin(), poolOrder.end(), s), poolOrder.end());
    poolWaiting.push_back(s);
}

// Skeletons that have finished playing rejoin at the end of the pool, in the order they were
// released, so those already idle are reused before them.
void CandyGameModel::settleSkeletons() {
    std::vector<int> done;
    for (auto it = poolWaiting.begin(); it != poolWaiting.end();) {
        if (skeletons[*it].playing) {
            ++it;
        } else {
            done.push_back(*it);
            it = poolWaiting.erase(it);
        }
    }
    for (int s : done) {
        skeletons[s].inUse = false;
        skeletons[s].removalOf = 0;
        poolOrder.push_back(s);
    }
}

void CandyGameModel::stepPlayheads() {
    // Playheads step in the order their armatures were made; one started during this phase waits
    // for the next frame.
    const double frames = (double)kFrame * 60.0;
    // A looping movement nothing waits on never ends by itself: its playhead is not needed.
    // The pool's order is the skeletons' index order; a skeleton that needs no step leaves the
    // list until it is played again (every waiter is set on a skeleton just played).
    std::vector<int>& now = playheadScratch;
    now.clear();
    // The list is in the order movements were started. Sorting by index makes handlers run in
    // creation order, which also fixes the order of their events and random draws.
    std::sort(stepList.begin(), stepList.end());
    size_t kept = 0;
    for (int i : stepList) {
        Skeleton& sk = skeletons[i];
        if (!sk.playing || !sk.movement ||
            (sk.loop && !sk.removalOf && sk.cellRemoval < 0 && sk.cellRecovery < 0 &&
             sk.overlayRemoval < 0)) {
            sk.listed = false;
            continue;
        }
        stepList[kept++] = i;
        // The loop below walks this snapshot because handlers may start movements, which appends
        // to `stepList` while it runs.
        now.push_back(i);
    }
    stepList.resize(kept);
    inLateStep = true;
    for (int s : now) {
        // Checked again here because the handler of an earlier skeleton may have stopped or
        // restarted this one.
        if (!skeletons[s].playing || skeletons[s].playedInLate) continue;
        const CandyRulesContent::Movement* m = skeletons[s].movement;
        const double length = m->frames;
        double from = skeletons[s].frame;
        double to = from + frames;
        // One turn per pass through a looping movement. With a length of 20, a playhead at 19.5
        // that advances by 1 first runs to 20, then from 0 to 0.5. The limit ends the loop for a
        // looping movement of zero length.
        for (int turn = 0; turn < 100000; ++turn) {
            const bool reachesEnd = to >= length - kArmatureEpsilon;
            const double end = reachesEnd ? length : to;
            skeletons[s].frame = end;
            // Key frames count from just after the last position, so one on frame 5 fires in the
            // step that reaches 5 and not again in the next. The first step of a pass also
            // includes its starting frame, otherwise an event on frame 0 would be lost.
            const bool fromStart = skeletons[s].includeStart;
            skeletons[s].includeStart = false;
            bool stopped = false;
            if (skeletons[s].removalOf || skeletons[s].overlayRemoval >= 0) {
                for (const auto& ev : m->events) {
                    const bool after =
                        fromStart ? ev.frame >= from - kArmatureEpsilon : ev.frame > from + kArmatureEpsilon;
                    if (!after) continue;
                    // Stopping here relies on the events being sorted by frame.
                    if (ev.frame > end + kArmatureEpsilon) break;
                    if (skeletons[s].removalOf) {
                        if (ev.removeEnd) endOfRemoval(skeletons[s].removalOf);
                    } else if (skeletons[s].overlayRemoval >= 0) {
                        // The first key frame reached ends the overlay's removal, whatever the
                        // event is. The waiter is cleared before the call, so it fires once.
                        const int at = skeletons[s].overlayRemoval;
                        skeletons[s].overlayRemoval = -1;
                        overlayRemoved(at);
                    } else {
                        break;
                    }
                    // The handler may have stopped the skeleton or started another movement; the
                    // remaining events belong to the old one and must not fire.
                    if (skeletons[s].movement != m || !skeletons[s].playing) {
                        stopped = true;
                        break;
                    }
                }
            }
            if (stopped || !reachesEnd) break;
            // Fetched anew because a handler above may have made skeletons and so moved the
            // vector. For the same reason the lines after `endOfRemoval` index again.
            Skeleton& sk = skeletons[s];
            if (!sk.loop) {
                sk.playing = false;
                // A removal whose movement had no `removeEnd` key frame is still ended here, by
                // its last frame.
                if (sk.removalOf) endOfRemoval(sk.removalOf);
                if (skeletons[s].cellRemoval >= 0) {
                    const int at = skeletons[s].cellRemoval;
                    skeletons[s].cellRemoval = -1;
                    cellRemoved(at);
                } else if (skeletons[s].cellRecovery >= 0) {
                    const int at = skeletons[s].cellRecovery;
                    skeletons[s].cellRecovery = -1;
                    cellRecovered(at);
                }
                break;
            }
            if (sk.cellRemoval >= 0 || sk.cellRecovery >= 0) {
                // A looping movement's end of loop reaches the cell's movement handler too, and
                // the cell it replaces takes its skeleton off the screen.
                const bool removal = sk.cellRemoval >= 0;
                const int at = removal ? sk.cellRemoval : sk.cellRecovery;
                sk.cellRemoval = sk.cellRecovery = -1;
                if (removal)
                    cellRemoved(at);
                else
                    cellRecovered(at);
                break;
            }
            to -= length;
            // A remainder this small is rounding, so the new pass starts exactly at 0.
            if (to < kArmatureEpsilon) to = 0;
            from = 0;
            skeletons[s].includeStart = true;
        }
    }
    inLateStep = false;
    // Only a playhead started in this phase carries the mark.
    for (int s : startedInLate) skeletons[s].playedInLate = false;
    startedInLate.clear();
}

void CandyGameModel::selectMe(CandyModelPiece& p) {
    playSkeleton(p, "_SelectMe");
}

// Turning a piece into a special also sets off the action it carries, as the last step, when its
// new skill is already in place and reported.
void CandyGameModel::changeSkill(CandyModelPiece& p, int skill) {
    ignorePiece(p);
    p.skill = skill;
    event(CandyModelEvent::Type::BecameSpecial, p.row, p.col, skill).id = p.id;
    selectMe(p);
    useAction(p);
}

void CandyGameModel::useAction(CandyModelPiece& p) {
    if (p.action == kActionBomb) {
        pieceEvent(CandyModelEvent::Type::Effect, p).effect = CandyModelEvent::EffectKind::BombAction;
        sound("skillBomb");
        // The square includes the piece's own cell, which is passed over just when its
        // `ignoreCheck` is set or its kind can't be blasted. A colour ball in range is not marked
        // but set off through `removeHomochromy`.
        for (int r = p.row - 1; r <= p.row + 1; ++r)
            for (int c = p.col - 1; c <= p.col + 1; ++c) {
                CandyModelPiece* q = at(r, c);
                if (!q || q->ignoreCheck || !kindOf(*q).canBeBlasted) continue;
                q->score = 35;
                if (q->skill == kSkillBall)
                    removeHomochromy(p.id, q->id);
                else
                    markPiece(*q);
            }
    } else if (p.action == kActionTime) {
        pieceEvent(CandyModelEvent::Type::Effect, p).effect = CandyModelEvent::EffectKind::TimeAction;
        addTime();
        // The bubble flies to the counter and adds its seconds when it lands.
        const float dx = contentRef->turnPoint.x - p.x, dy = contentRef->turnPoint.y - p.y;
        // The flight takes 0.1 seconds per 60 units and at most 0.8: a distance of 300 takes 0.5,
        // and from 480 on the time stays at 0.8.
        const float t = std::min(std::sqrt(dx * dx + dy * dy) / 60 * 0.1f, 0.8f);
        CandyModelEvent& bubble = pieceEvent(CandyModelEvent::Type::Effect, p);
        bubble.effect = CandyModelEvent::EffectKind::TimeBubble;
        bubble.x2 = contentRef->turnPoint.x;
        bubble.y2 = contentRef->turnPoint.y;
        bubble.duration = t;
        CandyRulesCall c;
        c.kind = CandyRulesCall::Kind::AddTime;
        timeline.run(holderId(), -1, {Part::interval(t), Part::callOf(c), Part::callOf(CandyRulesCall())});
    }
}

void CandyGameModel::addTime() {
    levelRules.addSeconds(CandyLevelRules::kTimePieceSeconds);
    event(CandyModelEvent::Type::Limit, 0, 0, levelRules.secondsLeft, 1);
    sound("addTime");
}

// ---- the board's build ---------------------------------------------------------------------------

std::vector<int> CandyGameModel::plainColourKinds() const {
    // The first record with a given key decides whether that colour is included. The result
    // follows the letters, not the table, and its order matters because `drawSpawnKind` picks from
    // it by index.
    const CandyRulesContent& c = *contentRef;
    std::vector<int> all;
    for (const char* key : {"A", "B", "C", "D", "E", "F"}) {
        for (const auto& k : c.pieceKinds)
            if (k.key == key) {
                if (k.canMatch) all.push_back(c.pieceKindOf(key));
                break;
            }
    }
    return all;
}

std::vector<int> CandyGameModel::fallbackSpawnKinds() const {
    // Tries ever wider choices: plain colours on the board if there are at least two, then all
    // plain colours, then any matchable kind, then simply the first kind. The result is empty only
    // when the content has no piece kinds.
    const CandyRulesContent& c = *contentRef;
    std::vector<int> all = plainColourKinds(), onBoard;
    for (int k : all) {
        // The part after '#' is cut off, so "A#B" counts as colour A.
        for (const std::string& code : c.level.pieces)
            if (code.substr(0, code.find('#')) == c.pieceKinds[k].key) {
                onBoard.push_back(k);
                break;
            }
    }
    if (onBoard.size() >= 2) return onBoard;
    if (!all.empty()) return all;
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.pieceKinds.size(); ++i) {
        const auto& k = c.pieceKinds[i];
        if (std::find(seen.begin(), seen.end(), k.key) != seen.end()) continue;
        seen.push_back(k.key);
        if (k.canMatch) all.push_back((int)i);
    }
    if (all.empty() && !c.pieceKinds.empty()) all.push_back(0);
    return all;
}

int CandyGameModel::drawSpawnKind() {
    // Draws by weight. With A at 3 and B at 1, a draw of 0.8 gives r = 3; A's sum of 3 is not
    // above it, B's sum of 4 is, so B comes out. Entries without a positive weight are skipped in
    // both loops.
    const auto& weights = contentRef->level.spawnWeights;
    int total = 0;
    for (const auto& w : weights)
        if (w.weight > 0) total += w.weight;
    if (total <= 0) {
        const std::vector<int> kinds = fallbackSpawnKinds();
        if (kinds.empty()) return contentRef->pieceKindOf("");
        return kinds[rng.randomIndex((int)kinds.size())];
    }
    const float u = (float)rng.random01();
    int r = (int)(u * (float)total);
    // Converting a random number just below 1 to float can round it up to 1, which would give
    // `total` itself.
    if (r >= total) r = total - 1;
    int sum = 0;
    std::string kind;
    for (const auto& w : weights) {
        if (w.weight <= 0) continue;
        kind = w.key;
        sum += w.weight;
        if (sum > r) break;
    }
    return contentRef->pieceKindOf(kind);
}

void CandyGameModel::drawRandomAction(CandyModelPiece& piece) {
    const float u = (float)rng.random01();
    const int r = (int)(u * 100.0f);
    // Comes after the draw on purpose to the sequence: a completed game uses up the same random
    // number as a running one.
    if (gameCompleted) return;
    int sum = 0;
    for (const auto& c : contentRef->level.actionChances) {
        int v = c.chance;
        // Losses raise a positive chance, up to 10 percent: 4 with 3 losses becomes 7. A chance of
        // zero stays zero.
        if (v > 0) v = std::min(v + contentRef->losses, 10);
        sum += v;
        if (r < sum) {
            if (c.key == "B")
                piece.action = kActionBomb;
            else if (c.key == "T")
                piece.action = kActionTime;
            return;
        }
    }
}

// Makes a piece in a free slot and puts it in the cell. Random draws come in the order kind, then
// action, and the gift is applied after both. The returned reference points into `store`, so a
// later call that grows it can invalidate the reference.
CandyModelPiece& CandyGameModel::place(int row, int col, const std::string& code, bool withAction) {
    // The first free slot of the store.
    uint32_t slot = 0;
    while (slot < store.size() && store[slot].id != 0) ++slot;
    CandyModelPiece p;
    // The slot is part of the id and `nextId` changes with every piece, so a reused slot gets a
    // new id and an old one can't reach the new piece. This needs slots to stay below `kSlots`.
    p.id = CandyRulesTimeline::kFirstPiece + slot + kSlots * nextId++;
    p.row = row;
    p.col = col;
    if (code == "@") {
        p.kind = drawSpawnKind();
    } else {
        p.kind = contentRef->pieceKindOf(code.substr(0, code.find('#')));
        // "A#B" is kind A carrying a bomb, and "A#T" one carrying time. If `withAction` is set,
        // the random draw below may still replace this action.
        if (code.size() > 2 && code[1] == '#') {
            if (code[2] == 'B')
                p.action = kActionBomb;
            else if (code[2] == 'T')
                p.action = kActionTime;
        }
    }
    if (p.kind >= 0) {
        p.skeleton = takeSkeleton(p.kind);
        if (withAction && kindOf(p).canCarryAction) drawRandomAction(p);
    }
    designPoint(row, col, p.x, p.y);
    if (slot == store.size())
        store.push_back(p);
    else
        store[slot] = p;
    CandyModelPiece& placed = store[slot];
    ++boardVersion;
    if (placed.kind >= 0) playSkeleton(placed, "_Static");
    // As it joins the board, before it takes its place.
    if (placed.kind >= 0) applyGift(placed);
    const uint32_t id = placed.id;
    setAt(row, col, id);
    return *byId(id);
}

void CandyGameModel::build() {
    // The order matters: ground first, because `open` reads it; then pieces and overlays; then the
    // breaking up of ready-made runs; and last the gift specials and timers.
    const CandyRulesContent& c = *contentRef;
    rowCount = c.rows;
    colCount = c.cols;
    const int n = rowCount * colCount;
    cells.assign(n, CandyModelCell());
    matrix.assign(n, 0);
    ++boardVersion;
    auto open = [&](int i) {
        const int k = cells[i].kind;
        return k >= 0 && c.cellKinds[k].ground == CandyRulesContent::Ground::Playable;
    };
    for (int i = 0; i < n; ++i) makeCell(i, c.cellKindOf(c.level.tiles[i]));
    const std::vector<int> ballSlots = drawGiftBalls();
    for (int r = 0; r < rowCount; ++r)
        for (int col = 0; col < colCount; ++col) {
            const int i = col + r * colCount;
            if (c.level.pieces[i] == " " || !open(i) || c.level.pieces[i] == "Z") continue;
            const std::string code = giftCode(i, c.level.pieces[i], ballSlots);
            CandyModelPiece& p = place(r, col, code);
            if (code == "N") changeSkill(p, kSkillBall);
        }
    for (int i = 0; i < n; ++i) {
        const std::string& code = c.level.subjoins[i];
        // In this layer "@" means no overlay, whereas among the pieces it asks for a random one.
        if (code == "@" || !open(i)) continue;
        makeOverlay(i, c.overlayKindOf(code));
    }
    // No ready-made runs among the random pieces; pieces the level names keep theirs.
    auto discard = [&](int r, int col) {
        CandyModelPiece* p = at(r, col);
        if (!p) return;
        // Stopped before its release, because a looping "_Static" would otherwise keep the
        // skeleton from returning. It is not free until `settleSkeletons` runs, so the replacement
        // takes another one.
        stopSkeleton(p->skeleton);
        releaseSkeleton(p->skeleton);
        const uint32_t id = p->id;
        matrix[col + r * colCount] = 0;
        ++boardVersion;
        dropPiece(id);
    };
    // A replacement is accepted once it forms no run of three itself. The second pass gives cells
    // that ran out of tries another chance, now that pieces around them may have changed.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < rowCount; ++r)
            for (int col = 0; col < colCount; ++col) {
                const int i = col + r * colCount;
                const CandyModelPiece* p = at(r, col);
                if (!p || (c.level.pieces[i] != "@" && c.level.pieces[i] != " ")) continue;
                if (std::max(runLength(*p, 0, 1), runLength(*p, 1, 0)) <= 2) continue;
                discard(r, col);
                bool again = true;
                for (int tries = 0; again && tries < kMaxResets; ++tries) {
                    const CandyModelPiece& q = place(r, col, "@");
                    again = std::max(runLength(q, 0, 1), runLength(q, 1, 0)) >= 3;
                    if (again) discard(r, col);
                }
                // The last try was discarded as well, so the cell is filled once more without a
                // check; a possible run is accepted rather than a hole.
                if (again) place(r, col, "@");
            }
    // Done after the runs are broken up, so a special placed here can't be discarded by that step.
    placeGiftSpecials();
    // What the level's objective box and opening panel show take skeletons of the pool too.
    if (levelRules.getTargetType() == TARGET_PIECES) {
        const auto& entries = c.level.pieceTargets;
        auto icon = [&](const std::string& key) {
            const int k = c.pieceKindOf(key);
            if (k >= 0) takeSkeleton(k);
        };
        // The box shows all targets and the panel the first four, so six targets take ten
        // skeletons. They belong to no piece but change which ones later pieces get from the pool.
        for (const auto& e : entries) icon(e.key);
        for (size_t i = 0; i < entries.size() && i < 4; ++i) icon(entries[i].key);
    }

    // The timers and the opening panel, as the scene sets them up.
    timeline.schedule(CandyRulesTimeline::kPlayMode, kTimerTips, kTipsInterval);
    if (levelRules.clockTimer().running) timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerClock, 0);
    if (levelRules.stateCheckTimer().running)
        timeline.schedule(CandyRulesTimeline::kLevelLayer, kTimerStateCheck, 0);
    using Part = CandyRulesTimeline::Part;
    CandyRulesCall introSound, introEnd;
    introSound.kind = CandyRulesCall::Kind::IntroSound;
    introEnd.kind = CandyRulesCall::Kind::IntroEnd;
    // The sound comes after 0.6 seconds and the intro ends after 2.2 in all (0.6 + 1.2 + 0.1 +
    // 0.3).
    timeline.run(CandyRulesTimeline::kIntroPanel, -1,
                 {Part::callOf(CandyRulesCall()), Part::interval(0.6f), Part::callOf(introSound),
                  Part::interval(1.2f), Part::interval(0.1f), Part::interval(0.3f), Part::callOf(introEnd)});
}

// A one-line summary for logs. Dead timers are listed with an "x", and the number after a target's
// slash counts its action slots, including those no longer alive.
std::string CandyGameModel::describe() const {
    std::string out = "frame " + std::to_string(frames);
    out += canTouch ? " canTouch" : "";
    out += isReshuffling ? " reshuffling" : "";
    out += playing ? " playing" : "";
    out += paused ? " paused" : "";
    out += suspended ? " window" : "";
    out += gameFinished ? " finished" : "";
    out += " gesture " + std::to_string(gesture);
    if (tutorialOn)
        out += " tutorial step " + std::to_string(stepIndex) + (overlayShowing ? " page" : "") +
               (stepActive ? " active" : "") + (continueTutorial ? " continue" : "");
    out += " timers";
    for (const auto& t : timeline.timers) out += " " + std::to_string(t.key) + (t.dead ? "x" : "");
    out += " actions";
    for (const auto& e : timeline.entries)
        out += " " + std::to_string(e.target) + "/" + std::to_string(e.slots.size());
    return out;
}
