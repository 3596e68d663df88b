#pragma once
// One attempt at a level in the swap play mode, played by the rules alone: the board as plain
// values (cells, overlays and pieces in arrays, one state per piece), the level's rules
// (CandyLevelRules), the game's random generator and every duration the rules wait on, advanced
// one 1/60 s frame at a time by step(). Nothing under it is a node, an action or a skeleton: the
// timings are the model's own timeline (CandyRulesTimeline), counted in the same float arithmetic
// as the engine's actions, timers and armature playheads, so a model and a scene given the same
// content, seed and swaps stand alike frame for frame.
//
// The model is a value: copy it to look ahead, compare two with ==. Its content is shared by
// copies (a const object built once from the loaded tables and level), so copies are cheap and
// two models of different levels can live in one process.
//
// The level's tutorial comes with the setup (Setup::tutorial): its pages are tapped through
// (tapTutorial), its board steps keep every piece but the taught ones out of reach and hold the
// hints, as the tutorial manager does on the scene.
//
// What it plays: the opening panel, drags and swaps (taken or sent back), the chain scan,
// removals with their skeletons' timing (and the skeleton pool's reuse order, which orders their
// events), specials from runs of four and five and crossing runs, blasts, colour-ball meteors and
// special combinations, hits on cells and overlays, gravity and refill with the slide and the
// cascade counters, the reshuffle, the hint timer's draws, the collection flights, time pieces,
// the state check, the end bonus and the win or loss, and the props bar's tools (useTool). Every sound the
// scene plays is a draw of the throttle's generator when its file has played before, so the model keeps the
// throttle's played set too.
//
// It starts as the scene starts a level: the skeleton pool empty, no gift, no tutorial, the level
// layer's timers registered with the board. The places of the HUD's icons and counter (which time
// the flights and the bonus) come with the content (CandyGameModelContent::ofLevel).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/CandyLevelRules.h"
#include "rules/CandyRulesContent.h"
#include "rules/CandyRulesRandom.h"
#include "rules/CandyRulesTimeline.h"
#include "rules/CandyRulesTutorial.h"

// One piece as values.
struct CandyModelPiece {
    // Where the piece is in its life; the scene's "marked" and "removing" flags together.
    enum class State : uint8_t {
        Idle,            // on the board, nothing pending
        Marked,          // marked for removal, its removal not started
        Removing,        // its removal runs (delay, animation or meteor)
        MarkedRemoving,  // both: a removal running that has been marked again
    };
    uint32_t id = 0;  // which piece this is (a new piece gets a new id): the timeline's target
    int kind = -1;    // index into the content's piece kinds
    int skill = 1;    // a SkillType value (SKILL_NONE = 1)
    int action = 1;   // an ActionType value (ACTION_NONE = 1)
    State state = State::Idle;
    bool falling = false;  // falls under gravity, its landing included
    int row = 0, col = 0;
    float x = 0, y = 0;  // design-space position
    bool ignoreCheck = false, usedSkill = false, removedByKill = false, compound = false, finished = false;
    int removeNum = 0, removeNumType = 0, removeCount = 0, removeIndex = 0, score = 0, meteorHit = 0;
    int removeSkill = 1;  // the special its removal leaves behind
    int skeleton = -1;    // its skeleton in the model's pool, -1 for none
    bool enabled = true;  // the player may touch it (a tutorial step keeps hands off the others)

    bool marked() const { return state == State::Marked || state == State::MarkedRemoving; }
    bool removing() const { return state == State::Removing || state == State::MarkedRemoving; }
    void setMarked(bool on);
    void setRemoving(bool on);
    bool operator==(const CandyModelPiece& o) const;
    bool operator!=(const CandyModelPiece& o) const { return !(*this == o); }
};

// One board position's ground and overlay.
struct CandyModelCell {
    int kind = -1;     // index into the content's cell kinds
    int overlay = -1;  // index into the content's overlay kinds; -1: none
    bool removing = false;
    bool overlayRemoving = false;
    bool hitOff = false;  // a removed cell that turns into nothing stays, hidden, and takes no hits
    int skeleton = -1, overlaySkeleton = -1;
    bool operator==(const CandyModelCell& o) const {
        return kind == o.kind && overlay == o.overlay && removing == o.removing &&
               overlayRemoving == o.overlayRemoving && hitOff == o.hitOff && skeleton == o.skeleton &&
               overlaySkeleton == o.overlaySkeleton;
    }
    bool operator!=(const CandyModelCell& o) const { return !(*this == o); }
};

