/*
 * Passes each reward request on to a window class; a node that is not a CandyResurrection is
 * ignored.
 */
#include "screens/CandyHostRewards.h"

#include "screens/CandyResurrection.h"
#include "screens/CandygetRewardLayer.h"

void CandyHostRewards::takeRevivalReward(engine::Node* revivalLayer) {
    if (auto* revival = dynamic_cast<CandyResurrection*>(revivalLayer)) revival->callvedioCallFunc();
}

engine::Node* CandyHostRewards::createRewardLayer() {
    return CandygetRewardLayer::create();
}
