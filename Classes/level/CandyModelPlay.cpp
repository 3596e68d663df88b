/*
 * Lets a game model play a level inside the ordinary game scene, which then shows the outcome.
 * createScene builds the scene, stops the level-play layer's rule timers and attaches this node.
 * From then on each frame that no window holds advances the model one step, syncs the board view
 * and turns the model's state and events into HUD calls. Touches go the other way: they are turned
 * into cells and offered to the model as swaps. The random generator and the sound gap draws pass
 * to the game when an attempt ends and back to the model on a revival.
 */
#include "level/CandyModelPlay.h"

#include <algorithm>
#include <cstdlib>

#include "board/CandyBoardView.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyLevelData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "host/OpJni.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameModelContent.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "rules/CandyStarMeter.h"
#include "ui/CandySoundController.h"

// Returns null with the reason in `why` (which may be null) when the model cannot play the level.
// The tutorial and gift checks come first, so those refusals build no scene and leave the
// profile's current level as it was.
engine::Scene* CandyModelPlay::createScene(int level, CandyGameServices services, std::string* why) {
    auto refuse = [why](const std::string& reason) -> engine::Scene* {
        if (why) *why = reason;
        return nullptr;
    };
    // Taken before `services` is moved into the scene below. A tutorial of another type is refused
    // only if it has something to show on this level.
    CandyTutorialManager* tutorial = dynamic_cast<CandyTutorialManager*>(services.tutorial.get());
    if (services.tutorial && !tutorial && services.tutorial->isHasToutorial(level))
        return refuse("the level's tutorial has no manager to draw it");
    if (CandyConfigData::GameInitGiftFinish && CandyConfigData::GameGiftCount > 0)
        return refuse("a gift from the gift box is waiting");
    // The model's first board is drawn from the generator as it stands before the scene's board.
    const CandyRulesRandom start = CandyRulesRandom::ofProcess();
    engine::Scene* scene = CandyGameScene::createScene(level, std::move(services));
    CandyGameScene* game = CandyGameScene::of(scene);
    auto content = game ? CandyGameModelContent::ofScene(*game) : nullptr;
    if (!content) return refuse("its content did not load");

    auto* play = new CandyModelPlay();
    // Nothing owns the node until addChild below, so a refusal in between leaves it to the
    // autorelease pool.
    play->autorelease();
    play->game = game;
    CandyGameModel::Setup setup;
    if (tutorial) setup.tutorial = CandyGameModelContent::tutorialOf(*tutorial, level);
    play->model = std::make_unique<CandyGameModel>(content, start, setup);
    // The view and the touch code use the same row and column for both boards, so differing sizes
    // cannot be played.
    if (play->model->rows() != game->getMapLayer()->getRows() ||
        play->model->cols() != game->getMapLayer()->getCols())
        return refuse("the model's board and the scene's differ in size");
    // From here the model plays the rules: the level-play layer's timers stand still, and the
    // sound throttle's draws are the model's.
    CandyGameLayer* layer = game->getGameLayer();
    // Left running, these timers would apply the scene's own rules alongside the model's.
    layer->unschedule("CheckGameState");
    layer->unschedule("upTime");
    CandySoundController::setGapDraws(false);
    layer->getHud().setSoundsOn(false);
    play->view = std::make_unique<CandyBoardView>(game->getMapLayer(), *play->model);
    game->addChild(play, 0, kTag);
    game->setModelPlay(play);
    if (tutorial) {
        play->tutorial = tutorial;
        tutorial->setDriver(play, level, game);
    }
    return scene;
}

CandyModelPlay::~CandyModelPlay() {
    // Undoes the switch made in createScene, which is static and would otherwise stay off for
    // levels played without a model.
    CandySoundController::setGapDraws(true);
    // Another play may have become the driver since; only this one's own registration is cleared.
    if (tutorial && tutorial->getDriver() == this) tutorial->setDriver(nullptr);
}

CandyModelPlay* CandyModelPlay::of(engine::Scene* scene) {
    CandyGameScene* game = CandyGameScene::of(scene);
    return game ? dynamic_cast<CandyModelPlay*>(game->getChildByTag(kTag)) : nullptr;
}

CandyModelPlay* CandyModelPlay::running() {
    return of(engine::Director::getInstance()->getRunningScene());
}

void CandyModelPlay::onEnter() {
    engine::Node::onEnter();
    scheduleUpdate();
    // After the skeletons' own late step (registered with the first skeleton made).
    engine::Director::getInstance()->getScheduler()->addLateStep(kLateStep, [this](float) {
        // The late step runs on held frames as well; the flag limits syncLate to frames in which
        // update advanced the model.
        if (stepped) view->syncLate();
        stepped = false;
    });
}

