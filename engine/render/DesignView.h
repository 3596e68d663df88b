#pragma once
// How the back ends lay the design canvas onto their pixels, following the Director's policy.
#include "engine/base/Types.h"
#include "engine/core/Director.h"

namespace engine {

// Design point (origin bottom-left, y up) to pixel (origin top-left, y down) for a frame of
// width x height pixels: the design width (fixed width), the design height (fixed height) or
// both (exact fit) span the frame, the visible origin at the bottom-left.
inline AffineTransform designToPixels(const Director& director, int width, int height) {
    Size design = director.getDesignResolutionSize();
    if (design.width <= 0 || design.height <= 0 || width <= 0 || height <= 0) {
        return AffineTransform::make(1, 0, 0, -1, 0, (float)height);
    }
    float sx = width / design.width, sy = height / design.height;
    switch (director.getResolutionPolicy()) {
        case ResolutionPolicy::FixedWidth:
            sy = sx;
            break;
        case ResolutionPolicy::FixedHeight:
            sx = sy;
            break;
        case ResolutionPolicy::ExactFit:
            break;
    }
    return AffineTransform::make(sx, 0, 0, -sy, 0, (float)height);
}

}  // namespace engine
