/*
 * Sets up an OpenGL ES 2 context with no window or surface, through the Mesa surfaceless platform.
 * create() goes from display to configuration to context and returns null, after logging the
 * reason, when a step fails. The destructor undoes whatever had been reached by then.
 */
#include "engine/platform/egl/HeadlessGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    // Accepts whole names only, since one extension name can begin another: "EGL_KHR_image" must
    // not match inside "EGL_KHR_image_base".
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create() {
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(clientExt, "EGL_MESA_platform_surfaceless"))
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        log("egl: no surfaceless platform");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log("egl: cannot initialise the display (0x%x)", eglGetError());
        return nullptr;
    }
    // From here on the object owns the display, so each early return below terminates it through
    // the destructor.
    std::unique_ptr<HeadlessGlContext> c(new HeadlessGlContext());
    c->display_ = display;
    // Has to come before eglCreateContext(), which creates a context for the currently bound API.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("egl: no OpenGL ES");
        return nullptr;
    }
    // Drawing goes to framebuffer objects; pbuffer configs are what surfaceless offers.
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, attribs, &config, 1, &found) || found < 1) {
        log("egl: no OpenGL ES 2 configuration");
        return nullptr;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(display, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        log("egl: cannot create an OpenGL ES 2 context (0x%x)", eglGetError());
        return nullptr;
    }
    c->context_ = ctx;
    if (!c->makeCurrent()) return nullptr;
    return c;
}

HeadlessGlContext::~HeadlessGlContext() {
    if (!display_) return;
    // Released first, because EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

bool HeadlessGlContext::makeCurrent() {
    // With no surface bound there is no default framebuffer to draw into. The binding holds for
    // the calling thread only.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        log("egl: cannot make the context current (0x%x)", eglGetError());
        return false;
    }
    return true;
}

}  // namespace engine
