// The settings store: the input is the store file; it is opened, read, written and flushed.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const std::string dir = fuzz::scratch() + "/store";
    // The whole folder goes, as SQLite may have left a journal of the previous input beside the
    // database.
    std::system(("rm -rf '" + dir + "'").c_str());
    fuzz::put("store/settings.db", fuzz::text(data, size));
    engine::FileUtils::getInstance()->setWritablePath(dir);
    // Without this, getInstance() would hand back a store opened earlier and not the file just
    // written.
    engine::UserDefault::destroyInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    (void)store->getIntegerForKey("USER_GOLD", 0);
    (void)store->getStringForKey("UNLOCK_LEVEL", "");
    (void)store->getBoolForKey("SOUND_ON", true);
    {
        // The batch covers both writes and ends with this block, before the flush.
        engine::UserDefault::Batch batch;
        store->setIntegerForKey("USER_GOLD", 7);
        store->setStringForKey("LEVEL_STAR_1", "3");
    }
    store->flush();
    engine::UserDefault::destroyInstance();
    return 0;
}
