/*
 * Keeps a board layer looking like a game model by comparing what is drawn with what the model now
 * holds. Each drawn piece is a node filed under the model's piece id, so a piece that changes
 * position keeps its node, while cells are compared with a stored copy of the values last drawn.
 * After a model step, sync creates nodes, plays the events not marked late, then settles pieces
 * and cells. syncLate follows with the late events and the pieces held back for them. The layer's
 * cell and overlay matrices are rewritten on a change; its piece matrix is only emptied.
 */
#include "board/CandyBoardView.h"

#include <algorithm>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/ActionData.h"
#include "data/CandyGridData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/scene/Node.h"
#include "match/CandyMeteorFlight.h"
#include "match/CanyGameObj.h"
#include "ui/CandySoundController.h"

namespace {
// Null means there is no movement to start; setSkill then leaves the overlay as created.
const char* skillMovement(int skill) {
    switch (skill) {
        case SKILL_H:
            return "fx_skillAnimation_H";
        case SKILL_V:
            return "fx_skillAnimation_V";
        case SKILL_HV:
            return "fx_skillAnimation_HV";
        case SKILL_BOMB:
            return "fx_skillAnimation_Bomb";
        case SKILL_X:
            return "fx_skillAnimation_X";
        default:
            return nullptr;
    }
}
}  // namespace

// The board is kept as a plain pointer and the model as a reference, so both must stay alive for
// as long as the view is used. A cell size of 63 gives a scale of 63 / 84 = 0.75.
CandyBoardView::CandyBoardView(CandyMapLayer* b, const CandyGameModel& m) : board(b), model(m) {
    // A piece is drawn at the layer's cell size over the 84-point picture, as the board draws its own.
    scale = board->getCellSize() / 84.0f;
    for (auto& piece : board->pieceMatrix)
        if (piece) piece->removeFromParent();
    // Same length, null entries: this drops the counted references to the layer's own pieces,
    // which the loop above has just taken off the screen.
    board->pieceMatrix.assign(board->pieceMatrix.size(), nullptr);
    // The record starts as a copy of the model's cells, so the first syncCells finds no changed
    // kind or overlay and rebuilds nothing; it only sets each cell's visibility.
    drawnCells.resize((size_t)(model.rows() * model.cols()));
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) drawnCells[c + r * model.cols()] = model.cellAt(r, c);
    syncPieces();
    syncCells();
}

// The piece nodes are children of the board, which would go on showing them after the view is
// gone, so they are taken off here. Redrawn cells and overlays stay with the layer.
CandyBoardView::~CandyBoardView() {
    for (auto& entry : pieces)
        if (entry.second.node) entry.second.node->removeFromParent();
}

engine::Vec2 CandyBoardView::layerPoint(float x, float y) const {
    return board->fromDesign(engine::Vec2(x, y));
}

// A piece the model has dropped is still found here until its last movement ends and syncPieces
// erases the entry.
engine::Node* CandyBoardView::pieceNode(uint32_t id) const {
    auto it = pieces.find(id);
    return it == pieces.end() ? nullptr : it->second.node.get();
}

engine::Armature* CandyBoardView::pieceSkeleton(uint32_t id) const {
    auto it = pieces.find(id);
    return it == pieces.end() ? nullptr : it->second.skeleton.get();
}