// What happened in a step, as plain values for the scene (and tests) to observe.
struct CandyModelEvent {
    enum class Type : uint8_t {
        Moved,             // a swap was taken (row, col) -> (row2, col2)
        SwappedBack,       // ... and did not stand
        Fell,              // a piece started to fall to (row, col)
        Landed,            // a piece landed at (row, col)
        Marked,            // a piece's removal was started (value: its delay in tenths)
        Removed,           // a piece was removed (value: its kind)
        BecameSpecial,     // a piece became a special (value: its SkillType)
        Spawned,           // a new piece entered at (row, col) (value: its kind)
        Scored,            // value points were scored (col 1: a bonus award); the meter: row2 bit 0 it
                           // shows x, bits 1 and 2 the first and second marks show, col2 the
                           // star it lights (0: none)
        ObjectiveCounted,  // objective entry `value` counted one
        Stars,             // the star count became value
        Limit,             // moves or seconds left became value (row2 1: the counter pulses)
        Ended,             // the attempt ended (value: 1 won, 0 lost; row2: on a loss that offers
                           // a revival, the draw (0 to 99) that says whether it comes by video)
        TutorialStep,      // the tutorial went to step `value` (1 the first), 0: it ended
        TutorialPage,      // the tutorial's page overlay turned to its page `value` (1 the first)
        // What a drawing of the game shows and plays, where the rules decide it.
        Sound,           // sound key `value` (the content's soundKeys) plays; gap: the throttle's
                         // gap drawn for it in ms, -1 when it had not played before (no draw)
        Animated,        // piece `id`'s skeleton plays its kind's movement `value` (a Movement)
        RemovalStarted,  // piece `id`'s removal shows at (x, y) (value: its kind; row2 1: the
                         // meteor's removal, played on the piece itself)
        Effect,          // a one-off effect `effect` at (x, y) (to (x2, y2)), after `delay`, for
                         // `duration` seconds (value: what the effect names: an entry, a kind)
        ScorePopup,      // value points pop up at piece `id`'s (x, y) (row2 1: a bonus award;
                         // col2: the piece's kind, -1 for none)
        ToolUsed,        // tool `value` (a ToolKind) was dropped on (row, col) and one of its stock
                         // spent (row2: what is left); the scene writes the profile's count
    };
    // The piece movements the rules play (their names: the kind's animation name + suffix).
    enum Movement : int { Static, MoveDown, MoveEnd, SelectMe, Removing, Remove, Remove2, OtherMovement };
    enum class EffectKind : uint8_t {
        None,
        BlastH,       // a row's light at (row, col)
        BlastV,       // a column's
        BlastHV,      // both
        BlastX,       // the diagonals'
        BlastBomb,    // a bomb's
        BombAction,   // a bomb carried by a piece goes off at (x, y)
        TimeAction,   // a time piece's clock opens on piece `id`
        Meteor,       // a colour meteor flies from (x, y) to piece `id` at (x2, y2)
        MeteorHit,    // ... and bursts on piece `id`
        BallsBoom,    // two colour balls meet at (x, y)
        PieceFlight,  // a copy of piece kind `value` flies to its icon: objective entry row2
        CellFlight,   // a copy of cell kind `value` flies to its icon: objective entry row2
        TimeBubble,   // a time bubble flies to the counter
        BonusMeteor,  // end bonus meteor `value` of row2 from the counter to piece `id`
        Hint,         // piece `id` swells and shrinks back, `duration` each way: a hinted move
    };
    Type type = Type::Moved;
    EffectKind effect = EffectKind::None;
    int row = 0, col = 0, row2 = 0, col2 = 0;
    int value = 0;
    int gap = -1;
    uint32_t id = 0;  // the piece a piece's event is about (0: none)
    long frame = 0;   // the step it happened in (the model's frame() before that step)
    // It happened in the step's last phase, the skeletons' playheads (a movement's end or frame
    // event): a movement it starts first moves in the next step.
    bool late = false;
    float x = 0, y = 0, x2 = 0, y2 = 0;  // design-space points
    float delay = 0, duration = 0;       // seconds
    bool operator==(const CandyModelEvent& o) const {
        return type == o.type && effect == o.effect && row == o.row && col == o.col && row2 == o.row2 &&
               col2 == o.col2 && value == o.value && gap == o.gap && id == o.id && frame == o.frame &&
               late == o.late && x == o.x && y == o.y && x2 == o.x2 && y2 == o.y2 && delay == o.delay &&
               duration == o.duration;
    }
};

