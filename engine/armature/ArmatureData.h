#pragma once
// The parsed content of armature description files (see FORMAT.md next to this file).
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

// A bone's pose: where its pivot sits in armature space, its scale, rotation (degrees,
// clockwise), opacity and visibility.
struct BonePose {
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float opacity = 255;
    bool visible = true;
};

struct BoneData {
    std::string name;
    std::string texture;  // asset path, may be empty
    int z = 0;
    Vec2 anchor{0.5f, 0.5f};
    bool additive = false;  // drawn with additive blending (glows, sparks)
    BonePose rest;
};

struct KeyFrameData {
    int frame = 0;
    BonePose pose;        // complete: omitted values already filled from the previous keyframe
    bool tween = true;    // interpolate towards the next keyframe
    std::string texture;  // the bone's picture from this keyframe on (carried over when omitted)
};

struct FrameEventData {
    int frame = 0;
    std::string name;
    int bone = 0;  // index into ArmatureData::bones
};

struct MovementData {
    std::string name;
    int frames = 1;
    bool loop = false;
    // Keyframes by bone index; bones without keyframes keep their rest pose.
    std::map<int, std::vector<KeyFrameData>> tracks;
    std::vector<FrameEventData> events;  // sorted by frame
};

struct ArmatureData {
    std::string name;
    std::string file;  // the description file it came from
    Rect bounds;
    std::vector<BoneData> bones;
    std::vector<MovementData> movements;

    const MovementData* findMovement(const std::string& name) const;
    int findBone(const std::string& name) const;  // -1 when unknown
};

}  // namespace engine
