#pragma once
// What the board's play asks of the tutorial: whether input is free, and the hand-over points at
// which a tutorial step may run. The tutorial manager installs its own gate; without one there is
// no tutorial, so input is free and no step ever runs.
class CandyTutorialGate {
public:
    virtual ~CandyTutorialGate() = default;
    virtual bool isTutorialEnd() { return true; }
    virtual void setIsTimeToTutorial(bool) {}
    virtual bool getIsTimeToTutorial() { return false; }
    virtual bool getIsContinueTutorial() { return false; }
    virtual void setIsContinueTutorial(bool) {}
    virtual void doTutorial() {}
    virtual void resetGridsZOrder() {}

    // Never null. The installed gate is not owned; install(nullptr) goes back to no tutorial.
    static CandyTutorialGate* current() {
        CandyTutorialGate* g = slot();
        return g ? g : none();
    }
    static void install(CandyTutorialGate* gate) { slot() = gate; }

private:
    static CandyTutorialGate*& slot() {
        static CandyTutorialGate* installed = nullptr;
        return installed;
    }
    static CandyTutorialGate* none() {
        static CandyTutorialGate noTutorial;
        return &noTutorial;
    }
};
