#pragma once
// The tags of the actions the match logic runs on pieces, in one place: the play mode, gravity,
// the level rules, the programs and the tests all ask "is this moving" through them.
#include "engine/scene/Node.h"

struct CandyActionTags {
    // Every piece movement: swap, swap back, fall, slide, reshuffle.
    static constexpr int kMove = 100;
    // The other movement tag; a piece, cell or overlay running it counts as moving.
    static constexpr int kMoveOther = 101;
    // The delayed start of a special combination.
    static constexpr int kCombine = 600;

    // The node runs an action tagged kMoveOther, or (withMove) one tagged kMove.
    static bool runsMovement(const engine::Node* n, bool withMove = true) {
        if (!n) return false;
        if (n->getActionByTag(kMoveOther)) return true;
        return withMove && n->getActionByTag(kMove);
    }
};
