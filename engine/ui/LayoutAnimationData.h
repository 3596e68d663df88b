#pragma once
// The parsed layout animations of one layout file (see FORMAT.md).
#include <string>
#include <vector>

namespace engine {
namespace ui {

struct LayoutKeyFrame {
    int frame = 0;
    // Which values the keyframe sets (others keep the previous keyframe's value).
    enum : unsigned { X = 1, Y = 2, ScaleX = 4, ScaleY = 8, Rotation = 16, Opacity = 32, Visible = 64 };
    unsigned mask = 0;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, opacity = 255;
    bool visible = true;
    bool tween = true;
};

struct LayoutTrack {
    std::string widget;
    std::vector<LayoutKeyFrame> keyframes;  // sorted by frame
};

struct LayoutAnimationData {
    std::string name;
    int frames = 0;
    bool loop = false;
    std::vector<LayoutTrack> tracks;
};

}  // namespace ui
}  // namespace engine