// Builds the node but does not place it: the second pass of syncPieces sets the position in the
// same call. p.kind indexes the table unchecked, so the caller must already have skipped empty
// positions, whose kind is negative.
CandyBoardView::Piece CandyBoardView::makePiece(const CandyModelPiece& p) {
    const CandyRulesContent::PieceKind& kind = model.content().pieceKinds[p.kind];
    Piece drawn;
    drawn.kind = p.kind;
    drawn.node = engine::Node::create();
    drawn.node->setScale(scale);
    drawn.skeleton = engine::Armature::create(kind.armatureName);
    if (drawn.skeleton) drawn.node->addChild(drawn.skeleton.get(), 2, 1);
    // Added after the skeleton at the same depth, so the bomb or clock is drawn over the candy.
    if (p.action == ACTION_BOMB || p.action == ACTION_TIME) {
        drawn.action = p.action;
        const bool bomb = p.action == ACTION_BOMB;
        drawn.actionOverlay = engine::Armature::create(bomb ? "fx_zhadan" : "fx_jiashi");
        if (drawn.actionOverlay) {
            drawn.actionOverlay->getAnimation()->play(bomb ? "fx_zhadan_Static" : "fx_jiashi_Static");
            if (!bomb) drawn.actionOverlay->setScale(0.5f);
            drawn.node->addChild(drawn.actionOverlay.get(), 2, 3);
        }
    }
    playPiece(drawn, "_Static");
    if (drawn.skeleton) {
        drawn.node->setContentSize(drawn.skeleton->getContentSize());
        drawn.skeleton->setScale(0.95f);
    }
    // Comes after the "_Static" call because setSkill starts "_SelectMe" on the same skeleton, and
    // that is the movement a special piece should be left with.
    if (p.skill != SKILL_NONE) setSkill(drawn, p.skill);
    board->addChild(drawn.node.get(), CandyMapLayer::Z::kPiece);
    return drawn;
}

// Used both for a piece created special and for one that becomes special later, so an overlay from
// an earlier skill is removed first and does not pile up under the new one.
void CandyBoardView::setSkill(Piece& drawn, int skill) {
    if (drawn.skillOverlay) drawn.skillOverlay->removeFromParent();
    drawn.skill = skill;
    drawn.skillOverlay = engine::Armature::create("fx_skillAnimation");
    if (drawn.skillOverlay) {
        drawn.node->addChild(drawn.skillOverlay.get(), 3, 2);
        // This skill keeps its overlay but hidden, and shows itself only through the "_SelectMe"
        // movement below.
        if (skill == SKILL_HOMOCHROMY)
            drawn.skillOverlay->setVisible(false);
        else if (const char* movement = skillMovement(skill))
            drawn.skillOverlay->getAnimation()->play(movement);
    }
    playPiece(drawn, "_SelectMe");
}

// Movement names are the kind's animName plus a suffix, so an animName of "a" and "_Static" play
// "a_Static". A piece whose skeleton could not be created is passed over.
void CandyBoardView::playPiece(Piece& drawn, const char* suffix) {
    if (!drawn.skeleton || drawn.kind < 0) return;
    drawn.skeleton->getAnimation()->play(model.content().pieceKinds[drawn.kind].animName + suffix);
}

// The pointer leads into the map. Adding other pieces leaves it valid, but syncPieces may erase
// the entry, so it must not be kept past the event being played.
CandyBoardView::Piece* CandyBoardView::drawn(uint32_t id) {
    auto it = pieces.find(id);
    return it == pieces.end() ? nullptr : &it->second;
}

void CandyBoardView::playSound(const CandyGameModel& model, const CandyModelEvent& e) {
    const std::vector<std::string>& keys = model.content().soundKeys;
    if (e.value < 0 || e.value >= (int)keys.size()) return;
    // The model drew the throttle's gap; the view plays without a draw of its own.
    CandySoundController::playEffectWithGap(keys[e.value], e.gap);
}

// The armature sits in a holder of its own, so that removing one node clears the whole burst. The
// holder keeps its default position, and the armature alone carries the layer point.
void CandyBoardView::burst(int kind, float x, float y) {
    if (kind < 0 || kind >= (int)model.content().pieceKinds.size()) return;
    const CandyRulesContent::PieceKind& k = model.content().pieceKinds[kind];
    engine::Armature* fx = engine::Armature::create(k.armatureName);
    if (!fx) return;
    engine::Node* holder = engine::Node::create();
    board->addChild(holder, CandyMapLayer::Z::kTopEffect, CandyMapLayer::kRemoveEffectTag);
    holder->addChild(fx, 12000);
    // As the board's own bursts: on the layer at the artwork's size, whatever the cell size.
    fx->setPosition(layerPoint(x, y));
    // If the movement cannot start, no Complete event would follow to clear the holder, so it is
    // removed at once.
    if (!fx->getAnimation()->play(k.animName + "_Remove")) {
        holder->removeFromParent();
        return;
    }
    engine::RefPtr<engine::Node> keep(holder);
    fx->getAnimation()->setMovementEventCallFunc(
        [keep](engine::Armature*, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::Complete) keep->removeFromParent();
        });
}

