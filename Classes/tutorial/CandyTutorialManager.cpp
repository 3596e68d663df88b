/*
 * Plays a level's scripted lesson over the running match. A config file, read once when the
 * manager is made, lists the levels that have one and holds the shared layout; each such level has
 * its own script, whose steps show either a tap overlay or a darkened board with holes, a sliding
 * finger and a hint panel. Without a driver, startLevel loads the script and each doTutorial call
 * moves one step on; with one, showModelStep draws the step it is told to. A board step changes
 * z-orders and enabled flags on live nodes, so resetTutorialSetting and removeFinger have to run
 * before another step is drawn.
 */
#include "tutorial/CandyTutorialManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "engine/action/Actions.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "tutorial/CandyOverlayLayer.h"
#include "ui/CandySoundController.h"
#include "ui/UINameUtil.h"
#include "ui/UIUtil.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

const char* const CandyTutorialManager::kFont = "fonts/VAG Rounded LT Pro Thin.ttf";

namespace {
// Null until the first getInstance and again after destroyInstance, so the next getInstance builds
// a new manager and reads the config afresh.
CandyTutorialManager* g_manager = nullptr;

const char* kConfigFile = "FileJSON/tutorial.json";

// Answers null for a value that is not an object as well as for a missing name, so callers can
// look up without checking the type first; FindMember itself requires an object. The pointer leads
// into the document and goes stale once that is swapped or reset.
const rapidjson::Value* member(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

// Sizes and positions stay finite and within reach of an int whatever the file says.
float number(const rapidjson::Value& v, const char* name, float fallback = 0) {
    const rapidjson::Value* m = member(v, name);
    if (!m || !m->IsNumber()) return fallback;
    return engine::json::toFloat(m->GetDouble(), -engine::json::kMaxCoordinate, engine::json::kMaxCoordinate,
                                 fallback);
}

// A missing member gives the fallback as it stands: lo and hi are handed on only with a value that
// was found.
int integer(const rapidjson::Value& v, const char* name, int fallback = 0, int lo = -1000000,
            int hi = 1000000) {
    const rapidjson::Value* m = member(v, name);
    return m ? engine::json::intOf(*m, lo, hi, fallback) : fallback;
}

// The length is passed along so that a string holding a zero character is not cut short there. A
// missing or non-string member reads as an empty string.
std::string text(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* m = member(v, name);
    return m && m->IsString() ? std::string(m->GetString(), m->GetStringLength()) : std::string();
}

// A missing colour is white and a missing channel counts as 255, so {"R": 0} alone gives (0, 255,
// 255).
engine::Color3B colour(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* c = member(v, name);
    if (!c) return engine::Color3B::white();
    auto channel = [&](const char* k) {
        // Clamping comes before the cast, which would otherwise wrap: 300 becomes 255 here, not
        // 44.
        return static_cast<uint8_t>(std::clamp(integer(*c, k, 255), 0, 255));
    };
    return engine::Color3B(channel("R"), channel("G"), channel("B"));
}

}  // namespace

CandyTutorialManager* CandyTutorialManager::getInstance() {
    if (!g_manager) {
        g_manager = new CandyTutorialManager();
        g_manager->Init();
    }
    return g_manager;
}

void CandyTutorialManager::destroyInstance() {
    if (!g_manager) return;
    // A scene still running keeps the manager it was built with: that one now answers "no
    // tutorial" and lets go of the scene, so neither keeps the other alive.
    g_manager->isTutorial = false;
    g_manager->stepActive = false;
    g_manager->gameScene = nullptr;
    g_manager->maskLayer = nullptr;
    // Drops the reference held since new. The object lives on as long as something else still
    // holds one, which is why its state was cleared first.
    g_manager->release();
    g_manager = nullptr;
}

CandyTutorialManager::CandyTutorialManager() {
    config.SetObject();
    script.SetObject();
}

CandyTutorialManager::~CandyTutorialManager() = default;

// The scene has to be set before startTutorial, which compares the mask layer's parent with it and
// may draw the first step at once. A level without a tutorial passes through here too;
// startTutorial then only clears the state of the last run.
void CandyTutorialManager::startLevel(int level, Node* scene) {
    // The model plays the script and says what to draw (setDriver loaded it).
    if (driver) return;
    InitTutorialData(level);
    setgameScene(scene);
    startTutorial();
}

// Each early return leaves tutorialLevels empty, so isHasToutorial answers no for whatever level
// is asked and play goes on without lessons.
void CandyTutorialManager::Init() {
    tutorialLevels.clear();
    config.SetObject();
    bool ok = false;
    const std::string data = engine::FileUtils::getInstance()->getFileData(kConfigFile, &ok);
    if (!ok) {
        engine::log("CandyTutorialManager: %s cannot be read; no level has a tutorial", kConfigFile);
        return;
    }
    rapidjson::Document doc;
    std::string fault;
    // Valid JSON that is not an object also ends up here, but with no parser message; that is the
    // case the log text below fills in.
    if (!engine::json::parse(doc, data, &fault) || !doc.IsObject()) {
        engine::log("CandyTutorialManager: %s: %s; no level has a tutorial", kConfigFile,
                    fault.empty() ? "not a JSON object" : fault.c_str());
        return;
    }
    // The parsed tree changes hands without a copy, and doc takes the old empty object away with
    // it on return.
    config.Swap(doc);
    const rapidjson::Value* ids = member(config, "CandyTutorialLevelID");
    if (!ids || !ids->IsArray()) {
        engine::log("CandyTutorialManager: %s has no \"CandyTutorialLevelID\" array; no level has a tutorial",
                    kConfigFile);
        return;
    }
    for (const auto& id : ids->GetArray())
        if (id.IsInt()) tutorialLevels.push_back(id.GetInt());
}

bool CandyTutorialManager::isHasToutorial(int level) const {
    return std::find(tutorialLevels.begin(), tutorialLevels.end(), level) != tutorialLevels.end();
}

void CandyTutorialManager::setgameScene(Node* scene) {
    gameScene = scene;
}

// Returns an empty string for a usable script, otherwise the reason for the log, with steps
// counted from 1. Only the shape is checked: an empty steps array passes and is handled by
// InitTutorialData, and whether the taught swap works is left to doDisableGameObj.
std::string CandyTutorialManager::checkScript(const rapidjson::Value& doc) const {
    if (!doc.IsObject()) return "not a JSON object";
    const rapidjson::Value* s = member(doc, "steps");
    if (!s || !s->IsArray()) return "no \"steps\" array";
    for (rapidjson::SizeType i = 0; i < s->Size(); ++i) {
        const rapidjson::Value& step = (*s)[i];
        if (!step.IsObject()) return "step " + std::to_string(i + 1) + " is not an object";
        // The presence of tapLayer decides the kind of step, so the lookup below cannot be null.
        // When a step has both members tapLayer wins, and its disabledGemsArray is not looked at
        // here.
        if (isTapStep(step)) {
            if (!member(step, "tapLayer")->IsObject())
                return "step " + std::to_string(i + 1) + ": \"tapLayer\" is not an object";
            continue;
        }
        const rapidjson::Value* gems = member(step, "disabledGemsArray");
        if (!gems) continue;
        if (!gems->IsArray())
            return "step " + std::to_string(i + 1) + ": \"disabledGemsArray\" is not an array";
    }
    return "";
}

// For a level that is not in the list only isTutorial is cleared, which is enough to stop
// startTutorial from drawing anything.
void CandyTutorialManager::InitTutorialData(int level) {
    if (!isHasToutorial(level)) {
        isTutorial = false;
        return;
    }
    // Pausing stays barred until endTutorial, a showModelStep call with no step to show, or one of
    // the failures below gives it back.
    pauseAllowed = false;
    isTutorial = true;
    tutorialLevel = level;
    char path[64];
    // The level number is padded to four digits: level 7 reads FileJSON/tutorial_0007.json.
    std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
    scriptFile = path;
    // Emptied before the read, so that a failed load cannot leave the previous level's steps in
    // place.
    script.SetObject();

    bool ok = false;
    const std::string data = engine::FileUtils::getInstance()->getFileData(path, &ok);
    std::string fault;
    rapidjson::Document doc;
    if (!ok) {
        fault = "cannot be read";
    } else {
        if (engine::json::parse(doc, data, &fault)) fault = checkScript(doc);
    }
    if (!fault.empty()) {
        // Without a playable script the level is played freely: no gate, pausing allowed.
        engine::log("CandyTutorialManager: %s: %s; level %d is played without its tutorial", path,
                    fault.c_str(), level);
        isTutorial = false;
        pauseAllowed = true;
        return;
    }
    script.Swap(doc);
    // steps() cannot be null here, because checkScript has just insisted on an array.
    if (steps()->Empty()) {
        // Nothing to teach: the level plays freely and can be paused.
        engine::log("CandyTutorialManager: %s has no steps; level %d is played without a tutorial", path,
                    level);
        isTutorial = false;
        pauseAllowed = true;
    }
}

// Null while no script is loaded. The pointer leads into script and must not be kept across
// another InitTutorialData.
const rapidjson::Value* CandyTutorialManager::steps() const {
    const rapidjson::Value* s = member(script, "steps");
    return s && s->IsArray() ? s : nullptr;
}

bool CandyTutorialManager::isTapStep(const rapidjson::Value& step) {
    return member(step, "tapLayer") != nullptr;
}

// Tells doTutorial whether the step before left raised nodes and a finger behind that need
// clearing.
bool CandyTutorialManager::hasDisabledGems(const rapidjson::Value& step) {
    return member(step, "disabledGemsArray") != nullptr;
}

void CandyTutorialManager::startTutorial() {
    stepIndex = 0;
    isContinueTutorial = false;
    // A level left half-way (lost on time, quit) must not hand its step over to the next start.
    stepActive = false;
    overlayShowing = false;
    // The mask layer belongs to one scene. Dropping one from another scene makes doDisableGameObj
    // build a new one in the current scene.
    if (maskLayer && maskLayer->getParent() != gameScene.get()) maskLayer = nullptr;
    if (isTutorial) doTutorial();
}

// stepIndex is raised first and counts from 1, so step n sits at index n - 1 and the one before it
// at n - 2. With three steps the fourth call finds n = 4, clears up after index 2 if that was a
// board step, and ends the tutorial.
void CandyTutorialManager::doTutorial() {
    stepIndex += 1;
    const int n = stepIndex;
    const rapidjson::Value* s = steps();
    if (!s || s->Empty()) return;
    const int count = static_cast<int>(s->Size());
    // The upper bound matters when this is called again after the end: with three steps and n = 5,
    // index 3 would lie outside the array.
    const bool previousWasBoard = n > 1 && n - 2 < count && hasDisabledGems((*s)[n - 2]);

    if (n <= count && isTapStep((*s)[n - 1])) {
        if (previousWasBoard) {
            resetTutorialSetting();
            removeFinger();
        }
        overlayShowing = true;
        if (gameScene) {
            CandyOverlayLayer* overlay = CandyOverlayLayer::create();
            overlay->InitTutorialData((*s)[n - 1]);
            gameScene->addChild(overlay, 2000, kOverlayTag);
        }
        return;
    }
    if (previousWasBoard) {
        resetTutorialSetting();
        removeFinger();
    }
    if (n > count) {
        endTutorial();
        return;
    }
    // While a tap overlay is flagged as showing, the board step is not drawn, yet it still becomes
    // the active step below.
    if (!overlayShowing) {
        // doDisableGameObj reports back only through this flag and only ever raises it, so it has
        // to be lowered before each call.
        stepCannotBeShown = false;
        doDisableGameObj((*s)[n - 1]);
        if (stepCannotBeShown) {
            // No swap to demonstrate: leave this step out and go on with the rest of the script.
            resetTutorialSetting();
            removeFinger();
            // Each nested call raises stepIndex again, so a run of steps that cannot be shown ends
            // at endTutorial at the latest.
            doTutorial();
            return;
        }
        doHideOverLay((*s)[n - 1]);
    }
    stepActive = true;
}

// isTutorial stays set; it is the cleared stepActive that makes isTutorialEnd answer yes once no
// overlay is left in the scene.
void CandyTutorialManager::endTutorial() {
    pauseAllowed = true;
    stepActive = false;
}

void CandyTutorialManager::skipTutorial(engine::Ref*) {
    // The model plays the button (its click included) and ends the step itself.
    if (driver) {
        driver->skipSteps();
        return;
    }
    CandySoundController::playEffect("btnClick");
    // The clean-up has to come with the ending: pieces the step disabled would otherwise stay
    // locked, and the mask would stay over the board, for the rest of the level.
    removeFinger();
    resetTutorialSetting();
    endTutorial();
}

// The driver's answer comes first when there is one. A tap step does not set stepActive, so its
// overlay being in the scene is what shows that it is still running.
bool CandyTutorialManager::isTutorialEnd() {
    if (driver) return driver->stepsEnded();
    if (!isTutorial) return true;
    if (gameScene && gameScene->getChildByTag(kOverlayTag)) return false;
    return !stepActive;
}

// The scene may be the map layer itself or hold it as a direct child; deeper levels are not
// searched. It is looked up on each call, so no pointer to an old board is kept.
CandyMapLayer* CandyTutorialManager::mapLayer() const {
    if (!gameScene) return nullptr;
    if (auto* m = dynamic_cast<CandyMapLayer*>(gameScene.get())) return m;
    for (Node* child : gameScene->getChildren())
        if (auto* m = dynamic_cast<CandyMapLayer*>(child)) return m;
    return nullptr;
}

// Goes from board to world to scene coordinates, which takes in whatever position and scale lie
// between. Without a board or scene the point comes back unchanged.
Vec2 CandyTutorialManager::boardToScene(const Vec2& p) const {
    CandyMapLayer* board = mapLayer();
    if (!board || !gameScene) return p;
    return gameScene->convertToNodeSpace(board->convertToWorldSpace(p));
}

// Draws a board step from one string per board row. An 'x' locks the piece and leaves it dark, '0'
// lights the cell but keeps the piece locked, '1' lights it, keeps it playable and makes it a swap
// position; other characters leave the cell alone. For example "x01" gives a dark cell, a lit
// locked one and a lit swap position. Without a driver, a step that cannot be taught is reported
// through stepCannotBeShown.
void CandyTutorialManager::doDisableGameObj(const rapidjson::Value& step) {
    const rapidjson::Value* gems = member(step, "disabledGemsArray");
    if (!gems || !gems->IsArray() || !gameScene) return;
    CandyMapLayer* board = mapLayer();
    const Size visible = engine::Director::getInstance()->getVisibleSize();

    if (maskLayer && maskLayer->getParent() != gameScene.get()) maskLayer = nullptr;
    if (!maskLayer) {
        maskLayer = engine::Layer::create();
        gameScene->addChild(maskLayer.get(), 20000);
    }
    engine::Sprite* mask = engine::Sprite::create("UI/Candyother/Candy_white_bg.png");
    mask->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    const Size ms = mask->getContentSize();
    // Stretches the picture over the visible area, so one 64 wide is scaled by 11.25 on a view 720
    // wide. The test avoids dividing by zero when the picture has no size.
    if (ms.width > 0 && ms.height > 0) {
        mask->setScaleX(visible.width / ms.width);
        mask->setScaleY(visible.height / ms.height);
    }
    mask->setOpacity(150);
    mask->setColor(engine::Color3B(0, 0, 0));
    // Shown only once a hole has been cut, so a step that lights no cell does not darken the whole
    // screen.
    mask->setVisible(false);

    engine::Sprite* skipNormal = engine::Sprite::create("UI/CandyTutorial/skip.png");
    engine::Sprite* skipSelected = engine::Sprite::create("UI/CandyTutorial/skip.png");
    engine::MenuItemSprite* skip = UIUtil::sharedUIUtil()->createMenuItemSpriteBySprite(
        skipNormal, skipSelected, this, [this](engine::Ref* sender) { skipTutorial(sender); });
    skip->setPosition(maskLayer->getContentSize().width * 0.5f, 220);
    engine::Menu* menu = engine::Menu::create({skip});
    menu->setPosition(0, 0);
    maskLayer->addChild(menu, 100);

    // The holes are placed in scene coordinates. They line up with the cells because neither the
    // mask layer nor the clipping node is given a position of its own.
    Node* stencil = Node::create();
    std::vector<Vec2> fingerPoints;
    // Filled together with fingerPoints, in the same order; taughtSwapStands reads it after the
    // loop.
    swapCells.clear();
    const int rows = board ? board->getRows() : 0;
    const int cols = board ? board->getCols() : 0;
    // Rows and characters beyond the board are ignored. Without a board rows is 0 and the body
    // does not run, which is why it uses board unchecked.
    for (int r = 0; r < static_cast<int>(gems->Size()) && r < rows; ++r) {
        const rapidjson::Value& line = (*gems)[r];
        if (!line.IsString()) continue;
        for (int c = 0; c < static_cast<int>(line.GetStringLength()) && c < cols; ++c) {
            const char ch = line.GetString()[c];
            // With a driver the board's own pieces are left alone, neither locked nor raised; the
            // node the driver draws for the cell is raised instead.
            CanyGameObj* piece = driver ? nullptr : board->pieceAt(r, c);
            CandyGameSubjoin* overlay = board->subjoinAt(r, c);
            CandyGrid* cell = board->gridAt(r, c);
            if (ch == 'x') {
                if (piece) piece->setEnabled(false);
                continue;
            }
            if (ch != '0' && ch != '1') continue;
            if (Node* drawn = driver ? driver->drawnPiece(r, c) : nullptr) {
                // The old z-order is stored because resetTutorialSetting has no fixed value to
                // return these nodes to, as it has for the board's own pieces.
                lifted.emplace_back(drawn, drawn->getZOrder());
                if (drawn->getParent()) drawn->getParent()->reorderChild(drawn, 20001);
            }
            if (piece) {
                if (piece->getParent()) piece->getParent()->reorderChild(piece, 20001);
                piece->setEnabled(ch == '1');
            }
            // Z-orders are compared between siblings, and the three values keep the usual stacking
            // where the nodes share a parent: cell 20000, piece 20001, overlay 20002.
            if (overlay && overlay->getParent()) overlay->getParent()->reorderChild(overlay, 20002);
            if (cell) {
                if (cell->getParent()) cell->getParent()->reorderChild(cell, 20000);
                engine::Sprite* hole = engine::Sprite::create("UI/CandyPiece/Candy_map.png");
                hole->setPosition(boardToScene(cell->getPosition()));
                hole->setScaleX(cell->getScaleX());
                hole->setScaleY(cell->getScaleY());
                stencil->addChild(hole);
                mask->setVisible(true);
            }
            if (ch == '1') {
                // Points are gathered row by row from the left, so the finger starts at the first
                // '1'. Rows "x1" and "x1" give (0, 1) then (1, 1), a vertical swap.
                fingerPoints.push_back(boardToScene(board->positionOfItem(r, c)));
                swapCells.emplace_back(r, c);
            }
        }
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted, the clipping node draws the mask everywhere except over the stencil, which leaves
    // the lit cells clear.
    clip->setInverted(true);
    clip->addChild(mask);
    maskLayer->addChild(clip);

    if (driver) {
        // The model has already left out the steps it cannot teach on this board.
        if (fingerPoints.size() >= 2) showFinger(fingerPoints[0], fingerPoints[1]);
        return;
    }
    if (fingerPoints.size() != 2) {
        // A content fault: say which step. With more than two the finger shows the first swap;
        // with fewer there is nothing to show and the step is left out (doTutorial).
        engine::log("Assert failed: %s", "tutorial data error");
        engine::log("CandyTutorialManager: %s: step %d names %d swap positions on this board, 2 expected%s",
                    scriptFile.c_str(), stepIndex, static_cast<int>(fingerPoints.size()),
                    fingerPoints.size() < 2 ? "; the step is left out" : "");
        stepCannotBeShown = fingerPoints.size() < 2;
    }
    if (!stepCannotBeShown && !taughtSwapStands()) {
        // The board is not the one the script was written for (a piece changed, a draft played
        // under this level's number): the player could never make the swap it waits for.
        engine::log(
            "CandyTutorialManager: %s: step %d teaches a swap that is not a move on this board; the step is "
            "left out",
            scriptFile.c_str(), stepIndex);
        stepCannotBeShown = true;
    }
    // This can draw a finger even for a step that is being left out; doTutorial takes it away
    // again before moving on.
    if (fingerPoints.size() >= 2) showFinger(fingerPoints[0], fingerPoints[1]);
}

bool CandyTutorialManager::taughtSwapStands() const {
    CandyMapLayer* board = mapLayer();
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    if (!mode) return false;
    // Any two neighbouring swap positions whose swap the game takes will do.
    for (size_t i = 0; i < swapCells.size(); ++i)
        for (size_t j = i + 1; j < swapCells.size(); ++j) {
            const int dr = swapCells[j].first - swapCells[i].first,
                      dc = swapCells[j].second - swapCells[i].second;
            // Only cells that share a side pass: (2, 3) and (2, 4) add up to 1, while the diagonal
            // pair (2, 3) and (3, 4) adds up to 2.
            if (std::abs(dr) + std::abs(dc) != 1) continue;
            if (mode->swapStands(board->pieceAt(swapCells[i].first, swapCells[i].second),
                                 board->pieceAt(swapCells[j].first, swapCells[j].second)))
                return true;
        }
    return false;
}

// Shows the step's hint text in a panel on the mask layer. doDisableGameObj has to run first,
// since it creates that layer; being a child of it, the panel is cleared along with it by
// resetTutorialSetting.
void CandyTutorialManager::doHideOverLay(const rapidjson::Value& step) {
    const rapidjson::Value* hint = member(step, "hintOverlay");
    if (!hint || !hint->IsObject() || !maskLayer) return;
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    UINameUtil::sharedUINameUtil()->initData();
    const std::string words = UINameUtil::sharedUINameUtil()->getUIName(text(*hint, "tutorialText"));
    engine::LabelTTF* label =
        engine::LabelTTF::create(words, kFont, static_cast<float>(integer(config, "fontSize", 24, 1, 256)));
    label->setColor(colour(config, "textColor"));
    // This counts bytes, not characters, so text with multi-byte UTF-8 characters is treated as
    // longer than it looks.
    const int L = static_cast<int>(words.size());

    const float boxHeight = number(config, "boxHeight");
    const float width = number(config, "panelWidth");
    // Each full 20 bytes beyond the first 44 add 32 points, by integer division: 90 bytes give 46
    // / 20 = 2 steps, so 64 points more.
    const float height = number(config, "panelHeight") + (std::max(0, L - 44) / 20) * 32;
    engine::Scale9Sprite* panel = engine::Scale9Sprite::create(text(config, "panelUrl"));
    panel->setPreferredSize(Size(width, height));
    panel->setAnchorPoint(Vec2(0.5f, 0.3f));
    const rapidjson::Value* pos = member(*hint, "panelPos");
    // Takes the place of a missing panelPos, so that both coordinates read as 0. It must outlive
    // p, which refers to it.
    const rapidjson::Value none(rapidjson::kObjectType);
    const rapidjson::Value& p = pos ? *pos : none;
    // Script positions are laid out for a 720 by 1280 screen and scaled to the visible one: posX
    // 360 on a view 1080 wide becomes 540.
    panel->setPosition(number(p, "posX") * visible.width / 720, number(p, "posY") * visible.height / 1280);
    maskLayer->addChild(panel, 0, kHintPanelTag);

    const rapidjson::Value* pic = member(*hint, "picInfo");
    const bool pictures = pic && pic->IsObject();
    // The pictures go in before the text is measured, because showTutorialPic may widen the panel
    // and the text wraps to its final width.
    if (pictures) showTutorialPic(panel, *pic);

    // The text gets the strip above the picture boxes (which stand 20 points above the panel's
    // bottom), or the whole panel without pictures, inside the panel's border; it wraps to the
    // strip's width, shrinks when it still does not fit and is centred in the strip.
    const float border = 14;
    // With a boxHeight of 100 the text strip starts at 126; without pictures it starts at the
    // border, 14.
    const float bottom = pictures ? 20 + boxHeight + 6 : border;
    Size ps = panel->getContentSize();
    const float textWidth = std::max(1.0f, ps.width - 2 * (border + 6));
    // A panel too short for its text at the configured size grows (up to half the screen).
    label->setDimensions(Size(textWidth, 0));
    // The label was just given a fixed width and a height of 0, which leaves the height open, so
    // this is the full height of the wrapped text.
    const float needed = label->getContentSize().height;
    const float strip = ps.height - border - bottom;
    if (needed > strip) {
        // Grows by just what is lacking: a panel 200 high with a strip of 60 and text needing 100
        // becomes 240. The inner max keeps a panel already taller than half the screen from being
        // shrunk by the limit.
        ps.height = std::min(ps.height + needed - strip, std::max(ps.height, visible.height * 0.5f));
        panel->setContentSize(ps);
    }
    // Keep the whole panel on screen.
    const engine::Vec2 anchor = panel->getAnchorPoint();
    float y = panel->getPositionY();
    // Both limits allow for the anchor, 0.3 of the height up the panel. A panel 240 high on a 1280
    // screen is held between 78 and 1106. The lower limit is applied last and wins if the panel is
    // too tall for both.
    y = std::min(y, visible.height - 6 - ps.height * (1 - anchor.y));
    y = std::max(y, 6 + ps.height * anchor.y);
    panel->setPositionY(y);
    const float top = ps.height - border;
    label->setDimensions(Size(std::max(1.0f, ps.width - 2 * (border + 6)), std::max(1.0f, top - bottom)));
    label->setHorizontalAlignment(engine::TextHAlignment::Center);
    label->setVerticalAlignment(engine::TextVAlignment::Center);
    label->setShrinkToFit(true);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(ps.width * 0.5f, (bottom + top) * 0.5f);
    panel->addChild(label, 1);
}

// Sets two picture boxes on the bottom of the panel with an arrow between them when the config
// names one. It may widen the panel, so callers should read its size afterwards.
void CandyTutorialManager::showTutorialPic(Node* panel, const rapidjson::Value& picInfo) {
    const float B = number(config, "boxHeight");
    struct Side {
        const char* name;
        const char* rows;
        const char* cols;
        Vec2 anchor;
        Node* box = nullptr;
    };
    // The left box is anchored at its lower left corner and the right one at its lower right, so
    // both are placed by their outer edges below.
    Side sides[2] = {{"left", "lhengCnt", "lshuCnt", Vec2(0, 0)},
                     {"right", "rhengCnt", "rshuCnt", Vec2(1, 0)}};
    for (Side& side : sides) {
        // A picture shows a few board cells; a board has at most 81.
        const int rows = integer(picInfo, side.rows, 0, 0, 81);
        const int cols = integer(picInfo, side.cols, 0, 0, 81);
        // The width follows from the height so that cells come out square: with B at 120, 3 rows
        // and 4 columns give 160, cells of 40. With no rows it is 0, which avoids the division.
        const float w = rows > 0 ? B * cols / rows : 0;
        engine::Scale9Sprite* box = engine::Scale9Sprite::create(text(config, "boxUrl"));
        box->setPreferredSize(Size(w, B));
        box->setAnchorPoint(side.anchor);
        const rapidjson::Value* picture = member(picInfo, side.name);
        if (picture && picture->IsObject() && rows > 0 && cols > 0) {
            Node* grid = initTutorialPic(*picture, rows, cols, Size(w, B));
            grid->setPosition(w * 0.5f, B * 0.5f);
            box->addChild(grid);
        }
        panel->addChild(box);
        side.box = box;
    }
    Node* arrow = nullptr;
    const std::string arrowUrl = text(config, "arrowUrl");
    if (!arrowUrl.empty()) {
        arrow = engine::Sprite::create(arrowUrl);
        arrow->setAnchorPoint(Vec2(0, 0));
        panel->addChild(arrow);
    }
    Node* left = sides[0].box;
    Node* right = sides[1].box;
    const float lw = left->getContentSize().width, rw = right->getContentSize().width;
    const Size as = arrow ? arrow->getContentSize() : Size();
    float T = lw + rw;
    // The arrow gets 1.2 times its width plus 40 points of room: boxes of 160 each and an arrow 50
    // wide make T = 420.
    if (arrow) T += as.width * 1.2f + 40;
    float margin;
    if (panel->getContentSize().width < T) {
        // A panel too narrow for T is widened. For T = 420 it becomes 440 with 20 at each side,
        // while a panel of 500 keeps its width and gets margins of 40.
        panel->setContentSize(Size(T + 20, panel->getContentSize().height));
        margin = 20;
    } else {
        margin = (panel->getContentSize().width - T) * 0.5f;
    }
    left->setPosition(margin, 20);
    right->setPosition(panel->getContentSize().width - margin, 20);
    if (arrow) {
        const float lx = left->getPositionX(), rx = right->getPositionX();
        // The right box hangs from its right edge, so its width is taken off to find its near
        // side. With boxes of 160 in a panel of 440 the gap runs from 180 to 260, and an arrow 50
        // wide starts at 195, centred in it.
        const float gap = (rx - rw) - (lx + lw);
        arrow->setPosition(lx + lw + gap * 0.5f - as.width * 0.5f,
                           left->getContentSize().height * 0.5f + 20 - as.height * 0.5f);
    }
}

// Null means that nothing is drawn for this character. A character without an entry is logged as
// well, while an entry that is an empty string is a silent way to leave a cell blank.
Node* CandyTutorialManager::getPic(char ch) const {
    const rapidjson::Value* sprites = member(config, "sprite");
    const char key[2] = {ch, 0};
    const rapidjson::Value* entry = sprites ? member(*sprites, key) : nullptr;
    if (!entry || !entry->IsString()) {
        engine::log("CandyTutorialManager: %s has no \"sprite\" entry for '%c'", kConfigFile, ch);
        return nullptr;
    }
    if (entry->GetStringLength() == 0) return nullptr;
    return engine::Sprite::create(entry->GetString());
}

// Draws the middle lines first, then hangs the bottom and top pictures on the ones they belong to.
// Cells are square with the smaller of the two fitting sides, so a box of 160 by 120 with 4
// columns and 3 rows gets cells of 40.
Node* CandyTutorialManager::initTutorialPic(const rapidjson::Value& picture, int R, int C, const Size& box) {
    const float s = std::min(box.width / C, box.height / R);
    Node* node = Node::create();
    node->setContentSize(Size(s * C, s * R));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));

