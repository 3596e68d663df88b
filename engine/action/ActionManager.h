#pragma once
// Steps every running action once per frame, target by target in the order targets first got an
// action, and each target's actions in the order they were started. A running action retains its
// target. Stopping or adding actions (on any node) from inside an action step is safe: stopped
// actions are skipped for the rest of the step, added ones start with the next step.
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    // See Scheduler::beginFrame.
    void beginFrame();
    void endFrame();
    void update(float dt);
    // Drops every action (Director reset).
    void removeAll();

private:
    struct Slot {
        RefPtr<Action> action;  // null once removed
        unsigned long addedStep;
    };
    struct Entry {
        Node* target;  // retained while the entry exists
        std::vector<Slot> slots;
    };
    Entry* find(Node* target) const;
    // Empties the slot, then stops its action (which lives until it has stopped).
    static void stopSlot(Slot& slot);
    static void stopAll(Entry* e);
    void compact();

    std::vector<Entry*> entries_;
    std::unordered_map<Node*, Entry*> byTarget_;
    unsigned long stepId_ = 1;
    bool stepping_ = false;
};

}  // namespace engine
