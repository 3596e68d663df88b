/*
 * Builds a level's board from its data and then runs it frame by frame. init loads the level, puts
 * up the props bar and fills three arrays of cells, pieces and overlays that share the index col +
 * row * cols; a refused level becomes a 0 x 0 board. Cells and overlays change their slots through
 * this layer and send their reports through it to the scene. update drives movement, then removal,
 * then the skeleton pool, while touch moves go to removeLogic unless a tool icon is being dragged.
 */
#include "board/CandyMapLayer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>

#include "board/CandyBoardEvents.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayerTools.h"
#include "board/CandyPropsSprite.h"
#include "board/MyArmature.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "match/CandyMoveLogic.h"
#include "match/CandyMoveMode.h"
#include "match/CandyRemoveLogic.h"
#include "match/CandyTutorialGate.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"

namespace {
// Marks an unused gift slot. levelFits stops at 81 positions, so real indexes end at 80 and cannot
// equal it.
constexpr int kNoPosition = 100;
// Attempts at a run-free random piece before the board keeps what it has (a level whose spawn
// weights allow only run-forming pieces would otherwise never finish building).
constexpr int kMaxResets = 64;

}  // namespace

CandyMapLayer* CandyMapLayer::create(int level, CandyTutorialGate* tutorial) {
    auto* layer = new CandyMapLayer();
    // The gate must be set before init, because placing gifts asks it about the level. A caller
    // that passes null gets a gate made here.
    layer->tutorial = tutorial ? tutorial : CandyTutorialGate::create();
    layer->init(level);
    layer->autorelease();
    return layer;
}

CandyMapLayer::CandyMapLayer() = default;
CandyMapLayer::~CandyMapLayer() = default;

// The order matters: the level data gives InitData the board size, the armature files must be
// registered before cells and pieces create skeletons, and the props bar's height feeds
// positionOfItem. mask comes last because it needs both the filled cell array and the background.
bool CandyMapLayer::init(int lv) {
    level = lv;
    selectedProp = nullptr;
    dragIcon = nullptr;
    busy = false;
    CanyGameObj::setSpawnLevel(level);
    loadLevel();
    CandyUserData* user = CandyUserData::sharedUserData();
    user->SetAddProbability(user->getLevelLoseTimes(level));
    loadArmatureFiles();
    createPropsBar();
    InitData();
    InitMatrix();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    background = engine::Sprite::create("BGimages/bg_game&level&main.jpg");
    background->setPosition(win.width / 2, win.height / 2);
    background->setScaleX(win.width / 720.0f);
    background->setScaleY(win.height / 1280.0f);
    mask();
    return true;
}

void CandyMapLayer::loadLevel() {
    // As InitLveleData, but a level that cannot be loaded (missing, unreadable, refused for its
    // board) builds an empty board: the previous level's board must never show under this number.
    const std::string path = CandyLevelData::levelPath(level);
    std::string error;
    std::vector<std::string> warnings;
    CandyLevelData* data = CandyLevelData::getInstance();
    refused = false;
    if (data->loadFile(path, &error, &warnings)) {
        for (const std::string& w : warnings) engine::log("%s: %s", path.c_str(), w.c_str());
        return;
    }
    // InitData reads this flag and makes the board 0 x 0, so the building loops below do not run
    // at all.
    refused = true;
    data->clear();
    engine::log("%s: level not loaded (%s); the board is left empty", path.c_str(), error.c_str());
}

void CandyMapLayer::onExit() {
    engine::Layer::onExit();
    // Empties the arrays while rows and cols keep their values; the size tests in the setters are
    // what makes late writes harmless no-ops after this.
    cellMatrix.clear();
    pieceMatrix.clear();
    overlayMatrix.clear();
    toolTarget = nullptr;
}

