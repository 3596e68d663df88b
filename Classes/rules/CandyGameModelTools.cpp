// The props bar's tools as the board layer plays them: the drag from a button (its touch claimed
// by the play mode first, then declined while a tool plays, a tutorial runs or none is left), the
// drop on a piece, and each tool's timed effect, up to the point where its pieces go to the play
// mode for removal.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/CandyConfigData.h"
#include "rules/CandyGameModel.h"
#include "rules/CandyGameModelConstants.h"

using namespace CandyGameModelConstants;
using Part = CandyRulesTimeline::Part;

namespace {
// The hammer's strike comes this long after the drop, whatever its skeleton shows.
constexpr float kHammerDelay = 0.9f;
// The shovel takes its row's pieces this far apart, left to right.
constexpr float kShovelStep = 0.1f;
// A bottle's meteor flies this many design points a second from the screen's middle to its piece,
// bursts for a fifth of its flight and takes the piece this long after.
constexpr float kMeteorSpeed = 400;
constexpr float kMeteorBurst = 0.6f;

CandyRulesCall toolCall(CandyRulesCall::Kind kind, int tool, uint32_t id) {
    CandyRulesCall c;
    c.kind = kind;
    c.id = id;
    c.a = (uint32_t)tool;
    return c;
}
}  // namespace

bool CandyGameModel::useTool(int kind, int row, int col) {
    if (kind < TOOL_HAMMER || kind > TOOL_BOTTLE) return false;
    if (gesture != 0 || toolGesture != 0 || tutorialGesture != 0) return false;
    if (!takesInput() || !tutorialEnded()) return false;
    if (toolStock[kind] < 1) return false;
    if (row < 0 || col < 0 || row >= rowCount || col >= colCount) return false;
    toolKind = kind;
    toolRow = row;
    toolCol = col;
    toolGesture = 1;
    return true;
}

void CandyGameModel::toolInput() {
    const int phase = toolGesture;
    toolGesture = phase == 2 ? 0 : phase + 1;
    if (phase == 1) {
        // The finger goes down on the tool's button: the play mode takes the touch first (no
        // piece under it), then the bar's button is picked up.
        bool claimed = playing && takesTouches;
        if (levelRules.getLevelType() == LEVEL_MOVES && levelRules.movesLeft < 1) claimed = false;
        if (levelRules.secondsLeft < 1 && levelRules.movesLeft < 1) claimed = false;
        if (claimed) {
            firstObj = secondObj = 0;
            if (canTouch) isTouching = true;
            claimed = canTouch;
        }
        if (!claimed || !tutorialEnded() || toolInUse || toolStock[toolKind] < 1) toolGesture = 0;
        return;
    }
    // The finger lifts over the board: the tool drops there, then the play mode sees the lift.
    dropTool();
    isTouching = false;
}

void CandyGameModel::dropTool() {
    if (toolInUse) return;
    CandyModelPiece* p = at(toolRow, toolCol);
    if (!p || !kindOf(*p).canBecomeSpecial) return;
    const int kind = toolKind;
    toolInUse = kind;
    --toolStock[kind];
    event(CandyModelEvent::Type::ToolUsed, toolRow, toolCol, kind, toolStock[kind]).id = p->id;
    const CandyRulesCall::Kind strike = CandyRulesCall::Kind::ToolStrike;
    if (kind == TOOL_HAMMER) {
        sound("prop1");
        timeline.run(CandyRulesTimeline::kToolBoard, -1,
                     {Part::interval(kHammerDelay), Part::callOf(toolCall(strike, kind, p->id))});
    } else if (kind == TOOL_SHOVEL) {
        // The shovel starts at the row's first piece, whichever piece it was dropped on.
        const CandyModelPiece* first = nullptr;
        for (int c = 0; c < colCount && !first; ++c) first = at(toolRow, c);
        toolTarget = first ? first->id : p->id;
        sound("prop2");
        playToolSkeleton("fx_daoju_chanzi", "fx_daoju_chanzi_Remove", toolCall(strike, kind, toolTarget));
    } else if (kind == TOOL_MISSILE) {
        sound("prop3");
        toolTarget = p->id;
        playToolSkeleton("fx_daoju_daodan", "fx_daoju_daodan_Remove", toolCall(strike, kind, toolTarget));
        // Its trail's skeleton plays too, with nothing waiting on it.
        sound("prop3");
    } else if (kind == TOOL_BOTTLE) {
        sound("prop4");
        toolTarget = p->id;
        playToolSkeleton("fx_daoju_pingzi", "fx_daoju_pingzi_Remove", toolCall(strike, kind, toolTarget));
    }
}

