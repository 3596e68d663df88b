/*
 * Builds the concrete actions on top of advance(): tweens turn progress into property writes,
 * instants do one thing, and composites drive inner actions. A composite takes each part through
 * startWithTarget(), advance() and stop() in that order; a negative result from advance() means
 * the part is still running, anything else is time to pass on. A call-back may stop the composite
 * that is running it, so composites hold a reference to themselves while advancing and check their
 * own state again after a part returns. Clones are built from the configured values, not from
 * progress.
 */
#include "engine/action/Actions.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {
// Hands the new object to the autorelease pool; a caller that keeps it for longer must hold its
// own reference.
template <class T>
T* pooled(T* t) {
    t->autorelease();
    return t;
}
FiniteTimeAction* cloneOf(const FiniteTimeAction* a) {
    return a ? a->clone() : nullptr;
}
// Cubic Bezier on one axis, from a at t = 0 to d at t = 1. With 0, 0, 100, 100 and t = 0.5 the
// weights 1/8, 3/8, 3/8, 1/8 give 50.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

// ---- tweens -------------------------------------------------------------------------------

namespace {
// Single-number properties travel in x with y at 0, so Tween can do the same Vec2 arithmetic for
// all of them.
Vec2 readProperty(const Node* n, TweenProperty p) {
    switch (p) {
        case TweenProperty::Position:
            return n->getPosition();
        case TweenProperty::Scale:
            return Vec2(n->getScaleX(), n->getScaleY());
        case TweenProperty::Rotation:
            return Vec2(n->getRotation(), 0);
        case TweenProperty::Opacity:
            return Vec2((float)n->getOpacity(), 0);
    }
    return Vec2();
}
void writeProperty(Node* n, TweenProperty p, const Vec2& v) {
    switch (p) {
        case TweenProperty::Position:
            n->setPosition(v);
            break;
        case TweenProperty::Scale:
            n->setScaleX(v.x);
            n->setScaleY(v.y);
            break;
        case TweenProperty::Rotation:
            n->setRotation(v.x);
            break;
        case TweenProperty::Opacity:
            // Rounds instead of truncating: a fade from 255 to 0 is at 63.75 when t = 0.75 and
            // writes 64. The value must lie in 0 to 255 to survive the cast.
            n->setOpacity((uint8_t)std::lround(v.x));
            break;
    }
}
}  // namespace

void Tween::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = readProperty(t, property_);
    // Both values are taken afresh on each start. Run twice from x = 40, a move to 100 has a
    // change of 60 and then 0, while a relative move of 60 goes on to 160.
    by_ = relative_ ? value_ : value_ - from_;
}
void Tween::update(float t) {
    // After stop() the target is null and a late update does nothing.
    if (target_) writeProperty(target_, property_, valueAt(t));
}

MoveTo* MoveTo::create(float d, const Vec2& p) {
    return pooled(new MoveTo(d, p));
}
MoveTo* MoveTo::clone() const {
    return create(duration_, value_);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return pooled(new MoveBy(d, delta));
}
MoveBy* MoveBy::clone() const {
    return create(duration_, value_);
}

ScaleTo* ScaleTo::create(float d, float s) {
    return pooled(new ScaleTo(d, s, s));
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return pooled(new ScaleTo(d, sx, sy));
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, value_.x, value_.y);
}

RotateTo* RotateTo::create(float d, float deg) {
    return pooled(new RotateTo(d, deg));
}
RotateTo* RotateTo::clone() const {
    return create(duration_, value_.x);
}
void RotateTo::startWithTarget(Node* t) {
    Tween::startWithTarget(t);
    // Dropping whole turns first keeps the correction below short. From 350 to 10 the change is
    // -340, which becomes +20, so the node ends at 370, the same direction as 10. A change of
    // exactly 180 either way is left alone.
    from_.x = std::fmod(from_.x, 360.0f);
    by_.x = value_.x - from_.x;
    while (by_.x > 180) by_.x -= 360;
    while (by_.x < -180) by_.x += 360;
}

RotateBy* RotateBy::create(float d, float deg) {
    return pooled(new RotateBy(d, deg));
}
RotateBy* RotateBy::clone() const {
    return create(duration_, value_.x);
}

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    return pooled(new BezierBy(d, c));
}
BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}
// The curve is computed as an offset from the start position, hence the first point of 0 on both
// axes. by_ is not used here.
Vec2 BezierBy::valueAt(float t) const {
    const BezierConfig& c = config_;
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    return from_ + Vec2(x, y);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    return pooled(new BezierTo(d, c));
}
BezierTo* BezierTo::clone() const {
    // Copies the absolute points, because config_ holds offsets that depend on where the last run
    // started.
    return create(duration_, absolute_);
}
void BezierTo::startWithTarget(Node* t) {
    BezierBy::startWithTarget(t);
    // Must follow the base start, which reads from_. Working from absolute_ each time lets the
    // action be restarted from another position without the offsets piling up.
    config_.controlPoint_1 = absolute_.controlPoint_1 - from_;
    config_.controlPoint_2 = absolute_.controlPoint_2 - from_;
    config_.endPosition = absolute_.endPosition - from_;
}