// Registers the skeleton files of the four data tables plus the fixed effects. An armatureFile of
// "N" stands for no file, and the piece kind "Z" is skipped by its key.
void CandyMapLayer::loadArmatureFiles() {
    auto* files = engine::ArmatureDataManager::getInstance();
    for (const auto& o : CandyGameObjData::SharedGameObjData()->GetOBJData())
        if (o.key != "Z") files->addArmatureFileInfo(o.armatureFile);
    for (const auto& g : CandyGridData::SharedGridData()->GetGridData())
        if (g.armatureFile != "N") files->addArmatureFileInfo(g.armatureFile);
    for (const auto& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        if (s.armatureFile != "N") files->addArmatureFileInfo(s.armatureFile);
    for (const auto& a : ActionData::SharedActionData()->GetActionData())
        if (a.armatureFile != "N") files->addArmatureFileInfo(a.armatureFile);
    for (const char* f : {"Effects/fx_skillAnimation/fx_skillAnimation.ExportJson",
                          "Effects/fx_Light_skill/fx_Light_skill.ExportJson",
                          "Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson",
                          "Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson",
                          "Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson",
                          "Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson"})
        files->addArmatureFileInfo(f);
}

void CandyMapLayer::createPropsBar() {
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();
    propsBar = engine::Node::create();
    propsBar->setContentSize(engine::Size(720, 60));
    propsBar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // This comes to 30 + 140 = 170, the same height positionOfItem falls back on when there is no
    // bar.
    propsBar->setPosition(win.width / 2, 60 / 2 + 140);
    addChild(propsBar, Z::kPropsBar, kPropsBarTag);
    // Indexed by kind - 1, so the tool values must run from 1 to 4; the first button's centre is
    // at 201.6 of 720.
    const float xs[4] = {720 * 0.28f, 720 * 0.48f, 720 * 0.68f, 720 * 0.88f};
    for (int kind = TOOL_HAMMER; kind <= TOOL_BOTTLE; ++kind) {
        CandyPropsSprite* button = CandyPropsSprite::create(kind);
        button->setPosition(xs[kind - 1], 60 / 2 + 5);
        propsBar->addChild(button);
    }
}

// Returns the centre of a position, with row 0 at the top, and also stores cellSize, which the
// scaling in SetMapLayer reads. For a 720 x 1280 view with the bar at 170, avail is 1280 - 300 -
// 300 = 680 and base 85; on an 8 x 8 board left is 20 and top 980, so (0, 0) lies at (62.5,
// 937.5).
engine::Vec2 CandyMapLayer::positionOfItem(int row, int col) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const float bar = propsBar ? propsBar->getPositionY() : 170.0f;
    const float avail = v.height - 300 - (bar + 130);
    // The 8 x 8 layout: its cell and the square it covers under the HUD. Every other board is
    // centred in that square, its cells shrunk when it has more than 8 rows or columns (a tall
    // screen's spare height lets 9 rows keep the full cell).
    const float base = v.width >= avail ? avail / 8 : v.width / 8;
    const float square = 8 * base;
    // An empty board has 0 rows and columns; counting at least 1 avoids dividing by zero.
    const int across = std::max(cols, 1), down = std::max(rows, 1);
    // The smallest of three limits wins. With base 85 and square 680, 9 columns give 680 / 9,
    // about 75.6. In a 720 x 1600 view, avail is 1000 and base 90, so 9 rows with 8 columns stay
    // at 90, as 1000 / 9 is larger.
    cellSize = std::min({base, std::max(square, 0.0f) / across, std::max(avail, 0.0f) / down});
    const float width = across * cellSize, height = down * cellSize;
    const float left = (v.width - width) / 2;
    // A board taller than the square would give a negative margin and move up under the HUD; the
    // limit of 0 makes it grow downwards instead.
    const float top = v.height - 300 - std::max(0.0f, (square - height) / 2);
    const float x = left + cellSize * col + cellSize / 2;
    const float y = top - (cellSize * row + cellSize / 2);
    return engine::Vec2(x, y);
}

