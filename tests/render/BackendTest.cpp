/*
 * Checks what reaches the pixels and what comes back as input, for the offscreen and the window
 * backend and for the figures overlay. Drawing tests put layers into the scene, render a frame and
 * probe single pixels. Window tests push made-up SDL events, let pollEvents() take them in and
 * step the director before reading the input that an observer recorded. They skip themselves when
 * no window can be created.
 */
#include <functional>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/FrameOverlay.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace rt;

namespace {

class BackendTest : public RenderTest {};

TEST_F(BackendTest, SnapshotWritesTheFrameAsPng) {
    scene->addChild(LayerColor::create(Color4B(10, 200, 30, 255), 50, 100));
    render();
    std::string file = root + "/shot.png";
    ASSERT_TRUE(backend->savePng(file));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    // Converting to RGBA32 fixes the byte order as red, green, blue, alpha whatever format the PNG
    // loads in, so offset 1 below is green.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    ASSERT_EQ(rgba->w, 100);
    ASSERT_EQ(rgba->h, 100);
    // Rows are pitch bytes apart, which may be more than width times 4. The layer fills the left
    // half at full height, so x 10 is inside it and x 90 outside in any row.
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + 40 * rgba->pitch;
    EXPECT_EQ(p[10 * 4 + 1], 200);
    EXPECT_EQ(p[90 * 4 + 1], 0);
    SDL_FreeSurface(rgba);
    // The failure is expected, so its log output is silenced. The check between is an EXPECT,
    // which does not leave the test, so logging is turned on again even if it fails.
    setLogQuiet(true);
    EXPECT_FALSE(backend->savePng(root + "/no/such/folder/shot.png"));
    setLogQuiet(false);
}

TEST_F(BackendTest, DesignCanvasFillsALargerOrSmallerSurface) {
    // The game's canvas on half-size pixels, as the 405 x 720 window shows it.
    auto* d = Director::getInstance();
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    auto small = OffscreenBackend::create(360, 640);
    ASSERT_NE(small, nullptr);
    // With the width fixed at 720, the height follows the surface's shape: 640 / 360 * 720 = 1280.
    EXPECT_EQ(d->getWinSize(), Size(720, 1280));
    auto* block = LayerColor::create(Color4B(255, 0, 0, 255), 100, 200);
    block->setPosition(100, 100);  // pixels x 50..100, rows 490..590
    scene->addChild(block);
    small->renderFrame();
    // pixelAt counts rows from the top while positions count from the bottom: the block's design y
    // 100..300 is pixels 50..150 from below, hence rows 490..590. The next two probes lie 5 pixels
    // outside its left and bottom edges.
    EXPECT_TRUE(near(small->pixelAt(75, 540), kRed));
    EXPECT_TRUE(near(small->pixelAt(45, 540), kBlack));
    EXPECT_TRUE(near(small->pixelAt(75, 595), kBlack));
    EXPECT_EQ(small->pixelSize(), Size(360, 640));
    EXPECT_EQ(OffscreenBackend::create(0, 10), nullptr);
}

TEST_F(BackendTest, TouchingQuadsBlendEveryPixelOnce) {
    // Many translucent quads tiling the frame at fractional positions: no seams, no overlaps.
    auto* d = Director::getInstance();
    (void)d;
    // About 14.29, so most inner edges fall within a pixel, where neighbouring quads could both
    // claim it or both leave it out.
    const float step = 100.0f / 7;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            auto* q = LayerColor::create(Color4B(255, 255, 255, 128), step, step);
            q->setPosition(i * step, j * step);
            scene->addChild(q);
        }
    render();
    // White at alpha 128 over black gives 128. A pixel blended twice would come out near 192 and
    // one left out would stay 0, both far beyond the tolerance of 1.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_TRUE(near(at(x, y), Color4B(128, 128, 128, 255), 1)) << x << ", " << y;
}