    auto lines = [&](const char* name) {
        std::vector<std::string> out;
        const rapidjson::Value* v = member(picture, name);
        // An entry that is not a string becomes an empty line instead of being dropped, so the
        // lines after it keep their row numbers.
        if (v && v->IsArray())
            for (const auto& l : v->GetArray()) out.push_back(l.IsString() ? l.GetString() : "");
        return out;
    };
    const std::vector<std::string> middle = lines("middle");
    const int middleRows = static_cast<int>(middle.size());
    for (int r = 0; r < middleRows; ++r)
        for (int i = 0; i < static_cast<int>(middle[r].size()); ++i) {
            Node* image = getPic(middle[r][i]);
            if (!image) continue;
            image->setPosition(s * i + s * 0.5f, s * (middleRows - r - 1) + s * 0.5f);
            const float h = image->getContentSize().height;
            if (h > 0) image->setScale(s / h);
            // The tag is the cell's number, by which the layers below find this picture again:
            // with 4 columns, row 1 column 2 is 6. Tags stay distinct as long as no line is longer
            // than C.
            node->addChild(image, 0, r * C + i);
        }
    auto layer = [&](const char* name, int z) {
        const std::vector<std::string> rows = lines(name);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int i = 0; i < static_cast<int>(rows[r].size()); ++i) {
                // A layer's picture becomes a child of the middle one and takes on its scale, so
                // it is placed in the host's unscaled size. Cells without a middle picture get
                // none.
                Node* host = node->getChildByTag(r * C + i);
                if (!host) continue;
                Node* image = getPic(rows[r][i]);
                if (!image) continue;
                image->setPosition(host->getContentSize().width * 0.5f, host->getContentSize().height * 0.5f);
                host->addChild(image, z);
            }
    };
    // A negative z-order draws the child behind its host, and 0 draws it in front.
    layer("bottom", -1);
    layer("top", 0);
    return node;
}

