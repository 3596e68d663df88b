// The GPU renderer draws what the software renderer draws: engine scenes made of the shipped
// pictures (transforms, tints, blend functions, clips, timers, particles, labels, a veil), each
// drawn by both into off-screen frames and compared pixel by pixel.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/PictureTargets.h"
#include "engine/render/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

namespace {

const char* kPiece = "UI/Candyitem/Candy_item_a.png";
const char* kPanel = "UI/Candyitem/Candy_ui_panel3.png";

class GlesEquivalence : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_NE(gltest::context(), nullptr) << "no surfaceless GL ES 2 context (Mesa: libegl-mesa0)";
        FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
        TextureCache::getInstance()->removeAllTextures();
        Director* d = Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
        d->setClearColor(Color4B(30, 40, 60, 255));
        const int w = GetParam(), h = w * 16 / 9;
        software = OffscreenBackend::create(w, h);
        gl = GlesOffscreenBackend::create(w, h);
        ASSERT_NE(software, nullptr);
        ASSERT_NE(gl, nullptr);
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        PictureTargets::setCurrent(nullptr);
        Director::getInstance()->reset();
        TextureCache::getInstance()->removeAllTextures();
        gl.reset();
    }
    ::testing::AssertionResult same(const std::string& name) {
        software->renderFrame();
        gl->renderFrame();
        const std::string tag = name + "-" + std::to_string(GetParam());
        return gltest::equivalent(*softwareFrame(), gl->frame(), tag);
    }
    // The software frame as a canvas.
    std::unique_ptr<Canvas> softwareFrame() {
        auto c = std::make_unique<Canvas>(gl->frame().width(), gl->frame().height());
        for (int y = 0; y < c->height(); ++y)
            for (int x = 0; x < c->width(); ++x) {
                const Color4B p = software->pixelAt(x, y);
                uint8_t* q = c->row(y) + x * 4;
                q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
            }
        return c;
    }
    Sprite* piece(float x, float y) {
        Sprite* s = Sprite::create(kPiece);
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    }

    std::unique_ptr<OffscreenBackend> software;
    std::unique_ptr<GlesOffscreenBackend> gl;
    Scene* scene = nullptr;
};

TEST_P(GlesEquivalence, SpritesTransformsTintsAndBlending) {
    scene->addChild(LayerColor::create(Color4B(200, 120, 40, 255), 300, 200));
    piece(100, 1100);
    piece(260.5f, 1100.25f);            // off the pixel grid
    piece(420, 1100)->setRotation(33);  // rotated: filtered
    piece(600, 1100)->setScale(1.7f);   // scaled: filtered
    Sprite* flipped = piece(100, 900);
    flipped->setFlipX(true);
    flipped->setFlipY(true);
    piece(260, 900)->setColor(Color3B(255, 80, 80));
    piece(420, 900)->setOpacity(100);
    Sprite* glow = piece(600, 900);
    glow->setBlendFunc(BlendFunc::additive());
    glow->setScale(2.2f);
    Sprite* multiply = piece(100, 700);
    multiply->setBlendFunc(BlendFunc{BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha});
    Sprite* part = Sprite::create(kPiece, Rect(10, 12, 40, 30));  // a piece of a picture, stretched
    part->setPosition(300, 700);
    part->setScaleX(3.1f);
    part->setScaleY(2.3f);
    scene->addChild(part);
    Scale9Sprite* panel = Scale9Sprite::create(kPanel, Rect(20, 20, 10, 10));
    panel->setContentSize(Size(330, 170));
    panel->setPosition(520, 650);
    scene->addChild(panel);
    LayerColor* veil = LayerColor::create(Color4B(0, 0, 0, 120), 720, 300);
    veil->setPosition(0, 100);
    scene->addChild(veil);
    EXPECT_TRUE(same("sprites"));
}

TEST_P(GlesEquivalence, ClipsNestInvertAndUseAlpha) {
    // The board's way: an inverted mask with alpha threshold, inside a rectangular clip, with a
    // third level inside.
    Sprite* outerShape = Sprite::create(kPanel);
    outerShape->setPosition(360, 640);
    outerShape->setScale(4);
    ClippingNode* outer = ClippingNode::create(outerShape);
    scene->addChild(outer);
    outer->addChild(LayerColor::create(Color4B(40, 200, 90, 255), 720, 1280));
    Node* holes = Node::create();
    for (int i = 0; i < 5; ++i) {
        Sprite* h = Sprite::create(kPiece);
        h->setPosition(160 + 100 * i, 640 + 40 * (i % 2));
        h->setRotation(15.0f * i);
        holes->addChild(h);
    }
    ClippingNode* mask = ClippingNode::create(holes);
    mask->setInverted(true);
    mask->setAlphaThreshold(0.05f);
    outer->addChild(mask);
    mask->addChild(LayerColor::create(Color4B(220, 60, 160, 255), 720, 1280));
    Sprite* bandShape = Sprite::create(kPiece);
    bandShape->setPosition(360, 600);
    bandShape->setScaleX(8);
    bandShape->setScaleY(1.5f);
    ClippingNode* inner = ClippingNode::create(bandShape);
    mask->addChild(inner);
    LayerColor* blue = LayerColor::create(Color4B(30, 60, 250, 200), 720, 1280);
    inner->addChild(blue);
    // Nothing drawn after the clips is clipped.
    piece(360, 200);
    EXPECT_TRUE(same("clips"));
    // A window's framebuffer runs bottom-up: the same picture, clips included.
    gl->setWindowOrientation(true);
    EXPECT_TRUE(same("clips-window"));
}

TEST_P(GlesEquivalence, TimersParticlesAndLabels) {
    ProgressTimer* radial = ProgressTimer::create(Sprite::create(kPanel));
    radial->setType(ProgressTimerType::Radial);
    radial->setPercentage(62);
    radial->setPosition(150, 1100);
    radial->setScale(2);
    scene->addChild(radial);
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(kPiece));
    bar->setType(ProgressTimerType::Bar);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(40);
    bar->setPosition(400, 1100);
    bar->setScale(2.5f);
    scene->addChild(bar);

    ParticleConfig fx;
    fx.maxParticles = 60;
    fx.speed = 150;
    fx.speedVar = 60;
    fx.angleVar = 180;
    fx.startSize = 30;
    fx.endSize = 8;
    fx.blend = BlendFunc::additive();
    ParticleSystem* sparks = ParticleSystem::createWithConfig(fx);
    sparks->setPosition(550, 800);
    scene->addChild(sparks);

    LabelTTF* text = LabelTTF::create("Level 12 - Sweet!", "Arial", 44);
    text->setPosition(360, 600);
    text->setColor(Color3B(255, 230, 90));
    scene->addChild(text);
    LabelTTF* wrapped = LabelTTF::create("Match three pieces of one colour to clear them", "Arial", 30,
                                         Size(300, 0), TextHAlignment::Left);
    wrapped->setPosition(200, 420);
    wrapped->setRotation(-8);
    scene->addChild(wrapped);

    for (int i = 0; i < 20; ++i) Director::getInstance()->step();
    EXPECT_TRUE(same("effects"));
}

// Render textures drawn on the GPU (framebuffer objects) against the same ones drawn in memory: a
// tutorial-style veil with holes erased into it, and a picture made of sprites blended onto
// transparency with a clip inside, shown half transparent. Each back end gets its own copy of the
// scene, made while it keeps the pictures.
TEST_P(GlesEquivalence, RenderTexturesOnTheGpu) {
    auto build = [](Scene* scene) {
        RenderTexture* veil = RenderTexture::create(720, 1280);
        veil->setPosition(360, 640);
        veil->clear(0, 0, 0, 0.8f);
        const BlendFunc erase{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha};
        for (int i = 0; i < 3; ++i) {
            Sprite* cover = Sprite::create(kPanel);
            cover->setAnchorPoint(Vec2(0, 0));
            cover->setPosition(80 + 200 * i, 500 + 150 * i);
            cover->setScaleX(2.5f);
            cover->setScaleY(1.5f);
            cover->setBlendFunc(erase);
            veil->render(cover, erase);
        }
        RenderTexture* picture = RenderTexture::create(300, 300);
        picture->setPosition(400, 300);
        picture->setOpacity(200);
        Node* content = Node::create();
        content->addChild(LayerColor::create(Color4B(255, 200, 0, 120), 300, 300));
        Sprite* shape = Sprite::create(kPiece);
        shape->setPosition(150, 150);
        shape->setScale(3);
        ClippingNode* clip = ClippingNode::create(shape);
        clip->setAlphaThreshold(0.1f);
        clip->addChild(LayerColor::create(Color4B(40, 90, 250, 255), 300, 300));
        content->addChild(clip);
        Sprite* tilted = Sprite::create(kPiece);
        tilted->setPosition(220, 80);
        tilted->setRotation(40);
        content->addChild(tilted);
        picture->render(content);
        scene->addChild(LayerColor::create(Color4B(90, 160, 90, 255), 720, 1280));
        scene->addChild(picture);
        scene->addChild(veil);
        return picture;
    };
    RenderTexture* inMemory = build(scene);
    software->renderFrame();
    auto expected = softwareFrame();
    const Color4B memoryPixel = inMemory->pixelAt(150, 150);

    Scene* gpuScene = Scene::create();
    PictureTargets::setCurrent(&gl->renderer());
    RenderTexture* onGpu = build(gpuScene);
    Director::getInstance()->replaceScene(gpuScene);
    Director::getInstance()->step();
    gl->renderFrame();
    EXPECT_TRUE(gltest::equivalent(*expected, gl->frame(), "render-textures-" + std::to_string(GetParam())));
    // Reading the picture back gives straight colours, as from memory.
    const Color4B gpuPixel = onGpu->pixelAt(150, 150);
    EXPECT_NEAR(gpuPixel.r, memoryPixel.r, 3);
    EXPECT_NEAR(gpuPixel.g, memoryPixel.g, 3);
    EXPECT_NEAR(gpuPixel.b, memoryPixel.b, 3);
    EXPECT_NEAR(gpuPixel.a, memoryPixel.a, 3);
}

