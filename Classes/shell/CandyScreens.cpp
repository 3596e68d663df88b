/*
 * Holds the screen factories: gameScene reads the current level at each call, while the other four
 * start empty and must be tested before they are called.
 */
#include "shell/CandyScreens.h"

#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"

std::function<engine::Scene*()> CandyScreens::gameScene = [] {
    return CandyGameScene::createScene(CandyUserData::sharedUserData()->currentLevel);
};
std::function<engine::Node*()> CandyScreens::giftBox;
std::function<void(engine::Node*)> CandyScreens::closeGiftBox;
std::function<engine::Node*()> CandyScreens::videoAndOffer;
std::function<void(engine::Node*)> CandyScreens::closeVideoAndOffer;