// Takes away an earlier finger first, so that one at most is on screen, and repeats a 0.9 second
// loop: 0.4 there, 0.1 waiting, 0.4 back.
void CandyTutorialManager::showFinger(const Vec2& from, const Vec2& to) {
    if (!gameScene) return;
    removeFinger();
    engine::Sprite* finger = engine::Sprite::create("UI/Candyother/Candy_finger.png");
    // The picture's upper left corner is the point that travels between the two cells.
    finger->setAnchorPoint(Vec2(0, 1));
    finger->setPosition(from);
    gameScene->addChild(finger, 20005, kFingerTag);
    finger->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveTo::create(0.4f, to), engine::DelayTime::create(0.1f),
                                  engine::MoveTo::create(0.4f, from)})));
}

void CandyTutorialManager::removeFinger() {
    if (gameScene && gameScene->getChildByTag(kFingerTag)) gameScene->removeChildByTag(kFingerTag);
}

// Brings the board back from a board step. The finger is a child of the scene, not of the mask
// layer, so callers have to call removeFinger as well.
void CandyTutorialManager::resetTutorialSetting() {
    for (auto& [node, z] : lifted)
        if (node->getParent()) node->getParent()->reorderChild(node.get(), z);
    lifted.clear();
    if (driver) {
        if (CandyMapLayer* board = mapLayer())
            for (const auto& cell : board->cellMatrix)
                if (cell && cell->getParent()) cell->getParent()->reorderChild(cell.get(), 0);
        if (maskLayer) maskLayer->removeAllChildren();
        return;
    }
    // Goes over the whole board and not just the cells the step named, so it needs no record of
    // them: cells return to 0, pieces to 1000 and overlays to 2000, and each piece is enabled
    // again.
    if (CandyMapLayer* board = mapLayer()) {
        for (const auto& cell : board->cellMatrix)
            if (cell && cell->getParent()) cell->getParent()->reorderChild(cell.get(), 0);
        for (const auto& piece : board->pieceMatrix) {
            if (!piece) continue;
            piece->setEnabled(true);
            if (piece->getParent()) piece->getParent()->reorderChild(piece.get(), 1000);
        }
        for (const auto& overlay : board->overlayMatrix)
            if (overlay && overlay->getParent()) overlay->getParent()->reorderChild(overlay.get(), 2000);
    }
    // The layer is emptied but stays in the scene, ready for the next board step to reuse.
    if (maskLayer) maskLayer->removeAllChildren();
}

