/*
 * Opens an SDL window, turns its events into Director input and draws the running scene into it,
 * through OpenGL or, when that fails or is not asked for, through a CPU canvas streamed to a
 * texture. create() builds the shared Impl state, and a non-null gpu there selects the path
 * everywhere else. A main loop alternates pollEvents(), which queues touches and keys and keeps
 * the window's shape, with renderFrame(), which first runs the scene through a signature and draws
 * only when the picture would differ. Sizes come in two units: window units for input and layout,
 * pixels for drawing.
 */
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Canvas.h"
#include "engine/render/CountingRenderer.h"
#include "engine/render/DesignView.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/PictureTargets.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace engine {

// Owns the SDL and GL handles of one window. Either gl and gpu are set, or sdl, frame and canvas
// are in use; a failed GL attempt is fully undone before the software path starts.
struct WindowBackend::Impl {
    SDL_Window* window = nullptr;
    // GPU path.
    SDL_GLContext gl = nullptr;
    std::unique_ptr<GlesRenderer> gpu;
    // Software path: the frame drawn on the CPU, streamed to an SDL texture.
    SDL_Renderer* sdl = nullptr;
    // Null until fitOutput() first succeeds on the software path, and again after a failed
    // re-creation, which makes the next call retry.
    SDL_Texture* frame = nullptr;
    Canvas canvas;
    SoftwareRenderer renderer;

    // Output size in pixels as fitOutput() last measured it; lastW and lastH below are in window
    // units instead.
    int frameW = 0, frameH = 0;
    // True between a queued Began and its Ended or Cancelled, so each touch that starts is
    // finished at most once and stray button-ups are dropped.
    bool mouseDown = false;
    Vec2 lastTouch;  // design point of the last touch event
    bool minimized = false;
    bool closed = false;
    FrameOverlay overlay;
    // The screens lay themselves out once for the visible size, so the window keeps the shape
    // it was opened with: a resize follows the side the user dragged most.
    float aspect = 0;
    // Size accepted at the previous resize, the base against which keepShape() measures which side
    // was dragged.
    int lastW = 0, lastH = 0;
    // What the window shows: a frame that would look the same is not drawn again (the window
    // sits still while the player thinks). A size change or an uncovered window draws anew.
    FrameSignature signature;
    // Signature value of the last frame drawn, compared with the new one in renderFrame().
    uint64_t shown = 0;
    // Starts true so that the first frame is drawn whatever its signature is.
    bool mustDraw = true;
    long drawnFrames = 0;

