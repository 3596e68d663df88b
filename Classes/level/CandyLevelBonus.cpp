/*
 * Spends what is left of a met level's limit and then sets off the specials on the board, working
 * through timers on the layer. ShowShock normally takes two passes: the first launches the flights
 * and empties the counter, the second finds it empty and calls GameWin. Each landing comes back
 * through GameOverAddSkillMoveEnd, which lowers bonusPending, and AutoRemoveExistingSkill holds
 * its detonation until that count is zero. The candidate list serves both the flights and the
 * target pick for SKILL_HOMOCHROMY, and each use refills it.
 */
#include "level/CandyLevelBonus.h"

#include <algorithm>
#include <cmath>

#include "board/CandyMapLayer.h"
#include "data/CandyLevelData.h"
#include "engine/base/Random.h"
#include "level/CandyGameHud.h"
#include "level/CandyGameLayer.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "ui/CandySoundController.h"

// The layer is a plain pointer, and the timers and flight callbacks capture this object, so it
// must stay alive while any of them is pending.
CandyLevelBonus::CandyLevelBonus(CandyGameLayer* owner) : layer(owner) {}
CandyLevelBonus::~CandyLevelBonus() = default;

// Flights under way keep their targets: their landing callbacks hold references of their own.
void CandyLevelBonus::clear() {
    bonusCandidates.clear();
}

void CandyLevelBonus::ShowShock(float) {
    // While the board moves the step only asks again every 0.8 seconds, so neither the counter is
    // spent nor the win step called before isMove is false.
    if (layer->isMove()) {
        layer->scheduleOnce([this](float dt) { ShowShock(dt); }, 0.8f, "ShowShock");
        return;
    }
    CandyGameHud& hud = layer->getHud();
    const engine::Vec2 origin = hud.bonusOrigin();
    if (layer->getLevelType() == LEVEL_MOVES) {
        if (layer->getMovesLeft() == 0) {
            hud.showTurn(0);
            layer->GameWin(0);
            return;
        }
        GameOverAddSkill(origin, layer->getMovesLeft(), LEVEL_MOVES);
        // Cleared only after its value was passed on; the other way round no flight would start.
        // The next pass finds zero and goes to GameWin.
        layer->setMovesLeft(0);
        // GameOverAddSkill has just set bonusPending, so the wait grows with the flights: five
        // give 5 * 0.2 + 3 = 4 seconds.
        layer->scheduleOnce([this](float dt) { ShowShock(dt); }, bonusPending * 0.2f + 3.0f, "ShowShock");
    } else if (layer->getLevelType() == LEVEL_TIME) {
        if (layer->getSecondsLeft() <= 2) {
            layer->setSecondsLeft(0);
            hud.showTurn(0);
            layer->GameWin(0);
            return;
        }
        // Three seconds buy one flight, rounded down: 17 seconds give 5. The branch above takes
        // two or less, for which the division would give none.
        GameOverAddSkill(origin, layer->getSecondsLeft() / 3, LEVEL_TIME);
        layer->setSecondsLeft(0);
        layer->scheduleOnce([this](float dt) { ShowShock(dt); }, bonusPending * 0.2f + 2.0f, "ShowShock");
    }
}

void CandyLevelBonus::collectCandidates(bool bonusTargets) {
    bonusCandidates.clear();
    CandyMapLayer* board = layer->getMapLayer();
    if (!board) return;
    const int rows = board->getRows(), cols = board->getCols();
    // Walks the board row by row: with 9 columns, index 20 is row 2, column 2.
    for (int i = 0; i < rows * cols; ++i) {
        CanyGameObj* piece = board->pieceAt(i / cols, i % cols);
        if (!piece || piece->getKind().canMatch != "Y" || piece->getObjSkillType() != SKILL_NONE) continue;
        if (bonusTargets && piece->getKind().canBonus != "Y") continue;
        bonusCandidates.emplace_back(piece);
    }
}

void CandyLevelBonus::GameOverAddSkill(const engine::Vec2& origin, int n, int mode) {
    collectCandidates(true);
    // Twelve moves with eight eligible pieces give eight flights; the other four moves bring
    // nothing, as ShowShock then zeroes the counter.
    const int count = std::max(0, std::min(n, static_cast<int>(bonusCandidates.size())));
    bonusMode = mode;
    bonusCount = count;
    bonusPending = count;
    CandyGameHud& hud = layer->getHud();
    float acc = 0;
    for (int i = 0; i < count; ++i) {
        // createShock takes its pick off the list, so no two flights share a target. The
        // reference, captured by the landing callback, keeps the piece alive even if the board
        // drops it meanwhile.
        engine::RefPtr<CanyGameObj> target(createShock());
        if (!target) continue;
        const engine::Vec2 goal = hud.layerPointOf(target.get());
        // Drawn to the piece on screen, timed as on the design screen.
        const engine::Vec2 from = hud.designBonusOrigin(), to = hud.designPointOf(target.get());
        const float dx = to.x - from.x, dy = to.y - from.y;
        // A target 600 design points away gives d = 1: its flight lasts 0.8 seconds and the next
        // one starts 0.2 seconds after it.
        const float d = std::sqrt(dx * dx + dy * dy) / 600.0f;
        hud.bonusFlight(
            origin, goal, acc / 5.0f, d * 0.8f, [this, i] { upConditionNum(i); },
            [this, target](engine::Node* flight) { GameOverAddSkillMoveEnd(flight, target.get()); });
        acc += d;
    }
    layer->scheduleOnce([this](float) { RemoveExistingSkill(); }, count * 0.2f + 0.6f, "BonusDetonate");
}

