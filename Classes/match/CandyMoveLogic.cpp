/*
 * Refills the board after removals: pieces fall straight down, new ones enter from above the top
 * row, and holes a column cannot fill itself take a piece diagonally from a neighbouring column.
 * CheckMove is the entry; it holds everything back while a removal is pending and otherwise runs
 * one pass of fillVacancies. Each move goes through dropTo, which changes the map layer's cells at
 * once and lets the piece catch up on screen, so later steps of the same pass already see the new
 * layout. Counters of refill and removal waves, kept between passes, decide when new pieces are
 * chosen to avoid runs.
 */
#include "match/CandyMoveLogic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "ui/CandyDesignScreen.h"
#include "ui/CandySoundController.h"

namespace {
// A uniform draw from 0 to 999; below 500 the left neighbour is tried first.
int coin() {
    return (int)(engine::random01() * 1000.0);
}
}  // namespace

CandyMoveLogic* CandyMoveLogic::create(CandyMapLayer* layer) {
    auto* m = engine::makeAutoreleased<CandyMoveLogic>();
    m->Init(layer);
    return m;
}

// Board size is copied here, so the loops below work on the size the layer had at this call. A
// null layer gives a size of zero.
void CandyMoveLogic::Init(CandyMapLayer* layer) {
    mapLayer = layer;
    cols = layer ? layer->getCols() : 0;
    rows = layer ? layer->getRows() : 0;
    leftToRight = true;
    const int speed = std::atoi(CandyConfigData::SharedConfigData()->getValueByKey("speed").c_str());
    if (speed > 0) {
        // A larger configured speed makes falls slower: speed 2 gives factor 2, so a drop of the
        // full design height takes 1 / 2 = 0.5 seconds, while speed 4 gives factor 1 and a full
        // second.
        speedFactor = 4.0f / (float)speed;
    } else {
        // A missing or zero speed would divide by zero; fall back to the shipped speed of 2.
        engine::log("FileCSV/Candyconfig.csv: \"speed\" is missing or not a positive number; using 2");
        speedFactor = 2.0f;
    }
}

// ---- cell tests --------------------------------------------------------------------------

bool CandyMoveLogic::isNullGrid(int row, int col) const {
    // Only playable ground holds pieces: walls and open space alike never take one, so a hole
    // beside open space is never filled by sliding a piece out into it.
    CandyGrid* g = mapLayer ? mapLayer->gridAt(row, col) : nullptr;
    return g && g->getKind().isBarrier != "N";
}

// Tells whether a piece can leave this cell or pass through it, so an empty cell of open ground
// also answers true. Ground, piece and overlay can each forbid it.
bool CandyMoveLogic::isCanMoveDown(int row, int col) const {
    if (!mapLayer) return false;
    CandyGrid* g = mapLayer->gridAt(row, col);
    CanyGameObj* p = mapLayer->pieceAt(row, col);
    CandyGameSubjoin* s = mapLayer->subjoinAt(row, col);
    if (g && (g->getKind().canFall == "N" || g->getKind().isBarrier != "N")) return false;
    if (p && p->getKind().canFall == "N") return false;
    if (s && s->getKind().pieceCanFall == "N") return false;
    return true;
}

// An overlay that holds its piece may still let one in. Such a cell can be the end of a fall but
// not a point on the way, which is why callers accept it only for the hole itself.
bool CandyMoveLogic::hasSideFill(int row, int col) const {
    CandyGameSubjoin* s = mapLayer ? mapLayer->subjoinAt(row, col) : nullptr;
    return s && s->getKind().pieceCanFall != "Y" && s->getKind().sideFill == "Y";
}

bool CandyMoveLogic::isMove(const CanyGameObj* piece) const {
    return CandyMoveMode::pieceIs(piece, CandyMoveMode::kMoving);
}

bool CandyMoveLogic::isEmptyCell(int row, int col) const {
    return mapLayer && mapLayer->inBoard(row, col) && !mapLayer->pieceAt(row, col) && !isNullGrid(row, col);
}

// ---- moving pieces -----------------------------------------------------------------------

float CandyMoveLogic::fallDuration(const CanyGameObj* piece, int row, int col) const {
    return fallDurationFrom(mapLayer->toDesign(piece->getPosition()).y, row, col);
}

// Time depends on height alone, so a diagonal slide takes as long as a straight fall of the same
// number of rows. A start at or below the target gives 0 instead of a negative duration.
float CandyMoveLogic::fallDurationFrom(float designY, int row, int col) const {
    const engine::Vec2 target = mapLayer->designPositionOfItem(row, col);
    const float d = (designY - target.y) / (CandyDesignScreen::kHeight * speedFactor);
    return std::max(d, 0.0f);
}

