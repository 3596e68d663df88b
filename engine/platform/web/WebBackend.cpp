#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/Canvas.h"
#include "engine/render/DesignView.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/SoftwareRenderer.h"

// Where the canvas sits on the page, in CSS pixels: left, top, width, height.
// clang-format off
EM_JS(void, candy_web_canvas_rect, (const char* selector, double* out), {
    var c = document.querySelector(UTF8ToString(selector));
    var r = c ? c.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});
// clang-format on

namespace engine {

namespace {

// The software renderer's frame is drawn no wider than the design; the browser scales it up.
constexpr int kMaxSoftwareWidth = 720;
// The GPU's frame is drawn at the device's pixel ratio, up to this many pixels a side.
constexpr int kMaxGlSide = 4096;
// ... and up to this many pixels a design point: the pictures are made at one pixel a point, so
// more only magnifies them (text and edges gain a little up to here). A 3x phone draws 1080 x 2340
// pixels instead of 1170 x 2532, a 2x tablet 1080 x 1920 instead of 1536 x 2732.
constexpr double kMaxPixelsPerPoint = 1.5;

// The canvas stores its top row first, so v is turned over: the top left corner (-1, 1) gives uv
// (0, 0), the first pixel uploaded, and the bottom right (1, -1) gives (1, 1).
const char* const kVertexShader =
    "attribute vec2 a_pos;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = vec2(a_pos.x * 0.5 + 0.5, 0.5 - a_pos.y * 0.5);\n"
    "  gl_Position = vec4(a_pos, 0.0, 1.0);\n"
    "}\n";
const char* const kFragmentShader =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_frame;\n"
    "void main() { gl_FragColor = texture2D(u_frame, v_uv); }\n";

}  // namespace

struct WebBackend::Impl {
    std::string selector;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    std::unique_ptr<GlesRenderer> gpu;
    // The software path: its frame is uploaded to a texture and drawn as one quad.
    GLuint program = 0, texture = 0, quad = 0;
    int texW = 0, texH = 0;
    Canvas canvas;
    SoftwareRenderer renderer;
    double cssW = 0, cssH = 0;
    int pixelW = 0, pixelH = 0;  // the canvas's drawing buffer
    std::function<void(bool)> lifecycle;
    bool hidden = false;      // the tab is hidden
    bool sideways = false;    // the page shows its "turn your phone" screen
    bool background = false;  // what the game was last told

    // The game runs while the page is seen and upright.
    void updateForeground() {
        const bool now = hidden || sideways;
        if (now == background) return;
        background = now;
        if (lifecycle) lifecycle(!now);
    }
    RendererKind kind = RendererKind::Gl;
    bool contextLost = false;  // a phone took the GPU back; nothing is drawn until it returns
    // What the last drawn frame showed; a frame that would show the same is not drawn.
    FrameSignature signature;
    uint64_t shown = 0;
    bool mustDraw = true;
    long drawnFrames = 0;
    Size fittedDesign;  // the design size the canvas was last sized for

    // The touch in progress: the mouse (id -1) or one finger.
    bool touching = false;
    // Only events with this id move or end the touch in progress.
    long touchId = 0;
    Vec2 lastTouch;

    // The renderer frees its GL objects in its own context, so that is made current first. The
    // program, texture and quad disappear with the context.
    ~Impl() {
        if (gl) {
            emscripten_webgl_make_context_current(gl);
            gpu.reset();
            emscripten_webgl_destroy_context(gl);
        }
    }

    bool setUpGl(RendererKind kind) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        // WebGL 1 is the browser's counterpart of OpenGL ES 2.
        a.majorVersion = 1;
        a.minorVersion = 0;
        // Without an alpha channel the page cannot show through the canvas.
        a.alpha = EM_FALSE;
        a.depth = EM_FALSE;
        a.stencil = EM_TRUE;  // the GPU renderer's clips
        a.antialias = EM_FALSE;
        // The browser may discard the buffer once it has been shown, so each frame has to be drawn
        // in full.
        a.preserveDrawingBuffer = EM_FALSE;
        gl = emscripten_webgl_create_context(selector.c_str(), &a);
        if (gl <= 0) {
            log("web: the canvas %s has no WebGL (%d)", selector.c_str(), (int)gl);
            // Errors come back as zero or negative values. The rest of the code tests gl as true
            // or false, so a negative one must not remain.
            gl = 0;
            return false;
        }
        emscripten_webgl_make_context_current(gl);
        return setUpDrawing(kind);
    }

