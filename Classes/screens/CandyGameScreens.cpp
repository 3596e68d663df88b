#include "screens/CandyGameScreens.h"

#include "screens/CandyBuyToolLayer.h"
#include "screens/CandyFiveStarLayer.h"
#include "screens/CandyLoseLayer.h"
#include "screens/CandyResurrection.h"
#include "screens/CandyWinLayer.h"
#include "screens/CandysuspendLayer.h"

engine::Node* CandyGameScreens::createScreen(Screen screen, engine::Node* gameScene, engine::Node* arg) {
    switch (screen) {
        case Screen::Win: {
            CandyWinLayer* w = CandyWinLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Lose: {
            CandyLoseLayer* w = CandyLoseLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Resurrection: {
            CandyResurrection* w = CandyResurrection::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::FiveStar: {
            CandyFiveStarLayer* w = CandyFiveStarLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::Suspend: {
            CandysuspendLayer* w = CandysuspendLayer::create();
            w->setCandyGameScene(gameScene);
            return w;
        }
        case Screen::BuyTool: {
            CandyBuyToolLayer* w = CandyBuyToolLayer::scene(arg);
            w->setGameScene(gameScene);
            return w;
        }
    }
    return nullptr;
}

void CandyGameScreens::refreshGold(engine::Node* dialog) {
    if (auto* revival = dynamic_cast<CandyResurrection*>(dialog)) revival->refreshGold();
}