// The cell is reassigned before the animation starts, so during the fall the board already lists
// the piece at its destination. Code that picks pieces to move must therefore test isMove first,
// or it would redirect one in mid-air.
void CandyMoveLogic::dropTo(CanyGameObj* piece, int row, int col, bool diagonal, const float* designStartY) {
    // Clearing the old cell may drop the board's hold on the piece, so it is kept alive until it
    // is stored again.
    engine::RefPtr<CanyGameObj> keep(piece);
    const int fromRow = piece->getRow(), fromCol = piece->getCol();
    // The old cell is cleared only if it still holds this piece, so another piece that has taken
    // the cell is not wiped out.
    if (mapLayer->pieceAt(fromRow, fromCol) == piece) mapLayer->setPieceAt(fromRow, fromCol, nullptr);
    mapLayer->setPieceAt(row, col, piece);
    piece->setRow(row);
    piece->setCol(col);
    const float t = designStartY ? fallDurationFrom(*designStartY, row, col) : fallDuration(piece, row, col);
    // The landing belongs to the tagged movement, so the piece counts as moving until it lands.
    auto* fall = engine::Sequence::create(
        {engine::MoveTo::create(t, mapLayer->positionOfItem(row, col)), engine::DelayTime::create(0.001f),
         engine::CallFunc::create([piece, diagonal]() {
             CandySoundController::playEffect(diagonal ? "xiediao" : "drop1");
             piece->MoveDownEndAnimation();
         })});
    fall->setTag(kMoveTag);
    piece->runAction(fall);
    piece->MoveDownAnimation();
}

void CandyMoveLogic::CheckMove() {
    if (!mapLayer) return;
    // Pieces may still move; nothing may be waiting for its removal.
    const CandyMoveMode* mode = mapLayer->getMoveMode();
    isBusy = mode && (mode->anyPiece(CandyMoveMode::kMarked | CandyMoveMode::kRemoving) ||
                      mode->anyCellOrOverlayRemoving());
    if (isBusy) {
        // Remembered until the next new piece is created, which then counts as one removal wave
        // however many busy checks came before it.
        removalSinceRefill = true;
        return;
    }
    fillVacancies();
}

void CandyMoveLogic::fillVacancies() {
    // Straight falls and new pieces go first, so the slides below see only the holes they left.
    fillVacanciesExisting();
    if (leftToRight) {
        for (int c = 0; c < cols; ++c) fillVacanciesByCol(c);
    } else {
        for (int c = cols - 1; c >= 0; --c) fillVacanciesByCol(c);
    }
    // Two holes can compete for the same source piece and the column visited first gets it;
    // switching direction each pass shares that advantage between the sides.
    leftToRight = !leftToRight;
    checkNearby();
}

// Compacts one column in a single sweep from the bottom. With holes at rows 5, 4 and 3 and pieces
// at 2 and 1, the first piece found is at k = 2 with gap 3 and drops to row 5; the next round
// starts at row 4 and brings down the piece from row 1.
void CandyMoveLogic::fillVacanciesExistingByCol(int c) {
    for (int r = rows - 1; r >= 0; --r) {
        if (!isEmptyCell(r, c)) continue;
        int gap = 0;
        for (int k = r; k >= 0; --k) {
            if (!isCanMoveDown(k, c) && !(k == r && hasSideFill(k, c))) break;
            CanyGameObj* p = mapLayer->pieceAt(k, c);
            // A piece still in motion also shields those above it: they wait for a later pass
            // rather than overtake it.
            if (isMove(p)) break;
            if (!p) {
                ++gap;
                continue;
            }
            p->setScale(p->getScaleFactor());
            dropTo(p, k + gap, c, false);
            break;
        }
    }
}

void CandyMoveLogic::fillVacanciesExisting() {
    for (int c = 0; c < cols; ++c) fillVacanciesExistingByCol(c);
    bool created = false;
    for (int c = 0; c < cols; ++c) {
        // Height, in cells above row 0, at which the next new piece of this column starts. Holes
        // at rows 2, 1 and 0 give 1, 2 and 3, so the lowest hole gets the lowest piece and the
        // pieces enter stacked without overlapping.
        int k = 0;
        for (int r = rows - 1; r >= 0; --r) {
            if (!isEmptyCell(r, c)) continue;
            bool open = true;
            for (int l = r; l >= 0; --l) {
                if (!isCanMoveDown(l, c) && !(l == r && hasSideFill(l, c))) {
                    // This hole lies under a blocker and nothing from above can reach it. The
                    // stack restarts, so the holes above the blocker begin again one cell over the
                    // top row.
                    k = 0;
                    open = false;
                    break;
                }
                if (mapLayer->pieceAt(l, c)) {
                    open = false;
                    break;
                }
                if (l == r) ++k;
            }
            if (open) {
                // Consecutive passes that create pieces count as one wave; a new wave needs a pass
                // without any in between.
                if (!created && !createdLastPass) ++refillWaves;
                if (removalSinceRefill) {
                    ++removalWaves;
                    removalSinceRefill = false;
                }
                created = true;
                createAndDropObjByPoint(k, 0, c, r, c);
            }
        }
    }
    createdLastPass = created;
}