// InitMatrix indexes the three code lists without further tests, so this check is what keeps it
// inside them. The first fault found is the one logged. A 9 x 9 board needs 81 codes in each list;
// 9 columns by 10 rows make 90 positions and are refused.
bool CandyMapLayer::levelFits() const {
    const CandyLevelData* data = CandyLevelData::getInstance();
    const char* fault = nullptr;
    if (cols < 0 || rows < 0)
        fault = "a negative board size";
    else if (cols > kMaxCols)
        fault = "more than 9 columns";
    else if (rows * cols > kMaxPositions)
        fault = "more than 81 positions";
    else if ((int)data->tiles.size() < rows * cols)
        fault = "fewer \"tiles\" codes than rows x columns";
    else if ((int)data->pieces.size() < rows * cols)
        fault = "fewer \"pieces\" codes than rows x columns";
    else if ((int)data->subjoins.size() < rows * cols)
        fault = "fewer \"subjoin\" codes than rows x columns";
    if (!fault) return true;
    engine::log("gameLevel/%d.json: %s (%d x %d); the board is left empty", level, fault, cols, rows);
    return false;
}

void CandyMapLayer::InitData() {
    const engine::Size view = CandyLevelData::getInstance()->GetViewSize();
    // The view size in the level data counts cells, not pixels: width is the number of columns,
    // height the number of rows.
    cols = (int)view.width;
    rows = (int)view.height;
    if (refused || !levelFits()) cols = rows = 0;
}

void CandyMapLayer::setGridAt(int row, int col, CandyGrid* cell) {
    // Slots run row by row: with 9 columns, (2, 3) is 3 + 2 * 9 = 21. The size test matters
    // because the array is empty before InitMatrix and after onExit, while rows and cols can
    // already, or still, describe a full board.
    if (inBoard(row, col) && cellMatrix.size() >= (size_t)(rows * cols)) cellMatrix[col + row * cols] = cell;
}

void CandyMapLayer::setPieceAt(int row, int col, CanyGameObj* piece) {
    if (inBoard(row, col) && pieceMatrix.size() >= (size_t)(rows * cols))
        pieceMatrix[col + row * cols] = piece;
}

void CandyMapLayer::setSubjoinAt(int row, int col, CandyGameSubjoin* overlay) {
    if (inBoard(row, col) && overlayMatrix.size() >= (size_t)(rows * cols))
        overlayMatrix[col + row * cols] = overlay;
}

// Makes a piece, adds it to the layer and stores it in its slot. A piece already in the slot is
// only overwritten there, not taken off the screen, so the caller must discard it first.
CanyGameObj* CandyMapLayer::placePiece(int row, int col, const std::string& key, bool withAction) {
    CanyGameObj* piece = CanyGameObj::create(row, col, key, withAction);
    piece->SetMapLayer(this);
    piece->setPosition(positionOfItem(row, col));
    addChild(piece, Z::kPiece);
    setPieceAt(row, col, piece);
    return piece;
}

// Also called by an overlay that turns into another kind. The old overlay loses its slot here but
// remains a child of the layer until it is removed separately.
CandyGameSubjoin* CandyMapLayer::placeOverlay(int row, int col, const std::string& key) {
    CandyGameSubjoin* overlay = CandyGameSubjoin::create(row, col, key);
    overlay->SetMapLayer(this);
    overlay->setPosition(positionOfItem(row, col));
    addChild(overlay, Z::kOverlay);
    setSubjoinAt(row, col, overlay);
    return overlay;
}