    // The size that keeps the window's shape; equal to (w, h) when it already has it.
    void keepShape(int& w, int& h) const {
        if (aspect <= 0 || w <= 0 || h <= 0) return;
        // One unit of slack absorbs rounding, so a size that already fits is not corrected over
        // and over.
        if (std::abs(w - (int)std::lround(h * aspect)) <= 1) return;
        // Relative change of each side. With aspect 1.5 and a last size of 600 x 400, a drag to
        // 900 x 420 gives dw 0.5 and dh 0.05, so the width wins and the height becomes 600.
        const float dw = lastW > 0 ? std::abs(w - lastW) / (float)lastW : 0;
        const float dh = lastH > 0 ? std::abs(h - lastH) / (float)lastH : 0;
        if (dw >= dh)
            h = std::max(1, (int)std::lround(w / aspect));
        else
            w = std::max(1, (int)std::lround(h * aspect));
        // Never taller or wider than the screen the window is on.
        SDL_Rect usable;
        const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
        if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 &&
            usable.h > 0) {
            // The smaller ratio makes both sides fit. A 900 x 600 window on a usable area of 900 x
            // 300 gives 0.5, hence 450 x 300.
            const float fit = std::min(1.0f, std::min(usable.w / (float)w, usable.h / (float)h));
            if (fit < 1.0f) {
                // The height is cut down, not rounded, and the width is then derived from it, so
                // the pair keeps the aspect after shrinking.
                h = std::max(1, (int)(h * fit));
                w = std::max(1, (int)std::lround(h * aspect));
            }
        }
    }

    // Moves the window back inside the usable area of its screen when a resize left part of it
    // outside (a window made wider near the right edge).
    void keepOnScreen(int w, int h) const {
        SDL_Rect usable;
        const int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 ||
            usable.h <= 0)
            return;
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        // The outer max decides when the window is wider than the area: its left edge stays
        // visible. In an area from 0 to 1000, a 400 wide window at 700 moves to 600, while a 1200
        // wide one goes to 0.
        const int nx = std::max(usable.x, std::min(x, usable.x + usable.w - w));
        const int ny = std::max(usable.y, std::min(y, usable.y + usable.h - h));
        if (nx != x || ny != y) SDL_SetWindowPosition(window, nx, ny);
    }

    // Releases in reverse order of dependence. The GPU renderer goes first, with its context
    // current, because GL objects can only be deleted through a current context; the texture goes
    // before its renderer, and both before the window. The last call balances the
    // SDL_InitSubSystem in create().
    ~Impl() {
        if (gpu) {
            SDL_GL_MakeCurrent(window, gl);
            gpu.reset();
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (frame) SDL_DestroyTexture(frame);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Keeps the canvas and the streamed texture at the window's pixel size.
    bool fitOutput() {
        // Returns false when there is no area to draw on or no texture, and callers then skip
        // drawing. The GPU path needs the size alone, as the window's framebuffer follows the
        // window by itself.
        int w = 0, h = 0;
        if (gpu) {
            SDL_GL_GetDrawableSize(window, &w, &h);
            if (w <= 0 || h <= 0) return false;
            frameW = w;
            frameH = h;
            return true;
        }
        if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        // Same size as before: keep the texture and canvas instead of rebuilding them each frame.
        if (frame && w == frameW && h == frameH) return true;
        if (frame) SDL_DestroyTexture(frame);
        // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, so canvas rows can
        // be uploaded without conversion.
        frame = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!frame) {
            log("window: cannot create the frame texture (%s)", SDL_GetError());
            return false;
        }
        frameW = w;
        frameH = h;
        canvas.resize(w, h);
        renderer.setTarget(&canvas);
        return true;
    }
    // An ES 2 context, else a desktop one (which runs the same subset); the GPU renderer on it.
    // Empty string when it worked, else why not.
    std::string openGl(const std::string& title, int width, int height) {
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL;
        std::string why;
        // Attempt 0 asks for ES 2, attempt 1 for the platform's default profile. The window is
        // made anew each time because SDL reads the GL attributes when it creates the window.
        for (int attempt = 0; attempt < 2 && !gpu; ++attempt) {
            // Clears the ES request of the first attempt; otherwise the second would ask for the
            // same profile again.
            SDL_GL_ResetAttributes();
            if (attempt == 0) {
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            }
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, flags);
            if (!window) {
                why = SDL_GetError();
                break;  // no GL window at all: a second profile will not help
            }
            gl = SDL_GL_CreateContext(window);
            if (gl) {
                // Vsync where the driver offers it (adaptive first).
                if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
                gpu = GlesRenderer::create();
                if (!gpu) why = "the context cannot run the renderer";
                // Render textures made from now on draw on the GPU too.
                else
                    PictureTargets::setCurrent(gpu.get());
            } else {
                why = SDL_GetError();
            }
            // Leaves window and gl null after a failure, so the next attempt or the software path
            // in create() starts afresh without leaking a window.
            if (!gpu) {
                if (gl) SDL_GL_DeleteContext(gl);
                gl = nullptr;
                SDL_DestroyWindow(window);
                window = nullptr;
            }
        }
        SDL_GL_ResetAttributes();
        // An empty string means success to the caller, so a failure without an SDL message still
        // needs some text.
        return gpu ? std::string() : (why.empty() ? std::string("unknown reason") : why);
    }
};