// Counts matching pieces outward from the cell on both sides of each axis. One on the left and one
// on the right make 2, which with the new piece is a run of three. The counting loop has no bounds
// check and relies on pieceAt giving null off the board.
bool CandyMoveLogic::wouldFormRun(int row, int col, const std::string& kindKey) const {
    const OBJ kind = CandyGameObjData::SharedGameObjData()->GetOBJByKey(kindKey);
    if (kind.canMatch != "Y") return false;
    auto same = [&](int r, int c) {
        CanyGameObj* p = mapLayer->pieceAt(r, c);
        return p && !p->getIsRemoveing() && p->getKind().canMatch == "Y" &&
               p->getKind().colour == kind.colour;
    };
    auto line = [&](int dr, int dc) {
        int n = 0;
        for (int r = row + dr, c = col + dc; same(r, c); r += dr, c += dc) ++n;
        return n;
    };
    return line(0, -1) + line(0, 1) >= 2 || line(-1, 0) + line(1, 0) >= 2;
}

// Stricter than wouldFormRun: a single matching neighbour is enough.
bool CandyMoveLogic::touchesSameColour(int row, int col, const std::string& kindKey) const {
    const OBJ kind = CandyGameObjData::SharedGameObjData()->GetOBJByKey(kindKey);
    if (kind.canMatch != "Y") return false;
    static const int kSides[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& d : kSides) {
        CanyGameObj* p = mapLayer->pieceAt(row + d[0], col + d[1]);
        if (p && !p->getIsRemoveing() && p->getKind().canMatch == "Y" && p->getKind().colour == kind.colour)
            return true;
    }
    return false;
}

// Falls back in steps: the weighted draw gets eight tries, then the fallback kinds are tested in
// order, and if every one would line up a run is accepted, so a kind is still returned.
std::string CandyMoveLogic::runFreeSpawnKind(int row, int col) const {
    if (removalWaves > kEndlessWaves) {
        // Weights of few colours keep re-forming runs whenever a column shifts, however the
        // new pieces land, and the specials those runs make keep the board going. Every plain
        // colour is drawn alike now, none beside its own, so the board gets the colours it
        // needs to come to rest.
        std::vector<std::string> apart;
        for (const std::string& kind : CanyGameObj::plainColourKinds())
            if (!touchesSameColour(row, col, kind)) apart.push_back(kind);
        if (!apart.empty()) return apart[engine::randomIndex((int)apart.size())];
    }
    // Still drawn from the spawn weights; only a kind that would line up is drawn again.
    for (int tries = 0; tries < 8; ++tries) {
        std::string kind = CanyGameObj::drawSpawnKind();
        if (!wouldFormRun(row, col, kind)) return kind;
    }
    for (const std::string& kind : CanyGameObj::fallbackSpawnKinds())
        if (!wouldFormRun(row, col, kind)) return kind;
    return CanyGameObj::drawSpawnKind();
}

void CandyMoveLogic::createAndDropObjByPoint(int k, int startRow, int startCol, int row, int col) {
    const bool longCascade = refillWaves > kCascadeWaves || removalWaves > kEndlessWaves;
    const std::string code = longCascade ? runFreeSpawnKind(row, col) : std::string("@");
    CanyGameObj* piece = mapLayer->placePiece(row, col, code, true);
    // It enters from above the board and falls into place.
    engine::Vec2 start = mapLayer->positionOfItem(startRow, startCol);
    // The same offset of k cells is applied in screen and in design units: the first places the
    // piece, the second times its fall.
    start.y += (float)k * mapLayer->getCellSize();
    piece->setPosition(start);
    float designStart = mapLayer->designPositionOfItem(startRow, startCol).y;
    designStart += (float)k * mapLayer->getDesignCellSize();
    mapLayer->setBoolMusic(true);
    dropTo(piece, row, col, false, &designStart);
}

void CandyMoveLogic::fillVacanciesByCol(int c) {
    for (int r = rows - 1; r >= 0; --r) {
        // Cheapest test first (all three only look).
        if (!isEmptyCell(r, c)) continue;
        // Refuses holes that hold nothing in, unless their overlay accepts pieces from the side.
        if (!isCanMoveDown(r, c) && !hasSideFill(r, c)) continue;
        if (coin() < 500) {
            if (!moveDownL(r, c)) moveDownR(r, c);
        } else {
            if (!moveDownR(r, c)) moveDownL(r, c);
        }
    }
}