class CandyGameModel {
public:
    struct Swap {
        int row = 0, col = 0;    // the piece that is dragged
        int dRow = 0, dCol = 0;  // towards its neighbour: (0, 1) right or (1, 0) down
        bool operator==(const Swap& o) const {
            return row == o.row && col == o.col && dRow == o.dRow && dCol == o.dCol;
        }
    };
    static constexpr float kFrame = 1.0f / 60.0f;

    // What the pre-level gift box handed out: specials on pieces of one colour as they join the
    // board (those of the first board first), or colour balls on random positions of it.
    struct Gift {
        int colour = -1;  // the pieces' colour: 0 to 5 for "A" to "F"; -1: no gift
        int kind = 0;     // a GiftKind value (row, column, diagonal special or colour ball)
        int count = 0;    // how many
        bool operator==(const Gift& o) const {
            return colour == o.colour && kind == o.kind && count == o.count;
        }
    };
    // What the attempt starts with besides the level: its tutorial and the gift box's gift (none
    // by default).
    struct Setup {
        CandyRulesTutorial tutorial;
        Gift gift;
        // The player's stock of each tool, by ToolKind (index 0 unused), as the profile holds it
        // when the attempt starts.
        int tools[5] = {0, 0, 0, 0, 0};
    };

    // The attempt at `content`'s level, its board built with draws from `random` (the engine
    // generator's state at the moment the scene would build its board).
    CandyGameModel(std::shared_ptr<const CandyRulesContent> content, const CandyRulesRandom& random);
    CandyGameModel(std::shared_ptr<const CandyRulesContent> content, const CandyRulesRandom& random,
                   const Setup& setup);

    // ---- input and time ---------------------------------------------------------------------------
    // One 1/60 s frame in the engine's order: input, actions, the board's and the level's
    // per-frame step, timers, animation playheads.
    void step();
    // A player's drag of (row, col) onto (row + dRow, col + dCol): the finger goes down in the
    // next step, reaches the neighbour in the one after (where the swap is made) and lifts in the
    // third, as a touch does on the scene. False (nothing happens) unless takesInput() and the
    // two are neighbouring board positions.
    bool swap(int row, int col, int dRow, int dCol);
    // A swap would be taken now (touch open, board settled, the attempt playing). While a
    // tutorial page shows, the page takes the drag's touch instead (it turns a page).
    bool takesInput() const;

    // ---- the tools (CandyGameModelTools.cpp) --------------------------------------------------------
    // A tool (a ToolKind) dragged from the props bar and dropped on (row, col): the finger goes
    // down on its button in the next step and lifts over the position in the one after, where the
    // tool is used on the piece there (one of its stock spent, a ToolUsed event) and the board is
    // busy until its effect has played. A drop on no piece, or on one that cannot become a special,
    // uses nothing. False (nothing happens) unless takesInput(), the tutorial has ended and one of
    // the tool is left, as the scene's props bar takes the touch only then.
    bool useTool(int kind, int row, int col);
    // The player's stock of a tool now.
    int toolsLeft(int kind) const { return kind >= 1 && kind <= 4 ? toolStock[kind] : 0; }
    // A tool's effect is playing: the board takes no touch.
    bool toolBusy() const { return toolInUse != 0; }

    // ---- the revival --------------------------------------------------------------------------------
    // The revival the lost attempt offers, taken (the revival window's button): three more moves
    // on a move level, five more seconds with the clock running again on a time level; touches,
    // the state check and whatever the lose step paused resume. Acts at once, as the button's
    // touch does at the start of the next frame. False unless a revival is offered.
    bool revive();
    // The offered revival turned down (the revival window closed without it): the attempt is
    // lost for good. False unless a revival is offered.
    bool declineRevival();

    // ---- windows over the level ---------------------------------------------------------------------
    // What opens the pause window: the HUD's pause button (declined while the opening panel shows,
    // until a tutorial's script has ended, and once the objective is met) or the back key
    // (declined before the opening panel has closed and while a tutorial forbids pausing).
    enum class PauseBy : uint8_t { Button, BackKey };
    // The pause window opened, with the button's click: the level's timers, the play mode's and
    // the board's step stand still and touches go to the window; pieces already moving finish
    // their movements and skeletons play on, as on the scene. Acts at once. False (nothing
    // happens) where the scene declines it, while a window is over the level (a tutorial page, an
    // end window, the pause window itself), and while a touch is in flight.
    bool pause(PauseBy by = PauseBy::Button);
    // The pause window's resume, pressed and the window gone: its click, and the level goes on
    // where it stood. Acts at once. False unless pause() paused it.
    bool resume();
    // The pause window is over the level.
    bool windowPaused() const { return suspended; }

