/*
 * Runs particle emitters by stepping the Director and checks what they draw, when they leave their
 * parent and how they take unusable files. A test writes a description under the asset root,
 * creates a system from it, adds it to a node and advances time with steps(). The expected numbers
 * rest on 60 steps to the second. Systems that may remove themselves are held in a RefPtr, so they
 * can still be queried afterwards.
 */
#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace rt;

namespace {

class ParticleSystemTest : public RenderTest {
protected:
    void steps(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->step();
    }
};

TEST_F(ParticleSystemTest, BurstDrawsThenRemovesItself) {
    // The picture goes first: writePng creates the fx directory, which writeText does not.
    writePng("fx/dot.png", 4, 4, [](int, int) { return kWhite; });
    writeText("fx/burst.plist", R"({
        "texture": "fx/dot.png", "maxParticles": 10, "emissionRate": 600, "duration": 0.2,
        "life": 0.3, "speed": 0, "startSize": 8, "endSize": 8,
        "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 1]
    })");
    Node* holder = Node::create();
    scene->addChild(holder);
    RefPtr<ParticleSystemQuad> p = ParticleSystemQuad::create("fx/burst.plist");
    EXPECT_TRUE(p->isAutoRemoveOnFinish());
    p->setPosition(50, 50);
    holder->addChild(p);
    // Three steps are 0.05 s, in which a rate of 600 would give 30 particles without the cap.
    steps(3);
    EXPECT_EQ(p->getParticleCount(), 10u);  // capped by maxParticles
    render();
    EXPECT_TRUE(near(at(50, 50), kWhite));  // standing still at the emitter
    steps(12);                              // emission stops at 0.2 s
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), holder);
    // 35 steps in all, about 0.58 s, are past the last possible death at 0.2 + 0.3 = 0.5 s.
    steps(20);  // the last particles die 0.3 s after their birth
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, ParticlesMoveWithGravity) {
    writeText("fall.json", R"({"maxParticles": 1, "emissionRate": 1000, "life": 5, "speed": 0,
        "gravity": [0, -120], "positionType": "relative"})");
    ParticleSystem* p = ParticleSystem::create("fall.json");
    EXPECT_FALSE(p->isAutoRemoveOnFinish());  // runs for ever unless told otherwise
    p->setPosition(50, 80);
    scene->addChild(p);
    // The life of 5 s outlasts all 61 steps, so the same particle is followed throughout.
    steps(1);
    ASSERT_EQ(p->getParticleCount(), 1u);
    steps(60);  // about 0.5 * 120 * 1^2 = 60 points down
    render();
    int lowest = 100, highest = -1;
    for (int y = 0; y < 100; ++y)
        if (at(50, y).r > 20) {
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    // If nothing was lit the bounds are still 100 and -1, which fails here. The midpoint is
    // compared so that the drawn size does not matter: 80 - 60 = 20.
    ASSERT_LE(lowest, highest);
    EXPECT_NEAR((lowest + highest) / 2.0, 20, 4);
}

TEST_F(ParticleSystemTest, BadFilesAreLoggedAndFinishAtOnce) {
    fixture::LogCapture capture;
    std::vector<std::string>& lines = capture.lines();
    writeText("broken.plist", "{ \"life\": ");
    writeText("typed.plist", R"({"life": "long", "blend": "glow", "duration": 0.1})");
    struct Case {
        const char* file;
        const char* logged;
        bool emits;
    };
    const Case cases[] = {
        {"missing.plist", "missing.plist", false},
        {"broken.plist", "broken.plist", false},
        {"typed.plist", "\"life\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A message about the previous file must not satisfy this case.
        lines.clear();
        RefPtr<ParticleSystem> p = ParticleSystem::create(c.file);
        bool named = false;
        for (auto& l : lines) named = named || l.find(c.logged) != std::string::npos;
        EXPECT_TRUE(named);
        scene->addChild(p);
        steps(2);
        EXPECT_EQ(p->getParticleCount() > 0, c.emits);
        steps(120);
        EXPECT_EQ(p->getParent(), nullptr);
    }
}

}  // namespace