TEST_F(BackendTest, WindowMapsMouseAndKeysToDirectorInput) {
    // SDL's dummy video driver gives a real window without a display.
    auto* d = Director::getInstance();
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    auto win = WindowBackend::create("candy", 405, 720);
    if (!win) GTEST_SKIP() << "no video driver";
    EXPECT_EQ(d->getFrameSize(), Size(405, 720));
    std::vector<std::pair<int, Vec2>> seen;
    d->setInputObserver([&](unsigned long, int kind, const Vec2& p) { seen.push_back({kind, p}); });
    bool back = false, fore = false;
    win->setLifecycleHandler([&](bool foreground) { (foreground ? fore : back) = true; });

    // SDL copies a pushed event into its queue, so the same variable can be refilled for the next
    // one.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // moving without the button is no touch
    e.motion.x = 10, e.motion.y = 10;
    push(e);
    // SDL_Event is a union, so it is cleared between events to keep fields of the last one from
    // being read as part of the next.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Mouse y runs downwards and design y upwards, and 720 / 405 scales both. The bottom-left
    // corner (0, 720) therefore becomes (0, 0), and (405, 360) becomes (720, 640).
    e.button.x = 0, e.button.y = 720;
    push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 405, e.motion.y = 360;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 405, e.button.y = 0;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    push(e);
    // The lifecycle handler has already run when pollEvents() returns; the recorded input is
    // checked only after the director's step.
    EXPECT_TRUE(win->pollEvents());
    EXPECT_TRUE(back);
    EXPECT_TRUE(fore);
    d->step();
    // Five input events went in and four come out, because the motion before the button press is
    // dropped.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, (int)TouchPhase::Began);
    EXPECT_TRUE(seen[0].second.fuzzyEquals(Vec2(0, 0), 0.5f));
    EXPECT_EQ(seen[1].first, (int)TouchPhase::Moved);
    EXPECT_TRUE(seen[1].second.fuzzyEquals(Vec2(720, 640), 0.5f));
    EXPECT_EQ(seen[2].first, (int)TouchPhase::Ended);
    EXPECT_TRUE(seen[2].second.fuzzyEquals(Vec2(720, 1280), 0.5f));
    EXPECT_EQ(seen[3].first, 4);  // the back key

    // Resizing changes the frame; the window keeps its shape, following the side dragged most,
    // and stays within the screen it is on, moved back inside it when it stood near an edge.
    SDL_Window* sdlWindow = nullptr;
    // Finds the SDL window by trying ids, as the test has no handle to it from the backend.
    for (Uint32 id = 1; id < 64 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
    ASSERT_NE(sdlWindow, nullptr);
    // Far outside any usual screen, so the resize below has to bring the window back.
    SDL_SetWindowPosition(sdlWindow, 100000, 100000);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // Against 405 x 720 only the width has changed, so it leads and the height should follow to
    // 1280, as far as the screen allows.
    e.window.data1 = 720;
    e.window.data2 = 720;
    push(e);
    win->pollEvents();
    SDL_Rect usable{0, 0, 100000, 100000};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The expected shrink when 720 x 1280 does not fit. A usable area of 1920 x 1080 gives 1080 /
    // 1280 = 0.84, a frame of about 608 x 1080.
    const float fit = std::min(1.0f, std::min(usable.w / 720.0f, usable.h / 1280.0f));
    const Size frame = d->getFrameSize();
    EXPECT_NEAR(frame.height, 1280 * fit, 1);
    EXPECT_NEAR(frame.width / frame.height, 720.0f / 1280.0f, 0.01f);
    EXPECT_EQ(d->getWinSize(), Size(720, 1280));
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdlWindow, &wx, &wy);
    // The one-pixel allowance covers rounding of the scaled size to whole pixels.
    EXPECT_LE(wx + frame.width, usable.x + usable.w + 1);
    EXPECT_LE(wy + frame.height, usable.y + usable.h + 1);
    EXPECT_GE(wx, usable.x);
    EXPECT_GE(wy, usable.y);
    win->renderFrame();

    // A drag cut off by losing the focus is cancelled where it was.
    seen.clear();
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 360, e.button.y = 360;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10, e.button.y = 10;
    push(e);
    win->pollEvents();
    d->step();
    ASSERT_EQ(seen.size(), 2u);
    // Losing the focus ends the touch, so the later button release at (10, 10) adds no third
    // entry. The position is compared with the start of the drag because the window's size now
    // depends on the screen.
    EXPECT_EQ(seen[1].first, (int)TouchPhase::Cancelled);
    EXPECT_TRUE(seen[1].second.fuzzyEquals(seen[0].second, 0.01f));

    e = {};
    // Kept for the end, since quitting makes pollEvents() return false and leaves the director
    // ended.
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(win->pollEvents());
    EXPECT_TRUE(d->hasEnded());
}

}  // namespace