    // ---- the tutorial -------------------------------------------------------------------------------
    // A tap on the tutorial's page overlay: the finger goes down in the next step (turning the
    // page, or closing the last one and going on with the script) and lifts in the one after.
    // False (nothing happens) unless a page shows.
    bool tapTutorial();
    // A tap on the skip button of a board step: down in the next step, up (where the button
    // acts) in the one after. The rest of the script is left out. False unless a board step runs.
    bool skipTutorial();
    // The script has ended (or was skipped, or the level has none): hints, tools and pausing
    // are open again.
    bool tutorialEnded() const;
    bool tutorialPageShowing() const { return overlayShowing; }
    // The script's step being played (1 the first; 0 before the first).
    int tutorialStep() const { return stepIndex; }
    // The swap the running board step teaches; false when none runs.
    bool taughtSwap(Swap& out) const;
    // The level may be paused now (a tutorial keeps it from pausing until its script ends).
    bool pauseAllowed() const;
    // Every swap that stands, row by row, each piece with its right and then its lower neighbour.
    std::vector<Swap> legalSwaps() const;
    // Swapping these two positions fires a special combination.
    bool isCombination(int row, int col, int row2, int col2) const;

    // ---- what it stands at ------------------------------------------------------------------------
    int rows() const { return rowCount; }
    int cols() const { return colCount; }
    // The piece at a position; an empty piece (kind -1) where there is none.
    const CandyModelPiece& pieceAt(int row, int col) const;
    // A live piece by its id (on the board or finishing its removal), null once it is gone.
    const CandyModelPiece* piece(uint32_t id) const;
    const CandyModelCell& cellAt(int row, int col) const { return cells[col + row * colCount]; }
    // The piece kind's key ("A", "N" ...), "" for no piece.
    const std::string& keyAt(int row, int col) const;
    // The piece runs a movement (swap, swap back, fall) or falls.
    bool inMotion(int row, int col) const;
    const CandyLevelRules& rules() const { return levelRules; }
    const CandyRulesContent& content() const { return *contentRef; }
    const CandyRulesRandom& random() const { return rng; }
    long frame() const { return frames; }
    // The opening panel has closed and the board takes its steps.
    bool started() const { return playing; }
    bool ended() const;
    // The play mode's flags in a line, for a reader chasing a difference.
    std::string describe() const;
    // What the last step did.
    const std::vector<CandyModelEvent>& events() const { return stepEvents; }

    bool operator==(const CandyGameModel& o) const;
    bool operator!=(const CandyGameModel& o) const { return !(*this == o); }

    // ---- for bots looking ahead (CandyGameModelLook.cpp) ------------------------------------------
    // Draws from now on as a generator seeded with `seed` (a playout reseeded as a forked run is).
    void reseed(long seed) { rng = CandyRulesRandom::seeded(seed); }
    // Draws from now on continue from `state` (a drawing that drew from the game's generator
    // while the attempt stood still, its windows, hands the generator back).
    void continueRandom(const CandyRulesRandom& state) { rng = state; }
    // Sound `key` has played meanwhile (its next play draws the throttle's gap).
    void heardSound(const std::string& key);
    // The board alone would take a touch (at rest, nothing marked, no reshuffle), whatever the
    // attempt's limit and the level's touch switch say: where a fed swap has played out.
    bool boardTakesTouch() const;
    // Runs `look` with (row, col) and (row + dRow, col + dCol) exchanged as the swap check
    // exchanges them, then puts them back; nothing happens unless both hold a piece.
    void withExchanged(const Swap& swap, const std::function<void()>& look) const;
    // The play mode's runs through the piece `id` where it stands now: along its row, along its
    // column, and the crossing shape (its pieces in `out`, its centre returned; 0: none).
    void chainAlongRow(uint32_t id, std::vector<uint32_t>& out) const;
    void chainAlongColumn(uint32_t id, std::vector<uint32_t>& out) const;
    uint32_t chainCrossing(uint32_t id, std::vector<uint32_t>& out) const;

