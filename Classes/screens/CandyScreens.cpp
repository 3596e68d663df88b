/*
 * Registers the coin reward layer with the host bridge at launch.
 */
#include "screens/CandyScreens.h"

#include "screens/CandygetRewardLayer.h"

void CandyScreens::install() { CandygetRewardLayer::registerWithHost(); }
