/*
 * Carries out removals on the board: row, column, cross, diagonal and bomb blasts, the colour
 * ball's clearing of one colour, and the clearing set off by two balls. UseExplodeObj passes a
 * piece's removal on to its neighbours, its overlay or cell and its own special; CheckSkill and
 * UseSkill then pick the blast. Line, diagonal and bomb blasts mark pieces with a need-remove
 * flag, a score and often an index, while the ball effects lock their targets as removing and
 * finish them through timed callbacks. These flags are the shared state that stops a piece from
 * being handled twice, so the order in which they are set matters.
 */
#include "match/CandyRemoveLogic.h"

#include <algorithm>
#include <cstdlib>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/ActionData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "match/CandyMeteorFlight.h"
#include "match/CandyMoveMode.h"
#include "ui/CandySoundController.h"

namespace {
constexpr int kEffectZ = CandyMapLayer::Z::kEffect;
constexpr int kMeteorZ = CandyMapLayer::Z::kTopEffect;
constexpr int kMeteorTag = CandyMeteorFlight::kMeteorTag;
// Design-screen units per second: a meteor crossing 200 units flies for 0.5 seconds.
constexpr float kMeteorSpeed = 400.0f;

}  // namespace

// The fields below are filled in after construction for both kinds of mode, so they overwrite
// whatever the mode's own create set in them.
CandyRemoveLogic* CandyRemoveLogic::create(RemoveType type, CandyMapLayer* layer) {
    CandyRemoveLogic* logic = nullptr;
    if (type == REMOVE_MOVE)
        logic = CandyMoveMode::create(layer);
    else
        logic = engine::makeAutoreleased<CandyRemoveLogic>();
    logic->mode = type;
    logic->mapLayer = layer;
    // Without a layer the board is 0 by 0, so the row and column scans visit nothing.
    logic->cols = layer ? layer->getCols() : 0;
    logic->rows = layer ? layer->getRows() : 0;
    // Blast scores are built from these two: a line hit gives 10 + 3 * 5 = 25, a bomb hit 10 + 5 *
    // 5 = 35, a colour ball hit 10 + 9 * 5 = 55.
    logic->scoreBase = 10;
    logic->scoreStep = 5;
    return logic;
}

CandyRemoveLogic::CandyRemoveLogic() = default;
CandyRemoveLogic::~CandyRemoveLogic() = default;

// The base mode does nothing per frame, on touches or for hints, and its chain functions leave the
// list as they got it; a play mode overrides what it needs.
void CandyRemoveLogic::update(float) {}
bool CandyRemoveLogic::TouchBegan(engine::Touch*) {
    return true;
}
void CandyRemoveLogic::TouchMoved(engine::Touch*) {}
void CandyRemoveLogic::TouchEnded(engine::Touch*) {}
void CandyRemoveLogic::startTipsTimer() {}
void CandyRemoveLogic::closeTipsTimer() {}
void CandyRemoveLogic::getColChain(CanyGameObj*, std::vector<CanyGameObj*>&) {}
void CandyRemoveLogic::getRowChain(CanyGameObj*, std::vector<CanyGameObj*>&) {}

CanyGameObj* CandyRemoveLogic::pieceAt(int row, int col) const {
    return mapLayer ? mapLayer->pieceAt(row, col) : nullptr;
}

engine::Vec2 CandyRemoveLogic::PositionOfItem(int row, int col) const {
    return mapLayer ? mapLayer->positionOfItem(row, col) : engine::Vec2();
}

// Scans row by row and returns the first movable piece whose box holds the point. The box is
// centred on the piece's current position, so a piece under way is found where it is drawn, not at
// its cell. Only the piece's own kind is asked here; an overlay that holds it back is left to
// isCanMove.
CanyGameObj* CandyRemoveLogic::ObjOfPoint(const engine::Vec2& point) const {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            CanyGameObj* p = pieceAt(r, c);
            if (!p) continue;
            // A board shrunk below the artwork's 84-point cells shrinks the touch boxes with it,
            // so that neighbouring boxes never overlap.
            const float k = std::min(1.0f, p->getScaleFactor());
            const engine::Size s(p->getContentSize().width * k, p->getContentSize().height * k);
            const engine::Vec2 at = p->getPosition();
            engine::Rect box(at.x - s.width / 2, at.y - s.height / 2, s.width, s.height);
            if (box.containsPoint(point) && p->getKind().canMove == "Y") return p;
        }
    }
    return nullptr;
}