namespace {

TEST_F(BackendTest, WindowWithoutGlFallsBackToSoftwareWithOneLogLine) {
    // SDL's dummy video driver offers no GL context at all.
    fixture::LogCapture capture;
    auto win = WindowBackend::create("candy", 405, 720, RendererKind::Gl);
    // Taken before anything is drawn, so the count covers creation alone.
    const std::vector<std::string> lines = capture.take();
    if (!win) GTEST_SKIP() << "no video driver";
    EXPECT_EQ(win->rendererKind(), RendererKind::Software);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("software renderer"), std::string::npos) << lines[0];
    win->renderFrame();

    RendererKind k = RendererKind::Software;
    EXPECT_TRUE(parseRendererKind("gl", k));
    EXPECT_EQ(k, RendererKind::Gl);
    // An unknown name returns false and leaves k untouched, so it still holds Gl from the call
    // before.
    EXPECT_FALSE(parseRendererKind("vulkan", k));
    EXPECT_EQ(k, RendererKind::Gl);
}

// A window draws a frame only when it would look different: nothing while the scene is still,
// one frame for a change (a colour, a move), and again after a resize.
TEST_F(BackendTest, WindowDrawsOnlyFramesThatChange) {
    auto win = WindowBackend::create("candy", 405, 720, RendererKind::Software);
    if (!win) GTEST_SKIP() << "no video driver";
    LayerColor* box = LayerColor::create(Color4B(10, 200, 30, 255), 50, 50);
    scene->addChild(box);
    struct Step {
        const char* what;
        std::function<void()> change;
        long drawn;  // frames drawn after this step and two more frames at rest
    };
    // The steps build on one another and drawn is a running total, so their order matters. Hiding
    // the box, for instance, costs one frame to remove it and takes the total from 3 to 4.
    const Step steps[] = {
        {"first frame", [] {}, 1},
        {"still", [] {}, 1},
        {"moved", [box] { box->setPosition(5, 0); }, 2},
        {"recoloured", [box] { box->setColor(Color3B(200, 10, 30)); }, 3},
        {"hidden", [box] { box->setVisible(false); }, 4},
        {"resized",
         [] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
             // The size is the one the window already has: the resize event alone must bring a
             // redraw.
             e.window.data1 = 405, e.window.data2 = 720;
             SDL_PushEvent(&e);
         },
         5},
    };
    for (const Step& s : steps) {
        s.change();
        // Must come before the frames, or the pushed resize would still be waiting in the queue.
        win->pollEvents();
        // Only the first of the three calls may draw; the other two find nothing changed.
        for (int i = 0; i < 3; ++i) win->renderFrame();
        EXPECT_EQ(win->drawnFrames(), s.drawn) << s.what;
    }
}

TEST_F(BackendTest, FrameOverlayShowsFiguresOverTheFrame) {
    for (int i = 0; i < 3; ++i) scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    // The three layers and the scene itself make four.
    EXPECT_EQ(FrameOverlay::countNodes(scene), 4);
    Canvas canvas(kSize, kSize);
    canvas.clear(kWhite);
    SoftwareRenderer renderer(&canvas);
    // Design area and canvas have the same size, so one design unit is one pixel.
    renderer.showDesignArea(kSize, kSize);
    FrameOverlay overlay;
    FrameOverlay::Sample s;
    s.renderer = "gl";
    s.drawCalls = 17;
    s.nodes = 4;
    // Figures can be recorded while the overlay is hidden; only drawing depends on toggle().
    overlay.record(s);
    overlay.draw(renderer);  // hidden: nothing
    renderer.flush();
    EXPECT_TRUE(near(canvas.pixelAt(2, 2), kWhite));
    overlay.toggle();
    overlay.draw(renderer);
    // Flushed before the canvas is read, so that the pixels include what the overlay has just
    // drawn.
    renderer.flush();
    // The dark panel sits at the top-left corner of the visible area.
    const Color4B corner = canvas.pixelAt(2, 2);
    EXPECT_LT(corner.r, 120);
    EXPECT_TRUE(near(canvas.pixelAt(kSize - 1, kSize - 1), kWhite));
}

}  // namespace
