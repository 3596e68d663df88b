/*
 * Supplies the default tutorial and windows; attemptEnded and leaveLevelScene stay empty for the
 * caller to fill.
 */
#include "level/CandyGameServices.h"

#include "tutorial/CandyTutorialManager.h"

CandyGameServices CandyGameServices::standard() {
    CandyGameServices s;
    s.tutorial = CandyTutorialManager::getInstance();
    s.screens = std::make_shared<CandyGameScreens>();
    return s;
}
