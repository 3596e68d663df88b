#pragma once
// The design screen, 720 x 1280: the shape the game is laid out for. Every duration the rules wait
// on is measured on it, so one seed and one set of touches play alike on any screen shape; what is
// drawn may follow the visible size.
#include "engine/base/Types.h"
#include "engine/core/Director.h"

namespace CandyDesignScreen {
constexpr float kWidth = 720, kHeight = 1280;

inline engine::Size size() {
    return engine::Size(kWidth, kHeight);
}

// Whether the visible area is the design screen: there, design and visible points are one.
inline bool isVisible() {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    return v.width == kWidth && v.height == kHeight;
}
}  // namespace CandyDesignScreen
