#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
    removeAll();
}

void ActionManager::stopSlot(Slot& slot) {
    RefPtr<Action> a = std::move(slot.action);
    a->stop();
}

void ActionManager::stopAll(Entry* e) {
    for (Slot& s : e->slots)
        if (s.action) stopSlot(s);
}

ActionManager::Entry* ActionManager::find(Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    if (action->getTarget() && action->getTarget() != target) {
        // One action object runs on one node at a time: run a copy instead.
        log("ActionManager: action already running on another node; running a copy");
        action = action->clone();
    } else if (action->getTarget() == target) {
        for (const Entry* e : entries_)
            for (const Slot& s : e->slots)
                if (s.action.get() == action) {
                    log("ActionManager: action already running on this node; ignored");
                    return;
                }
    }
    Entry* e = find(target);
    if (!e) {
        e = new Entry();
        e->target = target;
        target->retain();
        entries_.push_back(e);
        byTarget_[target] = e;
    }
    // Actions added during a step wait for the next one.
    e->slots.push_back({action, stepping_ ? stepId_ : 0});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    stopAll(e);
    if (!stepping_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (Slot& s : e->slots) {
        if (s.action && s.action->getTag() == tag) {
            stopSlot(s);
            break;
        }
    }
    if (!stepping_) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    unsigned n = 0;
    for (const Slot& s : e->slots)
        if (s.action) ++n;
    return n;
}

void ActionManager::beginFrame() {
    stepping_ = true;
}

void ActionManager::endFrame() {
    stepping_ = false;
    ++stepId_;
    compact();
}

void ActionManager::update(float dt) {
    // Entries may be appended while stepping; index-based loops see them, but their slots carry
    // this step's id and are skipped.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        if (e->target->isPaused()) continue;
        for (size_t j = 0; j < e->slots.size(); ++j) {
            RefPtr<Action> a = e->slots[j].action;
            if (!a || e->slots[j].addedStep == stepId_) continue;
            a->step(dt);
            // The step may have removed the action (slot cleared) or added slots (vector grew).
            if (j < e->slots.size() && e->slots[j].action.get() == a.get() && a->isDone())
                stopSlot(e->slots[j]);
        }
    }
}

void ActionManager::compact() {
    std::vector<Entry*> keep;
    keep.reserve(entries_.size());
    std::vector<Node*> toRelease;
    for (Entry* e : entries_) {
        e->slots.erase(
            std::remove_if(e->slots.begin(), e->slots.end(), [](const Slot& s) { return !s.action; }),
            e->slots.end());
        if (e->slots.empty()) {
            byTarget_.erase(e->target);
            toRelease.push_back(e->target);
            delete e;
        } else {
            keep.push_back(e);
        }
    }
    entries_.swap(keep);
    // The target may be held by nothing else; let it go at the end of the frame rather than
    // under a caller that is still using it.
    for (Node* n : toRelease) n->autorelease();
}

void ActionManager::removeAll() {
    bool was = stepping_;
    stepping_ = true;
    for (Entry* e : entries_) stopAll(e);
    stepping_ = was;
    compact();
}

}  // namespace engine