    // The renderer, or the software path's frame quad, in the current context.
    bool setUpDrawing(RendererKind kind) {
        if (kind == RendererKind::Gl) {
            gpu = GlesRenderer::create();
            if (gpu) return true;
            log("web: the GPU renderer cannot run here; drawing with the software renderer");
        }
        program = gl::linkProgram("web", kVertexShader, kFragmentShader, {"a_pos"});
        if (!program) return false;
        // Bottom left, bottom right, top left, top right: the order a triangle strip needs to
        // cover the whole clip space.
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenBuffers(1, &quad);
        glBindBuffer(GL_ARRAY_BUFFER, quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return true;
    }

    // Client (viewport) coordinates to a design point.
    Vec2 toDesign(double clientX, double clientY) {
        // Asked for on each event, because scrolling or a new page layout moves the canvas without
        // changing its size.
        double r[4];
        candy_web_canvas_rect(selector.c_str(), r);
        // Taking away the corner leaves CSS pixels within the canvas, the same unit fitCanvas
        // passes to setFrameSize, so the device's pixel ratio plays no part here.
        return Director::getInstance()->convertToGL(Vec2((float)(clientX - r[0]), (float)(clientY - r[1])));
    }

    void begin(long id, double x, double y) {
        // One touch at a time: a second finger, or the mouse during a finger's touch, is ignored
        // until the first has ended.
        if (touching) return;
        touching = true;
        touchId = id;
        lastTouch = toDesign(x, y);
        Director::getInstance()->queueTouch(TouchPhase::Began, lastTouch);
    }
    void move(long id, double x, double y) {
        if (!touching || id != touchId) return;
        lastTouch = toDesign(x, y);
        Director::getInstance()->queueTouch(TouchPhase::Moved, lastTouch);
    }
    void end(long id, double x, double y, bool cancelled) {
        if (!touching || id != touchId) return;
        touching = false;
        // A cancel keeps the last point, as cancelTouch has no position and passes zeros.
        if (!cancelled) lastTouch = toDesign(x, y);
        Director::getInstance()->queueTouch(cancelled ? TouchPhase::Cancelled : TouchPhase::Ended, lastTouch);
    }
    void cancelTouch() {
        if (touching) end(touchId, 0, 0, true);
    }
};

namespace {

WebBackend::Impl* g_backend = nullptr;  // the page's one canvas, for the loader's calls

// Follows the main button only. Moves skip that test because the button field describes presses
// and releases. Returning true stops the browser's default action, which is wanted for a press on
// the canvas but not for moves and releases anywhere in the window.
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* m = static_cast<WebBackend::Impl*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            m->begin(-1, e->clientX, e->clientY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            m->move(-1, e->clientX, e->clientY);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            m->end(-1, e->clientX, e->clientY, false);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* m = static_cast<WebBackend::Impl*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are down but did nothing in this event; they are
        // skipped.
        if (!t.isChanged) continue;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                m->begin(t.identifier, t.clientX, t.clientY);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                m->move(t.identifier, t.clientX, t.clientY);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                m->end(t.identifier, t.clientX, t.clientY, false);
                break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                m->end(t.identifier, t.clientX, t.clientY, true);
                break;
            default:
                break;
        }
    }
    // Handled here: no scrolling, zooming or emulated mouse events.
    return EM_TRUE;
}

