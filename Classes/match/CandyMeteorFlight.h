#pragma once
// The colour meteor that flies from a colour ball, the bottle tool or the end-of-level bonus to
// the piece it hits: a holder node carrying the meteor skeleton, and the curve it flies, which
// leaves straight from where it bends and swings out on the side away from its target.
#include <functional>
#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}

class CandyMeteorFlight {
public:
    // The meteor skeleton's tag on its holder.
    static constexpr int kMeteorTag = 999;

    // The skeleton's name, from the effects table ("LIUXING").
    static std::string skeleton();
    // A holder at `at` on `parent` (z-order `z`) carrying the meteor skeleton (z-order `meteorZ`)
    // that plays `movement`; without the skeleton's content the holder flies empty.
    static engine::Node* holder(engine::Node* parent, const engine::Vec2& at, int z,
                                const std::string& movement, int meteorZ);
    // The curve from `bend` (its first control point) to `to`.
    static engine::BezierConfig curve(const engine::Vec2& bend, const engine::Vec2& to);
    // Flies `holder` along `curve` in `seconds`: `reached` runs on arrival, `landed` a fifth of
    // the flight later. Both get the holder.
    static void fly(engine::Node* holder, float seconds, const engine::BezierConfig& curve,
                    std::function<void(engine::Node*)> reached, std::function<void(engine::Node*)> landed);
};
