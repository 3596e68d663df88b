// UI layouts: parsed, every widget built, and the layout animations read.
#include "FuzzSupport.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    engine::ui::LayoutReader* reader = engine::ui::LayoutReader::getInstance();
    if (reader->addLayoutText("fuzz.json", fuzz::text(data, size))) {
        if (engine::ui::Widget* root = reader->widgetFromJsonFile("fuzz.json")) {
            root->retain();
            root->release();
        }
        (void)reader->getAnimations("fuzz.json");
    }
    // Drained while the reader and the animation manager still hold this input's data; both are
    // emptied afterwards. They outlive the input, and since each input uses the name "fuzz.json",
    // a kept layout could answer for the next.
    fuzz::drain();
    reader->purge();
    engine::ui::LayoutAnimationManager::getInstance()->releaseActions();
    return 0;
}
