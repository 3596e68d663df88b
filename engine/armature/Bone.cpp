/*
 * Creates bones owned by the autorelease pool and swaps the picture a bone shows, giving a bone
 * without a picture no texture and zero size.
 */
#include "engine/armature/Bone.h"

#include <set>

#include "engine/armature/Armature.h"
#include "engine/render/Texture.h"

namespace engine {

Bone* Bone::create(const std::string& name) {
    Bone* b = new Bone(name);
    b->autorelease();
    return b;
}

Armature* Bone::getArmature() const {
    return dynamic_cast<Armature*>(getParent());
}

void Bone::setDisplayTexture(const std::string& path) {
    // The flag lets a first call with an empty path through, although that path already equals the
    // initial texturePath_.
    if (textureTried_ && path == texturePath_) return;
    textureTried_ = true;
    texturePath_ = path;
    // A pooled effect builds many copies of one armature: report a missing picture once.
    static std::set<std::string> missing;
    Texture* tex = nullptr;
    if (!path.empty() && !missing.count(path)) {
        tex = TextureCache::getInstance()->addImage(path);
        if (!tex) missing.insert(path);
    }
    if (tex) {
        setTexture(tex);
    } else {
        setTexture(static_cast<Texture*>(nullptr));
        setContentSize(Size());
    }
}

}  // namespace engine