CanyGameObj* CandyLevelBonus::createShock() {
    // Only entries that can still take a special are drawn; without one the pick fails rather
    // than drawing for ever.
    auto eligible = [](CanyGameObj* p) {
        return p && p->getKind().canMatch == "Y" && p->getObjSkillType() == SKILL_NONE;
    };
    if (std::none_of(bonusCandidates.begin(), bonusCandidates.end(),
                     [&](const engine::RefPtr<CanyGameObj>& p) { return eligible(p.get()); })) {
        return nullptr;
    }
    int index;
    do {
        index = engine::randomIndex(static_cast<int>(bonusCandidates.size()));
    } while (!eligible(bonusCandidates[index].get()));
    CanyGameObj* piece = bonusCandidates[index].get();
    // The list may hold the last reference, so the piece is retained before the erase and handed
    // back autoreleased; a caller that keeps it must take its own reference.
    piece->retain();
    bonusCandidates.erase(bonusCandidates.begin() + index);
    piece->autorelease();
    return piece;
}

void CandyLevelBonus::upConditionNum(int i) {
    CandySoundController::playEffect("shock");
    CandyGameHud& hud = layer->getHud();
    if (bonusMode == LEVEL_MOVES) {
        // ShowShock has already zeroed the moves when flights land, so five flights show 4, 3, 2,
        // 1, 0.
        hud.showTurn(bonusCount - i - 1 + layer->getMovesLeft());
    } else {
        hud.showTurn(5 * (bonusCount - i - 1) + layer->getSecondsLeft());
    }
    hud.pulseTurn(true);
}

void CandyLevelBonus::GameOverAddSkillMoveEnd(engine::Node* node, CanyGameObj* piece) {
    // A target blasted away while its flight was under way is no longer the board's piece: its
    // skeleton may already serve another piece, which the conversion would stop mid-removal.
    const bool onBoard = piece && piece->getMapLayer() &&
                         piece->getMapLayer()->pieceAt(piece->getRow(), piece->getCol()) == piece;
    if (onBoard && !piece->getIsRemoveing()) {
        const double r = engine::random01();
        // Even odds: 0.4995 becomes 499 and gives SKILL_H, 0.5 becomes 500 and gives SKILL_V.
        piece->ChangeObjSkillType(static_cast<int>(r * 1000) > 499 ? SKILL_V : SKILL_H);
    }
    layer->showScore(300, piece);
    if (node) node->removeFromParent();
    // Counted down for a target that was not converted too; otherwise AutoRemoveExistingSkill
    // would wait for ever.
    bonusPending -= 1;
}

void CandyLevelBonus::RemoveExistingSkill() {
    layer->schedule([this](float dt) { AutoRemoveExistingSkill(dt); }, "AutoRemoveExistingSkill", 1.0f);
}

void CandyLevelBonus::AutoRemoveExistingSkill(float) {
    if (bonusPending > 0) return;
    // The timer stops itself before the scan, so one call of RemoveExistingSkill sets off at most
    // one special; the next needs another call.
    layer->unschedule("AutoRemoveExistingSkill");
    CandyMapLayer* board = layer->getMapLayer();
    if (!board) return;
    const int rows = board->getRows(), cols = board->getCols();
    for (int i = 0; i < rows * cols; ++i) {
        CanyGameObj* piece = board->pieceAt(i / cols, i % cols);
        if (!piece || piece->getIsRemoveing()) continue;
        const int kind = piece->getObjSkillType();
        // Cross and bomb specials are detonated too: passing them over would keep the win step
        // waiting for a board without specials for ever.
        if (kind == SKILL_H || kind == SKILL_V || kind == SKILL_X || kind == SKILL_HOMOCHROMY ||
            kind == SKILL_HV || kind == SKILL_BOMB) {
            explodeResting(piece);
            return;
        }
    }
}

void CandyLevelBonus::explodeResting(CanyGameObj* piece) {
    CandyRemoveLogic* logic = layer->getMapLayer()->getRemoveLogic();
    if (!logic) return;
    const int row = piece->getRow(), col = piece->getCol();
    switch (piece->getObjSkillType()) {
        case SKILL_H:
            logic->ExplodeObjH(row, col);
            break;
        case SKILL_V:
            logic->ExplodeObjV(row, col);
            break;
        case SKILL_X:
            logic->ExplodeObjX(row, col);
            break;
        case SKILL_HV:
            logic->ExplodeObjHV(row, col);
            break;
        case SKILL_BOMB:
            logic->ExplodeObjBOMB(row, col, 1);
            break;
        case SKILL_HOMOCHROMY: {
            // Here any plain matchable piece will do, also one whose kind is barred from the
            // bonus. The pick is null when no such piece is left.
            collectCandidates(false);
            engine::RefPtr<CanyGameObj> target(createShock());
            logic->removeHomochromy(target.get(), piece);
            break;
        }
        default:
            break;
    }
}
