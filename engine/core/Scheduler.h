#pragma once
// Per-frame updates, interval timers and one-shot delays, and late system steps.
//
// Within one frame step the scheduler runs, in this order:
//   1. per-frame updates (Node::update) in order of registration;
//   2. interval timers and one-shot delays in order of registration;
//   3. late system steps (armature playheads and their events) in order of registration.
// Targets that are paused are skipped. A timer or update registered during a step first runs on
// the next step; one removed during a step is skipped for the rest of it. A timer holds no
// reference to its target: cleaning the target up removes its timers.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Fn = std::function<void(float)>;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // target may be null for process-wide timers (never paused by a node).
    void schedule(Node* target, const std::string& key, const Fn& fn, float interval, unsigned repeat,
                  float delay);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    // Removes the target's update and timers.
    void unscheduleAllForTarget(Node* target);

    // Late steps run after the timers each frame (not affected by node pausing).
    void addLateStep(const std::string& key, const Fn& fn);
    void removeLateStep(const std::string& key);

    // Director::step brackets the whole frame with these, so work added at any point of a frame
    // (input, actions, call-backs) waits for the next frame.
    void beginFrame();
    void endFrame();
    void update(float dt);
    void removeAll();

private:
    struct UpdateEntry {
        Node* target;
        bool dead;
        unsigned long addedStep;
    };
    struct Timer {
        Node* target;
        std::string key;
        Fn fn;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool dead = false;
        unsigned long addedStep = 0;
    };
    struct LateStep {
        std::string key;
        Fn fn;
        bool dead = false;
    };
    void compact();
    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::vector<LateStep> late_;
    unsigned long stepId_ = 1;
    bool stepping_ = false;
};

}  // namespace engine
