#pragma once
// The heads-up display of one attempt, drawn on the level-play layer that owns it: the top bar
// (level number, score, moves or time, the star meter and its marks, the pause button), the
// objective icons with their counts, the objective panel that slides through at the start, score
// pop-ups, the flights that carry removed pieces and cells to their icons, the bonus meteors, the
// time bubble, the no-move notice and the completion effect.
//
// It shows what the rules decided and decides nothing; what only the layout knows it hands on:
// the tutorial's screen areas of the moves, time and objective boxes, and the profile's level
// mode of a moves level with a top bar. Every node it makes is a child of the layer, so the
// layer's z-orders and tags hold and the display goes with the layer.
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "ui/CandyHudPlaces.h"

class CandyGameLayer;
class CandyGrid;
class CanyGameObj;
namespace engine {
class LabelAtlas;
class Node;
class ProgressTimer;
class Sprite;
namespace ui {
class LabelAtlas;
class TouchGroup;
class Widget;
}  // namespace ui
}  // namespace engine

class CandyGameHud {
public:
    // Objective kinds the box shows; more still count towards the win, unseen.
    static constexpr int kObjectiveSlots = 4;

    explicit CandyGameHud(CandyGameLayer* layer);

    // The top bar from "Game_UI.ExportJson" (nothing of it when the layout is missing) and the
    // box the objective icons stand in. The pause button reports to the layer's menuCallback.
    void InitTOP(int levelId, int levelType, int levelCondition);
    // The objective icons of the level model with their counts and finished marks. The icons
    // also carry the rules' counters, so they are handed back in the layer's two lists.
    void InitTarget(int targetType, int scoreTarget, std::vector<engine::RefPtr<CanyGameObj>>& pieceIcons,
                    std::vector<engine::RefPtr<CandyGrid>>& cellIcons);

    // The objective panel; at the end of its run the layer's showTargetCallBack starts the game.
    void showTarget(int targetType, int scoreTarget);
    void playTargetMusic();
    // Removes the panel (sound "showTargetClose").
    void closeTarget();
    bool isShowingTarget() const;

    // The moves or seconds label, and its pulse (quick: the bonus countdown's).
    void showTurn(int value);
    void pulseTurn(bool quick);

    // A score step as the player sees it: the pop-up at the piece (larger for a bonus award),
    // then the score and, for a score objective, "score:target".
    void scorePopup(int value, CanyGameObj* piece, bool bonus);
    // The same at a point of the layer, in a colour (red in bits 0-7, green 8-15, blue 16-23).
    void scorePopupAt(int value, const engine::Vec2& point, unsigned colour, bool bonus);
    void showScore(int score, bool scoreObjective, int scoreTarget);
    void showMeter(float percentage);
    // A lit star's mark: shown as it is, or lit with its animation and sound.
    void showStarMark(int star);
    void lightStar(int star, float meter, bool bonus);

    // Collection flights of a removed piece or cell to its icon, and their landings.
    void flyPiece(CanyGameObj* piece, CanyGameObj* icon);
    void flyCell(CandyGrid* cell, CandyGrid* icon);
    void moveCallback(engine::Node* node, CanyGameObj* icon);
    // An icon's landing as a game model counted it (`landed` of the entry's need): its pulse,
    // counter and sound, reporting nothing to the layer.
    void showLanded(engine::Node* icon, int landed, int need, bool cell);
    void gridMoveCallback(engine::Node* node, CandyGrid* icon);
    // A copy flying from `start` (a point of the layer) to `icon` in `seconds`, as a game model
    // timed it: the copy goes when it lands; the landing is the model's to count.
    void flyCopyTo(engine::Node* copy, const engine::Vec2& start, engine::Node* icon, float seconds);

