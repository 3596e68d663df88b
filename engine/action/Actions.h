#pragma once
// Every concrete action the game uses. All `create` functions return autoreleased objects.
// Timed changes of a node property are forms of one Tween; Ease runs one along a named curve.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"

namespace engine {

// The node property a tween drives (rotation and opacity use x alone).
enum class TweenProperty { Position, Scale, Rotation, Opacity };

// One timed change of a node property. When it starts it reads the property into `from_` and
// the change over the whole run into `by_`: the given change for relative tweens, the distance
// to the given end for absolute ones. At progress t it sets valueAt(t), from_ + by_ * t unless a
// form says otherwise. The move, scale, rotate, Bezier and fade actions below are its named forms;
// they only say what the change is. Curves other than linear come from wrapping it in an Ease.
class Tween : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Tween(float d, TweenProperty property, bool relative, const Vec2& value)
        : ActionInterval(d), property_(property), relative_(relative), value_(value) {}
    virtual Vec2 valueAt(float t) const { return from_ + by_ * t; }
    TweenProperty property_;
    bool relative_;
    Vec2 value_;  // the end value, or the change when relative
    Vec2 from_, by_;
};

// Moves to a point; lands exactly on it at the end.
class MoveTo : public Tween {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;

protected:
    MoveTo(float d, const Vec2& p) : Tween(d, TweenProperty::Position, false, p) {}
    Vec2 valueAt(float t) const override { return t >= 1 ? value_ : Tween::valueAt(t); }
};

class MoveBy : public Tween {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;

protected:
    MoveBy(float d, const Vec2& delta) : Tween(d, TweenProperty::Position, true, delta) {}
};

class ScaleTo : public Tween {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;

protected:
    ScaleTo(float d, float sx, float sy) : Tween(d, TweenProperty::Scale, false, Vec2(sx, sy)) {}
};

// Rotates to an angle along the shorter way round.
class RotateTo : public Tween {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    RotateTo(float d, float deg) : Tween(d, TweenProperty::Rotation, false, Vec2(deg, 0)) {}
};

class RotateBy : public Tween {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;

protected:
    RotateBy(float d, float deg) : Tween(d, TweenProperty::Rotation, true, Vec2(deg, 0)) {}
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Cubic Bezier relative to the start position.
class BezierBy : public Tween {
public:
    static BezierBy* create(float duration, const BezierConfig& c);
    BezierBy* clone() const override;

protected:
    BezierBy(float d, const BezierConfig& c)
        : Tween(d, TweenProperty::Position, true, c.endPosition), config_(c) {}
    Vec2 valueAt(float t) const override;
    BezierConfig config_;
};

// Cubic Bezier with absolute control and end points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& c);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo(float d, const BezierConfig& c) : BezierBy(d, c), absolute_(c) {}
    BezierConfig absolute_;
};

// Fades to an opacity (rounded to the nearest step).
class FadeTo : public Tween {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;

protected:
    FadeTo(float d, uint8_t o) : Tween(d, TweenProperty::Opacity, false, Vec2((float)o, 0)) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float) override {}

protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    CallFunc* clone() const override;
    void execute() override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Call-back receiving the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    CallFuncN* clone() const override;
    void execute() override;

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void execute() override;
};

// Removes the target from its parent (with clean-up).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override;
    void execute() override;
};

// Runs its parts one after another; null entries are skipped.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    bool isDone() const override;

protected:
    Sequence() = default;
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its parts side by side; ends when all have ended.
class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    bool isDone() const override;

protected:
    Spawn() = default;
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
    float elapsed_ = 0;
    bool done_ = false;
};

// Runs its part `times` times in a row.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }

protected:
    Repeat(FiniteTimeAction* a, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_, count_ = 0;
    bool done_ = false;
};

// Runs its part again and again until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(FiniteTimeAction* a);
    RefPtr<FiniteTimeAction> inner_;
};

// Named progress curves, t in [0, 1].
enum class Curve { Linear, SineOut };
float curveAt(Curve curve, float t);

// Runs an interval action along a curve: the wrapped action sees the curved progress.
class Ease : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Ease(ActionInterval* inner, Curve curve);
    RefPtr<ActionInterval> inner_;
    Curve curve_;
};

// Fast start, gentle stop (a quarter sine wave).
class EaseSineOut : public Ease {
public:
    static EaseSineOut* create(ActionInterval* inner);
    EaseSineOut* clone() const override;

protected:
    explicit EaseSineOut(ActionInterval* inner) : Ease(inner, Curve::SineOut) {}
};

}  // namespace engine