// Null counts as not removable, the opposite of isCanMove, which lets an empty cell pass.
bool CandyRemoveLogic::isCanRemove(CanyGameObj* piece) const {
    return piece && piece->getKind().canMatch == "Y";
}

bool CandyRemoveLogic::isCanMove(CanyGameObj* piece) const {
    // An empty cell holds nothing back; callers that need a piece check for one themselves.
    if (!piece) return true;
    // The overlay on the piece's cell has the first say: it can hold a piece whose own kind is
    // movable.
    CandyGameSubjoin* s = mapLayer ? mapLayer->subjoinAt(piece->getRow(), piece->getCol()) : nullptr;
    if (s && s->getKind().pieceCanMove != "Y") return false;
    return piece->getKind().canMove == "Y";
}

// The removing flag is the gate here: a piece whose removal is already running is not started
// again.
void CandyRemoveLogic::CheckObj(CanyGameObj* piece, SkillType type) {
    if (piece && !piece->getIsRemoveing()) piece->RemoveObj(type);
}

// Returns whether the piece really goes. Neighbours are hit first, even when the overlay then
// saves the piece; the piece's own special fires last, and only if nothing held the removal back.
bool CandyRemoveLogic::UseExplodeObj(CanyGameObj* p) {
    if (!p) return false;
    const OBJ& k = p->getKind();
    if (k.hitsNeighbours == "Y" && (!p->getIsRemoveByKill() || k.hitsNeighboursWhenKilled == "Y"))
        EffectNObj(p);
    // False from EffectGrid means the overlay took the hit. The mark is cleared so that the piece
    // stays on the board, and its special is kept unfired.
    if (k.hitsCell == "Y" && !EffectGrid(p)) {
        p->setIsNeedRemove(false);
        return false;
    }
    CheckSkill(p, SKILL_NONE);
    return true;
}

void CandyRemoveLogic::EffectNObj(CanyGameObj* p) {
    static const int kDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirs) {
        CanyGameObj* q = pieceAt(p->getRow() + d[0], p->getCol() + d[1]);
        if (q && !q->getIgnoreCheck() && !q->getIsRemoveing()) DisposeByEffectNObj(q);
    }
}

// Only kinds whose neighbourHit is "2" react to a removal beside them; they are removed directly,
// without a need-remove mark or a score from here.
void CandyRemoveLogic::DisposeByEffectNObj(CanyGameObj* q) {
    if (!q || q->getKind().neighbourHit != "2") return;
    CandySoundController::playEffect(q->getKind().animName);
    q->RemoveObj(SKILL_NONE);
}

// The return value tells whether the hit also reaches the piece. A hittable overlay shields the
// cell beneath, so one hit never affects both.
bool CandyRemoveLogic::EffectGrid(CanyGameObj* p) {
    if (!mapLayer) return true;
    CandyGameSubjoin* s = mapLayer->subjoinAt(p->getRow(), p->getCol());
    if (s && s->getKind().canBeHit == "Y") {
        s->RemoveSubjoin();
        return s->getKind().hitsPiece == "Y";
    }
    CandyGrid* c = mapLayer->gridAt(p->getRow(), p->getCol());
    // A cell reacts either to every piece or only to the piece whose key it names.
    if (c && c->getKind().canBeHit == "Y" && !c->getIsRemoveing() &&
        (c->getKind().hitBy == "ALL" || c->getKind().hitBy == p->getKey()))
        c->RemoveGrid();
    return true;
}

// A plain piece is only marked, while a special fires at once, and only if it has not been used.
// The direction is that of the arm that hit it; SKILL_NONE lets a line special fire along its own
// line.
void CandyRemoveLogic::CheckSkill(CanyGameObj* p, SkillType direction) {
    if (!p || p->getIgnoreCheck()) return;
    if (p->getObjSkillType() == SKILL_NONE) {
        if (p->getKind().canBeBlasted == "Y") {
            p->setIsRemoveByKill(true);
            p->setIsNeedRemove(true);
        }
    } else if (!p->getIsUseSkill()) {
        UseSkill(p, direction);
    }
}

