// Replay files: read and checked whole.
#include "FuzzSupport.h"
#include "Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // A new player for each input; its getters are asked only once parse() has accepted the text.
    ReplayPlayer player;
    std::string error;
    if (player.parse(fuzz::text(data, size), "fuzz.replay", &error)) {
        (void)player.seed();
        (void)player.level();
        (void)player.endFrame();
    }
    return 0;
}
