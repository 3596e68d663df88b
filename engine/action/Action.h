#pragma once
// Timed actions.
//
// Timing: an action started with Node::runAction begins stepping on the next frame step and
// receives the full frame time of every step from then on, so an action of duration d finishes on
// the step at which the accumulated time reaches d (times are compared with a tolerance of 1e-5 s,
// so 30 steps of 1/60 s are exactly 0.5 s). Composite actions (sequence, spawn, repeat) carry the
// time left over when one part ends into the next part within the same step, so instant parts
// (call-backs, show, hide, remove self) run on exactly the step at which they are reached.
//
// One action object runs on one node at a time; clone() it to run it elsewhere.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

constexpr float kTimeEpsilon = 1e-5f;

class Action : public Ref {
public:
    ~Action() override;
    virtual Action* clone() const = 0;
    // Binds to the target and records start values.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; unbinds the target.
    virtual void stop();
    // One frame step of dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    // Advances by dt; when the action ends within dt, returns the time left over (>= 0),
    // otherwise returns a negative number.
    virtual float advance(float dt) = 0;
    void step(float dt) override { advance(dt); }

protected:
    float duration_ = 0;
};

// An action spread over time: update(t) receives the progress t in [0, 1].
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;
    ActionInterval* clone() const override = 0;

protected:
    explicit ActionInterval(float duration) { duration_ = duration; }
    float elapsed_ = 0;
    bool done_ = false;
};

// An action with no duration: runs once, on the step at which it is reached.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    virtual void execute() = 0;
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

}  // namespace engine
