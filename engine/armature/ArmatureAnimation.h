#pragma once
// The playhead of one armature: plays movements by name and reports movement and frame events.
//
// Timing (see FORMAT.md): 60 frames of animation per second at speed scale 1. Every live armature
// is advanced once per frame step in the Scheduler's late step (after actions, updates and
// timers). A movement first advances in the next late step that begins after play(): one played
// from input, actions or timers of step N moves in step N; one played from a movement or frame
// event call-back (inside the late step) first moves in step N + 1. Armatures that are not in the
// running scene, or whose node is paused, do not advance.
#include <functional>
#include <string>

namespace engine {

class Armature;
class Bone;
struct MovementData;

enum class MovementEventType { Complete, LoopComplete };

class ArmatureAnimation {
public:
    using MovementCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementID)>;
    using FrameCallback = std::function<void(Bone* bone, const std::string& eventName, int originFrameIndex,
                                             int currentFrameIndex)>;

    explicit ArmatureAnimation(Armature* owner) : armature_(owner) {}

    // Plays the movement from its first frame (restarting it when it is the current one).
    // loop: -1 uses the movement's own loop flag, 0 plays once, 1 loops. False (with a log line)
    // when the armature has no such movement; the current movement then goes on.
    bool play(const std::string& movementName, int loop = -1);
    // Stops the playhead where it is; no event is reported.
    void stop();
    void pause() {
        catchUp();
        paused_ = true;
    }
    void resume() {
        catchUp();
        paused_ = false;
    }

    bool isPlaying() const { return playing_ && !paused_; }
    // True once a non-looping movement has reached its end (until the next play).
    bool isComplete() const { return complete_; }
    const std::string& getCurrentMovementID() const { return movementName_; }
    // Whole frames since the movement started (within the current loop).
    int getCurrentFrameIndex() const;
    float getCurrentFrame() const {
        catchUp();
        return (float)frame_;
    }

    void setSpeedScale(float s) { speedScale_ = s < 0 ? 0 : s; }
    float getSpeedScale() const { return speedScale_; }

    void setMovementEventCallFunc(MovementCallback cb) {
        catchUp();
        movementCallback_ = std::move(cb);
    }
    void setFrameEventCallFunc(FrameCallback cb) {
        catchUp();
        frameCallback_ = std::move(cb);
    }

    // One late step of `frames` animation frames (already scaled by the frame time); called by
    // the armature registry, not by game code.
    void advance(double frames, unsigned long epoch);

    // Puts every bone into its rest pose.
    void applyRestPose();

    // In a process whose frames are never drawn (Director::framesNeverDrawn), bones take the pose
    // of the playhead only when someone looks at them (bone access, call-backs, drawing), not at
    // every step: clocks advance and events fire without computing poses, and bones seen are
    // exactly as if posed at every step. Elsewhere every step poses (a Bone* kept by a caller is
    // read directly).
    void syncPose() {
        catchUp();
        if (restPending_ || posePending_) applyPending();
    }

private:
    // In a process never drawn, the steps of a looping movement that nobody hears (no event or
    // movement call-back) are counted and run only when someone asks for the playhead, with the
    // very same arithmetic: most pieces idle in such a loop all their life.
    bool mayDefer() const;
    void catchUp() const {
        if (deferredSteps_) const_cast<ArmatureAnimation*>(this)->runDeferred();
    }
    void runDeferred();
    void step(double frames);
    void poseMoved();
    void applyPending();
    void applyPose();
    // Fires the events in (from, to] (or [from, to] when includeFrom); false when a call-back
    // changed the movement or took the armature out of the scene.
    bool fireEvents(double from, double to, bool includeFrom, unsigned long serial);
    Armature* armature_;
    const MovementData* movement_ = nullptr;
    std::string movementName_;
    double frame_ = 0;
    float speedScale_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool includeStart_ = true;         // events at the start frame fire on the next advance
    bool restPending_ = false;         // play() asked for the rest pose, not yet applied
    bool posePending_ = false;         // the playhead moved since the bones were posed
    unsigned long deferredSteps_ = 0;  // steps of `deferredFrames_` frames not yet run
    double deferredFrames_ = 0;
    unsigned long playEpoch_ = 0;   // the late step during which play() was called (0: outside one)
    unsigned long playSerial_ = 0;  // bumped by every play/stop, to notice changes in call-backs
    MovementCallback movementCallback_;
    FrameCallback frameCallback_;
};

}  // namespace engine
