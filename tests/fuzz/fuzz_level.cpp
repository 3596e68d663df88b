// Level files: parsed, checked and turned into the level model the board is built from.
#include "FuzzSupport.h"
#include "data/CandyLevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    std::string error;
    std::vector<std::string> warnings;
    CandyLevelData* level = CandyLevelData::getInstance();
    if (level->loadText(fuzz::text(data, size), &error, &warnings)) {
        // What the board reads of a loaded level.
        const engine::Size view = level->GetViewSize();
        const int n = static_cast<int>(view.width) * static_cast<int>(view.height);
        for (int i = 0; i < n; ++i) (void)level->GetGridTileById(i);
    }
    CandyLevelData::destroyInstance();
    return 0;
}