void CandyModelPlay::onExit() {
    // The late step captures this node, so it must be gone before the node can be destroyed.
    engine::Director::getInstance()->getScheduler()->removeLateStep(kLateStep);
    engine::Node::onExit();
}

// The elapsed time is ignored: a frame is exactly one model step, whatever its length. The order
// matters, since the view and the HUD both read what the step left behind.
void CandyModelPlay::update(float) {
    // A window over the level (pause, purchase) holds the game, as it pauses the scene's rules.
    if (windowHolds()) return;
    model->step();
    view->sync();
    stepped = true;
    feedHud();
}

void CandyModelPlay::feedHud() {
    CandyGameLayer* layer = game->getGameLayer();
    CandyGameHud& hud = layer->getHud();
    const CandyLevelRules& rules = model->rules();
    using T = CandyModelEvent::Type;
    // Counters change as flights land (the model counts the landings; its sounds are its own).
    const auto& pieceIcons = layer->getPieceTargetIcons();
    const auto& cellIcons = layer->getCellTargetIcons();
    // One list serves both kinds, piece icons first: with three piece icons and two cell icons,
    // the second cell icon is entry 4. Resizing keeps the counts already shown and starts new
    // entries at 0.
    landedShown.resize(pieceIcons.size() + cellIcons.size(), 0);
    for (size_t i = 0; i < pieceIcons.size() && i < rules.pieceObjectives().size(); ++i) {
        const auto& o = rules.pieceObjectives()[i];
        // The HUD is called only when the count differs from the one last shown, not on each
        // frame.
        if (o.landed != landedShown[i]) hud.showLanded(pieceIcons[i].get(), o.landed, o.need, false);
        landedShown[i] = o.landed;
    }
    for (size_t i = 0; i < cellIcons.size() && i < rules.cellObjectives().size(); ++i) {
        const auto& o = rules.cellObjectives()[i];
        int& shown = landedShown[pieceIcons.size() + i];
        if (o.landed != shown) hud.showLanded(cellIcons[i].get(), o.landed, o.need, true);
        shown = o.landed;
    }
    // The objective is met: the bonus follows and the board takes no touch.
    if (rules.state == CandyLevelRules::State::Bonus && !completedShown) {
        // The rules stay in the bonus state over many frames, so this flag makes the announcement
        // happen once; revive sets it anew.
        completedShown = true;
        CandyUserData::sharedUserData()->setisGameCompleted(true);
        game->setTakesTouches(false);
        hud.targetComplete();
    }
    for (const CandyModelEvent& e : model->events()) {
        switch (e.type) {
            case T::Limit:
                hud.showTurn(e.value);
                // For this event row2 is a flag: nonzero also pulses the label.
                if (e.row2) hud.pulseTurn(false);
                break;
            case T::Scored: {
                // The score comes from the rules as they stand after the step, not from the event.
                hud.showScore(rules.score, rules.getTargetType() == TARGET_SCORE, rules.getScoreTarget());
                // Here row2 is a set of bits: 1 moves the meter to x, 2 and 4 show the first and
                // second star mark. A value of 5 moves the meter and shows the second mark. A col2
                // from 1 to 3 names a star to light.
                if (e.row2 & 1) hud.showMeter(e.x);
                if (e.row2 & 2) hud.showStarMark(1);
                if (e.row2 & 4) hud.showStarMark(2);
                if (e.col2 >= 1 && e.col2 <= 3)
                    hud.lightStar(e.col2, CandyStarMeter::meterValue(rules.score, rules.getMasteryScores()),
                                  e.col != 0);
                break;
            }
            case T::ObjectiveCounted: {
                // Every icon is refreshed, whichever objective the event was about. This number is
                // what the rules have counted; the one given to showLanded above follows later, as
                // flights land.
                const auto& pieceIcons = layer->getPieceTargetIcons();
                for (size_t i = 0; i < pieceIcons.size() && i < rules.pieceObjectives().size(); ++i)
                    if (pieceIcons[i]) pieceIcons[i]->settargetNowNum2(rules.pieceObjectives()[i].counted);
                const auto& cellIcons = layer->getCellTargetIcons();
                for (size_t i = 0; i < cellIcons.size() && i < rules.cellObjectives().size(); ++i)
                    if (cellIcons[i]) cellIcons[i]->settargetNowNum2(rules.cellObjectives()[i].counted);
                break;
            }
            case T::ScorePopup: {
                // White unless col2 is a valid index into the content's piece kinds. A negative
                // col2 also means the popup has no board position, so the zero point is passed.
                unsigned colour = 0xFFFFFFu;
                if (e.col2 >= 0 && e.col2 < (int)model->content().pieceKinds.size())
                    colour =
                        CanyGameObj::scoreColorOf(CandyGameObjData::SharedGameObjData()
                                                      ->GetOBJByKey(model->content().pieceKinds[e.col2].key)
                                                      .scoreColour);
                hud.scorePopupAt(e.value, e.col2 >= 0 ? layerPoint(e.x, e.y) : engine::Vec2(), colour,
                                 e.row2 != 0);
                break;
            }
            case T::Effect:
                drawEffect(e);
                break;
            case T::Ended:
                attemptEnded(e);
                break;
            case T::TutorialStep:
                if (tutorial) tutorial->showModelStep(e.value);
                break;
            case T::TutorialPage:
                if (tutorial) tutorial->showModelPage(e.value);
                break;
            default:
                break;
        }
    }
}

