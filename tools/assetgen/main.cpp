// assetgen OUT_DIR [SOURCE_ASSET_DIR]: writes the generated pictures, animations, layouts,
// particles and sounds into OUT_DIR. SOURCE_ASSET_DIR (the hand-written content) supplies the
// tables, so every name they use gets its art.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Armatures.h"
#include "Canvas.h"
#include "Content.h"
#include "Layouts.h"
#include "Pictures.h"
#include "Sheet.h"
#include "Sounds.h"
#include "Text.h"

// Exits with 0 on success, 1 when no font is found or a file could not be written, and 2 on
// missing arguments.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: assetgen OUT_DIR [SOURCE_ASSET_DIR]\n");
        return 2;
    }
    std::string out = argv[1];
    std::string src = argc > 2 ? argv[2] : "";
    // Comes before both modes, so a missing font stops the run before anything is written.
    if (!assetgen::Text::init()) return 1;
    if (std::string(argv[1]) == "--sheet" && argc > 2) {
        assetgen::writeSheet(argv[2]);
        assetgen::Text::shutdown();
        return 0;
    }
    // Without a source directory src is empty; if the sound list then comes back empty,
    // generateSounds uses its built-in keys.
    assetgen::Content content = assetgen::Content::load(src);
    auto t0 = std::chrono::steady_clock::now();
    // Prints the time since the previous lap and restarts the clock through the captured
    // reference, so each figure covers one stage.
    auto lap = [&t0](const char* what) {
        auto t1 = std::chrono::steady_clock::now();
        std::printf("assetgen: %s in %.2f s\n", what, std::chrono::duration<double>(t1 - t0).count());
        t0 = t1;
    };
    assetgen::generatePictures(out);
    lap("pictures");
    assetgen::generateArmatures(out, content);
    lap("animations");
    assetgen::generateLayouts(out);
    lap("layouts");
    assetgen::generateSounds(out, content);
    lap("sounds");
    assetgen::Text::shutdown();
    // Failures are tallied over the whole run, so one bad file does not stop the rest.
    if (assetgen::writeFailures() > 0) {
        std::fprintf(stderr, "assetgen: %d files could not be written\n", assetgen::writeFailures());
        return 1;
    }
    return 0;
}
