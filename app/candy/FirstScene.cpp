/*
 * Tests the options in order: demo beats gallery, gallery beats level, and a level of zero or less
 * opens the menu.
 */
#include "FirstScene.h"

#include "DemoScene.h"
#include "Gallery.h"
#include "shell/CandyloadingLayer.h"
#include "shell/CandymajorScene.h"

engine::Scene* candyFirstScene(const CandyOptions& opt) {
    if (opt.demo) return createDemoScene();
    if (opt.gallery) return createGalleryScene();
    if (opt.level > 0) return CandyloadingLayer::gameScene(opt.level);
    return CandymajorScene::scene(1);
}