// Loads the script and clears the same step state as startTutorial, but draws nothing until
// showModelStep is called. While a driver is set, startLevel returns at once and skipTutorial and
// isTutorialEnd pass the matter on to it. A null driver only detaches the old one.
void CandyTutorialManager::setDriver(CandyTutorialDriver* d, int level, Node* scene) {
    driver = nullptr;
    lifted.clear();
    boardStepDrawn = false;
    if (!d) return;
    InitTutorialData(level);
    setgameScene(scene);
    stepIndex = 0;
    isContinueTutorial = false;
    stepActive = false;
    overlayShowing = false;
    if (maskLayer && maskLayer->getParent() != gameScene.get()) maskLayer = nullptr;
    driver = d;
}

// Shows step n, counted from 1, after clearing whatever the last call left on screen, so the
// driver may repeat a step or jump over some.
void CandyTutorialManager::showModelStep(int n) {
    if (!driver) return;
    if (gameScene && gameScene->getChildByTag(kOverlayTag)) gameScene->removeChildByTag(kOverlayTag);
    overlayShowing = false;
    // doTutorial can judge from the step before; here the step shown last may be any, so a flag
    // remembers whether there is a board to restore.
    if (boardStepDrawn) {
        resetTutorialSetting();
        removeFinger();
        boardStepDrawn = false;
    }
    stepIndex = n;
    stepActive = false;
    const rapidjson::Value* s = steps();
    // Any number outside the script, or a script that failed to load, means that there is nothing
    // to show and gives pausing back.
    if (n <= 0 || !s || n > static_cast<int>(s->Size())) {
        pauseAllowed = true;
        return;
    }
    const rapidjson::Value& step = (*s)[n - 1];
    if (isTapStep(step)) {
        overlayShowing = true;
        if (gameScene) {
            CandyOverlayLayer* overlay = CandyOverlayLayer::create();
            overlay->InitTutorialData(step);
            gameScene->addChild(overlay, 2000, kOverlayTag);
        }
        return;
    }
    doDisableGameObj(step);
    doHideOverLay(step);
    boardStepDrawn = true;
    stepActive = true;
}

