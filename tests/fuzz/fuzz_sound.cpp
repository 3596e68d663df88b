// The sound table: read from FileJSON/audio.json and looked up.
#include "FuzzSupport.h"
#include "engine/storage/FileUtils.h"
#include "ui/CandySoundController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    fuzz::put("content/FileJSON/audio.json", fuzz::text(data, size));
    // The table is named relative to the asset root, so the root points at the scratch copy during
    // the load and returns to the usual content before the next input.
    engine::FileUtils::getInstance()->setAssetRoot(fuzz::scratch() + "/content");
    CandySoundController* sound = CandySoundController::shareSoundController();
    sound->InitSoundData("FileJSON/audio.json");
    (void)sound->getSoundPath("bgm1");
    CandySoundController::destroyInstance();
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_FUZZ_ASSETS);
    return 0;
}
