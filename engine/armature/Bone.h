#pragma once
// One bone of an armature: a sprite child of the armature node showing the bone's picture in the
// pose the current movement gives it.
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {

class Armature;

class Bone : public Sprite {
public:
    static Bone* create(const std::string& name);
    const std::string& getBoneName() const { return boneName_; }
    // The armature this bone belongs to (null once detached).
    Armature* getArmature() const;
    // Changes the picture (kept when the path is unchanged); a missing picture leaves the
    // bone empty with a log line.
    void setDisplayTexture(const std::string& path);
    const std::string& getDisplayTexture() const { return texturePath_; }

protected:
    explicit Bone(const std::string& name) : boneName_(name) {}
    std::string boneName_;
    std::string texturePath_;
    bool textureTried_ = false;
};

}  // namespace engine
