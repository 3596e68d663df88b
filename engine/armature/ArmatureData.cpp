/*
 * Finds movements and bones by exact name with a linear scan; a found movement is returned as a
 * pointer into the movements vector.
 */
#include "engine/armature/ArmatureData.h"

namespace engine {

const MovementData* ArmatureData::findMovement(const std::string& n) const {
    for (const MovementData& m : movements)
        if (m.name == n) return &m;
    return nullptr;
}

int ArmatureData::findBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return (int)i;
    return -1;
}

}  // namespace engine
