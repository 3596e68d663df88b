/*
 * Runs the tools a player drags from the props bar onto the board. moveSkill finds the piece under
 * the carried tool and either highlights what would be hit or, on a drop, marks the board busy,
 * spends one tool and hands the piece to that tool's use function. The use functions play
 * skeletons and remove pieces through the board's remove logic, from delayed actions or movement
 * callbacks. Those run later, so they hold counted references to the board and pieces. The board's
 * busy flag refuses a second tool, and its toolTarget carries the chosen piece from the drop to
 * the callback.
 */
#include "board/CandyMapLayerTools.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "board/CandyBoardEvents.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/CandyPropsSprite.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/core/Director.h"
#include "engine/storage/UserDefault.h"
#include "match/CandyMeteorFlight.h"
#include "match/CandyRemoveLogic.h"
#include "match/CanyGameObj.h"
#include "ui/CandyDesignScreen.h"
#include "ui/CandySoundController.h"

namespace {
// Tools are drawn above the layer's line and bomb effects at 30000, with missiles one step higher.
// The meteor holders share the depth of the layer's removal bursts.
constexpr int kToolZ = 100002;
constexpr int kMissileZ = 100003;
constexpr int kMeteorHolderZ = 1200000;

// A node's position in the board layer's space.
engine::Vec2 boardPoint(CandyMapLayer* board, engine::Node* node) {
    // A node directly on the board is already in board space. One nested deeper goes through world
    // space, starting from its parent, because a node's position is expressed in its parent's
    // space.
    engine::Node* parent = node->getParent();
    if (!parent || parent == board) return node->getPosition();
    return board->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

// Runs fn after `delay` seconds on the board's own clock.
void after(CandyMapLayer* board, float delay, std::function<void()> fn) {
    board->runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::CallFunc::create(std::move(fn))}));
}

// A tool skeleton on the board. `done` runs on its first movement event; without the animation
// (content missing) it runs on the next frame, so the tool still works.
engine::Armature* playTool(CandyMapLayer* board, const std::string& armature, const std::string& movement,
                           const engine::Vec2& at, int z, std::function<void(engine::Armature*)> done) {
    engine::Armature* skeleton = engine::Armature::create(armature);
    if (!skeleton) {
        // The handler gets null here, so each one passed to playTool has to test its argument
        // before using it.
        if (done) after(board, 0, [done] { done(nullptr); });
        return nullptr;
    }
    skeleton->setPosition(at);
    board->addChild(skeleton, z);
    if (done) {
        // The flag is shared, not captured by value, so that copies of the callback agree on
        // whether it has fired. Without it a second movement event would run the tool's effect
        // twice.
        auto fired = std::make_shared<bool>(false);
        skeleton->getAnimation()->setMovementEventCallFunc(
            [done, fired](engine::Armature* a, engine::MovementEventType, const std::string&) {
                if (*fired) return;
                *fired = true;
                done(a);
            });
    }
    // A movement that cannot start sends no event, so done is scheduled by hand, and the reference
    // keeps the skeleton alive until then.
    if (!skeleton->getAnimation()->play(movement) && done) {
        engine::RefPtr<engine::Armature> keep(skeleton);
        after(board, 0, [done, keep] { done(keep.get()); });
    }
    return skeleton;
}

// A null piece is accepted, so callers can pass pieceAt results straight in, holes included. The
// mark is set first so that it is already there while UseExplodeObj runs.
void kill(CandyMapLayer* board, CanyGameObj* piece) {
    if (!piece || !board->getRemoveLogic()) return;
    piece->setIsRemoveByKill(true);
    board->getRemoveLogic()->UseExplodeObj(piece);
}
}  // namespace

// Any node that is not a props button gives 0, the slot left empty in both of moveSkill's tables.
int CandyMapLayerTools::kindOf(engine::Node* button) {
    auto* b = dynamic_cast<CandyPropsSprite*>(button);
    return b ? b->getPropsSpriteType() : 0;
}

void CandyMapLayerTools::spendOne(engine::Node* button) {
    if (auto* b = dynamic_cast<CandyPropsSprite*>(button)) {
        b->updatePropCnt(-1);
        return;
    }
    const int id = CandyConfigData::stockIdOfTool(kindOf(button));
    if (id == 0) return;
    const std::string key = CandyConfigData::stockKeyOf(id);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const int count = store->getIntegerForKey(key, 0);
    // The stored count stops at zero: 3 becomes 2, while 0 or a negative value is written back as
    // 0.
    store->setIntegerForKey(key, count > 0 ? count - 1 : 0);
}

