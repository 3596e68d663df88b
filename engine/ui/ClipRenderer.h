#pragma once
// A renderer that cuts everything drawn through it to an axis-aligned rectangle of design space
// and hands the rest to another renderer (clipping panels and scroll views draw through one).
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {
namespace ui {

class ClipRenderer : public Renderer {
public:
    ClipRenderer(Renderer& inner, const Rect& clip) : inner_(inner), clip_(clip) {}
    void drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) override;

private:
    Renderer& inner_;
    Rect clip_;
    std::vector<Vertex> out_;
};

}  // namespace ui
}  // namespace engine
