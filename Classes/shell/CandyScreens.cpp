#include "shell/CandyScreens.h"

std::function<engine::Scene*()> CandyScreens::gameScene;
std::function<engine::Node*()> CandyScreens::giftBox;
std::function<void(engine::Node*)> CandyScreens::closeGiftBox;
std::function<engine::Node*()> CandyScreens::videoAndOffer;
std::function<void(engine::Node*)> CandyScreens::closeVideoAndOffer;
