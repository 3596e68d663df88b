/*
 * Draws one board position and swaps it for another kind when it is removed or recovers. InitGrid
 * makes the tile, the skeleton and an invisible sprite that carries the frame pieces; createCorner
 * and createPiece then choose those pieces by asking the board about neighbouring cells, so the
 * board's cells must be in place first. RemoveGrid and recoverToNormal play an animation whose
 * first movement event leads to replaceWith, which puts a fresh cell in the slot and takes this
 * one off the screen. isRemoveing marks a change under way, and replacedOnce lets it finish a
 * single time.
 */
#include "board/CandyGrid.h"

#include "board/CandyMapLayer.h"
#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "ui/CandySoundController.h"

namespace {
const char* const kBlank = "UI/CandyPiece/Candy_kongbai.png";
const char* const kTileOdd = "UI/CandyPiece/Candy_map.png";
const char* const kTileEven = "UI/CandyPiece/Candy_map2.png";
const char* const kQuadrant = "UI/CandyPiece/Candy_Piece_C.png";
const char* const kEdge = "UI/CandyPiece/Candy_Piece_C_1.png";
const char* const kJoin = "UI/CandyPiece/Candy_Piece_1.png";
const char* const kCorner = "UI/CandyPiece/Candy_Piece_2.png";
}  // namespace

CandyGrid* CandyGrid::create(int row, int col, const Grid& record) {
    auto* g = new CandyGrid();
    g->InitGrid(row, col, record);
    g->autorelease();
    return g;
}

CandyGrid::CandyGrid() = default;
CandyGrid::~CandyGrid() {
    // The skeleton is our child and may outlive us for the rest of a frame.
    if (skeleton) skeleton->getAnimation()->setMovementEventCallFunc(nullptr);
}

bool CandyGrid::InitGrid(int r, int c, const Grid& record) {
    row = r;
    col = c;
    kind = record;
    // "N" marks a playable cell. Other kinds keep isNull true, which is how the board knows to put
    // no piece or overlay on them.
    if (kind.isBarrier == "N") {
        isNull = false;
        if (row >= 0) {
            // Neighbours differ by one in row + col, so their tiles alternate: (2, 3) sums to 5
            // and takes kTileOdd, (2, 4) sums to 6 and takes kTileEven. A negative row gets no
            // tile.
            tileSprite = engine::Sprite::create((row + col) % 2 != 0 ? kTileOdd : kTileEven);
            addChild(tileSprite);
        }
        if (kind.armatureFile != "N") {
            skeleton = engine::Armature::create(kind.armatureName);
            if (skeleton) {
                addChild(skeleton, 0, 1);
                skeleton->getAnimation()->play(kind.animName + "_Static");
            }
        }
    }
    blankSprite = engine::Sprite::create(kBlank);
    addChild(blankSprite);
    blankSprite->setOpacity(0);
    // The frame pieces live on the invisible sprite and must not inherit its opacity.
    blankSprite->setCascadeOpacityEnabled(false);
    setContentSize(blankSprite->getContentSize());
    return true;
}

void CandyGrid::SetMapLayer(CandyMapLayer* b) {
    board = b;
    // Pictures are laid out for a cell of 84 units, where the scale is 1. The board must have
    // worked out its cell size before this call.
    if (board) setScale(board->getCellSize() / 84.0f);
}

// The frame follows the playable cells: walls and open space alike lie outside it.
bool CandyGrid::isNormal(int r, int c) const {
    CandyGrid* g = board ? board->gridAt(r, c) : nullptr;
    return g && g->kind.isBarrier == "N";
}

// The exact opposite of isNormal: a position without a cell, or a cell without a board, counts as
// a barrier here and as not playable there.
bool CandyGrid::isBarrier(int r, int c) const {
    CandyGrid* g = board ? board->gridAt(r, c) : nullptr;
    return !g || g->kind.isBarrier != "N";
}