    // Where the bonus meteors start: over the moves or time label, at the top bar's lower edge.
    engine::Vec2 bonusOrigin() const;
    // The same point as the HUD stands on the design screen (720 x 1280): the rules time the
    // meteors from there, so they take as long on every screen shape.
    engine::Vec2 designBonusOrigin() const;
    // What the HUD draws over the level (top bar, counters, objective, meter and stars), for
    // layout checks: nothing of it may cover the board.
    std::vector<engine::Node*> drawnNodes() const;
    // A bonus meteor from `origin` to `goal`, leaving after `delay` and flying `travel` seconds;
    // on landing `countdown` runs, then `landed` with the meteor's node.
    void bonusFlight(const engine::Vec2& origin, const engine::Vec2& goal, float delay, float travel,
                     std::function<void()> countdown, std::function<void(engine::Node*)> landed);

    // The time bubble from a time piece to the label; the layer's addTime() runs when it lands.
    void addTimeAnim(const engine::Vec2& point);
    // The bubble alone, flying `seconds` as a game model timed it (the model adds the seconds).
    void timeBubble(const engine::Vec2& point, float seconds);
    // Off: the display plays no sound of its own (a game model's events play them all).
    void setSoundsOn(bool on) { soundsOn = on; }
    void targetComplete();
    // The notice that the board has no move left (a band tagged CandyGameLayer::kNoMoveTag).
    void showNoMoves();
    void hideNoMoves();

    // A node's position in the layer's space.
    engine::Vec2 layerPointOf(engine::Node* node) const;
    // Where a board node (piece, cell) stands on the design screen; layerPointOf there.
    engine::Vec2 designPointOf(engine::Node* node) const;

    engine::LabelAtlas* getTurnLabel() const { return turnLabel; }
    engine::LabelAtlas* getScoreGoalLabel() const { return scoreGoalLabel; }
    engine::Node* getTargetBox() const { return targetBox; }
    float getMeterPercentage() const { return meterPercentage; }
    // What the game model times its flights by: where an objective icon and the moves counter
    // stand on the design screen.
    engine::Vec2 designGoalOf(engine::Node* icon) const { return designIconGoal(icon); }
    engine::Vec2 getDesignTurnPoint() const { return designTurnPoint; }

private:
    engine::Vec2 iconGoal(engine::Node* icon) const;
    // Where an objective icon stands on the design screen.
    engine::Vec2 designIconGoal(engine::Node* icon) const;
    // A copy flies from `start` to `goal`, leaving after `wait` seconds; how long it takes comes
    // from the same flight on the design screen (`designStart` to `designGoal`).
    void flyCopy(engine::Node* copy, const engine::Vec2& start, const engine::Vec2& goal,
                 const engine::Vec2& designStart, const engine::Vec2& designGoal, float wait,
                 std::function<void(engine::Node*)> landed);
    template <class Icon>
    void arrive(Icon* icon, float high, float low);

    CandyGameLayer* layer;
    int levelId = 0;
    engine::ui::TouchGroup* topBar = nullptr;
    engine::ui::Widget* topPanel = nullptr;
    engine::LabelAtlas* turnLabel = nullptr;
    engine::ui::LabelAtlas* scoreLabel = nullptr;
    engine::ui::LabelAtlas* scoreTargetLabel = nullptr;
    engine::LabelAtlas* scoreGoalLabel = nullptr;  // the score to reach, in the objective box
    engine::ProgressTimer* starMeter = nullptr;
    float meterPercentage = 0;
    engine::Sprite* dimStars[3] = {nullptr, nullptr, nullptr};
    engine::Sprite* litStars[3] = {nullptr, nullptr, nullptr};
    engine::Node* targetBox = nullptr;
    std::vector<engine::Vec2> iconSlots;
    // How far the top bar stands above its place on the design screen (a taller screen's extra).
    float topShift = 0;
    // How far the top bar and the objective box stand right of their place on the design screen
    // (half a wider screen's extra): they stay centred, as the counters drawn over them do.
    float sideShift = 0;
    // The objective icons' places in their box and the moves or time label's place, on the
    // design screen.
    std::vector<std::pair<engine::Node*, engine::Vec2>> designIcons;
    engine::Vec2 designTurnPoint;
    CandyHudPlaces::Layout designLayout;  // the top bar's numbers the design places follow
    engine::Vec2 singleSlot;
    bool hasSlots = false;
    bool soundsOn = true;
    float layoutScale = 1;
};