void CandyGameModel::toolStrike(int kind, uint32_t id) {
    if (kind == TOOL_HAMMER) {
        // The scene's callback holds its piece: it goes to the play mode even if it has moved.
        if (CandyModelPiece* p = pieceOrGone(id)) useExplodeObj(*p);
        toolInUse = 0;
    } else if (kind == TOOL_MISSILE) {
        // The column the target stands in now, top to bottom.
        if (const CandyModelPiece* target = pieceOrGone(id)) {
            const int c = target->col;
            for (int r = 0; r < rowCount; ++r)
                if (CandyModelPiece* q = at(r, c)) {
                    q->removedByKill = true;
                    useExplodeObj(*q);
                }
        }
        toolInUse = 0;
    } else if (kind == TOOL_SHOVEL) {
        const CandyModelPiece* target = pieceOrGone(id);
        if (!target) {
            toolInUse = 0;
            return;
        }
        const int row = target->row, startCol = target->col;
        const int count = rowCount * colCount;
        bool any = false;
        const CandyModelPiece* p = target;
        while (p) {
            if (p->row != row) break;
            CandyModelPiece& victim = *pieceOrGone(p->id);
            victim.removedByKill = true;
            const float delay = (float)(p->col - startCol + 1) * kShovelStep;
            timeline.run(CandyRulesTimeline::kToolBoard, -1,
                         {Part::interval(delay),
                          Part::callOf(toolCall(CandyRulesCall::Kind::ToolPiece, kind, p->id))});
            any = true;
            // On to the next piece of the row, over gaps; a gap at the row's end may reach into
            // the next row, where the walk stops.
            const int index = p->col + p->row * colCount;
            const int next = index + 1;
            if (next >= count) break;
            const CandyModelPiece* n = at(next / colCount, next % colCount);
            if (!n) {
                for (int k = 2; k <= colCount - 1 && index + k < count; ++k) {
                    n = at((index + k) / colCount, (index + k) % colCount);
                    if (n) break;
                }
                if (n && n->row != row) n = nullptr;
            }
            p = n;
        }
        if (!any) toolInUse = 0;
    } else if (kind == TOOL_BOTTLE) {
        const CandyModelPiece* target = pieceOrGone(id);
        const uint32_t bottle = ++bottlesUsed;
        if (target) {
            bottlesShown.push_back(bottle);
            // A meteor to each piece of the target's colour, in board order; the board is free
            // again as they leave.
            const std::string colour = kindOf(*target).colour;
            for (int i = 0; i < rowCount * colCount; ++i) {
                const CandyModelPiece* q = at(i / colCount, i % colCount);
                if (!q || kindOf(*q).colour != colour) continue;
                const float dx = q->x - kDesignWidth / 2, dy = q->y - kDesignHeight / 2;
                const float t = std::sqrt(dx * dx + dy * dy) / kMeteorSpeed;
                timeline.run(holderId(), -1,
                             {Part::interval(t), Part::callOf(CandyRulesCall{}), Part::interval(t * 0.2f),
                              Part::callOf(toolCall(CandyRulesCall::Kind::ToolLanded, (int)bottle, q->id))});
            }
        }
        toolInUse = 0;
    }
}

void CandyGameModel::toolPiece(int kind, uint32_t id) {
    if (kind != TOOL_SHOVEL) return;
    if (CandyModelPiece* p = pieceOrGone(id)) useExplodeObj(*p);
    // Each of the row's strikes frees the board, the first one already.
    toolInUse = 0;
}

void CandyGameModel::toolLanded(uint32_t bottle, uint32_t id) {
    // The meteor has burst on its piece: the piece goes a while later.
    timeline.run(CandyRulesTimeline::kToolBoard, -1,
                 {Part::interval(kMeteorBurst),
                  Part::callOf(toolCall(CandyRulesCall::Kind::ToolKill, (int)bottle, id))});
}

void CandyGameModel::toolKill(uint32_t bottle, uint32_t id) {
    auto shown = std::find(bottlesShown.begin(), bottlesShown.end(), bottle);
    if (shown != bottlesShown.end()) {
        bottlesShown.erase(shown);
        toolInUse = 0;
    }
    if (CandyModelPiece* p = pieceOrGone(id)) {
        p->removedByKill = true;
        useExplodeObj(*p);
    }
}

void CandyGameModel::playToolSkeleton(const std::string& armature, const std::string& movement,
                                      const CandyRulesCall& then) {
    const CandyRulesContent::Movement* m = contentRef->movement(armature, movement);
    if (!m) {
        // Without its skeleton the tool still acts, a frame later.
        timeline.run(CandyRulesTimeline::kToolBoard, -1, {Part::interval(0), Part::callOf(then)});
        return;
    }
    ToolPlayhead h;
    h.movement = m;
    h.then = then;
    toolPlayheads.push_back(h);
}

void CandyGameModel::stepToolPlayheads() {
    // Nothing but their movement's end is waited on: a playhead moves a frame a step and calls
    // once it reaches the end.
    const double frames = (double)kFrame * 60.0;
    for (size_t i = 0; i < toolPlayheads.size();) {
        ToolPlayhead& h = toolPlayheads[i];
        h.frame += frames;
        if (h.frame < (double)h.movement->frames - kArmatureEpsilon) {
            ++i;
            continue;
        }
        const CandyRulesCall then = h.then;
        toolPlayheads.erase(toolPlayheads.begin() + (long)i);
        // The movement's end comes in the playheads' phase: what it starts moves next frame.
        inLateStep = true;
        toolStrike((int)then.a, then.id);
        inLateStep = false;
        for (int s : startedInLate) skeletons[s].playedInLate = false;
        startedInLate.clear();
    }
}