// Coordinates are those of blankSprite before scaling, so values below 0 or above its size put the
// picture outside the cell, and SetMapLayer's scale applies to the frame as well.
engine::Sprite* CandyGrid::addFrame(const std::string& picture, float x, float y, float rotation, int z) {
    auto* s = engine::Sprite::create(picture);
    s->setPosition(x, y);
    s->setRotation(rotation);
    blankSprite->addChild(s, z);
    return s;
}

// Covers a wall cell with four quadrants, then changes the picture of those that touch a playable
// neighbour. With playable cells above and to the left only, the top left becomes kJoin, the top
// right kEdge, the bottom left kEdge turned by -90, and the bottom right stays kQuadrant.
void CandyGrid::createPiece(int r, int c) {
    const float w = blankSprite->getContentSize().width;
    const float h = blankSprite->getContentSize().height;
    const int R = board ? board->getRows() : 0;
    const int C = board ? board->getCols() : 0;
    engine::Sprite* tl = addFrame(kQuadrant, w / 4, 3 * h / 4, 0, 0);
    engine::Sprite* tr = addFrame(kQuadrant, 3 * w / 4, 3 * h / 4, 0, 0);
    engine::Sprite* bl = addFrame(kQuadrant, w / 4, h / 4, 0, 0);
    engine::Sprite* br = addFrame(kQuadrant, 3 * w / 4, h / 4, 0, 0);
    // Row numbers grow downwards, so r - 1 is the cell above, while y grows upwards and the upper
    // quadrants sit at 3 * h / 4.
    const bool A = r > 0 && !isBarrier(r - 1, c);
    const bool L = c > 0 && !isBarrier(r, c - 1);
    const bool Rt = c + 1 < C && !isBarrier(r, c + 1);
    const bool B = r + 1 < R && !isBarrier(r + 1, c);
    auto set = [](engine::Sprite* s, const char* pic, float rot) {
        s->setTexture(pic);
        s->setRotation(rot);
    };
    if (r > 0 && A) {
        set(tl, L ? kJoin : kEdge, 0);
        if (Rt)
            set(tr, kJoin, 90);
        else
            set(tr, kEdge, 0);
    } else {
        // With nothing playable above, an upper quadrant can border only on its own side, so it
        // needs a turned edge and no join.
        if (L) set(tl, kEdge, -90);
        if (Rt) set(tr, kEdge, 90);
    }
    if (B) {
        if (L)
            set(bl, kJoin, -90);
        else
            set(bl, kEdge, 180);
        set(br, Rt ? kJoin : kEdge, 180);
    } else {
        if (L) set(bl, kEdge, -90);
        if (Rt) set(br, kEdge, 90);
    }
}