// Takes the piece one row up in the column dCol to the side, provided it is free to leave and at
// rest. The source column is then compacted, so the cell just vacated is refilled from above where
// possible.
bool CandyMoveLogic::slide(int r, int c, int dCol, bool thenCompactOwnColumn) {
    const int sc = c + dCol;
    if (!isEmptyCell(r, c) || r <= 0 || sc < 0 || sc >= cols) return false;
    if (!isCanMoveDown(r - 1, sc)) return false;
    CanyGameObj* source = mapLayer->pieceAt(r - 1, sc);
    if (!source || isMove(source)) return false;
    dropTo(source, r, c, true);
    fillVacanciesExistingByCol(sc);
    if (thenCompactOwnColumn) fillVacanciesExistingByCol(c);
    return true;
}

// Slides in from the upper left only when the cell directly above is blocked. In a shaft under a
// wall at row 2 this covers row 3 but not rows 4 and below, whose upper cell is open; checkNearby
// deals with those.
bool CandyMoveLogic::moveDownL(int r, int c) {
    if (!isEmptyCell(r, c) || c <= 0 || r <= 0) return false;
    // Where the cell above lets pieces through, the straight fall fills the hole.
    if (isCanMoveDown(r - 1, c) && !hasSideFill(r - 1, c)) return false;
    return slide(r, c, -1, false);
}

bool CandyMoveLogic::moveDownR(int r, int c) {
    if (!isEmptyCell(r, c) || c + 1 >= cols || r <= 0) return false;
    if (isCanMoveDown(r - 1, c) && !hasSideFill(r - 1, c)) return false;
    return slide(r, c, 1, false);
}

// Unlike moveDownL, this does not ask whether the cell above is blocked; the caller has already
// found that the column is closed further up.
bool CandyMoveLogic::moveDownL2(int r, int c) {
    return c > 0 && slide(r, c, -1, true);
}

bool CandyMoveLogic::moveDownR2(int r, int c) {
    return c + 1 < cols && slide(r, c, 1, true);
}

// Finds the lowest hole of each column and walks up to what stops a straight fall. With a wall at
// row 2 and rows 3 to 5 empty, the walk from row 5 ends at j = 2 and side filling is tried from
// row 3 down. The column is then settled, so it gets at most one such slide per pass.
void CandyMoveLogic::checkNearby() {
    for (int c = cols - 1; c >= 0; --c) {
        bool settled = false;
        for (int r = rows - 1; r >= 0 && !settled; --r) {
            if (!isEmptyCell(r, c)) continue;
            for (int j = r; j >= 0; --j) {
                CanyGameObj* p = mapLayer->pieceAt(j, c);
                CandyGameSubjoin* s = mapLayer->subjoinAt(j, c);
                const bool overlayHolds = s && s->getKind().pieceCanFall != "Y";
                if (p && p->getKind().canFall == "Y" && !overlayHolds) {
                    settled = true;  // the straight fall fills the hole
                    break;
                }
                // A blocker above the hole closes the shaft. An overlay on the hole itself (j
                // equal to r) does not settle the column, and the scan goes on with the next hole
                // up.
                if (p || isNullGrid(j, c) || overlayHolds) {
                    if (j < r) {
                        fillVacanciesByNearby(j + 1, c);
                        settled = true;
                    }
                    break;
                }
            }
        }
    }
}

void CandyMoveLogic::fillVacanciesByNearby(int r0, int c) {
    auto canFeed = [this](int r, int c2) {
        CanyGameObj* p = mapLayer->pieceAt(r, c2);
        if (!p || isMove(p) || p->getIsRemoveing() || p->getKind().canFall != "Y") return false;
        CandyGameSubjoin* s = mapLayer->subjoinAt(r, c2);
        return !(s && s->getKind().pieceCanFall == "N");
    };
    int found = -1;
    // Looks for the topmost row that a neighbour can feed. If row 3 has no usable piece beside its
    // upper cell but row 3 of the next column holds one, the result is row 4. Starting at 1 keeps
    // r - 1 on the board.
    for (int r = std::max(r0, 1); r < rows && found < 0; ++r) {
        if ((c > 0 && canFeed(r - 1, c - 1)) || (c + 1 < cols && canFeed(r - 1, c + 1))) found = r;
    }
    if (found < 0) return;
    for (int r = found; r < rows; ++r) {
        CanyGameObj* p = mapLayer->pieceAt(r, c);
        // Waits while anything from that row down is still moving in this column, so a slide
        // starts only once the pieces below have come to rest.
        if (CandyMoveMode::isInMotion(p)) return;
    }
    if (coin() < 500) {
        if (!moveDownL2(found, c)) moveDownR2(found, c);
    } else {
        if (!moveDownR2(found, c)) moveDownL2(found, c);
    }
}
