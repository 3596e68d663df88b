/*
 * Gives a drawing test its own asset directory, a reset Director, an off-screen backend and a
 * running scene, with helpers to create input files and compare colours. SetUp sets the asset root
 * that writePng and writeText build their paths on, so both must be called after it. A test then
 * adds nodes to the scene, calls render() and reads the frame through at(), which turns the upward
 * design y into the backend's downward row.
 */
#pragma once
// Drawing tests: an off-screen frame where one design point is one pixel, and pictures made at
// test time in a temporary asset root.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/TempDir.h"

namespace rt {

using engine::Color4B;

// kBlack and kClear differ only in alpha, which near() compares too.
inline const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

// Writes a PNG of w x h pixels under the asset root; fn gives the colour of pixel (x, y), y down.
inline void writePng(const std::string& path, int w, int h, const std::function<Color4B(int, int)>& fn) {
    // RGBA32 fixes the byte order in memory as r, g, b, a on any platform, which the writes to
    // p[0]..p[3] rely on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            // Rows are pitch bytes apart, which may be more than w * 4.
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string full = engine::FileUtils::getInstance()->getAssetRoot() + "/" + path;
    auto slash = full.rfind('/');
    std::string dir = full.substr(0, slash);
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(s, full.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Writes the bytes unchanged and creates no directories, so the parent directory must exist
// already.
inline void writeText(const std::string& path, const std::string& text) {
    std::string full = engine::FileUtils::getInstance()->getAssetRoot() + "/" + path;
    FILE* f = std::fopen(full.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Colours within a small rounding distance.
inline ::testing::AssertionResult near(const Color4B& got, const Color4B& want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol &&
        d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ", " << int(got.a) << "), want (" << int(want.r) << ", "
                                         << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kSize = 100;

    // A fixture that overrides this must call it first, before writing files or touching the
    // scene.
    void SetUp() override {
        tmp = fixture::TempDir("candy-render");
        root = tmp.path();
        engine::FileUtils::getInstance()->setAssetRoot(root);
        // Tests reuse names such as "w.png" for pictures of different sizes, so no texture may
        // carry over.
        engine::TextureCache::getInstance()->removeAllTextures();
        auto* d = engine::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(kSize, kSize, engine::ResolutionPolicy::ExactFit);
        d->setClearColor(kBlack);
        // Frame and design size are both kSize, which keeps one point to one pixel.
        backend = engine::OffscreenBackend::create(kSize, kSize);
        ASSERT_NE(backend, nullptr);
        scene = engine::Scene::create();
        d->runWithScene(scene);
    }
    // The backend is still alive here, since members are destroyed after TearDown. The scene
    // pointer must not be used once the Director is reset.
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance()->removeAllTextures();
        tmp = fixture::TempDir();
    }
    // The pixel whose square spans design (x, y) to (x + 1, y + 1).
    Color4B at(int x, int y) { return backend->pixelAt(x, kSize - 1 - y); }
    void render() { backend->renderFrame(); }

    fixture::TempDir tmp;
    std::string root;
    std::unique_ptr<engine::OffscreenBackend> backend;
    engine::Scene* scene = nullptr;
};

}  // namespace rt