// Adds the frame pieces that depend on diagonal neighbours, open space and the board's rim.
// Neighbours are read through the board, so running it before the surrounding cells are stored
// would take them for barriers.
void CandyGrid::createCorner(int r, int c) {
    const float w = blankSprite->getContentSize().width;
    const float h = blankSprite->getContentSize().height;
    const int R = board ? board->getRows() : 0;
    const int C = board ? board->getCols() : 0;
    const bool self = isNormal(r, c);
    const bool selfBarrier = isBarrier(r, c);
    // The frame pictures' own sizes place the edge and corner pieces outside the cell.
    auto sizeOf = [](const char* pic) {
        auto* probe = engine::Sprite::create(pic);
        return probe->getContentSize();
    };
    const engine::Size K = sizeOf(kCorner);
    const engine::Size E = sizeOf(kEdge);

    // A playable cell that touches this one only diagonally leaves a gap in the frame at that
    // corner. Both cells beside the corner must be barriers, otherwise a straight side already
    // runs there. The z of 100 puts the piece above the quadrants, which use 0.
    if (selfBarrier) {
        if (r > 0 && c > 0 && isNormal(r - 1, c - 1) && isBarrier(r - 1, c) && isBarrier(r, c - 1))
            addFrame(kCorner, w / 4, 3 * h / 4, 0, 100);
        if (r > 0 && c + 1 < C && isNormal(r - 1, c + 1) && isBarrier(r - 1, c) && isBarrier(r, c + 1))
            addFrame(kCorner, 3 * w / 4, 3 * h / 4, 90, 100);
        if (r + 1 < R && c > 0 && isNormal(r + 1, c - 1) && isBarrier(r + 1, c) && isBarrier(r, c - 1))
            addFrame(kCorner, w / 4, h / 4, -90, 100);
        if (r + 1 < R && c + 1 < C && isNormal(r + 1, c + 1) && isBarrier(r + 1, c) && isBarrier(r, c + 1))
            addFrame(kCorner, 3 * w / 4, h / 4, 180, 100);
    }
    if (!self && kind.isBarrier != "Y") {
        // Open space draws no wall: the frame's edge runs along each side it shares with a
        // playable cell, just inside its own square.
        if (c + 1 < C && isNormal(r, c + 1)) {
            addFrame(kEdge, w - E.width / 2, 3 * h / 4, 90, 0);
            addFrame(kEdge, w - E.width / 2, h / 4, 90, 0);
        }
        if (c > 0 && isNormal(r, c - 1)) {
            addFrame(kEdge, E.width / 2, 3 * h / 4, -90, 0);
            addFrame(kEdge, E.width / 2, h / 4, -90, 0);
        }
        if (r + 1 < R && isNormal(r + 1, c)) {
            addFrame(kEdge, w / 4, E.height / 2, 180, 0);
            addFrame(kEdge, 3 * w / 4, E.height / 2, 180, 0);
        }
        if (r > 0 && isNormal(r - 1, c)) {
            addFrame(kEdge, w / 4, h - E.height / 2, 0, 0);
            addFrame(kEdge, 3 * w / 4, h - E.height / 2, 0, 0);
        }
    }
    // Beyond the rim there is no cell to draw the frame, so rim cells draw it outside their own
    // square, centred half a picture past the side. On the left rim a playable cell adds two
    // edges, while a cell that is not playable adds a corner where a playable stretch above or
    // below it ends: with (2, 0) playable and (3, 0) a wall, (3, 0) draws the corner just under
    // the edges of (2, 0).
    if (c == 0) {
        if (!self && r > 0 && isNormal(r - 1, 0)) addFrame(kCorner, -K.width / 2, h - K.height / 2, 90, 0);
        if (!self && r + 1 < R && isNormal(r + 1, 0)) addFrame(kCorner, -K.width / 2, K.height / 2, 180, 0);
        if (self) {
            addFrame(kEdge, -E.width / 2, 3 * h / 4, 90, 0);
            addFrame(kEdge, -E.width / 2, h / 4, 90, 0);
        }
    }
    if (c == C - 1) {
        if (!self && r > 0 && isNormal(r - 1, c)) addFrame(kCorner, w + K.width / 2, h - K.height / 2, 0, 0);
        if (!self && r + 1 < R && isNormal(r + 1, c))
            addFrame(kCorner, w + K.width / 2, K.height / 2, -90, 0);
        if (self) {
            addFrame(kEdge, w + E.width / 2, 3 * h / 4, -90, 0);
            addFrame(kEdge, w + E.width / 2, h / 4, -90, 0);
        }
    }
    if (r == 0) {
        if (!self && c > 0 && isNormal(0, c - 1)) addFrame(kCorner, K.width / 2, h + K.height / 2, -90, 0);
        if (!self && c + 1 < C && isNormal(0, c + 1))
            addFrame(kCorner, w - K.width / 2, h + K.height / 2, -180, 0);
        if (self) {
            addFrame(kEdge, w / 4, h + E.height / 2, 180, 0);
            addFrame(kEdge, 3 * w / 4, h + E.height / 2, 180, 0);
        }
    }
    if (r == R - 1) {
        if (!self && c > 0 && isNormal(r, c - 1)) addFrame(kCorner, K.width / 2, -K.height / 2, 0, 0);
        if (!self && c + 1 < C && isNormal(r, c + 1))
            addFrame(kCorner, w - K.width / 2, -K.height / 2, 90, 0);
        if (self) {
            addFrame(kEdge, w / 4, -E.height / 2, 0, 0);
            addFrame(kEdge, 3 * w / 4, -E.height / 2, 0, 0);
        }
    }
    // Playable cells in the board's corners close the frame between two rims. The four tests are
    // independent because one cell can be several corners: on a 1 x 1 board it draws four pieces.
    if (r == 0 && c == 0 && self) addFrame(kCorner, -K.width / 2, h + K.height / 2, 180, 0);
    if (r == 0 && c == C - 1 && self) addFrame(kCorner, w + K.width / 2, h + K.height / 2, -90, 0);
    if (r == R - 1 && c == 0 && self) addFrame(kCorner, -K.width / 2, -K.height / 2, 90, 0);
    if (r == R - 1 && c == C - 1 && self) addFrame(kCorner, w + K.width / 2, -K.height / 2, 0, 0);
}

