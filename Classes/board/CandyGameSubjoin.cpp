/*
 * Builds one overlay from its level code, plays its static animation and, on removal, either
 * clears its slot on the board or puts the next kind there. RemoveSubjoin starts the removal
 * animation; the first frame event after that, or the lack of an animation, leads to onFrameEvent,
 * which changes the board once and gives up the skeleton. SetMapLayer has to come before the
 * removal, since without a board no slot is changed.
 */
#include "board/CandyGameSubjoin.h"

#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "ui/CandySoundController.h"

CandyGameSubjoin* CandyGameSubjoin::create(int row, int col, const std::string& code) {
    auto* s = new CandyGameSubjoin();
    s->InitSubjoin(row, col, code);
    s->autorelease();
    return s;
}

CandyGameSubjoin::CandyGameSubjoin() = default;

CandyGameSubjoin::~CandyGameSubjoin() {
    if (skeleton) skeleton->getAnimation()->setFrameEventCallFunc(nullptr);
}

bool CandyGameSubjoin::InitSubjoin(int r, int c, const std::string& code) {
    row = r;
    col = c;
    if (code == "@") return true;
    kind = CandyGameSubjoinData::SharedGameSubjoinData()->GetSubjoinForKey(code);
    skeleton = engine::Armature::create(kind.armatureName);
    // A kind whose skeleton is not loaded (the engine logs it) shows nothing.
    if (!skeleton) return true;
    skeleton->setTag(1);
    skeleton->getAnimation()->play(kind.animName + "_Static");
    addChild(skeleton, 2);
    setContentSize(skeleton->getContentSize());
    return true;
}

void CandyGameSubjoin::SetMapLayer(CandyMapLayer* b) {
    board = b;
    // The scale is 1 for a cell of 84 units; a cell of 63 units gives 63 / 84 = 0.75.
    if (board) setScale(board->getCellSize() / 84.0f);
}

void CandyGameSubjoin::RemoveSubjoin() {
    isRemoveing = true;
    const bool played = skeleton && skeleton->getAnimation()->play(kind.animName + "_Remove");
    if (played) {
        skeleton->getAnimation()->setFrameEventCallFunc(
            [this](engine::Bone*, const std::string& event, int, int) { onFrameEvent(event); });
    }
    CandySoundController::playEffect(kind.removeSound);
    if (!played) {
        // No removal animation, so no frame event will come: decide at once, and let the pool
        // take the overlay off the screen at its next step.
        if (skeleton) skeleton->getAnimation()->stop();
        onFrameEvent("");
    }
}

// The event's name is ignored: the first one counts, and replaced keeps later ones from placing
// the next overlay a second time.
void CandyGameSubjoin::onFrameEvent(const std::string&) {
    if (replaced) return;
    replaced = true;
    if (board) {
        if (kind.turnsInto == "N") {
            // The slot is cleared only while it still holds this overlay, so a newer one placed
            // there meanwhile stays.
            if (board->subjoinAt(row, col) == this) board->setSubjoinAt(row, col, nullptr);
        } else {
            board->placeOverlay(row, col, kind.turnsInto);
        }
    }
    if (skeleton) {
        MyArmaturePool::SharedArmaturePool()->pushSubjoin(skeleton);
    } else {
        removeFromParent();
    }
}
