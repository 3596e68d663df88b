/*
 * Holds one attempt together: it creates the board and the game layer, links both to itself and
 * passes the board's reports on to the layer. createScene sets the level and init builds the parts
 * and shows the objective panel, but touches, keys and frame updates take effect only after
 * gameStart. While modelPlay is set, touches, revival and the giving up of an attempt go to it,
 * and the frame update leaves board and layer alone. The scene also converts points between the
 * design screen and the visible one, and keeps track of the windows over the level, which decide
 * whether a pause may open and where the back key goes.
 */
#include "level/CandyGameScene.h"

#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "host/OpJni.h"
#include "level/CandyGameLayer.h"
#include "level/CandyModelPlay.h"
#include "match/CandyRemoveLogic.h"
#include "profile/CandyUserData.h"
#include "screens/CandyUIWindow.h"
#include "screens/CandygetRewardLayer.h"
#include "ui/CandyDesignScreen.h"
#include "ui/CandySoundController.h"

// Later code calls through services.tutorial without a null check and relies on the gate being
// filled in here.
CandyGameScene::CandyGameScene(CandyGameServices s) : services(std::move(s)) {
    // A level without a tutorial still asks a gate: the plain one says "no tutorial".
    if (!services.tutorial) services.tutorial = CandyTutorialGate::create();
}

CandyGameScene* CandyGameScene::create(CandyGameServices services) {
    // The scene is returned autoreleased, so it lasts only if something retains it, as createScene
    // does by adding it as a child.
    auto* scene = new CandyGameScene(std::move(services));
    scene->init();
    scene->autorelease();
    return scene;
}

engine::Scene* CandyGameScene::createScene(int level, CandyGameServices services) {
    // The main menu loads the record tables; a level opened directly (--level N) loads them here.
    if (CandyGridData::SharedGridData()->GetGridData().empty()) {
        // The grid table alone is tested and stands for all four, so the four must be loaded
        // together.
        CandyGridData::SharedGridData()->initData();
        CandyGameObjData::SharedGameObjData()->initData();
        CandyGameSubjoinData::SharedGameSubjoinData()->initData();
        ActionData::SharedActionData()->initData();
    }
    // This has to come before create, because init takes its level from currentLevel.
    CandyUserData::sharedUserData()->currentLevel = level;
    engine::Scene* scene = engine::Scene::create();
    CandyGameScene* layer = create(std::move(services));
    scene->addChild(layer, 0, kTag);
    return scene;
}

CandyGameScene* CandyGameScene::of(engine::Scene* scene) {
    // The result is null for a null scene, for one without a child of this tag and for a child of
    // another type, so running() can be called whatever scene is showing.
    return scene ? dynamic_cast<CandyGameScene*>(scene->getChildByTag(kTag)) : nullptr;
}

CandyGameScene* CandyGameScene::running() {
    return of(engine::Director::getInstance()->getRunningScene());
}

namespace {
// How the design screen's parts move onto the visible one (see designToScreen).
enum class Region { Centre, Top, Board, Bottom };

// With window set, points are left unmapped; with no window and no board, they are only centred.
// The design edges are in design screen coordinates, while top and bottom are in the board's own
// node space, so the two pairs must not be compared with each other.
struct ScreenMap {
    engine::Size visible;
    CandyMapLayer* board = nullptr;
    bool window = false;
    // The board's band of rows on the design screen and on this one.
    float designTop = 0, designBottom = 0, top = 0, bottom = 0;
};

ScreenMap screenMap() {
    ScreenMap m;
    m.visible = engine::Director::getInstance()->getVisibleSize();
    CandyGameScene* scene = CandyGameScene::running();
    if (!scene) return m;
    // The windows over a level are laid out from the design screen's corner.
    m.window = scene->windowOpen() && !scene->getChildByTag(CandyGameScene::kTutorialTag);
    // The tutorial's pages and steps stand over the board, where its touches go.
    if (m.window) return m;
    // A board without rows or columns has no band to measure, so it is treated as no board at all.
    CandyMapLayer* board = scene->getMapLayer();
    if (!board || board->getRows() <= 0 || board->getCols() <= 0) return m;
    m.board = board;
    // Item positions are cell centres, so half a cell is added outward to reach the edge. With
    // cells of 80, row 0 at y 900 and nine rows, the top is 940; the last row stands at 260 and
    // the bottom is 220.
    const float d = board->getDesignCellSize();
    m.designTop = board->designPositionOfItem(0, 0).y + d / 2;
    m.designBottom = board->designPositionOfItem(board->getRows() - 1, 0).y - d / 2;
    const engine::Vec2 first = board->positionOfItem(0, 0);
    const float cell = board->getCellSize();
    m.top = first.y + cell / 2;
    m.bottom = board->positionOfItem(board->getRows() - 1, 0).y - cell / 2;
    return m;
}
}  // namespace

// Points above the board keep their distance from the screen's top, points below it their distance
// from the bottom, and points in its band follow the board's own scaling. On a screen 100 wider
// and 200 taller than the design, a point above moves by (50, 200), one below by (50, 0), and
// without a board by (50, 100). A point exactly on an edge counts as in the band.
engine::Vec2 CandyGameScene::designToScreen(const engine::Vec2& p) {
    if (CandyDesignScreen::isVisible()) return p;
    const ScreenMap m = screenMap();
    const float dx = (m.visible.width - CandyDesignScreen::kWidth) / 2;
    const float dy = m.visible.height - CandyDesignScreen::kHeight;
    if (m.window) return p;
    if (!m.board) return engine::Vec2(p.x + dx, p.y + dy / 2);
    if (p.y > m.designTop) return engine::Vec2(p.x + dx, p.y + dy);
    if (p.y < m.designBottom) return engine::Vec2(p.x + dx, p.y);
    return m.board->convertToWorldSpace(m.board->fromDesign(p));
}

// The inverse of designToScreen; the two must be changed together or a converted point no longer
// comes back to where it started.
engine::Vec2 CandyGameScene::screenToDesign(const engine::Vec2& p) {
    if (CandyDesignScreen::isVisible()) return p;
    const ScreenMap m = screenMap();
    const float dx = (m.visible.width - CandyDesignScreen::kWidth) / 2;
    const float dy = m.visible.height - CandyDesignScreen::kHeight;
    if (m.window) return p;
    if (!m.board) return engine::Vec2(p.x - dx, p.y - dy / 2);
    // The band's edges are in the board's node space, so the point is converted before it is
    // compared. Outside the band the plain shift is taken off the original point, not the
    // converted one.
    const engine::Vec2 q = m.board->convertToNodeSpace(p);
    if (q.y > m.top) return engine::Vec2(p.x - dx, p.y - dy);
    if (q.y < m.bottom) return engine::Vec2(p.x - dx, p.y);
    return m.board->toDesign(q);
}

bool CandyGameScene::init() {
    level = CandyUserData::sharedUserData()->currentLevel;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    background = engine::Sprite::create("BGimages/bg_game&level&main.jpg");
    // Each axis is scaled on its own from 720 by 1280, so the picture fills the window at the
    // price of its proportions: a window of 1080 by 2400 gives 1.5 across and 1.875 down.
    background->setPosition(win.width / 2, win.height / 2);
    background->setScaleX(win.width / 720);
    background->setScaleY(win.height / 1280);
    addChild(background);

    // The board gets a plain pointer to the gate, which the scene's services keep alive. It is
    // built before the game layer, which needs it for SetMapLayer.
    mapLayer = CandyMapLayer::create(level, services.tutorial.get());
    mapLayer->SetGameScene(this);
    addChild(mapLayer);
    gameLayer = CandyGameLayer::create(level, services);
    gameLayer->setTag(CandyGameLayer::kTag);
    gameLayer->SetMapLayer(mapLayer);
    gameLayer->SetGameScene(this);
    addChild(gameLayer);

    // This goes through gameLayer, so it must follow the layer's creation. The end of the panel is
    // what starts the game.
    showTarget();
    return true;
}

