#pragma once
// Hands everything to another renderer and counts the draws on the way (what a scene asks of a
// back end per frame, whatever the back end makes of it).
#include "engine/render/Renderer.h"

namespace engine {

class CountingRenderer : public Renderer {
public:
    explicit CountingRenderer(Renderer& inner) : inner_(inner) {}
    void drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) override {
        ++draws;
        triangles += count / 3;
        inner_.drawTriangles(texture, vertices, count, blend);
    }
    void beginStencil(float alphaThreshold) override {
        ++clips;
        inner_.beginStencil(alphaThreshold);
    }
    void endStencil(bool inverted) override { inner_.endStencil(inverted); }
    void popClip() override { inner_.popClip(); }

    int draws = 0, triangles = 0, clips = 0;

private:
    Renderer& inner_;
};

}  // namespace engine