    // The timeline's host: carries out what comes due (public for the timeline's templates).
    struct Host;
    friend struct Host;

private:
    // One skeleton of the scene's pool of piece skeletons: reused by the next piece of its
    // armature once its animation has ended, and kept in creation order, which is the order the
    // engine steps armature playheads (and so fires their events) in.
    struct Skeleton {
        int armature = -1;  // index into armatureNames
        uint32_t created = 0;
        bool inUse = false;
        // The playhead.
        const CandyRulesContent::Movement* movement = nullptr;
        double frame = 0;
        bool playing = false, loop = false, includeStart = false, playedInLate = false;
        uint32_t removalOf = 0;   // the piece whose removal waits on this playhead (0: none)
        int cellRemoval = -1;     // the position whose cell waits on its movement's end
        int cellRecovery = -1;    // ... whose cell turns plain at its movement's end
        int overlayRemoval = -1;  // ... whose overlay waits on a frame event
        bool listed = false;      // in stepList (bookkeeping, not compared)
        bool operator==(const Skeleton& o) const;
    };

    // ---- the board's build (as the board layer builds it) -----------------------------------------
    void build();
    // A new piece of level code `code` ("@" a random piece, "A#B" a kind with an action) at (row, col).
    CandyModelPiece& place(int row, int col, const std::string& code, bool withAction = true);
    int drawSpawnKind();
    void drawRandomAction(CandyModelPiece& piece);
    std::vector<int> fallbackSpawnKinds() const;
    std::vector<int> plainColourKinds() const;
    void designPoint(int row, int col, float& x, float& y) const;
    float cellSize() const;

    // ---- pieces ---------------------------------------------------------------------------------------
    // Asked many times a frame by every scan of the board: defined here so they are inlined.
    // A piece's id names its slot in the store and, above that, which placement it was, so an id
    // of a piece that has gone never finds the piece that took its slot.
    CandyModelPiece* byId(uint32_t id) {
        if (id < CandyRulesTimeline::kFirstPiece || (id & kHolderBit)) return nullptr;
        const uint32_t slot = (id - CandyRulesTimeline::kFirstPiece) % kSlots;
        if (slot >= store.size() || store[slot].id != id) return nullptr;
        return &store[slot];
    }
    const CandyModelPiece* byId(uint32_t id) const { return const_cast<CandyGameModel*>(this)->byId(id); }
    CandyModelPiece* at(int row, int col) {
        if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return nullptr;
        return byId(matrix[col + row * colCount]);
    }
    const CandyModelPiece* at(int row, int col) const {
        return const_cast<CandyGameModel*>(this)->at(row, col);
    }
    // byId, or a piece already off the board that a pending removal callback still holds (the
    // scene's callbacks keep their piece alive and act on it).
    CandyModelPiece* pieceOrGone(uint32_t id);
    // Targets of the timeline that are no pieces (flights, meteors, bubbles).
    static constexpr uint32_t kHolderBit = 0x80000000u;
    static constexpr uint32_t kSlots = 1024;
    uint32_t holderId() { return kHolderBit | nextHolder++; }
    void setAt(int row, int col, uint32_t id);
    // Every change that can leave a piece on the board marked and not yet removing goes through
    // these (or setAt), so removeDue skips its board scan while nothing of that kind happened.
    // They and every other change of what the chain scan reads (a piece's state, its place, an
    // ignore mark set) count in boardVersion, so a board unchanged since its last quiet scan is
    // not read again.
    void markPiece(CandyModelPiece& p) {
        p.setMarked(true);
        dueMaybe = true;
        ++boardVersion;
    }
    void unremovePiece(CandyModelPiece& p) {
        p.setRemoving(false);
        dueMaybe = true;
        ++boardVersion;
    }
    void unmarkPiece(CandyModelPiece& p) {
        p.setMarked(false);
        ++boardVersion;
    }
    void startRemoving(CandyModelPiece& p) {
        p.setRemoving(true);
        ++boardVersion;
    }
    void ignorePiece(CandyModelPiece& p) {
        p.ignoreCheck = true;
        ++boardVersion;
    }
    void dropPiece(uint32_t id);
    const CandyRulesContent::PieceKind& kindOf(const CandyModelPiece& p) const {
        return contentRef->pieceKinds[p.kind];
    }
    bool canMove(const CandyModelPiece* p) const;
    bool canSwapPiece(const CandyModelPiece* p) const;
    bool movesPiece(const CandyModelPiece* p) const;  // runs the move-tagged movement
    bool anyPiece(bool motion, bool markedOrRemoving) const;
    bool anyMovingOnBoard() const;  // a piece on the board runs its move-tagged movement
    bool anyCellOrOverlayRemoving() const;
    bool anyMotion() const;

    // ---- skeletons ------------------------------------------------------------------------------------
    int takeSkeleton(int kind);
    int makeSkeleton(const std::string& armature);
    bool play(int skeleton, const std::string& movement);
    void makeCell(int index, int kind);
    void makeOverlay(int index, int kind);
    bool effectGrid(const CandyModelPiece& p);
    void removeOverlay(int index);
    void overlayRemoved(int index);
    void removeCell(int index);
    void cellRemoved(int index);
    void cellRecovered(int index);
    void recoverCells();
    void flyPiece(const CandyModelPiece& p, int entry);
    void flyCell(int index, int entry);
    void flightLanded(bool cell, int entry, int skeleton);
    void addTime();
    // The end bonus.
    void showShock();
    void collectCandidates(bool bonusTargets);
    void gameOverAddSkill(int n);
    uint32_t createShock();
    void bonusLanded(uint32_t id);
    void autoRemoveExistingSkill();
    void explodeResting(CandyModelPiece& p);
    void gameWin();
    bool playSkeleton(CandyModelPiece& p, const std::string& suffix);
    void stopSkeleton(int skeleton);
    void releaseSkeleton(int skeleton);
    void settleSkeletons();
    void stepPlayheads();
    void listForStep(int s);
    void selectMe(CandyModelPiece& p);
    void changeSkill(CandyModelPiece& p, int skill);
    void useAction(CandyModelPiece& p);

    // ---- the tools (CandyGameModelTools.cpp) -------------------------------------------------------
    void toolInput();
    void dropTool();
    void toolStrike(int kind, uint32_t id);
    void toolPiece(int kind, uint32_t id);
    void toolLanded(uint32_t bottle, uint32_t id);
    void toolKill(uint32_t bottle, uint32_t id);
    // A tool's skeleton: `then` comes due when its movement ends (on the next frame without it).
    void playToolSkeleton(const std::string& armature, const std::string& movement,
                          const CandyRulesCall& then);
    void stepToolPlayheads();

    // ---- the gift box (CandyGameModelGift.cpp) -----------------------------------------------------
    // The colour balls' positions, drawn before the first board's pieces are placed.
    std::vector<int> drawGiftBalls();
    // The code a first board's position takes: a colour ball where one was drawn.
    std::string giftCode(int index, const std::string& code, const std::vector<int>& ballSlots);
    // The first board's pieces of the gift's colour take its specials; what is left goes to new ones.
    void placeGiftSpecials();
    // A piece joining the board takes a pending special of the gift's colour.
    void applyGift(CandyModelPiece& p);
    int giftSkill() const;

    // ---- the tutorial -------------------------------------------------------------------------------
    void doTutorial();
    void endTutorial();
    void disableForStep(const CandyRulesTutorial::Step& step);
    void resetTutorialSetting();
    void overlayTap();
    void gameMoved();

    // ---- sounds ---------------------------------------------------------------------------------------
    // A sound effect: a draw of the generator when it has played before, as the throttle draws.
    void sound(const std::string& key);

