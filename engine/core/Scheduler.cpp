/*
 * Keeps three lists of call-backs and runs them in a fixed order each frame, while letting the
 * call-backs change those same lists. Removal marks an entry dead, and compact() erases it only
 * when no frame is open, so indexes stay valid during update(). Updates and timers added inside a
 * frame are stamped with stepId_, and update() skips those carrying the current stamp.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* target) {
    for (UpdateEntry& u : updates_)
        if (u.target == target && !u.dead) return;
    // Outside a frame the stamp is 0, which never matches because stepId_ starts at 1. The entry
    // can then run in the next frame.
    updates_.push_back({target, false, stepping_ ? stepId_ : 0});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (UpdateEntry& u : updates_)
        if (u.target == target) u.dead = true;
    if (!stepping_) compact();
}

void Scheduler::schedule(Node* target, const std::string& key, const Fn& fn, float interval, unsigned repeat,
                         float delay) {
    for (Timer& t : timers_) {
        if (!t.dead && t.target == target && t.key == key) {
            // Rescheduling keeps the timer's place and elapsed time.
            t.fn = fn;
            t.interval = interval;
            t.repeat = repeat;
            return;
        }
    }
    Timer t;
    t.target = target;
    t.key = key;
    t.fn = fn;
    t.interval = interval;
    t.repeat = repeat;
    t.delay = delay;
    t.useDelay = delay > 0;
    t.addedStep = stepping_ ? stepId_ : 0;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (t.target == target && t.key == key) t.dead = true;
    if (!stepping_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Timer& t : timers_)
        if (!t.dead && t.target == target && t.key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    // Process-wide timers have a null target, so a null argument must not reach the loops below or
    // it would remove them all.
    if (!target) return;
    for (UpdateEntry& u : updates_)
        if (u.target == target) u.dead = true;
    for (Timer& t : timers_)
        if (t.target == target) t.dead = true;
    if (!stepping_) compact();
}

void Scheduler::addLateStep(const std::string& key, const Fn& fn) {
    for (LateStep& l : late_)
        if (!l.dead && l.key == key) {
            l.fn = fn;
            return;
        }
    // A late step has no stamp: one added during a frame, before its late phase is over, still
    // runs in that frame.
    late_.push_back({key, fn, false});
}

void Scheduler::removeLateStep(const std::string& key) {
    for (LateStep& l : late_)
        if (l.key == key) l.dead = true;
    if (!stepping_) compact();
}

void Scheduler::beginFrame() {
    stepping_ = true;
}

void Scheduler::endFrame() {
    stepping_ = false;
    // Moving to a new id is what lets the entries stamped during the finished frame run in the
    // next one.
    ++stepId_;
    compact();
}

void Scheduler::update(float dt) {
    // 1. per-frame updates
    for (size_t i = 0; i < updates_.size(); ++i) {
        // Works on a copy, because update() may register more entries and reallocate the list. The
        // size is also read again on each pass.
        UpdateEntry u = updates_[i];
        if (u.dead || u.addedStep == stepId_ || u.target->isPaused()) continue;
        // Holds the node alive in case its own update drops the last other reference.
        RefPtr<Node> keep(u.target);
        u.target->update(dt);
    }
    // 2. timers and delays
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t0 = timers_[i];
        if (t0.dead || t0.addedStep == stepId_) continue;
        if (t0.target && t0.target->isPaused()) continue;
        t0.elapsed += dt;
        // A negative value means the timer is not due in this step; otherwise it is the elapsed
        // time passed to the call-back.
        float fireElapsed = -1;
        if (t0.useDelay) {
            if (t0.elapsed + kTimeEpsilon >= t0.delay) {
                fireElapsed = t0.elapsed;
                t0.elapsed = std::max(0.0f, t0.elapsed - t0.delay);
                t0.useDelay = false;
            }
        } else if (t0.elapsed + kTimeEpsilon >= t0.interval) {
            fireElapsed = t0.elapsed;
            t0.elapsed = t0.interval > 0 ? std::max(0.0f, t0.elapsed - t0.interval) : 0;
        }
        if (fireElapsed < 0) continue;
        ++t0.timesExecuted;
        // repeat counts the firings after the first: 0 fires once, 2 fires three times.
        bool last = t0.repeat != kRepeatForever && t0.timesExecuted > t0.repeat;
        // Marked before the call, so a call-back that schedules the same key gets a fresh timer
        // rather than changing this finished one.
        if (last) t0.dead = true;
        // Copy what the call needs: the call may schedule timers (reallocating the list) or
        // remove its own target.
        Fn fn = t0.fn;
        RefPtr<Node> keep(t0.target);
        fn(fireElapsed);
    }
    // 3. late steps (armature playheads)
    for (size_t i = 0; i < late_.size(); ++i) {
        if (late_[i].dead) continue;
        Fn fn = late_[i].fn;
        fn(dt);
    }
}

void Scheduler::compact() {
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.dead; }),
        updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                  timers_.end());
    late_.erase(std::remove_if(late_.begin(), late_.end(), [](const LateStep& l) { return l.dead; }),
                late_.end());
}

void Scheduler::removeAll() {
    for (UpdateEntry& u : updates_) u.dead = true;
    for (Timer& t : timers_) t.dead = true;
    for (LateStep& l : late_) l.dead = true;
    if (!stepping_) compact();
}

}  // namespace engine