void CandyMapLayerTools::moveSkill(CandyMapLayer* board, const engine::Vec2& point, bool drop) {
    // While an earlier tool holds the board busy, a drop ends here, before anything is spent.
    if (!board || board->getBusy()) return;
    engine::Node* button = board->getSelectedProp();
    if (!button) return;
    const int kind = kindOf(button);
    const engine::Size bs = button->getContentSize();
    // The aim lies a quarter of the button's width and half its height beyond the touch: for an 80
    // by 100 button, a touch at (200, 300) aims at (220, 350).
    const engine::Vec2 q(point.x + bs.width / 4, point.y + bs.height / 2);
    const int rows = board->getRows(), cols = board->getCols();
    // Indexed by tool kind, in the same order as the use table below: hammer one piece, shovel a
    // row, missile a column, bottle a colour. A new tool needs an entry in both.
    static const int areaOfKind[5] = {0, AREA_PIECE, AREA_ROW, AREA_COLUMN, AREA_COLOUR};
    for (int i = 0; i < rows * cols; ++i) {
        const int row = i / cols, col = i % cols;
        CanyGameObj* piece = board->pieceAt(row, col);
        if (!piece) continue;
        piece->propUnSelect();
        CandyGrid* cell = board->gridAt(row, col);
        if (!cell) continue;
        const engine::Vec2 at = boardPoint(board, cell);
        const engine::Size size = cell->getContentSize();
        const engine::Vec2 aim = board->convertToNodeSpace(q);
        // The rectangle begins at the cell's position and extends by its content size, so a cell
        // of 84 by 84 at (100, 200) covers x from 100 to 184 and y from 200 to 284.
        const bool hit = engine::Rect(at.x, at.y, size.width, size.height).containsPoint(aim);
        if (!hit) {
            // Clearing on each miss means that a tool carried off the board leaves no highlight
            // behind.
            if (!drop) board->cancelGameObjchenk();
            continue;
        }
        // Such a piece takes no tool: returning here, before the drop is handled, means that
        // nothing is spent on it.
        if (piece->getKind().canBecomeSpecial == "N") return;
        if (!drop) {
            if (kind >= TOOL_HAMMER && kind <= TOOL_BOTTLE)
                selectGameObj(board, areaOfKind[kind], row, col, false);
            return;
        }
        // The use function may take the piece out of the matrix, so this reference keeps it alive
        // until the call returns.
        engine::RefPtr<CanyGameObj> keep(piece);
        static void (*const use[5])(CandyMapLayer*, CanyGameObj*) = {nullptr, useHammer, useShovel,
                                                                     useMissile, useBottle};
        if (kind >= TOOL_HAMMER && kind <= TOOL_BOTTLE) {
            // Busy is raised before the use function runs, because that function or its callbacks
            // lower it again.
            board->setBusy(true);
            spendOne(button);
            use[kind](board, piece);
        }
        return;
    }
}

// The previous highlight is cleared first, so moving from one cell to the next shows only the new
// area. The last parameter is not used.
void CandyMapLayerTools::selectGameObj(CandyMapLayer* board, int area, int row, int col, bool) {
    board->cancelGameObjchenk();
    const int rows = board->getRows(), cols = board->getCols();
    auto mark = [&](int r, int c) {
        if (CanyGameObj* p = board->pieceAt(r, c)) p->propSelect();
    };
    switch (area) {
        case AREA_PIECE:
            mark(row, col);
            break;
        case AREA_COLUMN:
            for (int r = 0; r < rows; ++r) mark(r, col);
            break;
        case AREA_ROW:
            for (int c = 0; c < cols; ++c) mark(row, c);
            break;
        case AREA_COLOUR: {
            CanyGameObj* centre = board->pieceAt(row, col);
            if (!centre) break;
            // Pieces are matched by the colour of their kind, the same test useBottle applies, so
            // the preview shows the pieces the meteors will go for.
            const std::string colour = centre->getKind().colour;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    CanyGameObj* p = board->pieceAt(r, c);
                    if (p && p->getKind().colour == colour) p->propSelect();
                }
            }
            break;
        }
        default:
            break;
    }
}

// ---- hammer: one piece --------------------------------------------------------------------------

void CandyMapLayerTools::useHammer(CandyMapLayer* board, CanyGameObj* piece) {
    CandySoundController::playEffect("prop1");
    CandyGrid* cell = board->gridAt(piece->getRow(), piece->getCol());
    // The effect is placed at the cell, and at the piece itself only when the position has no
    // cell.
    const engine::Vec2 at = cell ? boardPoint(board, cell) : boardPoint(board, piece);
    engine::RefPtr<engine::Armature> skeleton(
        playTool(board, "fx_daoju_chuizi", "fx_daoju_chuizi_Remove", at, kToolZ, nullptr));
    engine::RefPtr<CanyGameObj> target(piece);
    engine::RefPtr<CandyMapLayer> keepBoard(board);
    // The blow is timed by a fixed 0.9 seconds and not by the animation, so the piece goes even if
    // the skeleton is missing. The captured references keep the target, board and skeleton alive
    // through the wait.
    after(board, 0.9f, [keepBoard, target, skeleton] {
        if (keepBoard->getRemoveLogic()) keepBoard->getRemoveLogic()->UseExplodeObj(target.get());
        keepBoard->setBusy(false);
        if (skeleton) skeleton->removeFromParent();
    });
}