void CandyRemoveLogic::UseSkill(CanyGameObj* p, SkillType direction) {
    // The used flag is set and the type stripped before the blast starts. The blast comes back to
    // this piece as its centre and must find it plain, or the special would set itself off again.
    // The ball keeps its type here because removeHomochromy clears it.
    p->setIsUseSkill(true);
    const SkillType type = p->getObjSkillType();
    if (type != SKILL_HOMOCHROMY) p->setObjSkillType(SKILL_NONE);
    const int r = p->getRow(), c = p->getCol();
    switch (type) {
        case SKILL_H:
            // A row special hit along its row would only clear that row again, so it turns: hit by
            // a horizontal arm at row 3, column 4, it clears column 4. SKILL_V mirrors this.
            if (direction == SKILL_H)
                ExplodeObjV(r, c);
            else
                ExplodeObjH(r, c);
            break;
        case SKILL_V:
            if (direction == SKILL_V)
                ExplodeObjH(r, c);
            else
                ExplodeObjV(r, c);
            break;
        case SKILL_HV:
            ExplodeObjHV(r, c);
            break;
        case SKILL_BOMB:
            ExplodeObjBOMB(r, c, 1);
            break;
        case SKILL_X:
            ExplodeObjX(r, c);
            break;
        case SKILL_HOMOCHROMY:
            // A ball that is already marked or being removed is not set off again. With no trigger
            // given, removeHomochromy picks the colour from the pieces around the ball.
            if (!p->getIsNeedRemove() && !p->getIsRemoveing()) removeHomochromy(nullptr, p);
            break;
        default:
            break;
    }
}

// Pieces already marked are left out, so where blasts cross, the first one's score and index
// stand, and chains of specials come to an end.
bool CandyRemoveLogic::isBlastable(CanyGameObj* q) const {
    return q && !q->getIsNeedRemove() && !q->getIgnoreCheck() && q->getKind().canBeBlasted == "Y";
}

// Fire and forget: the effect belongs to the map layer and takes itself off when its movement
// completes.
void CandyRemoveLogic::playEffectOnce(const std::string& armature, const std::string& movement,
                                      const engine::Vec2& at, int z, int tag) {
    if (!mapLayer) return;
    engine::Armature* fx = engine::Armature::create(armature);
    if (!fx) return;
    fx->setPosition(at);
    mapLayer->addChild(fx, z, tag);
    fx->getAnimation()->play(movement);
    fx->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature* a, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::Complete) ExplodeArmCallback(a);
        });
}

void CandyRemoveLogic::showBlastEffect(int row, int col, const std::string& animation) {
    if (mapLayer) playEffectOnce("fx_Light_skill", animation, mapLayer->positionOfItem(row, col), kEffectZ);
}

void CandyRemoveLogic::ExplodeArmCallback(engine::Node* effect) {
    if (effect) effect->removeFromParent();
}

// Walks from the given cell to the board's edge, skipping what cannot be blasted. The centre is
// passed only to give a ball its trigger; callers start one cell beside it.
void CandyRemoveLogic::blastLine(int row, int col, int dRow, int dCol, int centreRow, int centreCol,
                                 SkillType hitLineType, SkillType turnInto) {
    int k = 0;
    for (int r = row, c = col; r >= 0 && c >= 0 && r < rows && c < cols; r += dRow, c += dCol) {
        CanyGameObj* q = pieceAt(r, c);
        if (!isBlastable(q)) continue;
        q->setScore(scoreBase + 3 * scoreStep);
        // The index counts pieces hit, not cells: with a gap in the second cell, the pieces in the
        // first and third get 0 and 1.
        q->setRemoveIndex(k);
        if (q->getObjSkillType() == SKILL_HOMOCHROMY) {
            // The ball clears the colour of the piece at the blast's centre. If UseSkill started
            // the blast, that piece is already plain, so the targets do not become specials.
            removeHomochromy(pieceAt(centreRow, centreCol), q);
        } else {
            q->setIsNeedRemove(true);
            // A line special lying along the blast is turned across it but only marked, not fired
            // here.
            if (q->getObjSkillType() == hitLineType) q->setObjSkillType(turnInto);
        }
        q->setIsRemoveByKill(true);
        ++k;
    }
}

