/*
 * Delivers a single touch to delegates in priority order, and the back key to its own list. The
 * touch runs from "began" to "ended" or "cancelled", and the claims made at "began" decide who
 * hears the rest. While an event is being delivered the handler list keeps its size: removals only
 * set a flag and additions wait in toAdd_, until applyPending() settles both. The dispatchers hold
 * plain pointers, so a delegate has to be removed before it is destroyed.
 */
#include "engine/input/Touch.h"

#include <algorithm>

namespace engine {

TouchDelegate::~TouchDelegate() = default;
KeypadDelegate::~KeypadDelegate() = default;

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallows) {
    if (!d) return;
    Handler h{d, priority, swallows};
    if (dispatching_) {
        toAdd_.push_back(h);
        return;
    }
    // A delegate already registered keeps its old priority and swallow setting; setPriority() is
    // the way to move it.
    for (Handler& x : handlers_)
        if (x.delegate == d && !x.removed) return;
    // Before the first handler of a greater or equal priority: the newest of equals comes first.
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [&](const Handler& x) { return x.priority >= priority; });
    handlers_.insert(it, h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
    for (Handler& h : handlers_)
        if (h.delegate == d) h.removed = true;
    // Also drops an addition still waiting, which would otherwise bring the delegate back after
    // the event.
    toAdd_.erase(
        std::remove_if(toAdd_.begin(), toAdd_.end(), [d](const Handler& h) { return h.delegate == d; }),
        toAdd_.end());
    if (!dispatching_) applyPending();
}

void TouchDispatcher::removeAllDelegates() {
    for (Handler& h : handlers_) h.removed = true;
    toAdd_.clear();
    if (!dispatching_) applyPending();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* d) {
    for (Handler& h : handlers_) {
        if (h.delegate == d && !h.removed) {
            // Read before applyPending(), which erases the entry h refers to. The delegate comes
            // back as a new, unclaimed handler, so a move in the middle of a touch ends its part
            // in that touch.
            bool swallows = h.swallows;
            h.removed = true;
            if (!dispatching_) applyPending();
            addTargetedDelegate(d, priority, swallows);
            return;
        }
    }
}

void TouchDispatcher::applyPending() {
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return h.removed; }),
        handlers_.end());
    std::vector<Handler> adds;
    // Needs dispatching_ to be false, or addTargetedDelegate() would put each handler straight
    // back into toAdd_.
    adds.swap(toAdd_);
    for (const Handler& h : adds) addTargetedDelegate(h.delegate, h.priority, h.swallows);
}

void TouchDispatcher::dispatch(TouchPhase phase, const Vec2& location) {
    if (phase == TouchPhase::Began) {
        if (active_) {
            // A second "began" without an end: finish the first touch as cancelled.
            dispatch(TouchPhase::Cancelled, touch_.getLocation());
        }
        touch_.begin(0, location);
        active_ = true;
        for (Handler& h : handlers_) h.claimed = false;
    } else {
        // Without a "began" there are no claims to serve, so stray events are dropped.
        if (!active_) return;
        touch_.setTouchInfo(0, location);
    }
    dispatching_ = true;
    for (size_t i = 0; i < handlers_.size(); ++i) {
        Handler& h = handlers_[i];
        if (h.removed) continue;
        if (phase == TouchPhase::Began) {
            if (h.delegate->ccTouchBegan(&touch_)) {
                // The delegate may have removed itself inside the call.
                handlers_[i].claimed = true;
                if (handlers_[i].swallows) break;
            }
        } else if (h.claimed) {
            bool swallows = h.swallows;
            TouchDelegate* d = h.delegate;
            if (phase == TouchPhase::Moved)
                d->ccTouchMoved(&touch_);
            else if (phase == TouchPhase::Ended)
                d->ccTouchEnded(&touch_);
            else
                d->ccTouchCancelled(&touch_);
            if (swallows) break;
        }
    }
    dispatching_ = false;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        active_ = false;
        for (Handler& h : handlers_) h.claimed = false;
    }
    // Comes after dispatching_ is cleared and the loop has ended, as it erases and inserts
    // handlers.
    applyPending();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    if (d && std::find(delegates_.begin(), delegates_.end(), d) == delegates_.end()) delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    // Leaves a null in the slot; the next dispatchBack() erases it after its walk.
    std::replace(delegates_.begin(), delegates_.end(), d, static_cast<KeypadDelegate*>(nullptr));
}

void KeypadDispatcher::removeAllDelegates() {
    std::fill(delegates_.begin(), delegates_.end(), nullptr);
}

void KeypadDispatcher::dispatchBack() {
    // Delegates removed during the call are nulled, not erased, so the walk stays valid.
    for (size_t i = 0; i < delegates_.size(); ++i)
        if (delegates_[i]) delegates_[i]->keyBackClicked();
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), nullptr), delegates_.end());
}

}  // namespace engine
