#pragma once
// The Director owns the frame loop, the running scene and the screen geometry.
//
// One frame step (step(), 1/60 s) does, in this fixed order:
//   1. queued input: touches and back-key presses, in the order they were queued;
//   2. actions (ActionManager::update);
//   3. per-frame updates, then interval timers and one-shot delays, then late steps such as the
//      armature playheads with their movement and frame events (Scheduler::update);
//   4. a pending scene change (replaceScene) takes effect;
//   5. the autorelease pool is drained: nodes removed during the step are freed here.
// Drawing is separate (drawScene) and happens after the step. A run is a pure function of the
// seed, the content and the input events by frame. While paused, steps 2 and 3 are skipped.
//
// Screen geometry: the frame size is the window (or surface) size in pixels; the design size is
// the canvas the game is laid out on. Fixed width: the design width maps onto the frame width and
// the visible height is frameHeight * designWidth / frameWidth. Fixed height: the design height
// maps onto the frame height and the visible width is frameWidth * designHeight / frameHeight.
// The grown side is rounded up to a whole design point.
// The visible origin is (0, 0); getWinSize() is the visible size.
#include <deque>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/Touch.h"

namespace engine {

class ActionManager;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy { FixedWidth, FixedHeight, ExactFit };

class Director {
public:
    static Director* getInstance();
    static constexpr float kFrameTime = 1.0f / 60.0f;

    // A process that will never draw a frame (a simulator worker, a headless run without a
    // snapshot) says so before its first scene; work that only shapes pictures may then be left
    // out (armature poses, the tutorial veil). Results never depend on it. Not reset by reset().
    static void setFramesNeverDrawn(bool never) { framesNeverDrawn_ = never; }
    static bool framesNeverDrawn() { return framesNeverDrawn_; }

    // ---- scenes -------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // The change takes effect at the end of the current step (or at once between steps when
    // there is no running scene). A positive fade wraps the scene in a fade transition.
    void replaceScene(Scene* scene);
    void replaceScene(Scene* scene, float fadeSeconds);
    Scene* getRunningScene() const { return running_; }
    // The scene that replaceScene queued, if any.
    Scene* getNextScene() const { return next_; }

    // ---- geometry -----------------------------------------------------------------------
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Frame pixel (origin top-left, y down) to design point (origin bottom-left, y up).
    Vec2 convertToGL(const Vec2& framePixel) const;
    // Design points per frame pixel factors.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // ---- loop ---------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // Runs one fixed step of kFrameTime.
    void step();
    // Runs round(seconds * 60) steps.
    void advance(float seconds);
    unsigned long getTotalFrames() const { return frames_; }
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the program to end its loop.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    // Draws the running scene with the given renderer (design space).
    void drawScene(Renderer& renderer);
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    Color4B getClearColor() const { return clearColor_; }

    // ---- input --------------------------------------------------------------------------
    // Queued input is dispatched at the start of the next step. Points are design points.
    void queueTouch(TouchPhase phase, const Vec2& designPoint);
    void queueBackKey();
    // Drops input queued since the last step (a replay owns the input).
    void clearQueuedInput() { input_.clear(); }
    // Called for every queued input event when it is dispatched (recording replays).
    void setInputObserver(std::function<void(unsigned long frame, int kind, const Vec2& p)> obs) {
        inputObserver_ = std::move(obs);
    }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_; }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_; }

    // Ends the running scene, drops every action, timer, delegate and queued event, drains the
    // pool and resets the frame counter and geometry: a clean slate for tests.
    void reset();

private:
    static inline bool framesNeverDrawn_ = false;
    Director();
    void updateGeometry();
    void setNextScene();

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    Scheduler* scheduler_;
    ActionManager* actionManager_;
    TouchDispatcher* touchDispatcher_;
    KeypadDispatcher* keypadDispatcher_;
    Size frameSize_{720, 1280};
    Size designSize_{720, 1280};
    Size winSize_{720, 1280};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedWidth;
    float scaleX_ = 1, scaleY_ = 1;
    double interval_ = 1.0 / 60.0;
    unsigned long frames_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    struct QueuedInput {
        int kind;  // 0..3 = TouchPhase, 4 = back key
        Vec2 point;
    };
    std::deque<QueuedInput> input_;
    std::function<void(unsigned long, int, const Vec2&)> inputObserver_;
};

}  // namespace engine