void CandyGameScene::onEnter() {
    setTouchPriority(0);
    setSwallowsTouches(true);
    // Touches are switched on from entry, but ccTouchBegan refuses them until gameStart has set
    // playing.
    setTouchEnabled(true);
    engine::Layer::onEnter();
    CandySoundController::shareSoundController()->backgroundSound(102, true);
    OpJni::onEvent("into_level", "level_id", CandyUserData::sharedUserData()->currentLevel);
}

void CandyGameScene::onExit() {
    engine::Layer::onExit();
    // These caches are shared by the whole program, not owned by this scene, so a later user of a
    // dropped layout or texture has to load it again.
    engine::ui::LayoutReader::getInstance()->purge();
    engine::ui::LayoutAnimationManager::getInstance()->releaseActions();
    engine::TextureCache::getInstance()->removeAllTextures();
}

void CandyGameScene::gameStart() {
    // A second call must do nothing, or the tutorial would be started over in the middle of play.
    if (playing) return;
    playing = true;
    setKeypadEnabled(true);
    scheduleUpdate();
    // The tutorial starts last, when playing is already set and its steps can count on touches
    // getting through.
    services.tutorial->startLevel(level, this);
}

void CandyGameScene::update(float dt) {
    // The model drives the attempt in this mode; stepping the board and the layer as well would
    // run a second set of rules beside it.
    if (modelPlay) return;
    if (mapLayer) mapLayer->update(dt);
    if (gameLayer) gameLayer->update(dt);
}

// ---- reports ------------------------------------------------------------------------------------

void CandyGameScene::GameMove() {
    // This report and those below are dropped while there is no game layer. The board is created
    // and linked to the scene before that layer exists.
    if (gameLayer) gameLayer->GameMove();
}
void CandyGameScene::RemoveObj(CanyGameObj* piece) {
    if (gameLayer) gameLayer->RemoveObj(piece);
}
void CandyGameScene::RemoveGrid(CandyGrid* cell) {
    if (gameLayer) gameLayer->RemoveGrid(cell);
}
void CandyGameScene::addTime() {
    if (gameLayer) gameLayer->addTime();
}
void CandyGameScene::addTimeAnim(const engine::Vec2& point) {
    if (gameLayer) gameLayer->addTimeAnim(point);
}
void CandyGameScene::toRemoveExistingSkill() {
    if (gameLayer) gameLayer->RemoveExistingSkill();
}
void CandyGameScene::NoMovePossible() {
    if (gameLayer) gameLayer->noMovePossible();
}
void CandyGameScene::toBuyTool(engine::Node* propButton) {
    // The tag is what makes ccTouchBegan refuse touches while the shop is open, and what lets the
    // back key find it.
    if (engine::Node* shop = createScreen(CandyGameScreens::Screen::BuyTool, propButton))
        addChild(shop, 10000, kBuyToolTag);
}

engine::Node* CandyGameScene::createScreen(CandyGameScreens::Screen screen, engine::Node* arg) {
    // Null also means that no screen factory was supplied, so callers test the result before
    // adding it.
    return services.screens ? services.screens->createScreen(screen, this, arg) : nullptr;
}

void CandyGameScene::showTarget() {
    if (gameLayer) gameLayer->showTarget();
}

// ---- touches and keys ---------------------------------------------------------------------------