// The window's usual size and the full design size (one texel per pixel).
INSTANTIATE_TEST_SUITE_P(Sizes, GlesEquivalence, ::testing::Values(405, 720));

// More pictures than the atlas pages hold: pages are started again while the frame is drawn, and
// pictures that lost their place come back on their next draw.
class GlesAtlas : public GlesEquivalence {};

TEST_P(GlesAtlas, PagesRefillWhenFull) {
    std::vector<RefPtr<Texture>> pictures;
    for (int i = 0; i < 72; ++i) {
        const int n = 500;
        std::vector<uint8_t> px((size_t)n * n * 4);
        for (int y = 0; y < n; ++y) {
            uint8_t* row = px.data() + (size_t)y * n * 4;
            for (int x = 0; x < n; ++x) {
                const bool ring =
                    std::abs((x - n / 2) * (x - n / 2) + (y - n / 2) * (y - n / 2) - 40000) < 9000;
                row[x * 4 + 0] = (uint8_t)(i * 37);
                row[x * 4 + 1] = (uint8_t)(x / 2);
                row[x * 4 + 2] = (uint8_t)(255 - i * 3);
                row[x * 4 + 3] = ring ? 255 : 60;
            }
        }
        pictures.push_back(Texture::createWithPixels(n, n, std::move(px), "test:big" + std::to_string(i)));
    }
    for (int i = 0; i < 72; ++i) {
        Sprite* sp = Sprite::createWithTexture(pictures[(size_t)i].get());
        sp->setScale(0.16f);
        sp->setPosition(45.0f + (i % 8) * 90, 60.0f + (i / 8) * 130);
        scene->addChild(sp);
    }
    EXPECT_TRUE(same("atlas-full"));
    EXPECT_TRUE(same("atlas-full-again"));  // the next frame finds them again
    const GlesRenderer::Stats st = gl->renderer().stats();
    EXPECT_EQ(st.glTextures, 4);  // the pages, no more
    EXPECT_GT(st.uploads, 0);     // some pictures had lost their place
    EXPECT_LE(st.pictures, 72);
}
INSTANTIATE_TEST_SUITE_P(WindowSize, GlesAtlas, ::testing::Values(405));

TEST(GlesRenderer, BatchesConsecutivePicturesIntoFewDrawCalls) {
    ASSERT_NE(gltest::context(), nullptr) << "no surfaceless GL ES 2 context (Mesa: libegl-mesa0)";
    FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    Director* d = Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    auto gl = GlesOffscreenBackend::create(360, 640);
    ASSERT_NE(gl, nullptr);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    // Pictures, solid colour and text interleaved: one atlas page, one blend, no clip.
    const char* pictures[] = {"UI/Candyitem/Candy_item_a.png", "UI/Candyitem/Candy_item_b.png",
                              "UI/Candyitem/Candy_item_c.png", "UI/Candyitem/Candy_item_d.png"};
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::create(pictures[i % 4]);
        s->setPosition((float)(i % 20) * 36, (float)(i / 20) * 120);
        scene->addChild(s);
        if (i % 10 == 0) scene->addChild(LayerColor::create(Color4B(255, 0, 0, 80), 50, 50));
    }
    scene->addChild(LabelTTF::create("1234", "Arial", 30));
    gl->renderFrame();
    EXPECT_EQ(gl->renderer().stats().drawCalls, 1);
    // A different blend function is a new batch, and so is each clip.
    Sprite* glow = Sprite::create(pictures[0]);
    glow->setBlendFunc(BlendFunc::additive());
    scene->addChild(glow);
    gl->renderFrame();
    EXPECT_EQ(gl->renderer().stats().drawCalls, 2);
    EXPECT_EQ(gl->renderer().stats().uploads, 0);  // pictures stay on the GPU between frames
    d->reset();
}

}  // namespace