// The kind is a name suffix: "H" plays the sound "skillH" and the animation "fx_Light_skill_H", so
// both resources must exist under that pattern.
void CandyRemoveLogic::startBlast(int row, int col, const std::string& kind) {
    CandySoundController::playEffect("skill" + kind);
    showBlastEffect(row, col, "fx_Light_skill_" + kind);
    CanyGameObj* centre = pieceAt(row, col);
    if (isBlastable(centre)) {
        centre->setScore(scoreBase + 3 * scoreStep);
        centre->setRemoveIndex(0);
        centre->setIsNeedRemove(true);
    }
}

void CandyRemoveLogic::ExplodeObjH(int row, int col) {
    startBlast(row, col, "H");
    blastLine(row, col + 1, 0, 1, row, col, SKILL_H, SKILL_V);
    blastLine(row, col - 1, 0, -1, row, col, SKILL_H, SKILL_V);
}

void CandyRemoveLogic::ExplodeObjV(int row, int col) {
    startBlast(row, col, "V");
    blastLine(row - 1, col, -1, 0, row, col, SKILL_V, SKILL_H);
    blastLine(row + 1, col, 1, 0, row, col, SKILL_V, SKILL_H);
}

void CandyRemoveLogic::ExplodeObjHV(int row, int col) {
    CandySoundController::playEffect("skillHV");
    showBlastEffect(row, col, "fx_Light_skill_HV");
    const int score = scoreBase + 3 * scoreStep;
    CanyGameObj* centre = pieceAt(row, col);
    if (isBlastable(centre)) {
        centre->setScore(score);
        centre->setRemoveIndex(0);
        // UseSkill has already stripped a cross it fired, so this just marks the centre; a centre
        // that is still an unused special fires instead.
        CheckSkill(centre, SKILL_H);
        centre->setIsRemoveByKill(true);
    }
    // Right, left, up, down; a special hit by an arm fires at once, inside this blast.
    static const int kArms[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& arm : kArms) {
        // An arm that stays in its row counts as horizontal, which makes a row special in its way
        // clear its column.
        const SkillType dir = arm[0] == 0 ? SKILL_H : SKILL_V;
        int k = 0;
        for (int r = row + arm[0], c = col + arm[1]; r >= 0 && c >= 0 && r < rows && c < cols;
             r += arm[0], c += arm[1]) {
            CanyGameObj* q = pieceAt(r, c);
            if (!isBlastable(q)) continue;
            // Firing the hit special can run nested blasts before the flags below are set, so the
            // piece is held alive until then. Pieces those blasts mark further along this arm are
            // skipped when the walk reaches them. A ball hit here goes through UseSkill and so
            // takes its colour from its surroundings, not from the centre.
            engine::RefPtr<CanyGameObj> keep(q);
            q->setScore(score);
            q->setRemoveIndex(k);
            CheckSkill(q, dir);
            q->setIsRemoveByKill(true);
            ++k;
        }
    }
}

void CandyRemoveLogic::ExplodeObjX(int row, int col) {
    startBlast(row, col, "X");
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Equal row and column distance means a cell on one of the two diagonals. The centre
            // passes too, at distance 0, but startBlast has marked it already.
            if (std::abs(r - row) != std::abs(c - col)) continue;
            CanyGameObj* q = pieceAt(r, c);
            if (!isBlastable(q)) continue;
            q->setScore(15);
            if (q->getObjSkillType() == SKILL_HOMOCHROMY)
                removeHomochromy(pieceAt(row, col), q);
            else
                q->setIsNeedRemove(true);
            // The index is the distance along the diagonal: with the centre at (4, 4), a piece at
            // (2, 6) gets 2, whether or not the cell between is empty.
            q->setRemoveIndex(std::abs(r - row));
            q->setIsRemoveByKill(true);
        }
    }
}

