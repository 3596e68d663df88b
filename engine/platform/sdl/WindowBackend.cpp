#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Canvas.h"
#include "engine/render/DesignView.h"
#include "engine/render/SoftwareRenderer.h"

namespace engine {

struct WindowBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* frame = nullptr;
    int frameW = 0, frameH = 0;
    Canvas canvas;
    SoftwareRenderer renderer;
    bool mouseDown = false;
    Vec2 lastTouch;  // design point of the last touch event
    bool minimized = false;
    bool closed = false;

    ~Impl() {
        if (frame) SDL_DestroyTexture(frame);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Keeps the canvas and the streamed texture at the window's pixel size.
    bool fitOutput() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        if (frame && w == frameW && h == frameH) return true;
        if (frame) SDL_DestroyTexture(frame);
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
};

std::unique_ptr<WindowBackend> WindowBackend::create(const std::string& title, int width, int height) {
    if (width <= 0 || height <= 0) {
        log("window: bad size %d x %d", width, height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("window: no video (%s)", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->impl_ = std::make_unique<Impl>();
    Impl& m = *b->impl_;
    m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!m.window) {
        log("window: cannot open a window (%s)", SDL_GetError());
        return nullptr;
    }
    m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m.sdl) m.sdl = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.sdl) {
        log("window: cannot create a renderer (%s)", SDL_GetError());
        return nullptr;
    }
    if (!m.fitOutput()) return nullptr;
    int w = width, h = height;
    SDL_GetWindowSize(m.window, &w, &h);
    Director::getInstance()->setFrameSize((float)w, (float)h);
    return b;
}

WindowBackend::~WindowBackend() = default;

Size WindowBackend::pixelSize() const { return Size((float)impl_->frameW, (float)impl_->frameH); }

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
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        d->setFrameSize((float)e.window.data1, (float)e.window.data2);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A drag cut off by another window never gets its button-up.
                        if (m.mouseDown) {
                            m.mouseDown = false;
                            d->queueTouch(TouchPhase::Cancelled, m.lastTouch);
                        }
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (m.mouseDown) {
                            m.mouseDown = false;
                            d->queueTouch(TouchPhase::Cancelled, m.lastTouch);
                        }
                        if (!m.minimized) {
                            m.minimized = true;
                            if (lifecycle_) lifecycle_(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (m.minimized) {
                            m.minimized = false;
                            if (lifecycle_) lifecycle_(true);
                        }
                        break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !e.key.repeat)
                    d->queueBackKey();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m.mouseDown) {
                    m.mouseDown = true;
                    m.lastTouch = d->convertToGL(Vec2((float)e.button.x, (float)e.button.y));
                    d->queueTouch(TouchPhase::Began, m.lastTouch);
                }
                break;
            case SDL_MOUSEMOTION:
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
            default: break;
        }
    }
    return !m.closed;
}

void WindowBackend::renderFrame() {
    Impl& m = *impl_;
    if (m.minimized || m.closed || !m.fitOutput()) return;
    Director* d = Director::getInstance();
    m.renderer.setTarget(&m.canvas);
    m.renderer.setViewTransform(designToPixels(*d, m.canvas.width(), m.canvas.height()));
    Color4B clear = d->getClearColor();
    clear.a = 255;
    m.canvas.clear(clear);
    d->drawScene(m.renderer);
    m.renderer.flush();
    SDL_UpdateTexture(m.frame, nullptr, m.canvas.row(0), m.canvas.pitch());
    SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
    SDL_RenderClear(m.sdl);
    SDL_RenderCopy(m.sdl, m.frame, nullptr, nullptr);
    SDL_RenderPresent(m.sdl);
}

}  // namespace engine
