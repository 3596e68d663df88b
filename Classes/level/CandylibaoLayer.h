#pragma once
// The pre-level gift box of the levels above 5: a closed box over a dimmed screen. Opening it
// draws a random gift (one to three line or cross specials of one of the level's colours, or one
// or two colour balls), shown as a large piece with its count; tapping the gift draws again, and
// the start button goes on to the level. The gift only leaves its order in CandyConfigData, where
// the board picks it up when it is built.
//
// The level map opens it (createForCurrentLevel) and closes it on the back key (closegiftbox). A
// level whose spawn weights name none of the six plain colours can be given no gift: the map then
// goes straight on to the loading screen instead, with a log line naming the level file.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Armature;
class Scene;
class Sprite;
}  // namespace engine

class CandylibaoLayer : public engine::Layer {
public:
    static constexpr int kTag = 5001;
    static constexpr int kZOrder = 500;
    static constexpr int kPreviewTag = 888;
    static constexpr int kStartTag = 100;
    static constexpr int kOpenTag = 101;

    // A new preview may be drawn by tapping the gift.
    static bool Can_click_refresh;
    // The scale of the button being pressed, remembered from press to release.
    static float sca;

    // `loadingScene` makes the scene the start button goes on to (the loading screen).
    static CandylibaoLayer* create(std::function<engine::Scene*()> loadingScene = {});
    // The gift box of the profile's currentLevel; null (and on to the loading screen) when the
    // level names no plain colour to draw a gift in.
    static CandylibaoLayer* createForCurrentLevel(std::function<engine::Scene*()> loadingScene);
    // Whether a level's spawn weights name one of the six plain colours ("A" to "F"); loads the
    // level into the level model.
    static bool levelHasGiftColour(int level);

    void onEnter() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch) override;

    void closegiftbox();
    void toPlayGame(engine::ui::Widget* sender, engine::ui::TouchEventType event);
    void closeGiftBox(engine::ui::Widget* sender, engine::ui::TouchEventType event);
    void palyGiftAnimation();
    void CreateGift(engine::Ref* sender);
    void refreshBtn(engine::Ref* sender);
    void canClick(float dt);
    void doplaygame();
    void scaleAction(engine::ui::TouchEventType event, engine::ui::Widget* widget);
    void movementCallback(engine::Armature* skeleton, int type, const std::string& name);

    engine::Sprite* getBoxNode() const { return boxNode; }
    float getBoxY() const { return boxY; }
    engine::ui::Widget* getWidget(const std::string& name) const;

private:
    CandylibaoLayer();
    engine::Sprite* boxNode = nullptr;
    float boxY = 0;
    engine::RefPtr<engine::ui::Widget> root;
    engine::ui::Widget* startButton = nullptr;
    engine::ui::Widget* openButton = nullptr;
    bool built = false;
    bool closed = false;
    std::function<engine::Scene*()> loadingScene;
};
