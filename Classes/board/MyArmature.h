#pragma once
// A skeletal animation with the few fields the effect pool needs to lend it out again.
#include <string>

#include "engine/armature/Armature.h"

class MyArmature : public engine::Armature {
public:
    // Null when the skeleton cannot be built. The effect pool keeps the extra reference.
    static MyArmature* create(const std::string& name);

    virtual const std::string& getKey() const { return key; }
    virtual void setKey(const std::string& k) { key = k; }
    virtual bool getIsUse() const { return isUse; }
    virtual void setIsUse(bool v) { isUse = v; }
    virtual bool getIsMapLyar() const { return isMapLyar; }
    virtual void setIsMapLyar(bool v) { isMapLyar = v; }
    virtual bool getIsRemove() const { return isRemove; }
    virtual void setIsRemove(bool v) { isRemove = v; }

private:
    std::string key;
    bool isUse = true;
    bool isMapLyar = false;
    bool isRemove = false;
};
