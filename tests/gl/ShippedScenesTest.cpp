// The game's own screens on the shipped content, drawn by `candy --headless --snapshot` once with
// each renderer and compared: the gallery, the main menu, a level's intro panel, its tutorial
// veil, the board mid-cascade with a special piece just made, and the pause window.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "GlTestSupport.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace {

class ShippedScenes : public ::testing::Test {
protected:
    // Exit status of candy with args and a fresh save folder per run.
    int run(const std::string& args, const std::string& env = "") {
        const std::string profile = dir + "/profile" + std::to_string(++runs);
        const int code =
            fixture::runCommand(env + fixture::program("candy") + " --headless --assets " + CANDY_ASSET_DIR +
                                " --profile " + profile + " " + args + " > " + dir + "/log.txt 2>&1");
        if (code != 0) std::cerr << fixture::readFile(dir + "/log.txt");  // what the game said
        return code;
    }
    std::string script(const std::string& text) {
        const std::string path = dir + "/script" + std::to_string(++runs) + ".txt";
        fixture::writeFile(path, text);
        return path;
    }
    static bool load(const std::string& path, engine::Canvas& out) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!s) return false;
        out.resize(s->w, s->h);
        for (int y = 0; y < s->h; ++y)
            std::copy_n(static_cast<const uint8_t*>(s->pixels) + (size_t)y * s->pitch, (size_t)s->w * 4,
                        out.row(y));
        SDL_FreeSurface(s);
        return true;
    }
    // The same run drawn by both renderers.
    void compare(const std::string& name, const std::string& args) {
        SCOPED_TRACE(name);
        const std::string sw = dir + "/" + name + "-software.png", gl = dir + "/" + name + "-gl.png";
        ASSERT_EQ(run(args + " --renderer software --snapshot " + sw), 0) << args;
        // LeakSanitizer's exit-time scan can crash on the GL driver's worker threads as they wind
        // down (a fault of the checker, not of the run): the GL child is not leak-checked.
        ASSERT_EQ(run("--renderer gl --snapshot " + gl + " " + args, "ASAN_OPTIONS=detect_leaks=0 "), 0)
            << args;
        engine::Canvas a, b;
        ASSERT_TRUE(load(sw, a));
        ASSERT_TRUE(load(gl, b));
        EXPECT_TRUE(gltest::equivalent(a, b, name));
    }

    fixture::TempDir tmp{"candy-glscenes"};
    std::string dir = tmp.path();
    int runs = 0;
};

TEST_F(ShippedScenes, GalleryAndMainMenu) {
    compare("gallery", "--gallery --frames 30");
    compare("menu", "--frames 90");
}

TEST_F(ShippedScenes, LevelIntroTutorialVeilCascadeAndPause) {
    // Level 5 opens with an intro panel, then a two-page tutorial over a veil; its first move
    // lines up four pieces and makes a special one.
    const std::string tutorial =
        "wait 3\ndown 360 640\nup 360 640\nwait 1\ndown 360 640\nup 360 640\nwait 1\nwait-idle\n";
    compare("intro", "--level 5 --seed 5 --frames 60");
    compare("veil", "--level 5 --seed 5 --frames 200");

    // Where the move ends, from a recording of the run.
    const std::string move = script(tutorial + "swap 3 2 down\nwait-idle\n");
    const std::string replay = dir + "/move.replay";
    ASSERT_EQ(run("--level 5 --seed 5 --script " + move + " --record " + replay), 0);
    std::ifstream in(replay);
    std::string line;
    long upFrame = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        long frame = 0;
        std::string kind;
        if (words >> frame >> kind && kind == "up") upFrame = frame;
    }
    ASSERT_GT(upFrame, 0);
    compare("cascade", "--replay " + replay + " --frames " + std::to_string(upFrame + 16));

    compare("pause", "--level 5 --seed 5 --script " + script(tutorial + "back\nwait 1\n"));
}

}  // namespace
