/*
 * Turns elapsed frames into a playhead position, bone poses and call-backs for one armature.
 * advance() either counts a step for later or hands it to step(), which moves frame_, marks the
 * pose stale through poseMoved() and reports events, wrapping at the end of a looping movement.
 * Poses depend only on the rest pose, movement_ and frame_, so applying them late gives the same
 * picture. play() and stop() bump playSerial_; step() and fireEvents() compare it after a
 * call-back to learn that the movement they were running has been replaced or stopped.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace engine {

namespace {
// Slack for comparing the playhead with whole frames: summed fractions may give 29.99999 where 30
// is meant.
constexpr double kEps = 1e-4;

void applyBonePose(Bone* bone, const BonePose& p, const Rect& bounds) {
    // Poses are in armature space (origin at the armature's pivot); bones live in content space.
    bone->setPosition(p.x - bounds.origin.x, p.y - bounds.origin.y);
    bone->setScaleX(p.scaleX);
    bone->setScaleY(p.scaleY);
    bone->setRotation(p.rotation);
    // Clamped before the cast, since a value outside 0..255 would wrap in a uint8_t; 127.5 rounds
    // to 128.
    bone->setOpacity((uint8_t)std::lround(p.opacity < 0 ? 0 : p.opacity > 255 ? 255 : p.opacity));
    bone->setVisible(p.visible);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

bool ArmatureAnimation::play(const std::string& movementName, int loop) {
    const ArmatureData* data = armature_->getArmatureData();
    const MovementData* m = data ? data->findMovement(movementName) : nullptr;
    if (!m) {
        log("Armature '%s' has no movement '%s'", armature_->getArmatureName().c_str(), movementName.c_str());
        return false;
    }
    // A new movement starts from its first frame: steps of the old one not yet run change nothing.
    deferredSteps_ = 0;
    // Points into the description that the armature holds by shared_ptr, so it stays valid when
    // the manager replaces or clears that entry.
    movement_ = m;
    movementName_ = m->name;
    loop_ = loop < 0 ? m->loop : loop > 0;
    frame_ = 0;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    includeStart_ = true;
    // Inside a late step this is the running epoch, which makes advance() skip the movement until
    // the next one. Outside it is 0, and epochs count from 1.
    playEpoch_ = Armature::currentEpoch();
    ++playSerial_;
    // Bones the new movement has no track for would otherwise keep the pose the old movement left
    // them in.
    restPending_ = true;
    poseMoved();
    Armature::ensureLateStep();
    return true;
}

// Counted steps run first, so the playhead freezes where it really is. The new serial also ends a
// step() that is waiting on the call-back that called this.
void ArmatureAnimation::stop() {
    catchUp();
    playing_ = false;
    ++playSerial_;
}

int ArmatureAnimation::getCurrentFrameIndex() const {
    catchUp();
    return (int)std::floor(frame_ + kEps);
}

void ArmatureAnimation::poseMoved() {
    posePending_ = true;
    if (!Director::framesNeverDrawn()) applyPending();
}

void ArmatureAnimation::applyPending() {
    // Copied before the flags are cleared. The rest pose goes on first and the tracks over it, as
    // applyPose() touches only bones with a track.
    const bool rest = restPending_;
    restPending_ = posePending_ = false;
    if (rest) applyRestPose();
    applyPose();
}

void ArmatureAnimation::applyRestPose() {
    catchUp();
    restPending_ = posePending_ = false;
    const ArmatureData* data = armature_->getArmatureData();
    if (!data) return;
    const auto& bones = armature_->bones_;
    for (size_t i = 0; i < bones.size() && i < data->bones.size(); ++i) {
        applyBonePose(bones[i], data->bones[i].rest, data->bounds);
        bones[i]->setDisplayTexture(data->bones[i].texture);
    }
}

void ArmatureAnimation::applyPose() {
    const ArmatureData* data = armature_->getArmatureData();
    if (!data || !movement_) return;
    const auto& bones = armature_->bones_;
    const double t = frame_;
    for (const auto& track : movement_->tracks) {
        if (track.first >= (int)bones.size()) continue;
        const std::vector<KeyFrameData>& keys = track.second;
        Bone* bone = bones[track.first];
        // Finds the last keyframe at or before t: with keys at 0, 10 and 20, t = 12 gives the one
        // at 10. Before the first keyframe, the first one holds. Keys sharing a frame resolve to
        // the last of them. The parser stores no empty track, so keys[i] exists.
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].frame <= t + kEps) ++i;
        const KeyFrameData& k = keys[i];
        BonePose pose = k.pose;
        // The next keyframe lies beyond t and this one before it, so the divisor is above zero.
        // Keys at 10 (x 0) and 20 (x 50) with t = 15 give u = 0.5 and x = 25. Visibility and
        // texture are not blended; they switch at the keyframe.
        if (t > k.frame && i + 1 < keys.size() && k.tween) {
            const KeyFrameData& n = keys[i + 1];
            float u = (float)((t - k.frame) / (double)(n.frame - k.frame));
            pose.x = lerp(k.pose.x, n.pose.x, u);
            pose.y = lerp(k.pose.y, n.pose.y, u);
            pose.scaleX = lerp(k.pose.scaleX, n.pose.scaleX, u);
            pose.scaleY = lerp(k.pose.scaleY, n.pose.scaleY, u);
            pose.rotation = lerp(k.pose.rotation, n.pose.rotation, u);
            pose.opacity = lerp(k.pose.opacity, n.pose.opacity, u);
        }
        applyBonePose(bone, pose, data->bounds);
        bone->setDisplayTexture(k.texture);
    }
}

bool ArmatureAnimation::fireEvents(double from, double to, bool includeFrom, unsigned long serial) {
    if (!frameCallback_) return true;
    const MovementData* m = movement_;
    // The same for each event of this call, so it can be later than the event's own frame after a
    // long step.
    const int current = (int)std::floor(to + kEps);
    for (const FrameEventData& ev : m->events) {
        bool after = includeFrom ? ev.frame >= from - kEps : ev.frame > from + kEps;
        if (!after) continue;
        if (ev.frame > to + kEps) break;
        if (!frameCallback_) return true;  // an earlier call-back may have removed it
        // Copy: the call-back may replace itself.
        FrameCallback cb = frameCallback_;
        syncPose();
        cb(armature_->getBone(ev.bone), ev.name, ev.frame, current);
        // The call-back may have started another movement and reset frame_; going on would report
        // events of the old one.
        if (playSerial_ != serial || movement_ != m || !armature_->isRunning()) return false;
    }
    return true;
}

// A movement that plays once is not deferred because isPlaying() and isComplete() do not catch up,
// so its end has to be recorded on time.
bool ArmatureAnimation::mayDefer() const {
    return loop_ && !movementCallback_ && (!frameCallback_ || movement_->events.empty()) &&
           Director::framesNeverDrawn();
}

void ArmatureAnimation::runDeferred() {
    const unsigned long n = deferredSteps_;
    // Cleared before the loop so that a catchUp() reached from step() does not run the same steps
    // again. They run one at a time because a single multiplied jump could round differently.
    deferredSteps_ = 0;
    for (unsigned long i = 0; i < n; ++i) step(deferredFrames_);
}

void ArmatureAnimation::advance(double frames, unsigned long epoch) {
    if (!playing_ || paused_ || !movement_ || playEpoch_ == epoch) return;
    if (mayDefer()) {
        // All counted steps share one length, so a change of frame time or speed scale first runs
        // those counted so far.
        if (deferredSteps_ && frames != deferredFrames_) runDeferred();
        deferredFrames_ = frames;
        ++deferredSteps_;
        return;
    }
    catchUp();
    step(frames);
}

void ArmatureAnimation::step(double frames) {
    const unsigned long serial = playSerial_;
    const double length = movement_->frames;
    double from = frame_;
    double to = frame_ + frames;
    // Each turn handles the part of the step up to the movement's end (one turn per loop).
    for (int turn = 0; turn < 100000; ++turn) {
        // With length 10, a step of 3 from frame 9 first stops at 10 and fires (9, 10], then goes
        // on with to = 2 and fires [0, 2]. Landing exactly on 10 leaves to = 0, so a further turn
        // rewinds a looping movement to frame 0 within the same step.
        const bool reachesEnd = to >= length - kEps;
        const double end = reachesEnd ? length : to;
        frame_ = end;
        poseMoved();
        const bool fromStart = includeStart_;
        includeStart_ = false;
        if (!fireEvents(from, end, fromStart, serial)) return;
        if (!reachesEnd) return;
        // Copied because a play() in the call-back overwrites movementName_.
        const std::string name = movementName_;
        if (!loop_) {
            // Set before the call-back, so that it sees the finished state and a play() inside it
            // is not undone afterwards.
            playing_ = false;
            complete_ = true;
            if (movementCallback_) {
                MovementCallback cb = movementCallback_;
                syncPose();
                cb(armature_, MovementEventType::Complete, name);
            }
            return;
        }
        if (movementCallback_) {
            MovementCallback cb = movementCallback_;
            syncPose();
            cb(armature_, MovementEventType::LoopComplete, name);
            if (playSerial_ != serial || !playing_ || !armature_->isRunning()) return;
        }
        to -= length;
        // The end counts as reached slightly early, so the remainder can be a tiny negative
        // number.
        if (to < kEps) to = 0;
        from = 0;
        includeStart_ = true;
    }
}

}  // namespace engine
