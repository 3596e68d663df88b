#pragma once
// One attempt at a level in the swap play mode, played by the rules alone: the board as plain
// values (cells, overlays and pieces in arrays, one state per piece), the level's rules
// (CandyLevelRules), the game's random generator and every duration the rules wait on, advanced
// one 1/60 s frame at a time by step(). Nothing under it is a node, an action or a skeleton: the
// timings are the model's own timeline, counted in the same float arithmetic as the engine's
// actions, timers and armature playheads, so a model and a scene given the same content, seed
// and swaps stand alike frame for frame.
//
// The model is a value: copy it to look ahead, compare two with ==. Its content is shared by
// copies (a const object built once from the loaded tables and level), so copies are cheap and
// two models of different levels can live in one process.
//
// Not here (the scene keeps them): tools, tutorials, the pre-level gift box, windows and the
// revival. The model offers no tool and no revival; an attempt it plays ends won or lost.
#include <cstdint>
#include <memory>
#include <vector>

#include "rules/CandyLevelRules.h"
#include "rules/CandyRulesContent.h"
#include "rules/CandyRulesRandom.h"
#include "rules/CandyRulesTimeline.h"

// One board position's piece as values.
struct CandyModelPiece {
    // What the piece is doing; the scene's loose flags become one of these.
    enum class State : uint8_t {
        Idle,        // at rest on its cell
        Swapping,    // runs the swap towards its neighbour
        SwapBack,    // a swap that did not stand, on its way back
        Falling,     // falls or slides under gravity
        Landing,     // its landing animation after a fall
        Marked,      // marked for removal, its delay running
        Removing,    // its removal animation is playing
        Reshuffled,  // moving to its place in a reshuffle
    };
    int kind = -1;   // index into the content's piece kinds; -1: no piece
    int skill = 1;   // a SkillType value (SKILL_NONE = 1)
    int action = 1;  // an ActionType value (ACTION_NONE = 1)
    State state = State::Idle;
    uint32_t id = 0;     // which piece this is (a new piece gets a new id): the timeline's target
    float x = 0, y = 0;  // design-space position
    bool ignoreCheck = false;
    bool compound = false;
    int removeIndex = 0;
    int removeSkill = 1;  // the special the removal leaves behind
    int score = 0;
    int ballHits = 0;  // colour-ball removals counted on the piece

    bool empty() const { return kind < 0; }
    bool operator==(const CandyModelPiece& o) const;
    bool operator!=(const CandyModelPiece& o) const { return !(*this == o); }
};

// One board position's ground and overlay.
struct CandyModelCell {
    int kind = -1;     // index into the content's cell kinds
    int overlay = -1;  // index into the content's overlay kinds; -1: none
    bool removing = false;
    bool overlayRemoving = false;
    bool operator==(const CandyModelCell& o) const {
        return kind == o.kind && overlay == o.overlay && removing == o.removing &&
               overlayRemoving == o.overlayRemoving;
    }
    bool operator!=(const CandyModelCell& o) const { return !(*this == o); }
};

// What happened in a step, as plain values for the scene (and tests) to observe.
struct CandyModelEvent {
    enum class Type : uint8_t {
        Built,             // the board was built
        Moved,             // a swap was taken (row, col) -> (row2, col2)
        SwappedBack,       // ... and did not stand
        Fell,              // a piece started to fall from (row2, col2) to (row, col)
        Landed,            // a piece landed at (row, col)
        Marked,            // a piece was marked for removal
        Removed,           // a piece was removed (value: its kind)
        CellHit,           // a cell or overlay took a hit (value: its kind)
        BecameSpecial,     // a piece became a special (value: its SkillType)
        Spawned,           // a new piece entered at (row, col) (value: its kind)
        Scored,            // value points were scored
        ObjectiveCounted,  // objective entry `value` counted one
        Stars,             // the star count became value
        Limit,             // moves or seconds left became value
        Reshuffled,        // the board was dealt again
        Ended,             // the attempt ended (value: 1 won, 0 lost)
    };
    Type type = Type::Built;
    int row = 0, col = 0, row2 = 0, col2 = 0;
    int value = 0;
    bool operator==(const CandyModelEvent& o) const {
        return type == o.type && row == o.row && col == o.col && row2 == o.row2 && col2 == o.col2 &&
               value == o.value;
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

    // The attempt at `content`'s level, its board built with draws from `random` (the engine
    // generator's state at the moment the scene would build its board).
    CandyGameModel(std::shared_ptr<const CandyRulesContent> content, const CandyRulesRandom& random);

    // ---- input and time ---------------------------------------------------------------------------
    // One 1/60 s frame in the engine's order: input taken this frame, timeline (actions), the
    // board's and the level's per-frame updates, timers, animation playheads.
    void step();
    // A player's swap of (row, col) with (row + dRow, col + dCol), taken at the next step as the
    // scene takes a touch queued before its frame. False (nothing happens) unless takesInput()
    // and the two are neighbouring board positions whose pieces may move.
    bool swap(int row, int col, int dRow, int dCol);
    // A swap would be taken now (touch open, board settled).
    bool takesInput() const;
    // Every swap that stands, row by row, each piece with its right and then its lower neighbour.
    std::vector<Swap> legalSwaps() const;
    // Swapping these two positions fires a special combination.
    bool isCombination(int row, int col, int row2, int col2) const;

    // ---- what it stands at ------------------------------------------------------------------------
    int rows() const { return rowCount; }
    int cols() const { return colCount; }
    const CandyModelPiece& pieceAt(int row, int col) const { return pieces[col + row * colCount]; }
    const CandyModelCell& cellAt(int row, int col) const { return cells[col + row * colCount]; }
    // The piece kind's key ("A", "N" ...), "" for no piece.
    const std::string& keyAt(int row, int col) const;
    bool inMotion(int row, int col) const;
    const CandyLevelRules& rules() const { return levelRules; }
    const CandyRulesContent& content() const { return *contentRef; }
    const CandyRulesRandom& random() const { return rng; }
    long frame() const { return frames; }
    bool ended() const;
    // What the last step did.
    const std::vector<CandyModelEvent>& events() const { return stepEvents; }

    bool operator==(const CandyGameModel& o) const;
    bool operator!=(const CandyGameModel& o) const { return !(*this == o); }

private:
    // ---- the board's build (as the board layer builds it) -----------------------------------------
    void build();
    // A new piece of level code `code` ("@" a random piece, "A#B" a kind with an action) at (row, col).
    CandyModelPiece& place(int row, int col, const std::string& code);
    int drawSpawnKind();
    void drawRandomAction(CandyModelPiece& piece);
    std::vector<int> fallbackSpawnKinds() const;
    // The longer of the horizontal and vertical runs through (row, col), as the chain scans count.
    int longestRun(int row, int col) const;
    int runAlong(int row, int col, int dRow, int dCol) const;
    bool extends(const CandyModelPiece& anchor, const CandyModelPiece& next) const;
    void designPoint(int row, int col, float& x, float& y) const;

    std::shared_ptr<const CandyRulesContent> contentRef;
    CandyRulesRandom rng;
    CandyRulesTimeline timeline;
    CandyLevelRules levelRules;
    int rowCount = 0, colCount = 0;
    std::vector<CandyModelCell> cells;
    std::vector<CandyModelPiece> pieces;
    std::vector<CandyModelEvent> stepEvents;
    long frames = 0;
    uint32_t nextId = 1;
    Swap pending;
    bool hasPending = false;
};