namespace {
// Positions the first tutorial step keeps the player's hands off ('0' or '1' in its
// "disabledGemsArray"); no gift colour ball lands there.
std::vector<bool> disabledPositions(int level, int rows, int cols) {
    // Each early return below hands back this list with nothing disabled, so a missing or
    // malformed tutorial file does not restrict the gifts.
    std::vector<bool> disabled(rows * cols, false);
    char path[64];
    std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
    bool ok = false;
    const std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) return disabled;
    rapidjson::Document doc;
    if (!engine::json::parse(doc, text, nullptr) || !doc.IsObject()) return disabled;
    auto steps = doc.FindMember("steps");
    if (steps == doc.MemberEnd() || !steps->value.IsArray() || steps->value.Empty()) return disabled;
    const auto& first = steps->value[0];
    if (!first.IsObject()) return disabled;
    auto gems = first.FindMember("disabledGemsArray");
    if (gems == first.MemberEnd() || !gems->value.IsArray()) return disabled;
    // Rows and characters beyond the board are ignored. On a board with 8 columns, the line "x01"
    // in row 1 disables indexes 9 and 10 and leaves 8 free; characters other than '0', '1' and 'x'
    // change nothing.
    for (rapidjson::SizeType r = 0; r < gems->value.Size() && (int)r < rows; ++r) {
        if (!gems->value[r].IsString()) continue;
        const std::string line = gems->value[r].GetString();
        for (int c = 0; c < (int)line.size() && c < cols; ++c) {
            if (line[c] == '0' || line[c] == '1')
                disabled[c + r * cols] = true;
            else if (line[c] == 'x')
                disabled[c + r * cols] = false;
        }
    }
    return disabled;
}
}  // namespace

void CandyMapLayer::placeGiftBalls(std::vector<int>& slots) {
    // Filled before the early return, since InitMatrix searches the list whatever the gift type
    // is.
    slots.assign(3, kNoPosition);
    CandyLevelData* data = CandyLevelData::getInstance();
    std::vector<bool> disabled(rows * cols, false);
    if (tutorial->isHasToutorial(level)) disabled = disabledPositions(level, rows, cols);
    std::vector<int> candidates;
    // Only random positions ("@") on playable cells qualify, so a gift does not displace a piece
    // the level names. This reads cellMatrix, so the cells must have been made.
    for (int i = 0; i < rows * cols; ++i)
        if (data->pieces[i] == "@" && !disabled[i] && !cellMatrix[i]->getIsNull()) candidates.push_back(i);
    if (CandyConfigData::GameGiftSkillType != GIFT_COLOUR_BALL) return;
    // At most three balls, and no more than there are candidates. A second pick therefore implies
    // at least two candidates, so the redraw below can find a different one.
    const int n = std::min({CandyConfigData::GameGiftCount, (int)candidates.size(), 3});
    for (int i = 0; i < n; ++i) {
        do {
            slots[i] = candidates[engine::randomIndex((int)candidates.size())];
        } while (i > 0 && slots[i] == slots[i - 1]);
    }
}

