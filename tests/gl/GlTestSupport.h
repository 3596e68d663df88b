#pragma once
// One surfaceless GL ES 2 context for the whole test program, and a comparison of two frames that
// tells how far apart they are and where.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/egl/HeadlessGlContext.h"
#include "engine/render/Canvas.h"

namespace gltest {

// Kept for the whole process: tearing it down at exit unloads the driver, and leak reports from
// inside it could then not be told apart from ours.
inline engine::HeadlessGlContext* context() {
    static engine::HeadlessGlContext* ctx = [] {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        // The software driver draws on this thread: its worker threads can crash the leak
        // checker's thread suspension at exit under load, failing a test that passed.
        setenv("LP_NUM_THREADS", "0", 0);
        return engine::HeadlessGlContext::create().release();
    }();
    if (ctx) ctx->makeCurrent();
    return ctx;
}

struct FrameDiff {
    int width = 0, height = 0;
    long pixels = 0;
    long off = 0;  // pixels with a channel more than `tolerance` apart
    int maxDiff = 0;
    double meanDiff = 0;  // over all channels
    int firstX = -1, firstY = -1;
};

inline FrameDiff compareFrames(const engine::Canvas& a, const engine::Canvas& b, int tolerance) {
    FrameDiff d;
    d.width = a.width();
    d.height = a.height();
    if (a.width() != b.width() || a.height() != b.height()) {
        d.off = -1;
        return d;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uint8_t* p = a.row(y);
        const uint8_t* q = b.row(y);
        for (int x = 0; x < a.width(); ++x, p += 4, q += 4) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                const int diff = std::abs((int)p[c] - (int)q[c]);
                sum += diff;
                if (diff > worst) worst = diff;
            }
            if (worst > d.maxDiff) d.maxDiff = worst;
            if (worst > tolerance) {
                if (d.off == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
                ++d.off;
            }
        }
    }
    d.pixels = (long)a.width() * a.height();
    d.meanDiff = d.pixels ? sum / (d.pixels * 4.0) : 0;
    return d;
}

// Same within rounding: edges of filtered or rotated pictures may differ a little more on a few
// pixels (the GPU's filtering has 8 bits of weight), never a whole shape.
inline ::testing::AssertionResult equivalent(const engine::Canvas& software, const engine::Canvas& gl,
                                             const std::string& name, double maxOffShare = 0.002,
                                             double maxMean = 0.35) {
    const FrameDiff d = compareFrames(software, gl, 24);
    std::ostringstream s;
    s << name << ": " << d.off << " of " << d.pixels << " pixels off by more than 24, largest difference "
      << d.maxDiff << ", mean " << d.meanDiff;
    if (d.off >= 0 && d.off > 0) s << ", first at (" << d.firstX << ", " << d.firstY << ")";
    if (d.off < 0) return ::testing::AssertionFailure() << name << ": frame sizes differ";
    const bool ok = d.off <= (long)(maxOffShare * d.pixels) && d.meanDiff <= maxMean;
    if (!ok || std::getenv("CANDY_GL_DIFF_VERBOSE")) std::printf("%s\n", s.str().c_str());
    // CANDY_GL_DIFF_DIR=DIR keeps both frames for looking at them.
    if (const char* dir = std::getenv("CANDY_GL_DIFF_DIR")) {
        software.savePng(std::string(dir) + "/" + name + "-software.png");
        gl.savePng(std::string(dir) + "/" + name + "-gl.png");
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.str();
}

}  // namespace gltest