// ---- shovel: one row, left to right, 0.1 s per column -------------------------------------------

void CandyMapLayerTools::useShovel(CandyMapLayer* board, CanyGameObj* piece) {
    const int rows = board->getRows(), cols = board->getCols();
    const int row = piece->getRow();
    CanyGameObj* first = nullptr;
    // The sweep starts at the row's leftmost piece, wherever in the row the tool was dropped.
    for (int c = 0; c < cols && !first; ++c) first = board->pieceAt(row, c);
    if (!first) first = piece;
    board->toolTarget = first;
    CandySoundController::playEffect("prop2");
    engine::RefPtr<CandyMapLayer> keepBoard(board);
    playTool(board, "fx_daoju_chanzi", "fx_daoju_chanzi_Remove", board->positionOfItem(row, first->getCol()),
             kToolZ, [keepBoard, rows, cols](engine::Armature* done) {
                 CandyMapLayer* b = keepBoard.get();
                 if (done) done->removeFromParent();
                 engine::RefPtr<CanyGameObj> target = b->toolTarget;
                 // Busy has to be lowered on this early way out too, or moveSkill would refuse
                 // every later tool.
                 if (!target) {
                     b->setBusy(false);
                     return;
                 }
                 b->toolRow = target->getRow();
                 const engine::Size win = engine::Director::getInstance()->getVisibleSize();
                 const engine::Vec2 ty = boardPoint(b, target.get());
                 if (engine::Armature* sweep = playTool(b, "fx_daoju_chanzi", "fx_daoju_chanzi_Remove1",
                                                        engine::Vec2(win.width / 2, ty.y), kToolZ, nullptr)) {
                     sweep->setScaleY(0.8f);
                 }
                 CanyGameObj* p = target.get();
                 bool any = false;
                 while (p) {
                     // Positions are numbered row after row, so the walk can step into the next
                     // row; this test ends it there.
                     if (p->getRow() != b->toolRow) break;
                     // The mark is set now, though the piece is removed only after its delay.
                     p->setIsRemoveByKill(true);
                     engine::RefPtr<CanyGameObj> victim(p);
                     // Delay grows with the distance from the first piece: if that stands in
                     // column 2, it goes after 0.1 s, column 3 after 0.2 s and column 5 after 0.4
                     // s. An empty column still takes up its tenth of a second.
                     const float delay = (p->getCol() - target->getCol() + 1) * 0.1f;
                     after(b, delay, [keepBoard, victim] {
                         if (keepBoard->getRemoveLogic())
                             keepBoard->getRemoveLogic()->UseExplodeObj(victim.get());
                         keepBoard->setBusy(false);
                     });
                     any = true;
                     // The walk goes on over gaps, but only within the row; the last position of
                     // the board is part of it.
                     const int index = p->getCol() + p->getRow() * cols;
                     const int next = index + 1;
                     if (next >= rows * cols) break;
                     CanyGameObj* n = b->pieceAt(next / cols, next % cols);
                     if (!n) {
                         // Looks past a gap for the next piece: from column 3 with 4 and 5 empty,
                         // k = 2 finds nothing and k = 3 finds column 6. The search can run over
                         // the row's end, so a piece found in another row is dropped below.
                         for (int k = 2; k <= cols - 1 && index + k < rows * cols; ++k) {
                             n = b->pieceAt((index + k) / cols, (index + k) % cols);
                             if (n) break;
                         }
                         if (n && n->getRow() != b->toolRow) n = nullptr;
                     }
                     p = n;
                 }
                 if (!any) b->setBusy(false);
             });
}

// ---- missile: one column ------------------------------------------------------------------------