void CandyMapLayer::InitMatrix() {
    const int n = rows * cols;
    CandyLevelData* data = CandyLevelData::getInstance();
    cellMatrix.assign(n, nullptr);
    // Called for its side effect: the first cell's SetMapLayer scales by cellSize, which would not
    // be set for this board yet.
    positionOfItem(0, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int i = c + r * cols;
            CandyGrid* cell =
                CandyGrid::create(r, c, CandyGridData::SharedGridData()->GetGridByKey(data->tiles[i]));
            cell->SetMapLayer(this);
            cell->setPosition(positionOfItem(r, c));
            addChild(cell, Z::kCell);
            cellMatrix[i] = cell;
        }
    // A separate pass, because the frame of a cell depends on neighbours to its right and below,
    // which do not exist while the cells are being made.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            CandyGrid* cell = cellMatrix[c + r * cols].get();
            cell->createCorner(r, c);
            if (cell->getKind().isBarrier == "Y") cell->createPiece(r, c);
        }

    pieceMatrix.assign(n, nullptr);
    std::vector<int> slots;
    placeGiftBalls(slots);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int i = c + r * cols;
            // A copy, since a gift may change the code to "N" without touching the level data.
            std::string code = data->pieces[i];
            if (code == " " || cellMatrix[i]->getIsNull() || code == "Z") continue;
            if (CandyConfigData::GameGiftSkillType == GIFT_COLOUR_BALL && CandyConfigData::GameCanGift) {
                if (CandyConfigData::GameGiftCount < 1) {
                    // The flag falls at the first piece visited after the last gift has been used;
                    // if no piece follows, it stays up with a count of 0.
                    CandyConfigData::GameCanGift = false;
                } else if (std::find(slots.begin(), slots.end(), i) != slots.end()) {
                    code = "N";
                    --CandyConfigData::GameGiftCount;
                }
            }
            CanyGameObj* piece = placePiece(r, c, code, true);
            // Applies to balls the level names as well as to gifted ones, as both carry the code
            // "N" here.
            if (code == "N") piece->ChangeObjSkillType(SKILL_HOMOCHROMY);
        }

    overlayMatrix.assign(n, nullptr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int i = c + r * cols;
            const std::string& code = data->subjoins[i];
            if (code == "@" || cellMatrix[i]->getIsNull()) continue;
            placeOverlay(r, c, code);
        }

    playMode = 2;
    // Made after the pieces are in place and before the sweep below, which uses its chain search
    // through longestRun.
    removeLogic = CandyRemoveLogic::create(REMOVE_MOVE, this);
    addChild(removeLogic);

    // No ready-made runs among the random pieces; pieces the level names keep theirs.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int i = c + r * cols;
                CanyGameObj* piece = pieceMatrix[i].get();
                // Codes other than "@" and " " are the level's own choice, so their pieces stay
                // even where they form a run.
                if (!piece || (data->pieces[i] != "@" && data->pieces[i] != " ")) continue;
                if (longestRun(piece) <= 2) continue;
                discardPiece(piece);
                bool again = true;
                // resetObj returns true when its piece formed a run and was thrown away again.
                // After 64 such failures the slot is filled below without a test, so it does not
                // stay without a piece.
                for (int tries = 0; again && tries < kMaxResets; ++tries) again = resetObj(r, c);
                if (again) {
                    engine::log(
                        "gameLevel/%d.json: no random piece at (%d, %d) avoids a run; "
                        "keeping one that forms a run",
                        level, r, c);
                    placePiece(r, c, "@", true);
                }
            }

    moveLogic = CandyMoveLogic::create(this);
    addChild(moveLogic);
    // Gifts come after the sweep; given earlier, a special could sit on a random piece that the
    // sweep then discards.
    placeGiftSpecials();
}

// Gives the longer of the two chains through the piece; the callers treat 3 or more as a run. It
// needs removeLogic and the piece already stored in its slot.
int CandyMapLayer::longestRun(CanyGameObj* piece) {
    std::vector<CanyGameObj*> h, v;
    removeLogic->getColChain(piece, h);
    removeLogic->getRowChain(piece, v);
    return (int)std::max(h.size(), v.size());
}

void CandyMapLayer::discardPiece(CanyGameObj* piece) {
    // Stopped, its skeleton is free for reuse at the pool's next step.
    if (piece->getSkeleton()) piece->getSkeleton()->getAnimation()->stop();
    piece->RemoveGameObj();
}

// Tries one random piece in the slot. True means it formed a run and was discarded, so the caller
// must try again; false means it stays.
bool CandyMapLayer::resetObj(int row, int col) {
    CanyGameObj* piece = placePiece(row, col, "@", true);
    if (longestRun(piece) >= 3) {
        discardPiece(piece);
        return true;
    }
    return false;
}

