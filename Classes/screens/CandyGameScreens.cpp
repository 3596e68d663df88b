/*
 * Builds the window asked for and ties it to its game scene, leaving tagging and attaching to the
 * caller. The result windows share one template, while the tool purchase has its own branch.
 */
#include "screens/CandyGameScreens.h"

#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyFiveStarLayer.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyResurrection.h"
#include "screens/CandyWinLayer.h"
#include "screens/CandysuspendLayer.h"

namespace {
// A result window of kind W, told which game scene it belongs to.
template <class W>
engine::Node* windowOn(engine::Node* gameScene) {
    // W needs a static create() and setCandyGameScene(); a new window with both can reuse this.
    W* w = W::create();
    w->setCandyGameScene(gameScene);
    return w;
}
}  // namespace

engine::Node* CandyGameScreens::createScreen(Screen screen, engine::Node* gameScene, engine::Node* arg) {
    switch (screen) {
        case Screen::Win:
            return windowOn<CandyWinLayer>(gameScene);
        case Screen::Lose:
            return windowOn<CandyLoseLayer>(gameScene);
        case Screen::Resurrection:
            return windowOn<CandyResurrection>(gameScene);
        case Screen::FiveStar:
            return windowOn<CandyFiveStarLayer>(gameScene);
        case Screen::Suspend:
            return windowOn<CandysuspendLayer>(gameScene);
        case Screen::BuyTool: {
            // Needs the pressed button at construction, because the tool kind is read there.
            CandyBuyToolLayer* w = CandyBuyToolLayer::scene(arg);
            w->setGameScene(gameScene);
            return w;
        }
    }
    return nullptr;
}

void CandyGameScreens::refreshGold(engine::Node* dialog) {
    // Null or any other kind of window is ignored.
    if (auto* revival = dynamic_cast<CandyResurrection*>(dialog)) revival->refreshGold();
}
