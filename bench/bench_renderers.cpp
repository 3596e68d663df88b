// A real level frame at 720 x 1280 (level 5 of the shipped content after its first move, a
// special piece on the board) drawn by each back end, side by side in one run:
// - software: the CPU rasteriser, whole-process CPU time (it draws on worker threads);
// - gl submit: what the game's own thread spends handing the frame to OpenGL ES 2 (the driver's
//   drawing is waited for outside the timing);
// - gl with driver: the same plus waiting for the pixels. Without a GPU the "GPU" is Mesa's
//   software driver on the CPU, so this is no GPU figure, only an upper bound.
// Counters: draw calls the back end issued (GL draw calls; software: draws recorded), triangles,
// and textures. Also the time from nothing to the first GL frame of the level.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/egl/HeadlessGlContext.h"
#include "engine/render/Backend.h"
#include "engine/render/Canvas.h"
#include "engine/render/CountingRenderer.h"
#include "engine/render/DesignView.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr int kW = 720, kH = 1280;

engine::HeadlessGlContext* glContext() {
    static engine::HeadlessGlContext* ctx = engine::HeadlessGlContext::create().release();
    return ctx;
}

// The level scene, stepped to just after the first move's cascade began.
struct Level {
    std::unique_ptr<CandyApplication> app;
    fixture::TempDir save{"candy-bench-render"};
    Level() {
        setLogQuiet(true);
        app = fixture::openShippedLevel(5, save.path());
        Director* d = Director::getInstance();
        auto step = fixture::steps;
        auto tap = [](float x, float y) { fixture::tap(Vec2(x, y)); };
        // Intro panel, then the two tutorial pages; the first move lines up four pieces.
        step(180);
        tap(360, 640);
        step(60);
        tap(360, 640);
        step(90);
        d->queueTouch(TouchPhase::Began, Vec2(232.5f, 682.5f));
        step(1);
        d->queueTouch(TouchPhase::Moved, Vec2(232.5f, 597.5f));
        step(1);
        d->queueTouch(TouchPhase::Ended, Vec2(232.5f, 597.5f));
        step(16);
    }
    ~Level() {
        Director::getInstance()->reset();
        app.reset();
    }
};

void BM_LevelFrame_Software(benchmark::State& state) {
    Level level;
    Director* d = Director::getInstance();
    Canvas canvas(kW, kH);
    SoftwareRenderer renderer(&canvas);
    renderer.setViewTransform(designToPixels(*d, kW, kH));
    int draws = 0, triangles = 0;
    for (auto _ : state) {
        canvas.clear(Color4B(0, 0, 0, 255));
        CountingRenderer counted(renderer);
        d->drawScene(counted);
        renderer.flush();
        draws = counted.draws;
        triangles = counted.triangles;
    }
    state.counters["draw_calls"] = draws;
    state.counters["triangles"] = triangles;
    state.counters["textures"] = (double)TextureCache::getInstance()->count();
}
BENCHMARK(BM_LevelFrame_Software)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void glFrame(benchmark::State& state, bool waitForDriver) {
    if (!glContext()) {
        state.SkipWithError("no surfaceless GL ES 2 context");
        return;
    }
    Level level;
    Director* d = Director::getInstance();
    auto renderer = GlesRenderer::create();
    auto target = GlesFramebuffer::create(kW, kH);
    if (!renderer || !target) {
        state.SkipWithError("GL renderer or framebuffer unavailable");
        return;
    }
    target->bind();
    const AffineTransform view = designToPixels(*d, kW, kH);
    auto frame = [&] {
        renderer->beginFrame(kW, kH, view, Color4B(0, 0, 0, 255), false);
        d->drawScene(*renderer);
        renderer->flush();
    };
    frame();  // pictures go to the GPU once, as in the first frame of a screen
    glFinish();
    int draws = 0, triangles = 0, uploads = 0;
    double driverMs = 0;
    for (auto _ : state) {
        frame();
        if (waitForDriver) {
            glFinish();
        } else {
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        const GlesRenderer::Stats s = renderer->stats();
        draws = s.drawCalls;
        triangles = s.triangles;
        uploads = s.uploads;
        driverMs += s.driverMs;
    }
    const GlesRenderer::Stats s = renderer->stats();
    state.counters["draw_calls"] = draws;
    state.counters["triangles"] = triangles;
    state.counters["textures"] = s.glTextures;
    state.counters["uploads_per_frame"] = uploads;
    // Of the time above, what the driver took to accept the vertices (with Mesa's software driver
    // this includes vertex work a GPU does itself).
    state.counters["driver_ms"] = benchmark::Counter(driverMs, benchmark::Counter::kAvgIterations);
    renderer.reset();
    target.reset();
}

// Walking the scene with a renderer that draws nothing: the part of every back end's figure that
// is the scene graph's own.
class NullRenderer : public Renderer {
public:
    void drawTriangles(Texture*, const Vertex*, int, const BlendFunc&) override {}
};

void BM_LevelFrame_SceneWalkOnly(benchmark::State& state) {
    Level level;
    NullRenderer none;
    for (auto _ : state) Director::getInstance()->drawScene(none);
}
BENCHMARK(BM_LevelFrame_SceneWalkOnly)->Unit(benchmark::kMillisecond);

void BM_LevelFrame_GlSubmit(benchmark::State& state) {
    glFrame(state, false);
}
void BM_LevelFrame_GlWithDriver(benchmark::State& state) {
    glFrame(state, true);
}
// CPU time of the calling thread only: the game's own time, not the software driver's threads.
BENCHMARK(BM_LevelFrame_GlSubmit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame_GlWithDriver)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// From a context to the first frame on screen: renderer set-up (shaders) and the first frame,
// which uploads every picture of the level.
void BM_FirstGlFrame(benchmark::State& state) {
    if (!glContext()) {
        state.SkipWithError("no surfaceless GL ES 2 context");
        return;
    }
    Level level;
    Director* d = Director::getInstance();
    auto target = GlesFramebuffer::create(kW, kH);
    for (auto _ : state) {
        auto renderer = GlesRenderer::create();
        target->bind();
        renderer->beginFrame(kW, kH, designToPixels(*d, kW, kH), Color4B(0, 0, 0, 255), false);
        d->drawScene(*renderer);
        renderer->flush();
        glFinish();
    }
}
BENCHMARK(BM_FirstGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