void CandyBoardView::playOnce(const std::string& armature, const std::string& movement,
                              const engine::Vec2& at, int z, int tag) {
    engine::Armature* fx = engine::Armature::create(armature);
    if (!fx) return;
    fx->setPosition(at);
    board->addChild(fx, z, tag);
    fx->getAnimation()->play(movement);
    fx->getAnimation()->setMovementEventCallFunc(
        [](engine::Armature* a, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::Complete) a->removeFromParent();
        });
}

// The blast cases only choose a movement name and break to the shared call at the end, which
// centres the effect on the cell (row, col). The other cases do their own drawing and return,
// taking their place from the event's design coordinates or from the piece it names.
void CandyBoardView::playEffect(const CandyModelEvent& e) {
    using K = CandyModelEvent::EffectKind;
    const char* light = nullptr;
    switch (e.effect) {
        case K::BlastH:
            light = "fx_Light_skill_H";
            break;
        case K::BlastV:
            light = "fx_Light_skill_V";
            break;
        case K::BlastHV:
            light = "fx_Light_skill_HV";
            break;
        case K::BlastX:
            light = "fx_Light_skill_X";
            break;
        case K::BlastBomb:
            light = "fx_Light_skill_zhadan";
            break;
        case K::BombAction:
            playOnce("fx_zhadan", "fx_zhadan_Remove", layerPoint(e.x, e.y), CandyMapLayer::Z::kEffect);
            return;
        case K::TimeAction:
            // Only the movement starts here. The overlay itself is removed by syncPieces once the
            // model's piece reports no action.
            if (Piece* d = drawn(e.id))
                if (d->actionOverlay) d->actionOverlay->getAnimation()->play("fx_jiashi_Remove");
            return;
        case K::Meteor: {
            // Both ends are mapped to this layer, but the duration is used as the event gives it,
            // so a flight takes equally long on every screen size.
            const engine::Vec2 from = layerPoint(e.x, e.y), to = layerPoint(e.x2, e.y2);
            engine::Node* holder =
                CandyMeteorFlight::holder(board, from, CandyMapLayer::Z::kTopEffect, "fx_liuxing_02", 0);
            holder->setAnchorPoint(engine::Vec2(0.1f, 0.5f));
            CandyMeteorFlight::fly(
                holder, e.duration, CandyMeteorFlight::curve(from, to),
                [](engine::Node* n) {
                    auto* m =
                        dynamic_cast<engine::Armature*>(n->getChildByTag(CandyMeteorFlight::kMeteorTag));
                    if (m) m->getAnimation()->play("fx_liuxing_02");
                },
                [](engine::Node* n) { n->removeFromParent(); });
            return;
        }
        case K::MeteorHit:
            // The hit is a child of the piece's node at depth 100, above the skeleton at 2 and the
            // skill overlay at 3, so it moves and disappears with the piece.
            if (Piece* d = drawn(e.id))
                if (engine::Armature* m = engine::Armature::create(CandyMeteorFlight::skeleton())) {
                    d->node->addChild(m, 100);
                    m->getAnimation()->play("fx_liuxing_remove");
                }
            return;
        case K::Hint:
            if (Piece* d = drawn(e.id)) {
                // The pulse returns to the scale it started from: at 0.75 with a duration of 0.5
                // it reaches 1.05 after half a second and is back at 0.75 after a full one.
                const float s = d->node->getScale();
                d->node->runAction(engine::Sequence::create(
                    {engine::ScaleTo::create(e.duration, s + 0.3f), engine::ScaleTo::create(e.duration, s)}));
            }
            return;
        case K::BallsBoom:
            playOnce(ActionData::SharedActionData()->GetObjActionByKey("CaiqiuBoom").armatureName,
                     "caiqiu_boom", layerPoint(e.x, e.y), CandyMapLayer::Z::kTopEffect,
                     CandyMeteorFlight::kMeteorTag);
            return;
        default:
            return;  // the HUD's (flights, bubbles, bonus meteors)
    }
    playOnce("fx_Light_skill", light, board->positionOfItem(e.row, e.col), CandyMapLayer::Z::kEffect);
}