FadeTo* FadeTo::create(float d, uint8_t o) {
    return pooled(new FadeTo(d, o));
}
FadeTo* FadeTo::clone() const {
    // value_.x came from a uint8_t, so the conversion back is exact.
    return create(duration_, (uint8_t)value_.x);
}
FadeOut* FadeOut::create(float d) {
    return pooled(new FadeOut(d));
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

DelayTime* DelayTime::create(float d) {
    return pooled(new DelayTime(d));
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// ---- instants -------------------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    return pooled(new CallFunc(fn));
}
CallFunc* CallFunc::clone() const {
    return create(fn_);
}
void CallFunc::execute() {
    if (fn_) {
        auto fn = fn_;  // the call-back may stop (and free) this action
        fn();
    }
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    return pooled(new CallFuncN(fn));
}
CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}
void CallFuncN::execute() {
    if (fn_) {
        auto fn = fn_;
        // The call-back may remove the node, so it is held until the call returns.
        RefPtr<Node> keep(target_);
        fn(target_);
    }
}

Show* Show::create() {
    return pooled(new Show());
}
Show* Show::clone() const {
    return create();
}
void Show::execute() {
    if (target_) target_->setVisible(true);
}

RemoveSelf* RemoveSelf::create() {
    return pooled(new RemoveSelf());
}
RemoveSelf* RemoveSelf::clone() const {
    return create();
}
void RemoveSelf::execute() {
    if (target_) {
        // Removal may drop the last other reference to the node while its own method is still
        // running.
        RefPtr<Node> keep(target_);
        target_->removeFromParentAndCleanup(true);
    }
}

// ---- sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> list) {
    return create(std::vector<FiniteTimeAction*>(list));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& list) {
    auto* s = new Sequence();
    for (FiniteTimeAction* a : list) {
        if (!a) continue;
        s->actions_.push_back(a);
        // The sum is for callers that ask for the duration; advance() relies on what the parts
        // return. An empty list gives a sequence that is already done.
        s->duration_ += a->getDuration();
    }
    return pooled(s);
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (const auto& a : actions_) c.push_back(cloneOf(a));
    return create(c);
}
// No part is started here. Each one starts in advance() when its turn comes, so a tween reads the
// property values the earlier parts left behind.
void Sequence::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    current_ = 0;
    currentStarted_ = false;
}
void Sequence::stop() {
    // Only a part that has started and not yet ended needs stopping. Moving current_ to the end
    // then marks the sequence done and tells an advance() still on the call stack to quit.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    current_ = actions_.size();
    FiniteTimeAction::stop();
}
float Sequence::advance(float dt) {
    RefPtr<Sequence> keep(this);
    float left = dt;
    // Leftover time flows on within one step: with parts of 0.5 s, a call-back and 0.3 s, a first
    // step of 0.6 s ends the first, runs the call-back and gives the third 0.1 s.
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        if (!currentStarted_) {
            if (!target_) return -1;
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        float rest = a->advance(left);
        // This check has to come before a->stop() and ++current_: Sequence::stop() has already
        // stopped the part and moved the index to the end.
        if (current_ >= actions_.size()) return 0;  // stopped from inside a call-back
        if (rest < 0) return -1;
        a->stop();
        ++current_;
        currentStarted_ = false;
        left = rest;
    }
    return left;
}
bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

// ---- spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> list) {
    return create(std::vector<FiniteTimeAction*>(list));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& list) {
    auto* s = new Spawn();
    for (FiniteTimeAction* a : list) {
        if (!a) continue;
        s->actions_.push_back(a);
        // Parts run side by side, so the longest one sets the duration.
        s->duration_ = std::max(s->duration_, a->getDuration());
    }
    return pooled(s);
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (const auto& a : actions_) c.push_back(cloneOf(a));
    return create(c);
}
void Spawn::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Sizes the flags to match actions_ before advance() indexes them, and clears those of an
    // earlier run.
    finished_.assign(actions_.size(), false);
    elapsed_ = 0;
    done_ = false;
    for (const auto& a : actions_) a->startWithTarget(t);
}
void Spawn::stop() {
    // Parts that ended by themselves were stopped in advance() and are skipped. The size check
    // covers a spawn that was never started, whose flags are still empty.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    finished_.assign(actions_.size(), true);
    done_ = true;
    FiniteTimeAction::stop();
}
float Spawn::advance(float dt) {
    if (done_) return dt;
    RefPtr<Spawn> keep(this);
    elapsed_ += dt;
    bool all = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (done_) return 0;  // stopped from inside a call-back
        if (finished_[i]) continue;
        // Each unfinished part gets the full dt. Time left over by a shorter part is dropped,
        // since the spawn goes on until the longest ends.
        float rest = actions_[i]->advance(dt);
        if (done_) return 0;
        if (rest >= 0) {
            actions_[i]->stop();
            finished_[i] = true;
        } else {
            all = false;
        }
    }
    if (!all) return -1;
    done_ = true;
    // Leftover is measured against the longest part: with parts of 0.2 s and 0.5 s, a step from
    // 0.4 s to 0.6 s returns about 0.1. An empty spawn returns the whole dt.
    return std::max(0.0f, elapsed_ - duration_);
}
bool Spawn::isDone() const {
    return done_;
}

