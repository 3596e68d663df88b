#pragma once
// How a triangle samples its picture: one rule for every renderer, so that their pictures agree.
// One texel per pixel, unrotated, samples the texel under each pixel unfiltered; anything else is
// filtered bilinearly, clamped to the texel centres of the triangle's own picture rectangle, so a
// piece of an atlas never takes in its neighbours.
#include <algorithm>
#include <cmath>

namespace engine {
namespace sampling {

// How a value interpolated over a triangle changes per pixel in x and in y, from its values at the
// corners (px, py in pixels; area2 twice the triangle's signed area, not 0).
struct Slope {
    float dx = 0, dy = 0;
};
inline Slope slopeOf(const float px[3], const float py[3], const float f[3], float area2) {
    const float d1 = f[1] - f[0], d2 = f[2] - f[0];
    return {(d1 * (py[2] - py[0]) - d2 * (py[1] - py[0])) / area2,
            (d2 * (px[1] - px[0]) - d1 * (px[2] - px[0])) / area2};
}

// Texel coordinates with these slopes step one texel a pixel along the axes: sampled exactly.
inline bool isExact(const Slope& u, const Slope& v) {
    const float eps = 1e-3f;
    return std::fabs(std::fabs(u.dx) - 1) < eps && std::fabs(u.dy) < eps && std::fabs(v.dx) < eps &&
           std::fabs(std::fabs(v.dy) - 1) < eps;
}

// Where filtered sampling is clamped along one axis, from the corners' texel coordinates: the
// centres of the first and last texel spanned, or the middle of a span narrower than a texel.
inline void clampRange(const float f[3], float& lo, float& hi) {
    float a = std::min({f[0], f[1], f[2]}), b = std::max({f[0], f[1], f[2]});
    if (b - a < 1) {
        a = b = (a + b) / 2;
    } else {
        a += 0.5f;
        b -= 0.5f;
    }
    lo = a;
    hi = b;
}

}  // namespace sampling
}  // namespace engine
