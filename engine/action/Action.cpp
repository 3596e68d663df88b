/*
 * Binds actions to a node and turns frame time into progress for interval actions or a single
 * execute() for instant ones, handing unused time back to the caller.
 */
#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// originalTarget_ stays set, so it still names the last node after a stop.
void Action::stop() {
    target_ = nullptr;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

float ActionInterval::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
        // The tolerance can end the action just before its duration, which would make the
        // difference negative.
        float left = std::max(0.0f, elapsed_ - duration_);
        done_ = true;
        update(1.0f);
        return left;
    }
    update(duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f);
    return -1;
}

bool ActionInterval::isDone() const {
    return done_;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

float ActionInstant::advance(float dt) {
    if (!done_) {
        done_ = true;
        execute();
    }
    return dt;
}

}  // namespace engine
