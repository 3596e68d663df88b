#pragma once
#include "engine/scene/Node.h"

namespace engine {

// The root of a screen: sized to the visible area, anchored at its bottom-left corner.
class Scene : public Node {
public:
    static Scene* create();
    Scene();
};

}  // namespace engine
