// Tutorial files: the input is both the tutorial table and a level's script; every tap step's
// panel is built.
#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/FileUtils.h"
#include "tutorial/CandyOverlayLayer.h"
#include "tutorial/CandyTutorialManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const std::string text = fuzz::text(data, size);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The same text serves as the table and as the script of level 1, so one input exercises both
    // readers.
    fuzz::put("content/FileJSON/tutorial.json", text);
    fuzz::put("content/FileJSON/tutorial_0001.json", text);
    files->setAssetRoot(fuzz::scratch() + "/content");
    CandyTutorialManager* manager = CandyTutorialManager::getInstance();
    manager->Init();
    manager->InitTutorialData(1);
    files->setAssetRoot(CANDY_FUZZ_ASSETS);

    // The panels come from a separate parse of the text, so they are built whatever the manager
    // made of it.
    rapidjson::Document doc;
    if (engine::json::parse(doc, text, nullptr) && doc.IsObject()) {
        auto steps = doc.FindMember("steps");
        if (steps != doc.MemberEnd() && steps->value.IsArray()) {
            int built = 0;
            for (const rapidjson::Value& step : steps->value.GetArray()) {
                // The counter is raised last in the condition, so steps without a tapLayer don't
                // use up the limit of three.
                if (!step.IsObject() || !step.HasMember("tapLayer") || ++built > 3) continue;
                CandyOverlayLayer* overlay = CandyOverlayLayer::create();
                // The overlay gets no parent, so this reference holds it while its panel is built.
                overlay->retain();
                overlay->InitTutorialData(step);
                overlay->release();
            }
        }
    }
    fuzz::drain();
    return 0;
}
