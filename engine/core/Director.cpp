/*
 * Advances the game in fixed steps and switches scenes between them. Input and scene requests are
 * only stored when they arrive: step() consumes the input first and changes the scene last, once
 * the scheduler and action manager have closed their frame. The first scene is the exception and
 * enters at once, as nothing is running yet. Size changes go through updateGeometry(), which
 * derives the scales that convertToGL() divides by.
 */
#include "engine/core/Director.h"

#include <cmath>

#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

namespace engine {

Director* Director::getInstance() {
    static Director* d = new Director();
    return d;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      touchDispatcher_(new TouchDispatcher()),
      keypadDispatcher_(new KeypadDispatcher()) {
    updateGeometry();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // runWithScene() and replaceScene() forward to each other under opposite tests of running_, so
    // the pair cannot recurse endlessly.
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // A later request before the switch overwrites this one, so only the last queued scene is
    // entered.
    next_ = scene;
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (!scene) return;
    if (fadeSeconds <= 0 || !running_) {
        replaceScene(scene);
        return;
    }
    replaceScene(TransitionFade::create(fadeSeconds, scene));
}

void Director::setNextScene() {
    // The outgoing scene stays the running one until the switch, and then goes to the pool: it
    // is freed at the end of the step, never under its own exit call-backs.
    RefPtr<Scene> old = running_;
    RefPtr<Scene> next = std::move(next_);
    // Three cases follow: a fade giving way to the scene it wraps, a new fade starting over a
    // running scene, and a plain switch. Only the plain switch sends the old scene its exit calls
    // and the new one both enter calls here.
    auto* oldFade = dynamic_cast<TransitionFade*>(old.get());
    auto* newFade = dynamic_cast<TransitionFade*>(next.get());
    if (oldFade && oldFade->getInScene() == next.get()) {
        // The fade ends: its in-scene has already entered.
        oldFade->handOver();
        running_ = next;
        oldFade->onExit();
        oldFade->cleanup();
        old.detach()->autorelease();
        next->onEnterTransitionDidFinish();
        return;
    }
    running_ = next;
    if (newFade && old) {
        // The outgoing scene stays on screen during the first half of the fade.
        newFade->setOutScene(old);
        old.detach()->autorelease();
        next->onEnter();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        old.detach()->autorelease();
    }
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::setFrameSize(float w, float h) {
    frameSize_ = Size(w, h);
    updateGeometry();
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    designSize_ = Size(w, h);
    policy_ = p;
    updateGeometry();
}

void Director::updateGeometry() {
    // A size of zero or less would lead to a division by zero, so the frame falls back to 1 and
    // the design to the frame.
    float fw = frameSize_.width > 0 ? frameSize_.width : 1;
    float fh = frameSize_.height > 0 ? frameSize_.height : 1;
    float dw = designSize_.width > 0 ? designSize_.width : fw;
    float dh = designSize_.height > 0 ? designSize_.height : fh;
    switch (policy_) {
        case ResolutionPolicy::FixedWidth:
            scaleX_ = scaleY_ = fw / dw;
            // Taking off 0.001 before rounding up keeps float error from adding a point. With a
            // design width of 720 and a 1080x2000 frame the scale is 1.5, and 1333.33 becomes
            // 1334.
            winSize_ = Size(dw, std::ceil(fh / scaleY_ - 0.001f));
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX_ = scaleY_ = fh / dh;
            winSize_ = Size(std::ceil(fw / scaleX_ - 0.001f), dh);
            break;
        case ResolutionPolicy::ExactFit:
            scaleX_ = fw / dw;
            scaleY_ = fh / dh;
            winSize_ = Size(dw, dh);
            break;
    }
}

Vec2 Director::convertToGL(const Vec2& p) const {
    // Flips y while still in pixels, then scales: in a 1080x1920 frame at scale 1.5, pixel (540,
    // 480) becomes (360, 960).
    return Vec2(p.x / scaleX_, (frameSize_.height - p.y) / scaleY_);
}

void Director::queueTouch(TouchPhase phase, const Vec2& p) {
    input_.push_back({(int)phase, p});
}

void Director::queueBackKey() {
    input_.push_back({4, Vec2()});
}

void Director::step() {
    const float dt = kFrameTime;
    actionManager_->beginFrame();
    scheduler_->beginFrame();
    // 1. input queued before this step (input queued by handlers waits for the next one)
    std::deque<QueuedInput> now;
    now.swap(input_);
    for (const QueuedInput& q : now) {
        if (inputObserver_) inputObserver_(frames_, q.kind, q.point);
        if (q.kind == 4)
            keypadDispatcher_->dispatchBack();
        else
            touchDispatcher_->dispatch((TouchPhase)q.kind, q.point);
    }
    // Tested after the input, so a handler that pauses or resumes already affects this step.
    if (!paused_) {
        // 2. actions; 3. updates, timers, late steps
        actionManager_->update(dt);
        scheduler_->update(dt);
    }
    // Outside the pause test, so that every beginFrame() gets its endFrame().
    actionManager_->endFrame();
    scheduler_->endFrame();
    // 4. scene change
    if (next_) setNextScene();
    // 5. free what was let go during the step
    AutoreleasePool::instance().drain();
    ++frames_;
}

void Director::advance(float seconds) {
    // Rounds to the nearest step: 0.5 s gives 30 steps, 0.008 s gives none.
    long n = std::lround(seconds / kFrameTime);
    for (long i = 0; i < n && !ended_; ++i) step();
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::drawScene(Renderer& renderer) {
    if (running_) running_->visit(renderer, AffineTransform::identity(), DrawState());
}

void Director::reset() {
    next_ = nullptr;
    if (running_) {
        RefPtr<Scene> old = std::move(running_);
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    input_.clear();
    inputObserver_ = nullptr;
    actionManager_->removeAll();
    scheduler_->removeAll();
    touchDispatcher_->removeAllDelegates();
    keypadDispatcher_->removeAllDelegates();
    // If freeing objects puts others into the pool, another pass is needed; the limit of four
    // keeps this from looping without end.
    for (int i = 0; i < 4 && AutoreleasePool::instance().size() > 0; ++i) AutoreleasePool::instance().drain();
    frames_ = 0;
    paused_ = false;
    animating_ = true;
    ended_ = false;
    frameSize_ = Size(720, 1280);
    designSize_ = Size(720, 1280);
    policy_ = ResolutionPolicy::FixedWidth;
    updateGeometry();
}

}  // namespace engine
