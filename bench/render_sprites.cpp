// Drawing a scene of 500 sprites into the 720 x 1280 off-screen frame.
// CPU time is the whole process's: the rasteriser draws in bands on worker threads, so the calling
// thread alone would undercount it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Paints an RGBA disc on a transparent square, so a piece has both opaque and fully transparent
// pixels. With size 80 the squared radius is 80 * 80 / 4 = 1600: the corner (0, 0) lies at 3200
// and gets alpha 0, the centre gets 255.
Texture* makePiece(int size) {
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = px.data() + ((size_t)y * size + x) * 4;
            float dx = x - size / 2.0f, dy = y - size / 2.0f;
            bool in = dx * dx + dy * dy < size * size / 4.0f;
            p[0] = (uint8_t)(x * 255 / size), p[1] = (uint8_t)(y * 255 / size), p[2] = 180;
            p[3] = in ? 255 : 0;
        }
    return Texture::createWithPixels(size, size, std::move(px), "bench:piece");
}

// A clean Director on the 720 x 1280 design canvas, its off-screen target and an empty scene.
Scene* freshScene(std::unique_ptr<OffscreenBackend>& backend) {
    Director* d = Director::getInstance();
    // The Director is a shared instance, so it is reset before the canvas size and scene are set.
    d->reset();
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    // Ownership goes to the caller, who must keep the backend for as long as it renders.
    backend = OffscreenBackend::create(720, 1280);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    return scene;
}

void drawScene(benchmark::State& state, bool transformed) {
    Director* d = Director::getInstance();
    std::unique_ptr<OffscreenBackend> backend;
    Scene* scene = freshScene(backend);
    scene->addChild(LayerColor::create(Color4B(40, 60, 90, 255), 720, 1280));
    RefPtr<Texture> piece = makePiece(80);
    // The fixed seed repeats the layout from run to run with the same C library. Upright sprites
    // draw two numbers each and transformed ones five, so the two variants place their sprites
    // differently after the first.
    srand(7);
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::createWithTexture(piece);
        s->setPosition((float)(rand() % 720), (float)(rand() % 1280));
        if (transformed) {
            s->setRotation((float)(rand() % 360));
            // Scale runs from 0.6 to 1.39 and opacity from 128 to 255, so no sprite vanishes.
            s->setScale(0.6f + (rand() % 80) / 100.0f);
            s->setOpacity((uint8_t)(128 + rand() % 128));
        }
        scene->addChild(s);
    }
    // Only this loop is timed; the pixel read gives each frame a result the optimiser can't
    // discard.
    for (auto _ : state) {
        backend->renderFrame();
        benchmark::DoNotOptimize(backend->pixelAt(360, 640));
    }
    d->reset();
}

void BM_500SpritesUpright(benchmark::State& state) {
    drawScene(state, false);
}
void BM_500SpritesRotatedScaledTranslucent(benchmark::State& state) {
    drawScene(state, true);
}

}  // namespace

// UseRealTime makes wall time, not CPU time, decide how many iterations run.
BENCHMARK(BM_500SpritesUpright)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_500SpritesRotatedScaledTranslucent)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

namespace {

// The board's mask: a full-screen background clipped by an inverted stencil made of a
// screen-sized render texture, drawn every frame over the pieces.
void BM_ScreenSizedInvertedClipper(benchmark::State& state) {
    Director* d = Director::getInstance();
    std::unique_ptr<OffscreenBackend> backend;
    Scene* scene = freshScene(backend);
    RefPtr<Texture> piece = makePiece(85);
    RenderTexture* cells = RenderTexture::create(720, 1280);
    Node* grid = Node::create();
    // Eight columns 85 apart have centres from 62.5 to 657.5, so the 85-pixel pieces span 20 to
    // 700 of the 720 width.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 8; ++c) {
            Sprite* s = Sprite::createWithTexture(piece);
            s->setPosition(62.5f + 85 * c, 300 + 85 * r);
            grid->addChild(s);
        }
    // The 72 pieces are rendered once, before timing starts, and the grid itself is not added to
    // the scene.
    cells->render(grid);
    Sprite* stencil = Sprite::createWithTexture(cells->getTexture());
    stencil->setPosition(360, 640);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->addChild(LayerColor::create(Color4B(90, 60, 40, 255), 720, 1280));
    scene->addChild(clip);
    for (auto _ : state) {
        backend->renderFrame();
        benchmark::DoNotOptimize(backend->pixelAt(360, 640));
    }
    d->reset();
}

}  // namespace

BENCHMARK(BM_ScreenSizedInvertedClipper)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