// ---- repeat ---------------------------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* a, unsigned times) : inner_(a), times_(times) {
    // Needs a non-null action, which create() ensures by putting in a zero-length delay.
    duration_ = a->getDuration() * (float)times;
}
Repeat* Repeat::create(FiniteTimeAction* a, unsigned times) {
    if (!a) {
        log("Repeat::create: null action");
        a = DelayTime::create(0);
    }
    return pooled(new Repeat(a, times));
}
Repeat* Repeat::clone() const {
    // The copy gets its own inner action, because an action's target and progress belong to one
    // run.
    return create(inner_->clone(), times_);
}
void Repeat::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    count_ = 0;
    // With zero repeats the inner action is never started, so stop() leaves it alone and advance()
    // returns all its time.
    done_ = times_ == 0;
    if (!done_) inner_->startWithTarget(t);
}
void Repeat::stop() {
    if (!done_) inner_->stop();
    done_ = true;
    FiniteTimeAction::stop();
}
float Repeat::advance(float dt) {
    if (done_) return dt;
    RefPtr<Repeat> keep(this);
    float left = dt;
    // Several rounds can fit in one step: a 0.2 s part given 0.5 s ends twice, with 0.3 s and then
    // 0.1 s left, and starts its third round with that 0.1 s.
    for (;;) {
        float rest = inner_->advance(left);
        // stop() has already stopped the inner action here, so the loop must not stop or restart
        // it.
        if (done_) return 0;
        if (rest < 0) return -1;
        inner_->stop();
        if (++count_ >= times_) {
            done_ = true;
            return rest;
        }
        if (!target_) return -1;
        inner_->startWithTarget(target_);
        left = rest;
    }
}

// This is not a FiniteTimeAction, so it can't be a part of a sequence, spawn or repeat.
RepeatForever::RepeatForever(FiniteTimeAction* a) : inner_(a) {}
RepeatForever* RepeatForever::create(FiniteTimeAction* a) {
    if (!a) {
        log("RepeatForever::create: null action");
        a = DelayTime::create(1);
    }
    return pooled(new RepeatForever(a));
}
RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
void RepeatForever::stop() {
    // A null target means the inner action was already stopped or never started.
    if (target_) inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    RefPtr<RepeatForever> keep(this);
    float left = dt;
    // Caps a step at 1000 rounds when the part is very short; time still left after that is
    // dropped.
    for (int guard = 0; guard < 1000 && target_; ++guard) {
        float rest = inner_->advance(left);
        if (rest < 0 || !target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) return;  // zero-length part: once per step
        left = rest;
        if (left <= 0) return;
    }
}

// ---- ease -----------------------------------------------------------------------------------

float curveAt(Curve curve, float t) {
    switch (curve) {
        case Curve::Linear:
            return t;
        case Curve::SineOut:
            // Rises quickly and then flattens: t = 0.5 already gives about 0.71.
            return std::sin(t * 3.14159265358979f / 2);
    }
    return t;
}

Ease::Ease(ActionInterval* inner, Curve curve)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(inner), curve_(curve) {
    // With a delay in place of null, the other methods can use inner_ without checking it.
    if (!inner_) inner_ = DelayTime::create(0);
}
void Ease::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action must record its start values before update() reaches it. Its own advance()
    // is never called from here, so the ease's clock alone decides when the run ends.
    inner_->startWithTarget(t);
}
void Ease::stop() {
    inner_->stop();
    ActionInterval::stop();
}
void Ease::update(float t) {
    inner_->update(curveAt(curve_, t));
}

EaseSineOut* EaseSineOut::create(ActionInterval* a) {
    return pooled(new EaseSineOut(a));
}
EaseSineOut* EaseSineOut::clone() const {
    return create(inner_->clone());
}

}  // namespace engine
