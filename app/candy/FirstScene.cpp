/*
 * Picks the opening scene in a fixed order: the demo goes before the gallery, the gallery before a
 * level, and without a positive level number the main menu opens.
 */
#include "FirstScene.h"

#include "DemoScene.h"
#include "Gallery.h"
#include "engine/base/Log.h"
#include "level/CandyModelPlay.h"
#include "shell/CandyloadingLayer.h"
#include "shell/CandymajorScene.h"

engine::Scene* candyFirstScene(const CandyOptions& opt) {
    if (opt.demo) return createDemoScene();
    if (opt.gallery) return createGalleryScene();
    if (opt.level > 0 && opt.modelScene) {
        CandyGameServices services = CandyGameServices::standard();
        services.leaveLevelScene = &CandyloadingLayer::scene;
        std::string why;
        // Without a scene the reason is logged and the level opens through gameScene below.
        if (engine::Scene* scene = CandyModelPlay::createScene(opt.level, services, &why)) return scene;
        engine::log("--model-scene: level %d is played by the scene: %s", opt.level, why.c_str());
    }
    if (opt.level > 0) return CandyloadingLayer::gameScene(opt.level);
    return CandymajorScene::scene(1);
}
