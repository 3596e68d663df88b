#pragma once
// A renderer that draws nothing: it sums up what a scene asks to draw (pictures and their
// versions, corners, colours, blending, clips) in one 64-bit number. Two frames with the same
// number look the same, so a back end can leave the screen as it is while nothing moves: a
// phone's battery and a desktop's fan are spared while the player thinks.
#include <cstdint>
#include <cstring>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class FrameSignature : public Renderer {
public:
    void drawTriangles(Texture* texture, const Vertex* vertices, int count, const BlendFunc& blend) override {
        add('T');
        add(reinterpret_cast<std::uintptr_t>(texture));
        if (texture) {
            add(texture->getVersion());
            add(texture->getPixelsWide());
            add(texture->getPixelsHigh());
        }
        add(static_cast<int>(blend.src));
        add(static_cast<int>(blend.dst));
        add(count);
        bytes(vertices, sizeof(Vertex) * static_cast<size_t>(count > 0 ? count : 0));
    }
    void beginStencil(float alphaThreshold) override {
        add('S');
        add(alphaThreshold);
    }
    void endStencil(bool inverted) override {
        add('E');
        add(inverted);
    }
    void popClip() override { add('P'); }

    std::uint64_t value() const { return hash_; }
    // Starts a new frame's sum; `seed` stands for what the scene does not draw (the clear colour,
    // the frame's size).
    void reset(std::uint64_t seed = 0) {
        hash_ = kOffset;
        add(seed);
    }

private:
    static constexpr std::uint64_t kOffset = 1469598103934665603ull, kPrime = 1099511628211ull;
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ b[i]) * kPrime;
    }
    std::uint64_t hash_ = kOffset;
};

}  // namespace engine