void CandyBoardView::playEvent(const CandyModelEvent& e) {
    using T = CandyModelEvent::Type;
    switch (e.type) {
        case T::Sound:
            // Both lists grow together, so gaps[i] belongs to sounds[i]. playSound repeats the
            // range test because others can call it directly.
            if (e.value >= 0 && e.value < (int)model.content().soundKeys.size()) {
                sounds.push_back(model.content().soundKeys[e.value]);
                gaps.push_back(e.gap);
            }
            playSound(model, e);
            break;
        case T::Animated: {
            static const char* const kSuffixes[] = {"_Static",   "_MoveDown", "_MoveEnd", "_SelectMe",
                                                    "_Removing", "_Remove",   "_Remove2"};
            Piece* d = drawn(e.id);
            // The event's value is an index into kSuffixes, so 5 plays "_Remove". The table's
            // order must follow the model's movement values, with an entry for each one below
            // OtherMovement.
            if (d && e.value >= 0 && e.value < CandyModelEvent::OtherMovement)
                playPiece(*d, kSuffixes[e.value]);
            break;
        }
        case T::BecameSpecial:
            if (Piece* d = drawn(e.id)) setSkill(*d, e.value);
            break;
        case T::RemovalStarted:
            if (Piece* d = drawn(e.id)) {
                if (d->skillOverlay) d->skillOverlay->setVisible(false);
                // A non-zero row2 marks removal by a meteor. Otherwise the skeleton is hidden and
                // a separate burst of kind e.value takes its place on the board.
                if (e.row2) {
                    // A meteor's removal plays on the piece itself, over everything.
                    d->node->setZOrder(CandyMapLayer::Z::kTopEffect);
                } else {
                    if (d->skeleton) d->skeleton->setVisible(false);
                    burst(e.value, e.x, e.y);
                }
            }
            break;
        case T::Effect:
            playEffect(e);
            break;
        default:
            break;
    }
}

// The first pass creates missing nodes and the second places or retires them, in that order so
// that a new node gets its position before it is seen.
void CandyBoardView::syncPieces(const std::vector<uint32_t>* skipNew) {
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CandyModelPiece& p = model.pieceAt(r, c);
            // Testing the id, not the position, lets a fallen or swapped piece keep its node and
            // running movement.
            if (p.kind < 0 || pieces.count(p.id)) continue;
            if (skipNew && std::find(skipNew->begin(), skipNew->end(), p.id) != skipNew->end()) continue;
            pieces.emplace(p.id, makePiece(p));
        }
    for (auto it = pieces.begin(); it != pieces.end();) {
        Piece& d = it->second;
        // Once leaving is set the model is not asked again, so a node on its way out is no longer
        // moved.
        if (const CandyModelPiece* p = d.leaving ? nullptr : model.piece(it->first)) {
            if (d.action != p->action && p->action == ACTION_NONE && d.actionOverlay) {
                d.actionOverlay->removeFromParent();
                d.actionOverlay = nullptr;
                d.action = p->action;
            }
            d.node->setPosition(layerPoint(p->x, p->y));
            ++it;
            continue;
        }
        // The model is done with the piece; its node stays while its skeleton plays out (a
        // removal's movement runs past its end-of-removal frame), as the skeleton pool keeps it.
        d.leaving = true;
        // A skeleton still in a movement postpones the removal to a later pass; with no skeleton,
        // or a finished one, the node goes now.
        if (d.skeleton && d.skeleton->getAnimation()->isPlaying() &&
            !d.skeleton->getAnimation()->isComplete()) {
            ++it;
            continue;
        }
        if (d.node) d.node->removeFromParent();
        it = pieces.erase(it);
    }
}