// Escape is the back key. Its repeats are swallowed without queueing another one, and other keys
// are left to the browser.
EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (std::string(e->key) != "Escape") return EM_FALSE;
    if (!e->repeat) Director::getInstance()->queueBackKey();
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* m = static_cast<WebBackend::Impl*>(user);
    bool hidden = e->hidden != 0;
    if (hidden) m->cancelTouch();
    m->hidden = hidden;
    m->updateForeground();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void* user) {
    // renderFrame checks this flag and leaves the dead context alone.
    static_cast<WebBackend::Impl*>(user)->contextLost = true;
    log("web: the WebGL context was lost; drawing resumes when the browser gives it back");
    return EM_TRUE;  // asks the browser to restore it
}

EM_BOOL onContextRestored(int, const void*, void* user) {
    auto* m = static_cast<WebBackend::Impl*>(user);
    emscripten_webgl_make_context_current(m->gl);
    // Everything the GPU held is gone: start the renderer afresh, it uploads the pictures again.
    m->gpu.reset();
    m->program = m->texture = m->quad = 0;
    m->texW = m->texH = 0;
    m->cssW = m->cssH = 0;  // the next fitCanvas sizes what is drawn anew
    m->mustDraw = true;
    m->contextLost = !m->setUpDrawing(m->kind);
    return EM_TRUE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* user) {
    // A drag cut off by another window or tab never gets its button-up.
    static_cast<WebBackend::Impl*>(user)->cancelTouch();
    return EM_FALSE;
}

