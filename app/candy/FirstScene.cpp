#include "FirstScene.h"

#include "DemoScene.h"
#include "Gallery.h"
#include "profile/CandyUserData.h"
#include "shell/CandyScreens.h"
#include "shell/CandymajorScene.h"

engine::Scene* candyFirstScene(const CandyOptions& opt) {
    if (opt.demo) return createDemoScene();
    if (opt.gallery) return createGalleryScene();
    if (opt.level > 0) {
        CandyUserData::sharedUserData()->currentLevel = opt.level;
        return CandyScreens::gameScene();
    }
    return CandymajorScene::scene(1);
}