void CandyMapLayerTools::useMissile(CandyMapLayer* board, CanyGameObj* piece) {
    CandySoundController::playEffect("prop3");
    board->toolTarget = piece;
    const int col = piece->getCol();
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    engine::RefPtr<CandyMapLayer> keepBoard(board);
    // This skeleton does the work: its callback clears the column. It starts 250 points below the
    // cell of row 0.
    playTool(board, "fx_daoju_daodan", "fx_daoju_daodan_Remove",
             board->positionOfItem(0, col) - engine::Vec2(0, 250), kMissileZ,
             [keepBoard](engine::Armature* done) {
                 CandyMapLayer* b = keepBoard.get();
                 if (done) done->removeFromParent();
                 engine::RefPtr<CanyGameObj> target = b->toolTarget;
                 if (target) {
                     // The column is read from the target when the callback runs, not from the
                     // drop. The whole column then goes in one pass, with no delay between rows.
                     const int c = target->getCol();
                     for (int r = 0; r < b->getRows(); ++r) kill(b, b->pieceAt(r, c));
                 }
                 b->setBusy(false);
             });
    CandySoundController::playEffect("prop3");
    CandyGrid* cell = board->gridAt(piece->getRow(), col);
    const float x = cell ? boardPoint(board, cell).x : boardPoint(board, piece).x;
    const float h = cell ? cell->getContentSize().height : 0;
    // The second skeleton is for show and only removes itself. With a visible height of 1280 and a
    // cell height of 84 it stands at y = 640 + 42 = 682.
    playTool(board, "fx_daoju_daodan", "fx_daoju_daodan_Remove1", engine::Vec2(x, win.height / 2 + h / 2),
             kMissileZ, [](engine::Armature* done) {
                 if (done) done->removeFromParent();
             });
}

// ---- bottle: one colour, by meteors -------------------------------------------------------------

void CandyMapLayerTools::useBottle(CandyMapLayer* board, CanyGameObj* piece) {
    CandySoundController::playEffect("prop4");
    board->toolTarget = piece;
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    engine::RefPtr<CandyMapLayer> keepBoard(board);
    // The meteors are launched once, when the bottle's animation ends.
    engine::Armature* bottle = playTool(
        board, "fx_daoju_pingzi", "fx_daoju_pingzi_Remove", centre, kToolZ,
        [keepBoard, centre](engine::Armature* s) {
            CandyMapLayer* b = keepBoard.get();
            engine::RefPtr<CanyGameObj> target = b->toolTarget;
            if (!target) {
                b->setBusy(false);
                return;
            }
            engine::RefPtr<engine::Armature> bottleNode(s);
            // Without a bottle skeleton the meteors start from the screen centre, and with a
            // height of 0 the offset below puts them 10 points under it.
            const engine::Vec2 sp = s ? s->getPosition() : centre;
            const float sh = s ? s->getContentSize().height : 0;
            const std::string colour = target->getKind().colour;
            const int rows = b->getRows(), cols = b->getCols();
            for (int i = 0; i < rows * cols; ++i) {
                CanyGameObj* p = b->pieceAt(i / cols, i % cols);
                // The chosen piece matches its own colour, so it gets a meteor like the others.
                if (!p || p->getKind().colour != colour) continue;
                engine::RefPtr<CanyGameObj> victim(p);
                const engine::Vec2 goal = boardPoint(b, p);
                engine::Node* holder = CandyMeteorFlight::holder(b, engine::Vec2(sp.x, sp.y + sh / 2 - 10),
                                                                 kMeteorHolderZ, "fx_liuxing_02", 100000);
                holder->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                // Timed by the flight on the design screen (from its centre), drawn on this one.
                const engine::Vec2 designGoal = b->toDesign(goal);
                const float dx = designGoal.x - CandyDesignScreen::kWidth / 2,
                            dy = designGoal.y - CandyDesignScreen::kHeight / 2;
                // Measuring on the design screen gives the same flight time on every device, at
                // 400 design points a second: a goal 300 across and 400 up is 500 away and takes
                // 1.25 s.
                const float t = std::sqrt(dx * dx + dy * dy) / 400;
                CandyMeteorFlight::fly(
                    holder, t, CandyMeteorFlight::curve(centre, goal),
                    [](engine::Node* h) {
                        if (auto* a = dynamic_cast<engine::Armature*>(h->getChildByTag(kMeteorTag)))
                            a->getAnimation()->stop();
                    },
                    [keepBoard, victim, bottleNode](engine::Node* h) {
                        h->removeFromParent();
                        engine::Node* burst = engine::Node::create();
                        if (engine::Armature* a = engine::Armature::create(CandyMeteorFlight::skeleton())) {
                            a->getAnimation()->play("fx_liuxing_remove");
                            burst->addChild(a, 0, kMeteorTag);
                        }
                        // The burst hangs on the piece, so it follows the piece if that moves
                        // during the 0.6 seconds before its removal.
                        victim->addChild(burst);
                        after(keepBoard.get(), 0.6f, [keepBoard, victim, bottleNode] {
                            // Every meteor's callback shares the one bottle. The first to get here
                            // finds it still on the board and removes it; for later ones it has no
                            // parent and the block is skipped.
                            if (bottleNode && bottleNode->getParent() == keepBoard.get()) {
                                bottleNode->removeFromParent();
                                keepBoard->setBusy(false);
                            }
                            kill(keepBoard.get(), victim.get());
                        });
                    });
            }
            b->setBusy(false);
        });
    // The tag lets the bottle be looked up among the board's children while it plays; there is
    // none to tag when its skeleton is missing.
    if (bottle) bottle->setTag(kBottleTag);
}