// Follows the page's pointer, key, focus, visibility and WebGL context events for `m`; null
// stops following them.
void listen(const char* sel, WebBackend::Impl* m) {
    const bool on = m != nullptr;
    // A press counts only on the canvas itself. Registering a null callback removes the earlier
    // one, so the same calls serve to start and to stop.
    emscripten_set_mousedown_callback(sel, m, EM_TRUE, on ? onMouse : nullptr);
    // Moves and the release are followed outside the canvas too, as a finger leaving the screen.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, on ? onMouse : nullptr);
    emscripten_set_touchstart_callback(sel, m, EM_TRUE, on ? onTouch : nullptr);
    // The browser keeps sending a finger's events to the element where it went down, so the canvas
    // is enough even when the finger slides off it.
    emscripten_set_touchmove_callback(sel, m, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchend_callback(sel, m, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_touchcancel_callback(sel, m, EM_TRUE, on ? onTouch : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, on ? onKey : nullptr);
    emscripten_set_visibilitychange_callback(m, EM_TRUE, on ? onVisibility : nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, on ? onBlur : nullptr);
    emscripten_set_webglcontextlost_callback(sel, m, EM_TRUE, on ? onContextLost : nullptr);
    emscripten_set_webglcontextrestored_callback(sel, m, EM_TRUE, on ? onContextRestored : nullptr);
}

}  // namespace

std::unique_ptr<WebBackend> WebBackend::create(const std::string& canvasSelector, RendererKind kind) {
    std::unique_ptr<WebBackend> b(new WebBackend());
    b->impl_ = std::make_unique<Impl>();
    Impl* m = b->impl_.get();
    m->selector = canvasSelector;
    m->kind = kind;
    if (!m->setUpGl(kind)) return nullptr;
    m->kind = m->gpu ? RendererKind::Gl : RendererKind::Software;
    listen(m->selector.c_str(), m);
    g_backend = m;
    b->fitCanvas();
    return b;
}

WebBackend::~WebBackend() {
    listen(impl_->selector.c_str(), nullptr);
    if (g_backend == impl_.get()) g_backend = nullptr;
}

RendererKind WebBackend::rendererKind() const {
    return impl_->gpu ? RendererKind::Gl : RendererKind::Software;
}

void WebBackend::setLifecycleHandler(std::function<void(bool)> h) {
    impl_->lifecycle = std::move(h);
}

void WebBackend::queueBackKey() {
    Director::getInstance()->queueBackKey();
}

// The page's loader calls this for the browser's back button.
extern "C" EMSCRIPTEN_KEEPALIVE void candy_web_back() {
    WebBackend::queueBackKey();
}

// The page's loader calls this when it shows (0) or takes away (1) its "turn your phone" screen.
extern "C" EMSCRIPTEN_KEEPALIVE void candy_web_foreground(int upright) {
    if (!g_backend) return;
    if (!upright) g_backend->cancelTouch();
    g_backend->sideways = !upright;
    g_backend->updateForeground();
}

bool WebBackend::fitCanvas() {
    Impl& m = *impl_;
    double w = 0, h = 0;
    emscripten_get_element_css_size(m.selector.c_str(), &w, &h);
    if (w < 1 || h < 1) return false;
    const Size design = Director::getInstance()->getDesignResolutionSize();
    const bool sameDesign = design.width == m.fittedDesign.width && design.height == m.fittedDesign.height;
    if (w == m.cssW && h == m.cssH && m.pixelW > 0 && sameDesign) return false;
    m.cssW = w;
    m.cssH = h;
    m.fittedDesign = design;
    double dpr = std::max(1.0, emscripten_get_device_pixel_ratio());
    if (design.width > 0 && design.height > 0)
        dpr =
            std::min(dpr, std::max(1.0, kMaxPixelsPerPoint * std::max(design.width / w, design.height / h)));
    double scale = m.gpu ? std::min(dpr, kMaxGlSide / std::max(w, h))
                         : std::min(dpr, std::max(1.0, kMaxSoftwareWidth / w));
    int pw = std::max(1, (int)std::lround(w * scale)), ph = std::max(1, (int)std::lround(h * scale));
    if (pw != m.pixelW || ph != m.pixelH) emscripten_set_canvas_element_size(m.selector.c_str(), pw, ph);
    m.pixelW = pw;
    m.pixelH = ph;
    m.mustDraw = true;
    if (!m.gpu) {
        m.canvas.resize(pw, ph);
        m.renderer.setTarget(&m.canvas);
    }
    Director::getInstance()->setFrameSize((float)w, (float)h);
    return true;
}

long WebBackend::drawnFrames() const {
    return impl_->drawnFrames;
}

Size WebBackend::pixelSize() const {
    return Size((float)impl_->pixelW, (float)impl_->pixelH);
}

void WebBackend::renderFrame() {
    Impl& m = *impl_;
    if (m.pixelW <= 0 || !m.gl || m.contextLost) return;
    Director* d = Director::getInstance();
    // Nothing drawn when the frame would look as the one on the screen: the browser keeps showing
    // that one.
    Color4B clear = d->getClearColor();
    clear.a = 255;
    m.signature.reset((uint64_t)m.pixelW << 40 ^ (uint64_t)m.pixelH << 16 ^
                      ((uint64_t)clear.r << 16 | (uint64_t)clear.g << 8 | clear.b));
    d->drawScene(m.signature);
    if (!m.mustDraw && m.signature.value() == m.shown) return;
    m.shown = m.signature.value();
    m.mustDraw = false;
    ++m.drawnFrames;
    emscripten_webgl_make_context_current(m.gl);
    if (m.gpu) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m.gpu->beginFrame(m.pixelW, m.pixelH, designToPixels(*d, m.pixelW, m.pixelH), clear, true);
        d->drawScene(*m.gpu);
        m.gpu->flush();
        return;
    }
    if (m.canvas.empty()) return;
    m.renderer.setTarget(&m.canvas);
    m.renderer.setViewTransform(designToPixels(*d, m.canvas.width(), m.canvas.height()));
    m.canvas.clear(clear);
    d->drawScene(m.renderer);
    m.renderer.flush();

    glViewport(0, 0, m.canvas.width(), m.canvas.height());
    if (!m.texture || m.texW != m.canvas.width() || m.texH != m.canvas.height()) {
        // A new size (or the first frame): a texture of that size, made with the frame in it.
        if (m.texture) glDeleteTextures(1, &m.texture);
        m.texW = m.canvas.width();
        m.texH = m.canvas.height();
        m.texture = gl::newTexture(m.texW, m.texH, m.canvas.row(0));
    } else {
        glBindTexture(GL_TEXTURE_2D, m.texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m.texW, m.texH, GL_RGBA, GL_UNSIGNED_BYTE, m.canvas.row(0));
    }
    glUseProgram(m.program);
    glUniform1i(glGetUniformLocation(m.program, "u_frame"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, m.quad);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
