#include "board/CandyBoardView.h"

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/CandyGridData.h"
#include "engine/armature/Armature.h"
#include "engine/scene/Node.h"
#include "match/CanyGameObj.h"
#include "ui/CandySoundController.h"

namespace {
bool isLineOrCross(int skill) {
    return skill == SKILL_H || skill == SKILL_V || skill == SKILL_HV || skill == SKILL_X;
}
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

CandyBoardView::CandyBoardView(CandyMapLayer* b, const CandyGameModel& m) : board(b), model(m) {
    // A piece is drawn at the layer's cell size over the 84-point picture, as the board draws its own.
    scale = board->getCellSize() / 84.0f;
    for (auto& piece : board->pieceMatrix)
        if (piece) piece->removeFromParent();
    board->pieceMatrix.assign(board->pieceMatrix.size(), nullptr);
    drawnCells.resize((size_t)(model.rows() * model.cols()));
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) drawnCells[c + r * model.cols()] = model.cellAt(r, c);
    syncPieces();
    syncCells();
}

CandyBoardView::~CandyBoardView() {
    for (auto& entry : pieces)
        if (entry.second.node) entry.second.node->removeFromParent();
}

engine::Vec2 CandyBoardView::layerPoint(float x, float y) const {
    return board->fromDesign(engine::Vec2(x, y));
}

engine::Node* CandyBoardView::pieceNode(uint32_t id) const {
    auto it = pieces.find(id);
    return it == pieces.end() ? nullptr : it->second.node.get();
}

engine::Armature* CandyBoardView::pieceSkeleton(uint32_t id) const {
    auto it = pieces.find(id);
    return it == pieces.end() ? nullptr : it->second.skeleton.get();
}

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
    if (p.skill != SKILL_NONE) setSkill(drawn, p.skill);
    board->addChild(drawn.node.get(), CandyMapLayer::Z::kPiece);
    return drawn;
}

void CandyBoardView::setSkill(Piece& drawn, int skill) {
    if (drawn.skillOverlay) drawn.skillOverlay->removeFromParent();
    drawn.skill = skill;
    drawn.skillOverlay = engine::Armature::create("fx_skillAnimation");
    if (drawn.skillOverlay) {
        drawn.node->addChild(drawn.skillOverlay.get(), 3, 2);
        if (skill == SKILL_HOMOCHROMY)
            drawn.skillOverlay->setVisible(false);
        else if (const char* movement = skillMovement(skill))
            drawn.skillOverlay->getAnimation()->play(movement);
    }
    playPiece(drawn, "_SelectMe");
}

void CandyBoardView::playPiece(Piece& drawn, const char* suffix) {
    if (!drawn.skeleton || drawn.kind < 0) return;
    drawn.skeleton->getAnimation()->play(model.content().pieceKinds[drawn.kind].animName + suffix);
}

CandyBoardView::Piece* CandyBoardView::drawnAt(int row, int col) {
    const CandyModelPiece& p = model.pieceAt(row, col);
    if (p.kind < 0) return nullptr;
    auto it = pieces.find(p.id);
    return it == pieces.end() ? nullptr : &it->second;
}

void CandyBoardView::sound(const std::string& key) {
    if (key.empty() || key == "N") return;
    sounds.push_back(key);
    // The model drew the throttle's gap; the view plays without a draw of its own.
    CandySoundController::playEffectWithGap(key, -1);
}

void CandyBoardView::burst(int kind, int row, int col) {
    if (kind < 0 || kind >= (int)model.content().pieceKinds.size()) return;
    const CandyRulesContent::PieceKind& k = model.content().pieceKinds[kind];
    engine::Armature* fx = engine::Armature::create(k.armatureName);
    if (!fx) return;
    engine::Node* holder = engine::Node::create();
    board->addChild(holder, CandyMapLayer::Z::kTopEffect, CandyMapLayer::kRemoveEffectTag);
    holder->addChild(fx, 12000);
    // Where the piece stood: a removal starts on a piece at rest on its cell.
    const CandyModelPiece& p = model.pieceAt(row, col);
    fx->setPosition(p.kind == kind ? layerPoint(p.x, p.y) : board->positionOfItem(row, col));
    fx->setScale(scale);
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

void CandyBoardView::playEvent(const CandyModelEvent& e) {
    using T = CandyModelEvent::Type;
    switch (e.type) {
        case T::Fell: {
            const CandyModelPiece& p = model.pieceAt(e.row, e.col);
            Piece* d = drawnAt(e.row, e.col);
            if (d && !p.removing() && !isLineOrCross(p.skill)) playPiece(*d, "_MoveDown");
            break;
        }
        case T::Landed: {
            const CandyModelPiece& p = model.pieceAt(e.row, e.col);
            Piece* d = drawnAt(e.row, e.col);
            if (!d || p.removing()) break;
            playPiece(*d, isLineOrCross(p.skill) || p.skill == SKILL_HOMOCHROMY ? "_SelectMe" : "_MoveEnd");
            break;
        }
        case T::BecameSpecial:
            if (Piece* d = drawnAt(e.row, e.col)) setSkill(*d, e.value);
            break;
        case T::Removed: {
            // Only the piece whose removal runs: its replacement may stand there already.
            if (Piece* d = drawnAt(e.row, e.col)) {
                if (d->kind == e.value && !d->hidden && model.pieceAt(e.row, e.col).removing()) {
                    d->hidden = true;
                    d->node->setVisible(false);
                }
            }
            if (e.value >= 0 && e.value < (int)model.content().pieceKinds.size())
                sound(model.content().pieceKinds[e.value].removeSound);
            burst(e.value, e.row, e.col);
            break;
        }
        case T::SwappedBack:
            sound("error");
            break;
        default:
            break;
    }
}

void CandyBoardView::syncPieces() {
    std::map<uint32_t, bool> seen;
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CandyModelPiece& p = model.pieceAt(r, c);
            if (p.kind < 0) continue;
            seen[p.id] = true;
            auto it = pieces.find(p.id);
            if (it == pieces.end()) it = pieces.emplace(p.id, makePiece(p)).first;
            Piece& d = it->second;
            if (d.skill != p.skill) setSkill(d, p.skill);
            if (d.action != p.action && p.action == ACTION_NONE && d.actionOverlay) {
                d.actionOverlay->removeFromParent();
                d.actionOverlay = nullptr;
                d.action = p.action;
            }
            d.node->setPosition(layerPoint(p.x, p.y));
        }
    // A piece off the board is done: its removal burst (if any) plays on its own.
    for (auto it = pieces.begin(); it != pieces.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.node) it->second.node->removeFromParent();
        it = pieces.erase(it);
    }
}

void CandyBoardView::replaceCell(int row, int col, int kind) {
    // The old cell stays in the matrix while the new one draws its corners: they follow the
    // neighbours, and this position is not a hole.
    engine::RefPtr<CandyGrid> old(board->gridAt(row, col));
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
            if (now.removing && !was.removing && now.kind >= 0) {
                const CandyRulesContent::CellKind& k = model.content().cellKinds[now.kind];
                CandyGrid* cell = board->gridAt(r, c);
                if (cell && cell->getSkeleton())
                    cell->getSkeleton()->getAnimation()->play(k.animName + "_Remove");
                sound(k.removeSound);
            }
            if (CandyGrid* cell = board->gridAt(r, c)) cell->setVisible(!now.hitOff);
            if (now.overlay != was.overlay) {
                replaceOverlay(r, c, now.overlay);
            } else if (now.overlayRemoving && !was.overlayRemoving && now.overlay >= 0) {
                const CandyRulesContent::OverlayKind& k = model.content().overlayKinds[now.overlay];
                CandyGameSubjoin* overlay = board->subjoinAt(r, c);
                if (overlay && overlay->getSkeleton())
                    overlay->getSkeleton()->getAnimation()->play(k.animName + "_Remove");
                sound(k.removeSound);
            }
            was = now;
        }
}

void CandyBoardView::sync() {
    sounds.clear();
    // Events name positions as the step left them: new pieces get their nodes first.
    syncPieces();
    for (const CandyModelEvent& e : model.events()) playEvent(e);
    syncPieces();
    syncCells();
}