// Starts the removal; the cell keeps its slot until movementCallback runs, either from the
// animation or directly at the end of this method.
void CandyGrid::RemoveGrid() {
    isRemoveing = true;
    const bool played = skeleton && skeleton->getAnimation()->play(kind.animName + "_Remove");
    // The report goes out before any replacement, so the receiver still sees this cell with its
    // old kind.
    if (board) board->RemoveGrid(this);
    if (played) {
        // The event type is not looked at: the first movement event that arrives after this point
        // ends the removal.
        skeleton->getAnimation()->setMovementEventCallFunc(
            [this](engine::Armature*, engine::MovementEventType, const std::string&) { movementCallback(); });
    }
    CandySoundController::playEffect(kind.removeSound);
    // A hittable kind without its removal animation breaks the content rules; finish at once
    // rather than leave the board waiting for an event that never comes.
    if (!played) movementCallback();
}

void CandyGrid::movementCallback() {
    // Further movement events may follow the first; without this test they would put another fresh
    // cell into the slot.
    if (replacedOnce) return;
    replacedOnce = true;
    if (kind.turnsInto != "N") {
        replaceWith(kind.turnsInto);
        return;
    }
    // No kind to turn into: the cell stays in its slot, hidden and no longer hittable, so the
    // board still has a live cell there and the removal is over.
    setVisible(false);
    // kind is this cell's own copy of the record, so the change does not reach other cells of the
    // same kind.
    kind.canBeHit = "N";
    isRemoveing = false;
}

// Turns the cell into kind "X". isRemoveing doubles as the lock: a cell already being removed or
// recovered is left alone. Without a skeleton or a "_Static" animation the change happens at once.
void CandyGrid::recoverToNormal() {
    if (isRemoveing) return;
    isRemoveing = true;
    if (!skeleton || !skeleton->getAnimation()->play(kind.animName + "_Static")) {
        recoverToMovementCallback();
        return;
    }
    skeleton->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature*, engine::MovementEventType, const std::string&) {
            recoverToMovementCallback();
        });
}

void CandyGrid::recoverToMovementCallback() {
    if (replacedOnce) return;
    replacedOnce = true;
    replaceWith("X");
}

void CandyGrid::replaceWith(const std::string& kindKey) {
    // Overwriting the slot and leaving the parent both drop references to this cell. The local one
    // keeps it alive to the end of the method, and with it kindKey, which can refer to this cell's
    // own kind.turnsInto.
    engine::RefPtr<CandyGrid> self(this);
    if (board) {
        CandyGrid* fresh =
            CandyGrid::create(row, col, CandyGridData::SharedGridData()->GetGridByKey(kindKey));
        // The board has to be set before createCorner and createPiece, because they ask it for the
        // neighbours and the board's size.
        fresh->SetMapLayer(board);
        fresh->setPosition(board->positionOfItem(row, col));
        fresh->createCorner(row, col);
        if (fresh->kind.isBarrier == "Y") fresh->createPiece(row, col);
        board->addChild(fresh, CandyMapLayer::Z::kCell);
        board->setGridAt(row, col, fresh);
    }
    // Detaching the skeleton here and clearing the reference leaves getSkeleton null for whoever
    // still holds the old cell.
    if (skeleton) {
        skeleton->removeFromParent();
        skeleton = nullptr;
    }
    removeFromParent();
}
