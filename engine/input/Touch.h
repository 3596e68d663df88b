#pragma once
// Single-touch input with targeted delegates.
//
// Delegates are kept sorted by priority, smaller first; among equal priorities the delegate added
// last comes first. On "began" each delegate in order is asked; one that returns true claims the
// touch, and if it swallows, later delegates are not asked. "Moved", "ended" and "cancelled" go
// only to the delegates that claimed the touch, in the same order (a swallowing claimant stops
// the rest). Delegates added or removed while a touch event is being dispatched take effect with
// the next event; a removed delegate is never called again.
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Touch {
public:
    int getID() const { return id_; }
    // Design-space points (origin bottom-left).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void setTouchInfo(int id, const Vec2& location) {
        id_ = id;
        previous_ = location_;
        location_ = location;
    }
    void begin(int id, const Vec2& location) {
        id_ = id;
        previous_ = start_ = location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDelegate {
public:
    virtual ~TouchDelegate();
    virtual bool ccTouchBegan(Touch* touch) = 0;
    virtual void ccTouchMoved(Touch*) {}
    virtual void ccTouchEnded(Touch*) {}
    virtual void ccTouchCancelled(Touch*) {}
};

class TouchDispatcher {
public:
    void addTargetedDelegate(TouchDelegate* d, int priority, bool swallows);
    void removeDelegate(TouchDelegate* d);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* d);
    // Dispatches one event of the single touch.
    void dispatch(TouchPhase phase, const Vec2& location);
    // Whether a touch is currently down.
    bool isTouchActive() const { return active_; }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        bool claimed = false;
        bool removed = false;
    };
    void applyPending();
    std::vector<Handler> handlers_;
    std::vector<Handler> toAdd_;
    bool dispatching_ = false;
    bool active_ = false;
    Touch touch_;
};

// The back key.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
};

// Sends the back key to every registered delegate in order of registration.
class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    void removeAllDelegates();
    void dispatchBack();

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine
