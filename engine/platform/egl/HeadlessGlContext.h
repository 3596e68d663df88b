#pragma once
// An OpenGL ES 2 context with no window and no display server: EGL's surfaceless platform (on a
// machine without a GPU, Mesa's software driver). Tests and benchmarks draw with the GPU renderer
// into framebuffer objects of it.
#include <memory>

namespace engine {

class HeadlessGlContext {
public:
    // Null (with a log line) when EGL offers no surfaceless ES 2 context.
    static std::unique_ptr<HeadlessGlContext> create();
    ~HeadlessGlContext();
    bool makeCurrent();

private:
    HeadlessGlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine
