#pragma once
// Armature: a node that draws one armature of a loaded description file, its bones as sprite
// children, and plays its movements through getAnimation().
//
// Content size and anchor come from the armature's declared bounds: the armature origin sits at
// the node's position. Every armature that exists is in a registry; the Scheduler's late step
// advances the registered ones (see ArmatureAnimation.h) and keeps each one alive during its own
// step, so call-backs may remove it from the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/scene/Node.h"

namespace engine {

class Bone;

class Armature : public Node {
public:
    // Null (with a log line) when no loaded description file declares `name`.
    static Armature* create(const std::string& name);
    ~Armature() override;

    ArmatureAnimation* getAnimation() { return &animation_; }
    const ArmatureAnimation* getAnimation() const { return &animation_; }
    const std::string& getArmatureName() const { return data_ ? data_->name : empty_; }
    const ArmatureData* getArmatureData() const { return data_.get(); }

    // Bones in the pose of the playhead (see ArmatureAnimation::syncPose).
    Bone* getBone(const std::string& boneName) const;
    Bone* getBone(int index) const;
    const std::vector<Bone*>& getBones() const {
        syncPose();
        return bones_;
    }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) override;

    // The number of armatures alive (for tests and diagnostics).
    static size_t liveCount();

protected:
    Armature();
    // Builds the bones of `name`; false when the armature is unknown. Subclasses with their own
    // create() call this.
    bool init(const std::string& name);

private:
    friend class ArmatureAnimation;
    static void lateStep(float dt);
    static void ensureLateStep();
    static unsigned long currentEpoch();
    void syncPose() const { const_cast<ArmatureAnimation&>(animation_).syncPose(); }

    std::shared_ptr<const ArmatureData> data_;
    std::vector<Bone*> bones_;  // children, kept in bone index order
    ArmatureAnimation animation_;
    static const std::string empty_;
};

}  // namespace engine