void CandyRemoveLogic::ExplodeObjBOMB(int row, int col, int radius) {
    showBlastEffect(row, col, "fx_Light_skill_zhadan");
    // Radius 1 covers 3 by 3 cells, the centre included. Positions off the board give null, which
    // isBlastable turns down, so the edges need no clipping.
    for (int r = row - radius; r <= row + radius; ++r) {
        for (int c = col - radius; c <= col + radius; ++c) {
            CanyGameObj* q = pieceAt(r, c);
            if (!isBlastable(q)) continue;
            q->setScore(scoreBase + 5 * scoreStep);
            if (q->getObjSkillType() == SKILL_HOMOCHROMY)
                removeHomochromy(pieceAt(row, col), q);
            else
                q->setIsNeedRemove(true);
            q->setIsRemoveByKill(true);
        }
    }
}

engine::Vec2 CandyRemoveLogic::designPoint(const CanyGameObj* p) const {
    return mapLayer ? mapLayer->toDesign(p->getPosition()) : p->getPosition();
}

void CandyRemoveLogic::PlayZhadan(CanyGameObj* p) {
    if (p) playEffectOnce("fx_zhadan", "fx_zhadan_Remove", p->getPosition(), kEffectZ);
}

void CandyRemoveLogic::launchMeteor(CanyGameObj* ball, CanyGameObj* q, float t) {
    if (!mapLayer) return;
    const engine::Vec2 from = ball->getPosition();
    engine::Node* holder = CandyMeteorFlight::holder(mapLayer, from, kMeteorZ, "fx_liuxing_02", 0);
    holder->setAnchorPoint(engine::Vec2(0.1f, 0.5f));
    // The reference keeps the target alive until the flight's callback has run.
    engine::RefPtr<CanyGameObj> target(q);
    CandyMeteorFlight::fly(
        holder, t, CandyMeteorFlight::curve(from, q->getPosition()),
        [this](engine::Node* n) { qklReachCallBack(n); },
        [this, target](engine::Node* n) { moveCallback(n, target.get()); });
}

void CandyRemoveLogic::qklReachCallBack(engine::Node* node) {
    if (auto* m = dynamic_cast<engine::Armature*>(node ? node->getChildByTag(kMeteorTag) : nullptr))
        m->getAnimation()->play("fx_liuxing_02");
}

void CandyRemoveLogic::moveCallback(engine::Node* node, CanyGameObj* q) {
    // The type was set when the meteor was launched; a target that is special by then has it
    // applied through ChangeObjSkillType. Plain targets are left alone.
    if (q && q->getObjSkillType() != SKILL_NONE) q->ChangeObjSkillType(q->getObjSkillType());
    if (node) node->removeFromParent();
}

// Clears every piece of the trigger's colour, the trigger included, each timed to its own meteor.
// If the trigger is a special, the targets take over its type, so a row special as trigger makes
// each of them a row special.
void CandyRemoveLogic::removeHomochromy(CanyGameObj* trigger, CanyGameObj* ball) {
    if (!ball) return;
    engine::RefPtr<CanyGameObj> keepBall(ball);
    engine::RefPtr<CanyGameObj> keepTrigger(trigger);
    if (!trigger) {
        // Takes the first matchable piece in the 3 by 3 cells around the ball, row by row from the
        // upper left. If there is none, the function returns before changing anything.
        for (int r = ball->getRow() - 1; r <= ball->getRow() + 1 && !trigger; ++r)
            for (int c = ball->getCol() - 1; c <= ball->getCol() + 1 && !trigger; ++c) {
                CanyGameObj* p = pieceAt(r, c);
                if (p && p->getKind().canMatch == "Y") trigger = p;
            }
        if (!trigger) return;
        keepTrigger = trigger;
    }
    std::vector<engine::RefPtr<CanyGameObj>> targets;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            CanyGameObj* p = pieceAt(r, c);
            if (p && p->getKind().colour == trigger->getKind().colour && !p->getIsRemoveing())
                targets.emplace_back(p);
        }
    // The meteors are timed by their length on the design screen's board.
    const engine::Vec2 from = designPoint(ball);
    float T = 0;
    // T is the longest flight: with the farthest target 600 units away it is 1.5 seconds, and the
    // ball's own removal is called at 1.51, after the last meteor's time.
    for (auto& q : targets) T = std::max(T, from.distance(designPoint(q.get())) / kMeteorSpeed);
    ball->PlayRemoving();
    const SkillType triggerType = trigger->getObjSkillType();
    for (auto& q : targets) {
        const float t = from.distance(designPoint(q.get())) / kMeteorSpeed;
        q->setScore(scoreBase + 9 * scoreStep);
        // The lock holds while the meteor flies: CheckObj, EffectNObj and the target scan of
        // another ball pass the piece over until laterRemoveCallback lifts it.
        q->setIsRemoveing(true);
        launchMeteor(ball, q.get(), t);
        if (triggerType != SKILL_NONE) q->setObjSkillType(triggerType);
        q->setIsRemoveByKill(true);
        // The value 5 sends the piece through the burst in removeCallback before it is removed.
        q->setcaiqiuxiaochu(5);
        q->setIsRemoveing(true);
        engine::RefPtr<CanyGameObj> target(q);
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(t),
             engine::CallFunc::create([this, target] { removeCallback(target.get()); })}));
    }
    CandySoundController::playEffect("caiqiu");
    ball->setIsRemoveing(true);
    // The ball is made plain so that its own removal does not fire it a second time.
    ball->setObjSkillType(SKILL_NONE);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(T + 0.01f),
         engine::CallFunc::create([this, keepBall] { removeCallback(keepBall.get()); })}));
}

