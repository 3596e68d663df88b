#pragma once
// Reference counting for engine objects.
//
// Every engine object (nodes, actions, textures, ...) derives from Ref and starts with a count of 1.
// Factory functions (`create`) hand the object to the autorelease pool, which drops that first
// reference at the end of the current frame (Director::step) or when the pool is drained; whoever
// wants to keep the object retains it: a parent its children, a running action its target, a
// RefPtr its pointee. A node removed from its parent during a frame is therefore freed only after
// the frame, never under a call-back that is still running.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : refCount_(1) {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    // Drops one reference at the next pool drain; returns this for chaining.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

// The pool of pending releases, drained once per frame by the Director.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { pending_.push_back(r); }
    // Releases everything added so far (objects added while draining wait for the next drain).
    void drain();
    size_t size() const { return pending_.size(); }

private:
    std::vector<Ref*> pending_;
};

// Strong counted pointer to a Ref-derived object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    // Gives up the reference without releasing it: the caller now owns it (to hand it to the
    // pool, say).
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// Makes an object with the pool's reference dropped at the next drain (the `create` idiom).
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* t = new T(std::forward<Args>(args)...);
    t->autorelease();
    return t;
}

}  // namespace engine