    // ---- play -----------------------------------------------------------------------------------------
    void input();
    void swapPieces();
    void exchange(CandyModelPiece& a, CandyModelPiece& b);
    bool exchangeFormsChain(int r1, int c1, int r2, int c2) const;
    bool swapStands(int r1, int c1, int r2, int c2) const;
    static bool combination(const CandyRulesContent& c, const CandyModelPiece* a, const CandyModelPiece* b);
    void frameStep();
    void playModeUpdate();
    void checkAndRemoveChain();
    void removeDue();
    bool extends(const CandyModelPiece& anchor, const CandyModelPiece* next) const;
    int runLength(const CandyModelPiece& p, int dRow, int dCol) const;
    void rowChain(const CandyModelPiece& p, std::vector<uint32_t>& out) const;  // vertical run
    void colChain(const CandyModelPiece& p, std::vector<uint32_t>& out) const;  // horizontal run
    void colAndRowChain(const CandyModelPiece& p, std::vector<uint32_t>& out, uint32_t& centre) const;
    std::vector<uint32_t> fullExtent(const std::vector<uint32_t>& best) const;
    void markRemove(CandyModelPiece& p, int index);
    void createSkill(const std::vector<uint32_t>& best);
    void disposeFunction(CandyModelPiece& anchor, const std::vector<uint32_t>& best);
    void checkObj(uint32_t id, int skill);
    void removeObj(CandyModelPiece& p, int skill);
    void removeObjAction(uint32_t id);
    bool useExplodeObj(CandyModelPiece& p);
    void checkSkill(CandyModelPiece& p, int direction);
    void endOfRemoval(uint32_t id);
    // Specials and their combinations.
    void useSkill(CandyModelPiece& p, int direction);
    bool isBlastable(const CandyModelPiece* q) const;
    void startBlast(int row, int col, const char* kind);
    void blastLine(int row, int col, int dRow, int dCol, int centreRow, int centreCol, int hitLine,
                   int turnInto);
    void explodeH(int row, int col);
    void explodeV(int row, int col);
    void explodeHV(int row, int col);
    void explodeX(int row, int col);
    void explodeBomb(int row, int col, int radius);
    void removeHomochromy(uint32_t trigger, uint32_t ball);
    void removeAll(uint32_t ballA, uint32_t ballB);
    void removeCallback(uint32_t id);
    void laterRemoveCallback(uint32_t id);
    void meteorLanded(uint32_t id);
    void swapSkillEnd(uint32_t a, uint32_t b);
    void placeReplacement(const CandyModelPiece& old, const std::string& code, int skill);
    void pieceRemoved(const CandyModelPiece& p);
    void scoreStep(int value, bool bonus, const CandyModelPiece* at = nullptr);
    bool findMove(bool hint, std::vector<uint32_t>* pieces) const;
    void checkStalemate();
    // The reshuffle of a board without a move.
    std::vector<uint32_t> shuffleCandidates() const;
    void upStalemate();
    bool shrink();
    void giveUp();
    bool deal();
    void redistribute();
    void redrawPoolKinds();
    bool anyRun() const;
    bool buildMove();
    void growBack(uint32_t id, bool ends);
    void noMovePossible();
    void tips();

    // ---- gravity --------------------------------------------------------------------------------------
    void checkMove();
    void fillVacancies();
    void fillExistingByCol(int col);
    void fillExisting();
    void fillByCol(int col);
    bool moveDown(int row, int col, int dCol);
    bool slide(int row, int col, int dCol, bool thenCompactOwnColumn);
    void checkNearby();
    void fillByNearby(int row, int col);
    void createAndDrop(int k, int row, int col);
    void dropTo(CandyModelPiece& p, int row, int col, bool diagonal, const float* designStartY);
    bool isNullGrid(int row, int col) const;
    bool isCanMoveDown(int row, int col) const;
    bool hasSideFill(int row, int col) const;
    bool isEmptyCell(int row, int col) const;
    bool wouldFormRun(int row, int col, int kind) const;
    bool touchesSameColour(int row, int col, int kind) const;
    int runFreeSpawnKind(int row, int col);
    int coin() { return (int)(rng.random01() * 1000.0); }

    // ---- the level --------------------------------------------------------------------------------
    void introEnd();
    void stateCheck(float dt);
    void clockStep(float dt);
    void drawTick(const CandyLevelRules::Tick& tick);
    void completed();
    void gameLose();
    void followTimers();
    CandyModelEvent& event(CandyModelEvent::Type type, int row, int col, int value = 0, int row2 = 0,
                           int col2 = 0);
    // An event about piece p (its id, place and design point).
    CandyModelEvent& pieceEvent(CandyModelEvent::Type type, const CandyModelPiece& p, int value = 0);
    CandyModelEvent& effect(CandyModelEvent::EffectKind kind, int row, int col);

    std::shared_ptr<const CandyRulesContent> contentRef;
    CandyRulesRandom rng;
    CandyRulesTimeline timeline;
    CandyLevelRules levelRules;
    int rowCount = 0, colCount = 0;
    std::vector<CandyModelCell> cells;
    std::vector<uint32_t> matrix;        // piece ids by position (0: none)
    std::vector<CandyModelPiece> store;  // slots of the live pieces, on the board or finishing their removal
    std::vector<CandyModelPiece> gone;   // pieces dropped from the store that a pending callback names
    std::vector<Skeleton> skeletons;     // the pool, by index
    std::vector<int> poolOrder;          // the pool's list of skeletons, in its order
    std::vector<int> poolWaiting;        // skeletons handed back, free once their animation ends
    std::vector<std::string> armatureNames;
    // The content's movements a piece's skeleton has looked up (an armature's name never changes
    // once it has an index, so the answer holds for the attempt and its copies).
    struct MovementLookup {
        int armature, kind, movement;
        const CandyRulesContent::Movement* found;
    };
    std::vector<MovementLookup> movementLookups;
    std::vector<bool> played;  // sounds played so far, by the content's sound id
    std::vector<CandyModelEvent> stepEvents;
    std::vector<int> playheadScratch;  // the playheads a frame steps (kept for its capacity)
    // Skeletons that may need their playhead stepped: each one started since it was last found
    // stopped (or looping with nothing waiting), so a frame steps no scan of the whole pool.
    std::vector<int> stepList;
    std::vector<int> startedInLate;  // skeletons started while the playheads step (marked so)
    long frames = 0;
    uint32_t nextId = 0;      // placements so far
    uint32_t nextHolder = 1;  // holders so far
    uint32_t nextSkeleton = 1;

    // the play mode
    bool canTouch = false, isBusy = true, isTouching = false, isReshuffling = false;
    uint32_t firstObj = 0, secondObj = 0;
    // What the chain scan read of the board, and what it read at the last scan without a line.
    std::vector<uint64_t> scanKey, quietScanKey;
    uint64_t boardVersion = 1, quietVersion = 0;  // quietVersion: boardVersion at the last quiet scan
    bool dueMaybe = true;
    // A cell or overlay may be removing (false: the last look found none, and none started since).
    mutable bool cellsMaybeRemoving =
        true;  // a piece may be due for removeDue (false: its last scan left none)
    // the touch being played: 0 none, 1 down next step, 2 move next step, 3 lift next step
    int gesture = 0;
    Swap pending;
    // gravity
    bool leftToRight = true, createdLastPass = false, removalSinceRefill = false;
    float speedFactor = 2.0f;
    int refillWaves = 0, removalWaves = 0;
    // the level
    bool playing = false, takesTouches = true, gameFinished = false, gameCompleted = false;
    bool paused = false;     // the lose or win step paused the level's timers and the board's step
    bool suspended = false;  // the pause window did (pause() until resume())
    bool updateRegistered = false;
    unsigned long updateAddedStep = 0;
    bool inLateStep = false;
    // the reshuffle
    std::vector<uint32_t> shufflePool;
    bool gaveUp = false, swapStanding = false;
    // the end bonus
    std::vector<uint32_t> bonusCandidates;
    int bonusPending = 0;
    // the gift: what is left of it, it is still being handed out, and its specials go to the
    // pieces that join the board (once the first board has taken its own)
    Gift gift;
    bool giftOn = false, giftLater = false;
    // the tutorial, as the tutorial manager holds it
    std::shared_ptr<const CandyRulesTutorial> tutorial;
    bool tutorialOn = false, continueTutorial = true, timeToTutorial = false, stepActive = false,
         overlayShowing = false, overlayLastPage = true, stepCannotBeShown = false, tutorialPause = true;
    int stepIndex = 0, overlayPagesLeft = 0;
    std::vector<std::pair<int, int>> swapCells;
    // a tap on the page overlay (1 down next step, 2 up next step) or on the skip button (3, 4)
    int tutorialGesture = 0;
    // the tools: the stock by ToolKind, the drag being played (1 down next step, 2 lift next step)
    // with its tool and drop position, and the tool whose effect plays (0: none)
    int toolStock[5] = {0, 0, 0, 0, 0};
    int toolGesture = 0, toolKind = 0, toolRow = 0, toolCol = 0;
    int toolInUse = 0;
    uint32_t toolTarget = 0;  // the piece the board holds for the tool's next step
    // The bottles that still stand on the board (by number): the first piece one's meteors take
    // removes it and frees the board.
    std::vector<uint32_t> bottlesShown;
    uint32_t bottlesUsed = 0;
    // The playheads of the tools' skeletons, after the pool's in the engine's order.
    struct ToolPlayhead {
        const CandyRulesContent::Movement* movement = nullptr;
        double frame = 0;
        CandyRulesCall then;
        bool operator==(const ToolPlayhead& o) const {
            return movement == o.movement && frame == o.frame && then == o.then;
        }
    };
    std::vector<ToolPlayhead> toolPlayheads;
};
