#pragma once
// Back ends that turn the scene graph into pixels: a desktop window, and an off-screen surface
// that can be written as a PNG file (no display needed).
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace engine {

class Canvas;
class GlesFramebuffer;
class GlesRenderer;
class Renderer;

class RenderBackend {
public:
    virtual ~RenderBackend();
    // Size in pixels of what is drawn on.
    virtual Size pixelSize() const = 0;
    // Clears, draws the Director's running scene and shows the result.
    virtual void renderFrame() = 0;
};

enum class RendererKind { Gl, Software };

// Parses "gl" or "software"; false for anything else.
bool parseRendererKind(const std::string& name, RendererKind& out);
const char* rendererKindName(RendererKind kind);

// A desktop window (engine/platform/sdl/). The mouse is the finger (left button), Esc is the back
// key, F3 shows or hides the frame-time overlay, closing the window ends the Director. Minimising
// and restoring call the lifecycle handler; losing the focus or minimising in the middle of a drag
// cancels the touch. The window size is the Director's frame size (kept up to date on resize); the
// design canvas is laid onto it by the Director's resolution policy.
//
// Frames are drawn by the GPU renderer on an OpenGL ES 2 context with vsync (or a desktop GL
// context that runs the same ES 2 subset), or by the software renderer and shown by SDL. Asking
// for GL where no context can be made falls back to software with one log line.
class WindowBackend : public RenderBackend {
public:
    // Null (with a log line) when no window can be opened.
    static std::unique_ptr<WindowBackend> create(const std::string& title, int width, int height,
                                                 RendererKind kind = RendererKind::Gl);
    ~WindowBackend() override;
    // What draws the frames (software after a fallback).
    RendererKind rendererKind() const;
    // Draws the running scene off-screen at width x height with the window's renderer (so
    // pictures kept on the GPU show) and writes it as a PNG; false (with a log line) on failure.
    bool saveSnapshot(const std::string& path, int width, int height);
    // Turns pending window events into queued Director input; false once the window was closed.
    bool pollEvents();
    void setLifecycleHandler(std::function<void(bool foreground)> h) { lifecycle_ = std::move(h); }
    Size pixelSize() const override;
    // Draws and shows the frame, unless it would look as the one shown (and the window was not
    // resized or uncovered since).
    void renderFrame() override;
    // Frames really drawn so far.
    long drawnFrames() const;

private:
    WindowBackend() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::function<void(bool)> lifecycle_;
};

// Draws into memory with the same renderer as the window (no display needed). The surface is
// the frame: creating one sets the Director's frame size to its size.
class OffscreenBackend : public RenderBackend {
public:
    // Null (with a log line) for a size below 1 or above 16384 pixels.
    static std::unique_ptr<OffscreenBackend> create(int width, int height);
    ~OffscreenBackend() override;
    Size pixelSize() const override;
    void renderFrame() override;
    // Writes the last rendered frame; false (with a log line) on failure.
    bool savePng(const std::string& path) const;
    // RGBA of one pixel of the last frame, (0, 0) = top-left.
    Color4B pixelAt(int x, int y) const;

private:
    OffscreenBackend() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws with the GPU renderer into a framebuffer object of the current GL ES 2 context, which the
// caller makes (an EGL surfaceless context in tests and benchmarks). Like OffscreenBackend, the
// surface is the frame. Reading pixels waits for the GPU.
class GlesOffscreenBackend : public RenderBackend {
public:
    // Null (with a log line) for a bad size or when the context cannot run the renderer.
    static std::unique_ptr<GlesOffscreenBackend> create(int width, int height);
    ~GlesOffscreenBackend() override;
    Size pixelSize() const override;
    void renderFrame() override;
    // The last rendered frame, read back from the GPU.
    const Canvas& frame() const;
    bool savePng(const std::string& path) const;
    Color4B pixelAt(int x, int y) const;
    GlesRenderer& renderer();
    // Draws rows bottom-up, as on a window's framebuffer; frame() turns them back. For checking
    // that the window's orientation draws the same picture.
    void setWindowOrientation(bool on);

private:
    GlesOffscreenBackend() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
