// Armature description files: parsed, each armature built and every movement played a few frames.
#include <rapidjson/document.h>

#include <vector>

#include "FuzzSupport.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/JsonRead.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    engine::Director* director = engine::Director::getInstance();
    // The armatures are added to the running scene, so the first input starts an empty one for
    // later inputs to reuse.
    if (!director->getRunningScene()) director->runWithScene(engine::Scene::create());
    engine::ArmatureDataManager* manager = engine::ArmatureDataManager::getInstance();
    // The manager is shared by all inputs; clearing it keeps armatures of an earlier input from
    // answering to the same names.
    manager->clear();
    if (manager->addArmatureText(fuzz::text(data, size), "fuzz.ExportJson")) {
        // The first few armatures the file declares: building and stepping them uses the data.
        std::vector<std::string> names;
        rapidjson::Document doc;
        // A second parse, just to learn the names; the IsObject() test below decides what happens
        // after a failed one.
        engine::json::parse(doc, fuzz::text(data, size), nullptr);
        const rapidjson::Value* arms =
            doc.IsObject() && doc.HasMember("armatures") ? &doc["armatures"] : nullptr;
        if (arms && arms->IsArray())
            for (const rapidjson::Value& a : arms->GetArray())
                if (a.IsObject() && a.HasMember("name") && a["name"].IsString() && names.size() < 3)
                    names.push_back(a["name"].GetString());
        for (const std::string& name : names) {
            engine::Armature* arm = engine::Armature::create(name);
            if (!arm) continue;
            director->getRunningScene()->addChild(arm);
            const engine::ArmatureData* d = arm->getArmatureData();
            // At most 3 armatures with 4 movements of 3 frames are played, 36 steps for an input
            // of whatever size. Without armature data the loop ends at once.
            for (size_t m = 0; d && m < d->movements.size() && m < 4; ++m) {
                arm->getAnimation()->play(d->movements[m].name);
                for (int f = 0; f < 3; ++f) director->step();
            }
            // Removed before the next one is built, so each armature is stepped alone.
            arm->removeFromParent();
        }
    }
    manager->clear();
    fuzz::drain();
    return 0;
}