void CandyBoardView::replaceCell(int row, int col, int kind) {
    // The old cell stays in the matrix while the new one draws its corners: they follow the
    // neighbours, and this position is not a hole.
    engine::RefPtr<CandyGrid> old(board->gridAt(row, col));
    // Only the screen loses the old cell here; the matrix entry is replaced last.
    if (old) old->removeFromParent();
    if (kind < 0) {
        board->setGridAt(row, col, nullptr);
        return;
    }
    const std::string& key = model.content().cellKinds[kind].key;
    CandyGrid* fresh = CandyGrid::create(row, col, CandyGridData::SharedGridData()->GetGridByKey(key));
    fresh->SetMapLayer(board);
    fresh->setPosition(board->positionOfItem(row, col));
    fresh->createCorner(row, col);
    if (fresh->getKind().isBarrier == "Y") fresh->createPiece(row, col);
    board->addChild(fresh, CandyMapLayer::Z::kCell);
    board->setGridAt(row, col, fresh);
}

void CandyBoardView::replaceOverlay(int row, int col, int overlay) {
    // placeOverlay leaves a previous occupant to its caller, so the old overlay is taken off the
    // layer and its entry cleared first. A negative overlay stops there, leaving the position
    // bare.
    if (CandyGameSubjoin* old = board->subjoinAt(row, col)) old->removeFromParent();
    board->setSubjoinAt(row, col, nullptr);
    if (overlay < 0) return;
    board->placeOverlay(row, col, model.content().overlayKinds[overlay].key);
}

void CandyBoardView::syncCells() {
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CandyModelCell& now = model.cellAt(r, c);
            CandyModelCell& was = drawnCells[c + r * model.cols()];
            if (now.kind != was.kind) replaceCell(r, c, now.kind);
            // Only the change from not removing to removing starts the movement; testing the flag
            // alone would restart it on every sync. The kind is handled first, so the movement
            // plays on the cell now standing there.
            if (now.removing && !was.removing && now.kind >= 0) {
                const CandyRulesContent::CellKind& k = model.content().cellKinds[now.kind];
                CandyGrid* cell = board->gridAt(r, c);
                if (cell && cell->getSkeleton())
                    cell->getSkeleton()->getAnimation()->play(k.animName + "_Remove");
            }
            // Set on every pass, since a cell just rebuilt above has not yet been given the
            // model's visibility.
            if (CandyGrid* cell = board->gridAt(r, c)) cell->setVisible(!now.hitOff);
            if (now.overlay != was.overlay) {
                replaceOverlay(r, c, now.overlay);
            } else if (now.overlayRemoving && !was.overlayRemoving && now.overlay >= 0) {
                const CandyRulesContent::OverlayKind& k = model.content().overlayKinds[now.overlay];
                CandyGameSubjoin* overlay = board->subjoinAt(r, c);
                if (overlay && overlay->getSkeleton())
                    overlay->getSkeleton()->getAnimation()->play(k.animName + "_Remove");
            }
            was = now;
        }
}

void CandyBoardView::sync() {
    sounds.clear();
    gaps.clear();
    std::vector<uint32_t> late;
    // An event with id 0 names no piece. Ids of pieces already drawn do no harm in this list,
    // which only holds back the creation of nodes.
    for (const CandyModelEvent& e : model.events())
        if (e.late && e.id) late.push_back(e.id);
    // New pieces get their nodes first: the events name them.
    syncPieces(&late);
    for (const CandyModelEvent& e : model.events())
        if (!e.late) playEvent(e);
    // Run again because the events may have started or changed movements, and those decide whether
    // a departing node stays. The late pieces are still held back.
    syncPieces(&late);
    syncCells();
}

// Reads the same step's events again, so it belongs between that step's sync and the next model
// step. Late sounds are added to the lists sync cleared, giving one record for the whole step.
void CandyBoardView::syncLate() {
    syncPieces();
    for (const CandyModelEvent& e : model.events())
        if (e.late) playEvent(e);
    syncPieces();
}