bool CandyGameScene::ccTouchBegan(engine::Touch* touch) {
    if (!playing || !takesTouches || !mapLayer || !gameLayer) return false;
    // A moves level takes no move past its last, whatever seconds time pieces have added.
    if (CandyLevelData::getInstance()->levelType == LEVEL_MOVES && gameLayer->getMovesLeft() < 1)
        return false;
    // For the other level types either counter is enough: 5 seconds and 0 moves still takes a
    // touch, 0 and 0 does not.
    if (gameLayer->getSecondsLeft() < 1 && gameLayer->getMovesLeft() < 1) return false;
    if (getChildByTag(kBuyToolTag)) return false;
    // The choice of driver comes after the checks, so model play obeys the same refusals as the
    // board.
    if (modelPlay) return modelPlay->touchBegan(touch);
    return mapLayer->TouchBegan(touch);
}

void CandyGameScene::ccTouchMoved(engine::Touch* touch) {
    if (modelPlay)
        modelPlay->touchMoved(touch);
    else if (mapLayer)
        mapLayer->TouchMoved(touch);
}

void CandyGameScene::ccTouchEnded(engine::Touch* touch) {
    if (modelPlay)
        modelPlay->touchEnded(touch);
    else if (mapLayer)
        mapLayer->TouchEnded(touch);
}

void CandyGameScene::ccTouchCancelled(engine::Touch* touch) {
    // A cancelled touch is finished like a lifted one, so the board or the model is not left
    // holding a touch that has no end.
    ccTouchEnded(touch);
}

void CandyGameScene::keyBackClicked() {
    // The back key closes the window on top (its way out, as its button), else pauses the level.
    static const int windows[] = {kBuyToolTag, kPauseTag, kResurrectionTag, kLoseTag, kWinTag};
    // The first tag found takes the key, so with the shop open over the pause window only the shop
    // is closed. The search stops there even if the node is not a CandyUIWindow, which keeps a
    // pause from opening over it.
    for (int tag : windows) {
        if (engine::Node* open = getChildByTag(tag)) {
            if (auto* w = dynamic_cast<CandyUIWindow*>(open)) w->pressBack();
            return;
        }
    }
    if (!playing) return;
    // onPause makes its own checks, so the key can still be ignored during a tutorial or under a
    // window not listed above.
    onPause();
}

// Looks only at direct children, first of this layer and then of its parent. A window counts by
// tag or by type; a tutorial page counts only when the caller asks for it.
bool CandyGameScene::windowOpen(bool withTutorialPage) const {
    static const int blocking[] = {kResurrectionTag, kWinTag, kLoseTag, kPauseTag, kBuyToolTag};
    const auto isWindow = [withTutorialPage](engine::Node* n) {
        for (int tag : blocking) {
            if (n->getTag() == tag) return true;
        }
        if (withTutorialPage && n->getTag() == kTutorialTag) return true;
        // The type test catches windows that were added without one of the listed tags.
        return dynamic_cast<CandyUIWindow*>(n) != nullptr || dynamic_cast<CandygetRewardLayer*>(n) != nullptr;
    };
    for (engine::Node* child : getChildren()) {
        if (isWindow(child)) return true;
    }
    // The coin prompt and the reward plaque sit on the running scene, beside this layer.
    if (engine::Node* scene = getParent()) {
        for (engine::Node* child : scene->getChildren()) {
            // This layer is one of its parent's children too and is skipped, its own children
            // having been searched above.
            if (child != this && isWindow(child)) return true;
        }
    }
    return false;
}

// ---- pausing ------------------------------------------------------------------------------------

void CandyGameScene::PauseGame() {
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    // The scene, the game layer and the remove logic are each paused by a call of their own.
    // resumeGame must name the same three, or the one left out stays frozen.
    pauseSchedulerAndActions();
    if (gameLayer) gameLayer->pauseSchedulerAndActions();
    if (mapLayer && mapLayer->getRemoveLogic()) mapLayer->getRemoveLogic()->pauseSchedulerAndActions();
    MyArmaturePool* pool = MyArmaturePool::SharedArmaturePool();
    // The list is rebuilt from the present board at each pause; without the clearing it would
    // still name cells and overlays from an earlier one.
    pool->clearRemoveList();
    if (mapLayer) {
        for (int row = 0; row < mapLayer->getRows(); ++row) {
            for (int col = 0; col < mapLayer->getCols(); ++col) {
                if (CandyGrid* cell = mapLayer->gridAt(row, col)) pool->pushGameGridRemove(cell);
                if (CandyGameSubjoin* overlay = mapLayer->subjoinAt(row, col))
                    pool->pushGameSubjoinRemove(overlay);
            }
        }
    }
    CandyUserData::sharedUserData()->EndGameState(1);
}

void CandyGameScene::resumeGame() {
    // The music is started through the sound controller, as in onEnter, rather than resumed in the
    // audio engine that PauseGame paused.
    CandySoundController::shareSoundController()->backgroundSound(102, true);
    resumeSchedulerAndActions();
    if (gameLayer) gameLayer->resumeSchedulerAndActions();
    if (mapLayer && mapLayer->getRemoveLogic()) mapLayer->getRemoveLogic()->resumeSchedulerAndActions();
}

void CandyGameScene::gameResurrection() {
    // The model holds its own rules, so the revival must reach those; the game layer's would
    // revive an attempt that is not being played.
    if (modelPlay) {
        modelPlay->revive();
        return;
    }
    if (gameLayer) gameLayer->GameResurrection(nullptr);
}

bool CandyGameScene::toWinlayer() {
    if (!gameLayer) return false;
    gameLayer->toWinlayer();
    return true;
}

void CandyGameScene::hideBoardMask() {
    if (mapLayer && mapLayer->getClipper()) mapLayer->getClipper()->setVisible(false);
}

void CandyGameScene::emptyEffectPool() {
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
}

bool CandyGameScene::attemptSummary(std::string& summary, std::string& ranOut, float& progress) {
    if (!gameLayer) return false;
    // The summary has to come from whichever rules are running the attempt. When the function
    // returns false, none of the three outputs has been written.
    const CandyLevelRules& rules = modelPlay ? modelPlay->getModel().rules() : gameLayer->getRules();
    rules.attemptSummary(summary, progress);
    // An attempt that ended with no swap left says so, whatever the counter still shows.
    if (rules.noMoveLeft)
        ranOut = "No more moves!";
    else
        ranOut = rules.getLevelType() == LEVEL_TIME ? "Out of time!" : "Out of moves!";
    return true;
}

void CandyGameScene::leaveLevel() {
    // The next scene is obtained before this one is given up, so a missing one leaves the player
    // in the level instead of on an empty screen.
    engine::Scene* next = services.leaveLevelScene ? services.leaveLevelScene() : nullptr;
    if (!next) {
        engine::log("CandyGameScene: level %d has no scene to leave for; staying", level);
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}

void CandyGameScene::attemptLost() {
    // The model is told that the revival was declined and settles its own state; without it the
    // layer's state is set to Lost directly.
    if (modelPlay)
        modelPlay->declineRevival();
    else if (gameLayer)
        gameLayer->setAttemptState(CandyGameLayer::AttemptState::Lost);
}

void CandyGameScene::onPause() {
    const int current = CandyUserData::sharedUserData()->currentLevel;
    // On a level with a tutorial the gate decides, and a pause is refused until isPauseTrue allows
    // it.
    if (services.tutorial->isHasToutorial(current) && !services.tutorial->isPauseTrue()) return;
    // This also keeps a second pause from stacking on the first, since the pause window itself
    // counts as open.
    if (windowOpen()) return;
    CandySoundController::playEffect("btnClick");
    PauseGame();
    if (engine::Node* screen = createScreen(CandyGameScreens::Screen::Suspend)) {
        // The tag lets windowOpen and the back key find this window. Its order of 400 is below the
        // shop's 10000, so a shop opened from it is drawn on top.
        screen->setTag(kPauseTag);
        addChild(screen, 400);
    }
}