// Pieces hit by a meteor show the burst for 0.6 seconds first; the others, such as the ball itself
// or the targets of removeALL, go straight on.
void CandyRemoveLogic::removeCallback(CanyGameObj* q) {
    if (!q) return;
    if (q->getcaiqiuxiaochu() == 5) {
        if (engine::Armature* m = engine::Armature::create(CandyMeteorFlight::skeleton())) {
            q->addChild(m, 100);
            m->getAnimation()->play("fx_liuxing_remove");
        }
        engine::RefPtr<CanyGameObj> target(q);
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.6f),
             engine::CallFunc::create([this, target] { laterRemoveCallback(target.get()); })}));
        return;
    }
    laterRemoveCallback(q);
}

void CandyRemoveLogic::laterRemoveCallback(CanyGameObj* q) {
    if (!q) return;
    // The lock must be lifted before CheckObj, which ignores a piece that is still flagged as
    // removing.
    q->setIsRemoveing(false);
    q->setIsNeedRemove(true);
    CheckObj(q, SKILL_NONE);
}

// Two balls together clear all matchable pieces except those of colour "100", as a wave over the
// board and without meteors to the single pieces.
void CandyRemoveLogic::removeALL(CanyGameObj* ballA, CanyGameObj* ballB) {
    if (!ballA || !ballB) return;
    engine::RefPtr<CanyGameObj> keepA(ballA), keepB(ballB);
    std::vector<engine::RefPtr<CanyGameObj>> targets;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            CanyGameObj* p = pieceAt(r, c);
            if (p && p->getKind().canMatch == "Y" && p->getKind().colour != "100") targets.emplace_back(p);
        }
    const engine::Vec2 from = designPoint(ballA);
    float T = 0;
    for (auto& q : targets) T = std::max(T, from.distance(designPoint(q.get())) / kMeteorSpeed);
    ballB->PlayRemoving();
    ballA->PlayRemoving();
    playEffectOnce(ActionData::SharedActionData()->GetObjActionByKey("CaiqiuBoom").armatureName,
                   "caiqiu_boom", ballB->getPosition(), kMeteorZ, kMeteorTag);
    for (auto& q : targets) {
        // The cell's row-major number sets the delay: on a board 9 columns wide, row 2, column 3
        // gives 21, so the piece goes after 21 * 0.02 + 0.2 = 0.62 seconds.
        const int i = q->getRow() * cols + q->getCol();
        q->setScore(scoreBase + 9 * scoreStep);
        q->setIsRemoveing(true);
        q->setIsRemoveByKill(true);
        engine::RefPtr<CanyGameObj> target(q);
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(i * 0.02f + 0.2f),
             engine::CallFunc::create([this, target] { removeCallback(target.get()); })}));
    }
    // The balls wait for T, the time a meteor would need to the farthest target, not for the end
    // of the wave.
    for (CanyGameObj* ball : {ballA, ballB}) {
        ball->setIsRemoveing(true);
        engine::RefPtr<CanyGameObj> target(ball);
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(T),
             engine::CallFunc::create([this, target] { removeCallback(target.get()); })}));
    }
}