void CandyMapLayer::placeGiftSpecials() {
    // Gifted colour balls took their cells when the pieces were made.
    if (!CandyConfigData::GameCanGift || CandyConfigData::GameGiftSkillType == GIFT_COLOUR_BALL) return;
    const std::string colour = CanyGameObj::giftColourKey();
    std::vector<CanyGameObj*> pieces;
    // Gathers the pieces of the gift colour; the slots below are indexes into this list, not board
    // positions.
    for (const auto& p : pieceMatrix)
        if (p && p->getKey() == colour) pieces.push_back(p.get());
    if (pieces.empty()) {
        CandyConfigData::GameInitGiftFinish = true;
        return;
    }
    int slots[3] = {kNoPosition, kNoPosition, kNoPosition};
    // With 3 gifts but 2 matching pieces, k is 2 and one gift is left over. As k does not exceed
    // the number of pieces, the redraw below can end.
    const int k = std::min({CandyConfigData::GameGiftCount, (int)pieces.size(), 3});
    for (int i = 0; i < k; ++i) {
        do {
            slots[i] = engine::randomIndex((int)pieces.size());
        } while (i > 0 && (slots[0] == slots[1] || slots[0] == slots[2] || slots[1] == slots[2]));
    }
    const SkillType type = CanyGameObj::giftSkillType();
    for (int m = 0; m < (int)pieces.size(); ++m) {
        if ((m == slots[0] || m == slots[1] || m == slots[2]) && CandyConfigData::GameGiftCount >= 1 &&
            type != SKILL_NONE) {
            pieces[m]->ChangeObjSkillType(type);
            --CandyConfigData::GameGiftCount;
        }
    }
    // The flags tell whether gifts remain. From a count of 2 with 5 matching pieces, both are
    // given and GameCanGift falls; from a count of 4, three are given and one remains, so
    // GameInitGiftFinish becomes true. A type of SKILL_NONE uses up nothing and ends in the second
    // case too.
    if (CandyConfigData::GameGiftCount < 1) {
        CandyConfigData::GameCanGift = false;
        CandyConfigData::GameInitGiftFinish = false;
    } else {
        CandyConfigData::GameInitGiftFinish = true;
    }
}

// Fills holder with copies of the level's cells, which are not stored in cellMatrix. Their frames
// still look up neighbours there, so it must run after InitMatrix. With playableOnly the copies
// are a plain shape without frame pieces.
void CandyMapLayer::buildFrame(engine::Node* holder, bool playableOnly) {
    CandyLevelData* data = CandyLevelData::getInstance();
    std::vector<CandyGrid*> copies;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const Grid kind = CandyGridData::SharedGridData()->GetGridByKey(data->tiles[c + r * cols]);
            if (playableOnly && kind.isBarrier != "N") continue;
            CandyGrid* copy = CandyGrid::create(r, c, kind);
            copy->SetMapLayer(this);
            copy->setPosition(positionOfItem(r, c));
            holder->addChild(copy);
            copies.push_back(copy);
        }
    if (playableOnly) return;
    for (CandyGrid* copy : copies) {
        copy->createCorner(copy->getRow(), copy->getCol());
        if (copy->getKind().isBarrier == "Y") copy->createPiece(copy->getRow(), copy->getCol());
    }
}

void CandyMapLayer::mask() {
    // The playable cells are the stencil of an inverted clipper: the background and the frame are
    // drawn everywhere else, above pieces and overlays, so pieces entering from above stay hidden.
    engine::Node* playable = engine::Node::create();
    buildFrame(playable, true);
    engine::Node* frame = engine::Node::create();
    buildFrame(frame, false);
    clipper = engine::ClippingNode::create(playable);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0);
    addChild(clipper, Z::kFrame);
    // The clipper becomes the background's parent, so init must create the background before
    // calling this. The frame's z of 1 draws it over the background.
    clipper->addChild(background);
    clipper->addChild(frame, 1);
}

