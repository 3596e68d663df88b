// Bones on screen: their pictures follow the keyed pose.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "render/RenderTestSupport.h"

using namespace engine;
using namespace rt;

namespace {

class ArmatureDrawTest : public RenderTest {};

TEST_F(ArmatureDrawTest, BonesDrawTheirPicturesWhereTheMovementPutsThem) {
    writePng("fx/dot.png", 10, 10, [](int, int) { return kYellow; });
    writePng("fx/ring.png", 4, 4, [](int, int) { return kBlue; });
    writeText("fx.ExportJson", R"({ "armatures": [ { "name": "fx_draw",
        "bounds": { "x": -20, "y": -20, "width": 40, "height": 40 },
        "bones": [ { "name": "dot", "texture": "fx/dot.png", "z": 1 },
                   { "name": "back", "texture": "fx/ring.png", "z": 0, "scale": 5 } ],
        "movements": [ { "name": "slide", "frames": 10, "bones": {
            "dot": [ { "frame": 0, "x": 0 }, { "frame": 10, "x": 20 } ],
            "back": [ { "frame": 0, "texture": "fx/dot.png", "tween": false }, { "frame": 6, "visible": false } ] } } ] } ] })");
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo("fx.ExportJson"));
    Armature* a = Armature::create("fx_draw");
    ASSERT_NE(a, nullptr);
    a->setPosition(50, 50);
    scene->addChild(a);
    render();
    // Rest pose: the blue back (4 x 4 scaled 5) under the yellow dot, both centred on (50, 50).
    EXPECT_TRUE(near(at(50, 50), kYellow));
    EXPECT_TRUE(near(at(43, 50), kBlue));
    EXPECT_TRUE(near(at(35, 50), kBlack));
    a->getAnimation()->play("slide");
    for (int i = 0; i < 5; ++i) Director::getInstance()->step();
    render();
    // Half way: the dot has moved 10 to the right; the back has its new picture (10 x 10 x 5).
    EXPECT_TRUE(near(at(60, 50), kYellow));
    EXPECT_TRUE(near(at(30, 50), kYellow));
    a->setColor(Color3B(255, 0, 0));  // tinting the armature tints its bones
    render();
    EXPECT_TRUE(near(at(60, 50), kRed));
    a->setColor(Color3B::white());
    for (int i = 0; i < 5; ++i) Director::getInstance()->step();
    render();
    EXPECT_TRUE(near(at(70, 50), kYellow));
    EXPECT_TRUE(near(at(30, 50), kBlack));  // the back is hidden from frame 6
}

}  // namespace