// Returns null, after logging in most cases, when no window can be drawn on. A failing GL setup is
// not an error: it falls through to the software path. On success the Director already knows the
// window's size.
std::unique_ptr<WindowBackend> WindowBackend::create(const std::string& title, int width, int height,
                                                     RendererKind kind) {
    if (width <= 0 || height <= 0) {
        log("window: bad size %d x %d", width, height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("window: no video (%s)", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that open invisible windows; a program that
    // then runs for ever with nothing on screen is worse than a clear error. Asking for such a
    // driver on purpose (SDL_VIDEODRIVER, as the tests do) still works.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && *asked)) {
        log("window: no display to open a window on (only SDL's \"%s\" video driver is available)", driver);
        // No Impl exists yet to do this in its destructor, so the early exit shuts video down
        // itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A shape larger than the screen opens smaller, in the same shape.
    const int askedW = width, askedH = height;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        // One factor for both sides keeps the shape: 1000 x 2000 on a usable area of 1920 x 1000
        // gives min(1.92, 0.5), so it opens at 500 x 1000.
        const double k = std::min((double)usable.w / width, (double)usable.h / height);
        width = std::max(1, (int)(width * k));
        height = std::max(1, (int)(height * k));
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    // From here on the destructor of Impl cleans up, video subsystem included, so the later
    // failures can simply return null.
    b->impl_ = std::make_unique<Impl>();
    Impl& m = *b->impl_;
    if (kind == RendererKind::Gl) {
        const std::string why = m.openGl(title, width, height);
        if (!why.empty())
            log("window: no OpenGL ES 2 context (%s), drawing with the software renderer", why.c_str());
    }
    if (!m.gpu) {
        m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!m.window) {
            log("window: cannot open a window (%s)", SDL_GetError());
            return nullptr;
        }
        m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // No accelerated renderer: SDL's own software one can still show the streamed texture.
        if (!m.sdl) m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
        if (!m.sdl) {
            log("window: cannot create a renderer (%s)", SDL_GetError());
            return nullptr;
        }
    }
    if (!m.fitOutput()) return nullptr;
    int w = width, h = height;
    // The window system may grant another size than the one requested, so the real one is read
    // back.
    SDL_GetWindowSize(m.window, &w, &h);
    // Taken from the size asked for, not the shrunken one, whose sides were cut to whole numbers
    // and may be slightly off shape.
    m.aspect = (float)askedW / (float)askedH;
    m.lastW = w;
    m.lastH = h;
    // Window units, the same as mouse positions, so convertToGL() can map clicks; designToPixels()
    // is given the pixel size separately.
    Director::getInstance()->setFrameSize((float)w, (float)h);
    return b;
}

// Defined here because destroying the impl_ pointer needs the complete Impl type.
WindowBackend::~WindowBackend() = default;

long WindowBackend::drawnFrames() const {
    return impl_->drawnFrames;
}

RendererKind WindowBackend::rendererKind() const {
    return impl_->gpu ? RendererKind::Gl : RendererKind::Software;
}

// Draws the current scene off screen at any requested size and writes it as a PNG. It bypasses the
// signature and the overlay, and does not count as a drawn frame. Returns false when the
// framebuffer cannot be made or the file cannot be saved.
bool WindowBackend::saveSnapshot(const std::string& path, int width, int height) {
    Impl& m = *impl_;
    Director* d = Director::getInstance();
    Color4B clear = d->getClearColor();
    clear.a = 255;
    const AffineTransform view = designToPixels(*d, width, height);
    if (!m.gpu) {
        Canvas canvas(width, height);
        m.renderer.setTarget(&canvas);
        m.renderer.setViewTransform(view);
        canvas.clear(clear);
        d->drawScene(m.renderer);
        m.renderer.flush();
        // The local canvas dies on return, so the renderer must not keep pointing at it.
        m.renderer.setTarget(&m.canvas);
        return canvas.savePng(path);
    }
    SDL_GL_MakeCurrent(m.window, m.gl);
    auto target = GlesFramebuffer::create(width, height);
    if (!target) return false;
    target->bind();
    m.gpu->beginFrame(width, height, view, clear, false);
    d->drawScene(*m.gpu);
    m.gpu->flush();
    // Must be read while the target is still bound and after the flush, when the queued draws have
    // been issued.
    const std::vector<uint8_t> px = target->readPixels();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Canvas canvas(width, height);
    // Source rows are tightly packed at four bytes a pixel; row y goes to canvas row y without
    // flipping.
    for (int y = 0; y < height; ++y)
        std::memcpy(canvas.row(y), px.data() + (size_t)y * width * 4, (size_t)width * 4);
    return canvas.savePng(path);
}

Size WindowBackend::pixelSize() const {
    return Size((float)impl_->frameW, (float)impl_->frameH);
}

// Drains the event queue without waiting. Touches and the back key are queued on the Director,
// while lifecycle_ is called straight from here. Returns false once the window has been closed.
bool WindowBackend::pollEvents() {
    Director* d = Director::getInstance();
    Impl& m = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m.closed = true;
                d->end();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        m.closed = true;
                        d->end();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        m.mustDraw = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        m.mustDraw = true;
                        int w = e.window.data1, h = e.window.data2;
                        // May change w and h. SDL reports sizes set by the program with this same
                        // event, so a corrected size comes through here again.
                        m.keepShape(w, h);
                        if (w != e.window.data1 || h != e.window.data2) SDL_SetWindowSize(m.window, w, h);
                        m.keepOnScreen(w, h);
                        // Updated only after keepShape(), which needs the previous size to tell
                        // which side moved.
                        m.lastW = w;
                        m.lastH = h;
                        d->setFrameSize((float)w, (float)h);
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A drag cut off by another window never gets its button-up.
                        if (m.mouseDown) {
                            m.mouseDown = false;
                            // The event carries no position, so the cancel uses the last known
                            // point. With mouseDown cleared, a late button-up is ignored.
                            d->queueTouch(TouchPhase::Cancelled, m.lastTouch);
                        }
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (m.mouseDown) {
                            m.mouseDown = false;
                            d->queueTouch(TouchPhase::Cancelled, m.lastTouch);
                        }
                        // The flag makes lifecycle_ fire once per change, even if the event
                        // repeats.
                        if (!m.minimized) {
                            m.minimized = true;
                            if (lifecycle_) lifecycle_(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        m.mustDraw = true;
                        // SHOWN can also arrive for a window that was never minimized; without
                        // this test it would report a resume with no pause before it.
                        if (m.minimized) {
                            m.minimized = false;
                            if (lifecycle_) lifecycle_(true);
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                // Key repeat is ignored, so holding the key goes back one step only.
                if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat)
                    d->queueBackKey();
                if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) m.overlay.toggle();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m.mouseDown) {
                    m.mouseDown = true;
                    m.lastTouch = d->convertToGL(Vec2((float)e.button.x, (float)e.button.y));
                    d->queueTouch(TouchPhase::Began, m.lastTouch);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion without the button held is dropped, as a touch has no hover.
                if (m.mouseDown) {
                    m.lastTouch = d->convertToGL(Vec2((float)e.motion.x, (float)e.motion.y));
                    d->queueTouch(TouchPhase::Moved, m.lastTouch);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m.mouseDown) {
                    m.mouseDown = false;
                    m.lastTouch = d->convertToGL(Vec2((float)e.button.x, (float)e.button.y));
                    d->queueTouch(TouchPhase::Ended, m.lastTouch);
                }
                break;
            default:
                break;
        }
    }
    return !m.closed;
}

// Draws and presents one frame, or returns early when nothing is visible or nothing changed. On a
// drawn frame the scene is walked twice: once into the signature, once into the real renderer.
void WindowBackend::renderFrame() {
    Impl& m = *impl_;
    if (m.minimized || m.closed || !m.fitOutput()) return;
    Director* d = Director::getInstance();
    Color4B clear = d->getClearColor();
    clear.a = 255;
    const AffineTransform view = designToPixels(*d, m.frameW, m.frameH);
    // The output size and clear colour seed the signature because they affect the picture without
    // being part of the scene's own draws.
    m.signature.reset((uint64_t)m.frameW << 40 ^ (uint64_t)m.frameH << 16 ^
                      ((uint64_t)clear.r << 16 | (uint64_t)clear.g << 8 | clear.b));
    d->drawScene(m.signature);
    // A visible overlay forces drawing, since its figures change while the scene stands still.
    if (!m.mustDraw && !m.overlay.isShown() && m.signature.value() == m.shown) return;
    m.shown = m.signature.value();
    m.mustDraw = false;
    ++m.drawnFrames;
    const auto t0 = std::chrono::steady_clock::now();
    FrameOverlay::Sample sample;
    if (m.gpu) {
        // The frame must land in the window's own framebuffer, whichever one was bound before.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m.gpu->beginFrame(m.frameW, m.frameH, view, clear, true);
        d->drawScene(*m.gpu);
        m.gpu->flush();
        // Read before the overlay draws, which would otherwise add to the figures.
        const GlesRenderer::Stats st = m.gpu->stats();
        sample.renderer = "gl";
        sample.drawCalls = st.drawCalls;
        sample.textures = st.glTextures;
    } else {
        m.renderer.setTarget(&m.canvas);
        m.renderer.setViewTransform(view);
        m.canvas.clear(clear);
        // Sits between scene and renderer to count the draws; the flush below goes to the real
        // renderer directly.
        CountingRenderer counted(m.renderer);
        d->drawScene(counted);
        m.renderer.flush();
        sample.renderer = "software";
        sample.drawCalls = counted.draws;
        sample.textures = (int)TextureCache::getInstance()->count();
    }
    if (m.overlay.isShown()) {
        // Covers drawing up to the flush, without the signature pass or the wait for vsync. On the
        // GL path this is the time to issue the commands, not the GPU's time to run them.
        sample.drawMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        sample.nodes = FrameOverlay::countNodes(d->getRunningScene());
        m.overlay.record(sample);
        // The panel goes over the finished frame; its own draws are not counted.
        if (m.gpu) {
            m.overlay.draw(*m.gpu);
            m.gpu->flush();
        } else {
            m.overlay.draw(m.renderer);
            m.renderer.flush();
        }
    }
    if (m.gpu) {
        SDL_GL_SwapWindow(m.window);
        return;
    }
    SDL_UpdateTexture(m.frame, nullptr, m.canvas.row(0), m.canvas.pitch());
    // SDL does not keep the back buffer's contents after a present, so each frame starts by
    // clearing it. The copy then fills the whole output, one texel per pixel, because fitOutput()
    // matched the sizes.
    SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
    SDL_RenderClear(m.sdl);
    SDL_RenderCopy(m.sdl, m.frame, nullptr, nullptr);
    SDL_RenderPresent(m.sdl);
}

}  // namespace engine