void CandyMapLayer::GameMove() {
    if (gameScene) gameScene->GameMove();
}
void CandyMapLayer::RemoveObj(CanyGameObj* piece) {
    if (gameScene) gameScene->RemoveObj(piece);
}
void CandyMapLayer::RemoveGrid(CandyGrid* cell) {
    if (gameScene) gameScene->RemoveGrid(cell);
}
void CandyMapLayer::addTime() {
    if (gameScene) gameScene->addTime();
}
void CandyMapLayer::addTimeAnim(const engine::Vec2& point) {
    if (gameScene) gameScene->addTimeAnim(point);
}
void CandyMapLayer::toRemoveExistingSkill() {
    if (gameScene) gameScene->toRemoveExistingSkill();
}

// Clears the tool highlight from the whole board, not just from the pieces last aimed at; empty
// slots are skipped.
void CandyMapLayer::cancelGameObjchenk() {
    for (const auto& p : pieceMatrix)
        if (p) p->propUnSelect();
}

// Plays the piece's removal on a separate skeleton at the same place, so the effect does not
// depend on the piece staying on the board. A skeleton from the pool is used if there is one;
// otherwise a new one is made and registered with the pool.
void CandyMapLayer::showRemove(CanyGameObj* piece) {
    if (!piece) return;
    engine::Node* holder = engine::Node::create();
    addChild(holder, Z::kTopEffect, kRemoveEffectTag);
    MyArmaturePool* pool = MyArmaturePool::SharedArmaturePool();
    const std::string& name = piece->getKind().armatureName;
    MyArmature* fx = pool->getNewMyArmatureByKey(name);
    if (fx) {
        fx->stopAllActions();
        fx->setIsUse(true);
        fx->setIsRemove(true);
    } else {
        fx = MyArmature::create(name);
        if (!fx) {
            // Without a skeleton the holder just added would remain as an empty node.
            holder->removeFromParent();
            return;
        }
        fx->setIsUse(true);
        fx->setIsRemove(true);
        pool->pushRemoveChange(fx);
    }
    holder->addChild(fx, 12000);
    fx->setVisible(true);
    fx->setKey(name);
    fx->setPosition(piece->getPosition());
    fx->getAnimation()->play(piece->getKind().animName + "_Remove");
    fx->getAnimation()->setMovementEventCallFunc(
        [fx](engine::Armature*, engine::MovementEventType type, const std::string&) {
            // Other movement events are passed over; handing the skeleton back sooner would offer
            // it for reuse in the middle of its animation.
            if (type == engine::MovementEventType::Complete)
                MyArmaturePool::SharedArmaturePool()->pushRemoveedChange(fx);
        });
}

void CandyMapLayer::upState(float) {
    MyArmaturePool::SharedArmaturePool()->upstate();
}

// ---- board loop and input -----------------------------------------------------------------

namespace {
constexpr int kDragIconTag = 500;
// The icon floats above the finger so that it stays visible, while the aim lies slightly below the
// finger: a touch at (300, 500) puts the icon at (300, 550) and aims at (300, 480).
const engine::Vec2 kDragIconOffset(0, 50);
const engine::Vec2 kAimOffset(0, -20);
}  // namespace

// A toolAim that has been set replaces the standard aiming altogether. drop is false while the
// finger moves and true once, when it lifts.
void CandyMapLayer::aimTool(const engine::Vec2& point, bool drop) {
    if (toolAim)
        toolAim(this, point, drop);
    else
        CandyMapLayerTools::moveSkill(this, point, drop);
}

// Null when there is no removeLogic or when it is of another type, so callers must test the
// result.
CandyMoveMode* CandyMapLayer::getMoveMode() const {
    return dynamic_cast<CandyMoveMode*>(removeLogic);
}

void CandyMapLayer::update(float dt) {
    // Movement waits while a reshuffle is running, but removeLogic is still updated, as is the
    // pool.
    if (moveLogic && !(removeLogic && removeLogic->getIsReshuffling())) moveLogic->CheckMove();
    if (removeLogic) removeLogic->update(dt);
    // The pool steps last, so skeletons stopped or handed in by the two calls above are already
    // there for this frame's step.
    upState(dt);
}

// removeLogic sees the touch first, and a refusal there also blocks the props bar. A touch that
// hits no button remains an ordinary board touch.
bool CandyMapLayer::TouchBegan(engine::Touch* touch) {
    touchAccepted = removeLogic ? removeLogic->TouchBegan(touch) : false;
    if (!touchAccepted) return false;
    if (!propsBar) return touchAccepted;
    const engine::Vec2 p = touch->getLocation();
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const std::vector<engine::Node*> buttons = propsBar->getChildren();
    for (engine::Node* node : buttons) {
        auto* b = dynamic_cast<CandyPropsSprite*>(node);
        if (!b) break;
        const float w = b->getContentSize().width * b->getScale();
        const float h = b->getContentSize().height * b->getScale() + 50;
        // In a 720 wide view the bar starts at 360 - 360 = 0, so a button at 201.6 that is 100
        // wide after scaling starts at 201.6 - 50 = 151.6.
        const float left = propsBar->getPositionX() - propsBar->getContentSize().width / 2 +
                           b->getPositionX() - b->getContentSize().width * b->getScale() / 2 +
                           (v.width - 720) / 2;
        const float bottom = b->getPositionY() + 30;
        if (!engine::Rect(left, bottom, w, h).containsPoint(p)) continue;
        if (!tutorial->isTutorialEnd()) return false;
        if (busy) return false;
        // Another finger on a button while an icon is out takes no second tool, but its touch is
        // still accepted.
        if (dragIcon) break;
        selectedProp = b;
        char key[32];
        std::snprintf(key, sizeof key, "PRO_%d_CONT", b->getStockId());
        // The stock is kept per tool under its stock id; a key that was not saved yet reads as 0
        // and counts as none left. The game is paused before the purchase is requested, and the
        // touch is refused so that no drag begins.
        if (engine::UserDefault::getInstance()->getIntegerForKey(key, 0) < 1) {
            if (gameScene) {
                gameScene->PauseGame();
                gameScene->toBuyTool(b);
            }
            return false;
        }
        if (b->canSelect()) {
            b->SelectMe();
            dragIcon = engine::Sprite::create(CandyConfigData::pictureOfTool(b->getPropsSpriteType()));
            dragIcon->setPosition(p + kDragIconOffset);
            dragIcon->setScale(1);
            addChild(dragIcon, Z::kDragIcon, kDragIconTag);
        }
        break;
    }
    return touchAccepted;
}

void CandyMapLayer::TouchMoved(engine::Touch* touch) {
    if (!dragIcon) {
        // While an icon is out, moves stop reaching removeLogic, so dragging a tool across the
        // board does not act as a drag on its pieces.
        if (removeLogic) removeLogic->TouchMoved(touch);
        return;
    }
    const engine::Vec2 p = touch->getLocation();
    dragIcon->setPosition(p + kDragIconOffset);
    aimTool(p + kAimOffset, false);
}

void CandyMapLayer::TouchEnded(engine::Touch* touch) {
    // Both are tested because selectedProp can be set without an icon, for instance when the
    // tool's stock was 0.
    if (selectedProp && dragIcon) {
        const engine::Vec2 p = touch->getLocation();
        dragIcon->setPosition(p + kDragIconOffset);
        // The drop runs while selectedProp and dragIcon are still set; they are cleared straight
        // afterwards, so that TouchMoved and the next TouchBegan do not take the old icon for a
        // running drag.
        aimTool(p + kAimOffset, true);
        if (auto* b = dynamic_cast<CandyPropsSprite*>(selectedProp)) b->UnSelectMe();
        selectedProp = nullptr;
        dragIcon->removeFromParent();
        dragIcon = nullptr;
        cancelGameObjchenk();
    }
    // Passed on even after a tool drop, because removeLogic also received the start of this touch.
    if (removeLogic) removeLogic->TouchEnded(touch);
}
