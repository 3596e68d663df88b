#include "DemoScene.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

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
        tile->setPosition(90 + i * 108, win.height / 2);
        scene->addChild(tile, 1);
        float delay = 0.15f * i;
        tile->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(delay),
             EaseSineOut::create(MoveBy::create(0.4f, Vec2(0, 120))),
             MoveBy::create(0.4f, Vec2(0, -120)), RotateBy::create(0.5f, 90),
             FadeTo::create(0.3f, 90), FadeTo::create(0.3f, 255), DelayTime::create(0.9f - delay)})));
    }

    // A tile flying along a Bezier curve and back.
    auto* flyer = LayerColor::create(Color4B(255, 255, 255, 220), 40, 40);
    flyer->setAnchorPoint(Vec2(0.5f, 0.5f));
    flyer->setPosition(100, 300);
    scene->addChild(flyer, 2);
    flyer->runAction(RepeatForever::create(Sequence::create(
        {BezierTo::create(1.5f, {Vec2(620, 300), Vec2(200, 700), Vec2(520, -100)}),
         BezierTo::create(1.5f, {Vec2(100, 300), Vec2(520, 700), Vec2(200, -100)})})));

    auto* hint = LabelTTF::create("drag nothing yet: the board comes next", "fonts/VAG Rounded LT Pro Thin.ttf", 28);
    hint->setAnchorPoint(Vec2(0.5f, 0.5f));
    hint->setPosition(win.width / 2, 160);
    scene->addChild(hint, 5);
    hint->runAction(RepeatForever::create(Sequence::create({FadeTo::create(1.0f, 100), FadeTo::create(1.0f, 255)})));
    return scene;
}
