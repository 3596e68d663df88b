#include "engine/armature/Armature.h"

#include <algorithm>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

namespace {
// Every armature alive, in order of creation: the late step advances them in this order.
// Never destroyed, so armatures freed during program teardown can still leave it.
std::vector<Armature*>& registry() {
    static auto* r = new std::vector<Armature*>();
    return *r;
}
// Counts late steps. A movement started inside a late step (from a call-back) first advances in
// the next one; one started anywhere else advances in the next late step to come.
unsigned long g_epoch = 1;
bool g_inLateStep = false;
const char* kLateStepKey = "engine.armature";
}  // namespace

const std::string Armature::empty_;

Armature* Armature::create(const std::string& name) {
    Armature* a = new Armature();
    if (!a->init(name)) {
        a->release();
        return nullptr;
    }
    a->autorelease();
    return a;
}

Armature::Armature() : animation_(this) {
    // Tinting an armature tints its bones.
    setCascadeColorEnabled(true);
    registry().push_back(this);
}

Armature::~Armature() {
    auto& r = registry();
    auto it = std::find(r.begin(), r.end(), this);
    if (it != r.end()) r.erase(it);
}

bool Armature::init(const std::string& name) {
    data_ = ArmatureDataManager::getInstance()->share(name);
    if (!data_) {
        log("Armature '%s' is not declared by any loaded armature file", name.c_str());
        return false;
    }
    const Rect& b = data_->bounds;
    setContentSize(b.size);
    setAnchorPoint(Vec2(b.size.width > 0 ? -b.origin.x / b.size.width : 0,
                        b.size.height > 0 ? -b.origin.y / b.size.height : 0));
    for (const BoneData& bd : data_->bones) {
        Bone* bone = Bone::create(bd.name);
        bone->setAnchorPoint(bd.anchor);
        if (bd.additive) bone->setBlendFunc(BlendFunc::additive());
        bone->setDisplayTexture(bd.texture);
        addChild(bone, bd.z);
        bones_.push_back(bone);
    }
    animation_.applyRestPose();
    ensureLateStep();
    return true;
}

Bone* Armature::getBone(const std::string& boneName) const {
    syncPose();
    for (Bone* b : bones_)
        if (b->getBoneName() == boneName) return b;
    return nullptr;
}

Bone* Armature::getBone(int index) const {
    syncPose();
    return index >= 0 && index < (int)bones_.size() ? bones_[index] : nullptr;
}

void Armature::visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) {
    syncPose();
    Node::visit(renderer, parentToWorld, parent);
}

size_t Armature::liveCount() {
    return registry().size();
}

unsigned long Armature::currentEpoch() {
    return g_inLateStep ? g_epoch : 0;
}

void Armature::ensureLateStep() {
    // Director::reset() drops every late step, so registration is renewed on use.
    Director::getInstance()->getScheduler()->addLateStep(kLateStepKey, &Armature::lateStep);
}

void Armature::lateStep(float dt) {
    const unsigned long epoch = g_epoch;
    const double frames = (double)dt * 60.0;
    // A snapshot that keeps each armature alive through its own step: call-backs may remove or
    // release armatures; ones created during the step wait for the next.
    std::vector<RefPtr<Armature>> now;
    now.reserve(registry().size());
    for (Armature* a : registry())
        if (a->animation_.isPlaying() && a->isRunning()) now.emplace_back(a);
    g_inLateStep = true;
    for (RefPtr<Armature>& a : now) {
        if (!a->isRunning() || a->isPaused()) continue;
        a->animation_.advance(frames * a->animation_.getSpeedScale(), epoch);
    }
    g_inLateStep = false;
    ++g_epoch;
}

}  // namespace engine