// Turns the overlay forward to the given page, counted from 1. It cannot go back: a page already
// passed is left as it is.
void CandyTutorialManager::showModelPage(int page) {
    auto* overlay =
        gameScene ? dynamic_cast<CandyOverlayLayer*>(gameScene->getChildByTag(kOverlayTag)) : nullptr;
    // The first page shows with its step.
    if (!driver || !overlay || page <= 1) return;
    // The current page is worked out from the pages left: of 3 pages with 2 left, it is page 2.
    // The last-page test stops the loop when a page beyond the end is asked for.
    while (overlay->getPageCount() - overlay->getPagesLeft() + 1 < page && !overlay->isLastPage())
        overlay->updateText();
}

// Clears only part of a board step: the finger, the hint panel and the raised cells. The mask, the
// skip button and the piece locks stay until resetTutorialSetting.
void CandyTutorialManager::resetGridsZOrder() {
    removeFinger();
    if (maskLayer && maskLayer->getChildByTag(kHintPanelTag)) maskLayer->removeChildByTag(kHintPanelTag);
    if (CandyMapLayer* board = mapLayer())
        for (const auto& cell : board->cellMatrix)
            if (cell && cell->getParent()) cell->getParent()->reorderChild(cell.get(), 0);
}

// Gives the rectangle in world coordinates of the first matching piece in pieceMatrix order, or an
// empty one if there is none. It is built around the piece's centre from its unscaled content
// size: a 60 by 60 piece at (100, 200) gives a corner at (70, 170).
Rect CandyTutorialManager::firstPieceWithAction(int action) const {
    CandyMapLayer* board = mapLayer();
    if (!board) return Rect();
    for (const auto& piece : board->pieceMatrix) {
        if (!piece || piece->getObjActionType() != action) continue;
        const Vec2 centre = board->convertToWorldSpace(piece->getPosition());
        const Size size = piece->getContentSize();
        return Rect(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width, size.height);
    }
    return Rect();
}

Rect CandyTutorialManager::getTutorialBombPos() const {
    return firstPieceWithAction(ACTION_BOMB);
}

Rect CandyTutorialManager::getTutorialClockPos() const {
    return firstPieceWithAction(ACTION_TIME);
}

// Keeps the same lower left corner as firstPieceWithAction would but is one point smaller each
// way, so a 60 by 60 piece gives 59 by 59. An empty cell or a missing board gives an empty
// rectangle.
Rect CandyTutorialManager::getTutorialGridPos(int row, int col) const {
    CandyMapLayer* board = mapLayer();
    CanyGameObj* piece = board ? board->pieceAt(row, col) : nullptr;
    if (!piece) return Rect();
    const Vec2 centre = board->convertToWorldSpace(piece->getPosition());
    const Size size = piece->getContentSize();
    return Rect(centre.x - size.width * 0.5f, centre.y - size.height * 0.5f, size.width - 1, size.height - 1);
}