void CandyModelPlay::attemptEnded(const CandyModelEvent& e) {
    CandyGameLayer* layer = game->getGameLayer();
    // The windows after the end (and their sounds' gaps) draw from the game's generator where the model
    // stands, as they would after the scene's own rules.
    model->random().toProcess();
    // createScene switched these off for the model; the windows that follow need them on again,
    // and revive switches them off once more.
    CandySoundController::setGapDraws(true);
    if (e.value)
        layer->recordWin(model->rules());
    else
        layer->recordLoss(model->rules(), e.row2);
}

bool CandyModelPlay::revive() {
    OpJni::hiddenIcon();
    // Checked before anything is handed over, so a call in another state leaves the model's
    // generator and sounds alone.
    if (model->rules().state != CandyLevelRules::State::OfferedRevival) return false;
    // The windows drew from the game's generator and played sounds while the model stood still.
    model->continueRandom(CandyRulesRandom::ofProcess());
    // The controller lists files while the model knows sounds by key, so each of the content's
    // keys is resolved to its path and reported if that file has been played.
    const std::vector<std::string> played = CandySoundController::playedFiles();
    for (const std::string& key : model->content().soundKeys) {
        const std::string file = CandySoundController::shareSoundController()->getSoundPath(key);
        if (std::find(played.begin(), played.end(), file) != played.end()) model->heardSound(key);
    }
    CandySoundController::setGapDraws(false);
    if (!model->revive()) return false;
    CandyGameHud& hud = game->getGameLayer()->getHud();
    hud.showTurn(model->rules().limitLeft());
    hud.pulseTurn(false);
    // If the revived attempt is in the bonus state at once, completion is not announced a second
    // time; otherwise the flag is cleared so that a later completion is.
    completedShown = model->rules().state == CandyLevelRules::State::Bonus;
    game->getGameLayer()->resumeAfterRevival();
    return true;
}

void CandyModelPlay::declineRevival() {
    model->declineRevival();
}

// Effects are drawn on the level-play layer, not on the board, so a design point goes from the
// board's space to world space and then into the layer's.
engine::Vec2 CandyModelPlay::layerPoint(float designX, float designY) const {
    CandyMapLayer* board = game->getMapLayer();
    CandyGameLayer* layer = game->getGameLayer();
    return layer->convertToNodeSpace(board->convertToWorldSpace(view->layerPoint(designX, designY)));
}

void CandyModelPlay::drawEffect(const CandyModelEvent& e) {
    CandyGameLayer* layer = game->getGameLayer();
    CandyGameHud& hud = layer->getHud();
    using K = CandyModelEvent::EffectKind;
    switch (e.effect) {
        case K::PieceFlight: {
            const auto& icons = layer->getPieceTargetIcons();
            // For flights row2 is the index of the objective icon they head for; an index out of
            // range or an empty slot draws nothing.
            if (e.row2 < 0 || e.row2 >= (int)icons.size() || !icons[e.row2]) break;
            CanyGameObj* icon = icons[e.row2].get();
            hud.flyCopyTo(CanyGameObj::create(0, 0, icon->getKey(), false), layerPoint(e.x, e.y), icon,
                          e.duration);
            break;
        }
        case K::CellFlight: {
            const auto& icons = layer->getCellTargetIcons();
            if (e.row2 < 0 || e.row2 >= (int)icons.size() || !icons[e.row2]) break;
            CandyGrid* icon = icons[e.row2].get();
            // The copy is built from the icon's own kind and placed at -1, -1, which is no cell of
            // the board.
            hud.flyCopyTo(CandyGrid::create(-1, -1, icon->getKind()), layerPoint(e.x, e.y), icon, e.duration);
            break;
        }
        case K::TimeBubble:
            hud.timeBubble(layerPoint(e.x, e.y), e.duration);
            break;
        case K::BonusMeteor: {
            // The counter counts the meteors down as they land; the model has set it to nought.
            const int left = e.row2 - e.value - 1;
            // row2 is the number of meteors and value the index of this one: the first of five
            // leaves 4, shown as 4 on a moves level and as 20 on a time level. It is worked out
            // now because the callback runs only on landing.
            const int shown = model->rules().getLevelType() == LEVEL_TIME ? 5 * left : left;
            CandyGameHud* h = &hud;
            hud.bonusFlight(
                hud.bonusOrigin(), layerPoint(e.x2, e.y2), e.delay, e.duration,
                [h, shown] {
                    h->showTurn(shown);
                    h->pulseTurn(true);
                },
                [](engine::Node* flight) {
                    // Only the drawing is removed here; turning the piece into a special and
                    // scoring it are the model's part.
                    if (flight) flight->removeFromParent();
                });
            break;
        }
        default:
            break;  // the board's, drawn by the board view
    }
}

