// Every window the game opens over a level, on the shipped content, drawn by both renderers: the
// result windows, the revival offer, the rating prompt, the pause window, the tool shop, the coin
// offer and the coin reward.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GlTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "screens/CandyGameScreens.h"
#include "screens/CandyLevelBridge.h"
#include "screens/CandyVideoAndOffer.h"
#include "screens/CandygetRewardLayer.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Runs one shipped level and draws the same scene with two offscreen backends. The software frame
// is the reference that the GL frame must match.
class GameWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown() still runs.
        ASSERT_NE(gltest::context(), nullptr) << "no surfaceless GL ES 2 context (Mesa: libegl-mesa0)";
        setLogQuiet(true);
        save = fixture::TempDir("candy-glwindows");
        app = fixture::openShippedLevel(3, save.path());
        software = OffscreenBackend::create(720, 1280);
        gl = GlesOffscreenBackend::create(720, 1280);
        ASSERT_NE(gl, nullptr);
        // Past the intro panel and the level's one-page tutorial.
        step(180);
        tap(360, 640);
        step(90);
        Scene* running = Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        // Without a child of that tag, the windows go straight into the running scene.
        gameScene = running->getChildByTag(CandyLevelBridge::kGameSceneTag);
        if (!gameScene) gameScene = running;
    }
    // Roughly the reverse of set-up: the renderers go before the director is reset and the app
    // destroyed, and the save folder is replaced last, after the app that was given its path.
    void TearDown() override {
        gl.reset();
        software.reset();
        Director::getInstance()->reset();
        app.reset();
        TextureCache::getInstance()->removeAllTextures();
        setLogQuiet(false);
        save = fixture::TempDir();
    }
    void step(int n) { fixture::steps(n); }
    void tap(float x, float y) { fixture::tap(Vec2(x, y)); }
    // Opens the window where the game would, lets it settle, compares, closes it.
    void compare(const std::string& name, Node* window) {
        SCOPED_TRACE(name);
        ASSERT_NE(window, nullptr);
        // Holds the window through the frames below, so that getParent() can still be asked if it
        // removed itself meanwhile.
        RefPtr<Node> keep = window;
        gameScene->addChild(window, 500);
        step(40);
        // No step comes between the two renders, so both draw the same moment of any running
        // animation.
        software->renderFrame();
        gl->renderFrame();
        // The software backend is read pixel by pixel, so its picture is copied into a canvas,
        // four bytes a pixel in the order r, g, b, a.
        Canvas expected(720, 1280);
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x) {
                const Color4B p = software->pixelAt(x, y);
                uint8_t* q = expected.row(y) + x * 4;
                q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
            }
        EXPECT_TRUE(gltest::equivalent(expected, gl->frame(), name));
        if (window->getParent()) window->removeFromParent();
        // Lets the removal settle before the next window opens over the same level.
        step(2);
    }

    fixture::TempDir save;
    std::unique_ptr<CandyApplication> app;
    std::unique_ptr<OffscreenBackend> software;
    std::unique_ptr<GlesOffscreenBackend> gl;
    // Not owned here: it belongs to the running scene and is of use only until the director is
    // reset.
    Node* gameScene = nullptr;
};

// The windows follow one another over a single level. One that can't be created or doesn't match
// fails under its own name, and the rest are still compared.
TEST_F(GameWindows, EachWindowOverALevel) {
    using Screen = CandyGameScreens::Screen;
    CandyGameScreens windows;
    const std::pair<const char*, Screen> screens[] = {
        {"win", Screen::Win},       {"lose", Screen::Lose},     {"revival", Screen::Resurrection},
        {"rate", Screen::FiveStar}, {"pause", Screen::Suspend}, {"buy-tool", Screen::BuyTool},
    };
    for (const auto& s : screens) compare(s.first, windows.createScreen(s.second, gameScene));
    compare("coin-offer", CandyVideoAndOffer::create());
    compare("coin-reward", CandygetRewardLayer::create(50));
}

}  // namespace
