#pragma once
// What the board's play asks of the tutorial: whether input is free, and the hand-over points at
// which a tutorial step may run. The tutorial manager installs its own gate; until then the
// answers come from the level hooks' tutorial functions (no tutorial when they are empty).
#include "level/CandyLevelHooks.h"

class CandyTutorialGate {
public:
    virtual ~CandyTutorialGate() = default;
    virtual bool isTutorialEnd() { return CandyLevelHooks::isTutorialEnd(); }
    virtual void setIsTimeToTutorial(bool on) { timeToTutorial = on; }
    virtual bool getIsTimeToTutorial() { return timeToTutorial; }
    virtual bool getIsContinueTutorial() { return CandyLevelHooks::getIsContinueTutorial(); }
    virtual void setIsContinueTutorial(bool on) { CandyLevelHooks::setIsContinueTutorial(on); }
    virtual void doTutorial() {}
    virtual void resetGridsZOrder() {}

    // Never null. The installed gate is not owned; install(nullptr) goes back to the default.
    static CandyTutorialGate* current() {
        CandyTutorialGate* g = slot();
        return g ? g : fallback();
    }
    static void install(CandyTutorialGate* gate) { slot() = gate; }

private:
    bool timeToTutorial = false;
    static CandyTutorialGate*& slot() {
        static CandyTutorialGate* installed = nullptr;
        return installed;
    }
    static CandyTutorialGate* fallback() {
        static CandyTutorialGate gate;
        return &gate;
    }
};
