// The props bar's tools as the board layer plays them: the drag from a button (its touch claimed
// by the play mode first, then declined while a tool plays, a tutorial runs or none is left), the
// drop on a piece, and each tool's timed effect, up to the point where its pieces go to the play
// mode for removal.
#include <vector>

#include "data/CandyConfigData.h"
#include "rules/CandyGameModel.h"
#include "rules/CandyGameModelConstants.h"

using Part = CandyRulesTimeline::Part;

namespace {
// The hammer's strike comes this long after the drop, whatever its skeleton shows.
constexpr float kHammerDelay = 0.9f;
}  // namespace

bool CandyGameModel::useTool(int kind, int row, int col) {
    if (kind != TOOL_HAMMER) return false;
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
    if (kind == TOOL_HAMMER) {
        sound("prop1");
        CandyRulesCall strike;
        strike.kind = CandyRulesCall::Kind::ToolStrike;
        strike.id = p->id;
        strike.a = (uint32_t)kind;
        timeline.run(CandyRulesTimeline::kToolBoard, -1, {Part::interval(kHammerDelay), Part::callOf(strike)});
    }
}

void CandyGameModel::toolStrike(int kind, uint32_t id) {
    if (kind == TOOL_HAMMER) {
        // The scene's callback holds its piece: it goes to the play mode even if it has moved.
        if (CandyModelPiece* p = pieceOrGone(id)) useExplodeObj(*p);
        toolInUse = 0;
    }
}
