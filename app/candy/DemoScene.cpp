/*
 * Builds a single scene in which several engine features run side by side: actions, an armature, a
 * widget layout, clipping and a progress timer. The parts are created, set going and added to the
 * scene one after another and do not refer to each other. From then on repeating actions, a
 * looping movement, a scheduled callback and the button's listener drive them. The z values stack
 * tiles lowest, then the flyer, the star, clipped picture and timer, the widgets, and text on top.
 */
#include "DemoScene.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"

using namespace engine;

namespace {
// Owns the press counter of the demo button.
struct DemoCounter : Ref {
    // Takes over the pointer without allocating, so it must come from a plain new, to match the
    // delete below, and nothing else may free it.
    explicit DemoCounter(int* c) : count(c) {}
    ~DemoCounter() override { delete count; }
    int* count;
};
}  // namespace

engine::Scene* createDemoScene() {
    Scene* scene = Scene::create();
    Size win = Director::getInstance()->getWinSize();
    scene->addChild(LayerColor::create(Color4B(40, 24, 72, 255)));

    auto* title = LabelTTF::create("Candy engine demo", "fonts/VAG Rounded LT Pro Thin.ttf", 48);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(win.width / 2, win.height - 120);
    title->setColor(Color3B(255, 230, 120));
    scene->addChild(title, 5);

    // Six coloured tiles that bounce, spin and fade in turn.
    const Color3B colours[6] = {{235, 64, 64}, {255, 160, 32}, {250, 220, 60},
                                {80, 200, 90}, {70, 140, 240}, {170, 90, 220}};
    for (int i = 0; i < 6; ++i) {
        auto* tile = LayerColor::create(Color4B(colours[i], 255), 84, 84);
        tile->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Centres run from 90 to 630 in steps of 108, leaving 24 between tiles 84 wide.
        tile->setPosition(90 + i * 108, win.height / 2);
        scene->addChild(tile, 1);
        // The start delay is paid back in the last step, so each tile's cycle lasts 2.8 seconds
        // and the stagger does not drift. The last tile waits 0.75 before and 0.15 after; a longer
        // row at this spacing would bring the closing delay to zero.
        float delay = 0.15f * i;
        tile->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(delay), EaseSineOut::create(MoveBy::create(0.4f, Vec2(0, 120))),
             MoveBy::create(0.4f, Vec2(0, -120)), RotateBy::create(0.5f, 90), FadeTo::create(0.3f, 90),
             FadeTo::create(0.3f, 255), DelayTime::create(0.9f - delay)})));
    }

    // A tile flying along a Bezier curve and back.
    auto* flyer = LayerColor::create(Color4B(255, 255, 255, 220), 40, 40);
    flyer->setAnchorPoint(Vec2(0.5f, 0.5f));
    flyer->setPosition(100, 300);
    scene->addChild(flyer, 2);
    // The second curve's list opens with (100, 300), the flyer's own starting point, so a lap ends
    // where the next begins and the loop has no jump.
    flyer->runAction(RepeatForever::create(
        Sequence::create({BezierTo::create(1.5f, {Vec2(620, 300), Vec2(200, 700), Vec2(520, -100)}),
                          BezierTo::create(1.5f, {Vec2(100, 300), Vec2(520, 700), Vec2(200, -100)})})));

    // A two-bone armature playing a looping movement.
    ArmatureDataManager::getInstance()->addArmatureText(R"({"armatures": [{"name": "demo_star",
        "bounds": {"x": -60, "y": -60, "width": 120, "height": 120},
        "bones": [{"name": "glow", "texture": "UI/Candygame/Candy_star2.png", "z": 0},
                  {"name": "star", "texture": "UI/Candygame/Candy_star.png", "z": 1}],
        "movements": [{"name": "spin", "frames": 60, "loop": true, "bones": {
            "glow": [{"frame": 0, "scale": 0.8, "opacity": 80}, {"frame": 30, "scale": 1.4, "opacity": 255},
                     {"frame": 60, "scale": 0.8, "opacity": 80}],
            "star": [{"frame": 0, "rotation": 0}, {"frame": 60, "rotation": 360}]}}]}]})",
                                                        "demo");
    // Must follow addArmatureText, which registers the name looked up here. The movement's first
    // and last keys match in scale and opacity, and 0 and 360 degrees look the same, so looping
    // shows no jump.
    if (Armature* star = Armature::create("demo_star")) {
        star->setPosition(150, 960);
        star->getAnimation()->play("spin");
        scene->addChild(star, 3);
    }

    // A layout with a button that counts its presses.
    ui::LayoutReader::getInstance()->addLayoutText("Demo_UI.ExportJson", R"({"root": {"type": "Panel",
        "name": "root", "width": 720, "height": 1280, "children": [
        {"type": "Button", "name": "btn_demo", "x": 360, "y": 300, "normal": "UI/Candyitem/Candy_item_add.png",
         "title": ""},
        {"type": "Label", "name": "presses", "x": 360, "y": 230, "text": "press the button", "fontSize": 26}]}})");
    if (ui::Widget* root = ui::LayoutReader::getInstance()->widgetFromJsonFile("Demo_UI.ExportJson")) {
        auto* group = ui::TouchGroup::create();
        group->addWidget(root);
        scene->addChild(group, 4);
        auto* count = new int(0);
        auto* label = dynamic_cast<ui::Label*>(group->getWidgetByName("presses"));
        if (ui::Widget* button = group->getWidgetByName("btn_demo")) {
            // Began shrinks the button, and both Cancelled and Ended restore it, but only Ended
            // counts, so a cancelled press leaves the number alone. The increment comes before the
            // text is built, so the first press shows 1.
            button->addTouchEventListener([count, label](ui::Widget* b, ui::TouchEventType t) {
                if (t == ui::TouchEventType::Began) b->runAction(ScaleTo::create(0.1f, 0.8f));
                if (t == ui::TouchEventType::Cancelled) b->runAction(ScaleTo::create(0.1f, 1.0f));
                if (t != ui::TouchEventType::Ended) return;
                b->runAction(ScaleTo::create(0.1f, 1.0f));
                if (label) label->setText("pressed " + std::to_string(++*count) + " times");
            });
            // The counter lives as long as the button.
            button->setUserObject(makeAutoreleased<DemoCounter>(count));
        }
    }

    // A picture seen through a star-shaped hole.
    Sprite* stencil = Sprite::create("UI/Candygame/Candy_star.png");
    stencil->setScale(2.0f);
    auto* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(570, 960);
    auto* stripes = LayerColor::create(Color4B(255, 120, 180, 255), 240, 240);
    // Shifting by half its size centres the 240 x 240 layer on the clip's origin.
    stripes->setPosition(-120, -120);
    clip->addChild(stripes);
    auto* band = LayerColor::create(Color4B(255, 255, 255, 255), 240, 40);
    band->setPosition(-120, -20);
    // The moves sum to zero, so the loop closes. The band's lower edge goes from -20 to 80, then
    // -120, then back; being 40 high, it just stays within the backdrop's -120 to 120.
    band->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.0f, Vec2(0, 100)), MoveBy::create(1.0f, Vec2(0, -200)),
                          MoveBy::create(1.0f, Vec2(0, 100))})));
    clip->addChild(band);
    scene->addChild(clip, 3);

    // A radial timer filling and emptying.
    auto* timer = ProgressTimer::create(Sprite::create("UI/Candycoins_reward/Candy_coins.png"));
    timer->setType(ProgressTimerType::Radial);
    timer->setPosition(360, 960);
    timer->setScale(1.5f);
    scene->addChild(timer, 3);
    timer->schedule(
        [timer](float) {
            // Static, so the value outlives the scene and a later demo scene carries on from it. A
            // cycle is 101 calls: 1 to 100, then 0.
            static float p = 0;
            p = p >= 100 ? 0 : p + 1;
            timer->setPercentage(p);
        },
        "fill", 0.02f);

    auto* hint =
        LabelTTF::create("engine demo: shapes, labels, actions", "fonts/VAG Rounded LT Pro Thin.ttf", 28);
    hint->setAnchorPoint(Vec2(0.5f, 0.5f));
    hint->setPosition(win.width / 2, 160);
    scene->addChild(hint, 5);
    hint->runAction(
        RepeatForever::create(Sequence::create({FadeTo::create(1.0f, 100), FadeTo::create(1.0f, 255)})));
    return scene;
}
