/*
 * Keeps one shared table of replaceable functions and answers for the empty ones, so that a level
 * runs with nothing plugged in: no tutorial is pending and no screen is created.
 */
#include "level/CandyLevelHooks.h"

CandyLevelHooks::Ops& CandyLevelHooks::ops() {
    // Built on first use. reset() assigns over this same object, so a reference obtained earlier
    // stays valid.
    static Ops o;
    return o;
}

bool CandyLevelHooks::isTutorialEnd() {
    return ops().isTutorialEnd ? ops().isTutorialEnd() : true;
}
bool CandyLevelHooks::getIsContinueTutorial() {
    return ops().getIsContinueTutorial ? ops().getIsContinueTutorial() : true;
}
void CandyLevelHooks::setIsContinueTutorial(bool on) {
    if (ops().setIsContinueTutorial) ops().setIsContinueTutorial(on);
}
bool CandyLevelHooks::isHasToutorial(int level) {
    return ops().isHasToutorial ? ops().isHasToutorial(level) : false;
}
bool CandyLevelHooks::isPauseTrue() {
    return ops().isPauseTrue ? ops().isPauseTrue() : true;
}
engine::Node* CandyLevelHooks::createScreen(Screen screen, engine::Node* gameScene, engine::Node* arg) {
    return ops().createScreen ? ops().createScreen(screen, gameScene, arg) : nullptr;
}