// Asks the model directly, without the started, touch and window checks that drag makes and
// without telling the tutorial.
bool CandyModelPlay::swap(int row, int col, int dRow, int dCol) {
    return model->swap(row, col, dRow, dCol);
}

bool CandyModelPlay::drag(const engine::Vec2& from, const engine::Vec2& to) {
    // What the scene asks of a touch before the board sees it.
    if (!game->isStarted() || !game->getTakesTouches() || windowHolds() || !model->takesInput()) return false;
    int r = 0, c = 0, r2 = 0, c2 = 0;
    // The two points must lie in cells sharing a side: from (3,4) to (3,5) the sum is 1, while the
    // same cell gives 0 and a diagonal 2.
    if (!cellAt(from, r, c) || !cellAt(to, r2, c2) || std::abs(r2 - r) + std::abs(c2 - c) != 1) return false;
    if (!model->swap(r, c, r2 - r, c2 - c)) return false;
    swapTaken();
    return true;
}

bool CandyModelPlay::cellAt(const engine::Vec2& screen, int& row, int& col) const {
    CandyMapLayer* board = game->getMapLayer();
    const engine::Vec2 p = board->toDesign(board->convertToNodeSpace(screen));
    const engine::Vec2 first = board->designPositionOfItem(0, 0);
    const float cell = board->getDesignCellSize();
    if (cell <= 0) return false;
    // `first` is the centre of cell (0,0), and rows count downwards while y grows upwards. With
    // cells of 80 and a first centre at (40, 600), the point (170, 500) gives c = 170 / 80 = 2.125
    // and r = 140 / 80 = 1.75, so row 1, column 2.
    const float c = (p.x - (first.x - cell / 2)) / cell, r = ((first.y + cell / 2) - p.y) / cell;
    // Tested before the conversion to int, which cuts towards zero: -0.5 would otherwise pass as
    // row or column 0.
    if (c < 0 || r < 0) return false;
    row = (int)r;
    col = (int)c;
    // row and col are already written when this fails, so callers must go by the result and not by
    // the values.
    return row < model->rows() && col < model->cols();
}

bool CandyModelPlay::touchBegan(engine::Touch* touch) {
    // A touchRow of -1 means no drag is under way; it stays so when the touch is refused.
    touchRow = touchCol = -1;
    int r = 0, c = 0;
    if (!touch || !model->takesInput() || !cellAt(touch->getLocation(), r, c)) return false;
    touchRow = r;
    touchCol = c;
    return true;
}

void CandyModelPlay::touchMoved(engine::Touch* touch) {
    int r = 0, c = 0;
    if (!touch || touchRow < 0 || !cellAt(touch->getLocation(), r, c)) return;
    const int dr = r - touchRow, dc = c - touchCol;
    // Still in the starting cell (0), or past the neighbours (2 or more): the start is kept and a
    // later move may still reach a neighbour.
    if (std::abs(dr) + std::abs(dc) != 1) return;
    // The drag reached a neighbour: the model plays the swap's own touch from the next step on.
    if (model->swap(touchRow, touchCol, dr, dc)) swapTaken();
    // Cleared whether or not the model took the swap, so one touch offers at most one.
    touchRow = touchCol = -1;
}

void CandyModelPlay::touchEnded(engine::Touch*) {
    touchRow = touchCol = -1;
}

bool CandyModelPlay::windowHolds() const {
    // The tutorial's page overlay is a window to the scene; here the model plays it.
    return game->windowOpen(tutorial == nullptr);
}

void CandyModelPlay::swapTaken() {
    CandyGameModel::Swap taught;
    // Called only after the model accepted a swap; of taughtSwap just the yes or no matters here,
    // not the swap it fills in.
    if (tutorial && model->taughtSwap(taught)) tutorial->modelMoveMade();
}

bool CandyModelPlay::tapPage() {
    return model->tapTutorial();
}

bool CandyModelPlay::skipSteps() {
    return model->skipTutorial();
}

engine::Node* CandyModelPlay::drawnPiece(int row, int col) const {
    if (row < 0 || col < 0 || row >= model->rows() || col >= model->cols()) return nullptr;
    const uint32_t id = model->pieceAt(row, col).id;
    // An id of 0 stands for a cell without a piece, which has no node to return.
    return id ? view->pieceNode(id) : nullptr;
}
