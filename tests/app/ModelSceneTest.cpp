// candy --model-scene: the game model plays the level and the scene draws it from the model's
// values and events. The same level, seed and script end in the same state dump as the scene's own
// play, and the pictures of both at the same frames match, mid-cascade as well as at rest; a level
// the model cannot play yet is played by the scene, saying so. A tutorial's pages and board steps
// are the model's and look as on the scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels whose colour differs by more than a rounding step in some channel; -1 when the two
// pictures cannot be read or differ in size.
long differingPixels(const std::string& a, const std::string& b) {
    engine::DecodedImage x, y;
    if (!engine::decodeImage(slurp(a), x) || !engine::decodeImage(slurp(b), y)) return -1;
    if (x.width != y.width || x.height != y.height) return -1;
    long n = 0;
    for (size_t i = 0; i < x.rgba.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs((int)x.rgba[i + k] - (int)y.rgba[i + k]) > 8) {
                ++n;
                break;
            }
    return n;
}

struct Played {
    std::string dump, png, log;
    int status = -1;
};

Played play(const fixture::TempDir& tmp, const std::string& name, const std::string& args) {
    Played r;
    r.dump = tmp.path() + "/" + name + ".json";
    r.png = tmp.path() + "/" + name + ".png";
    r.log = tmp.path() + "/" + name + ".log";
    r.status = fixture::runCommand(fixture::program("candy") + " --headless " + args + " --profile " +
                                   tmp.path() + "/profile-" + name + " --dump-state " + r.dump +
                                   " --snapshot " + r.png + " > " + r.log + " 2>&1");
    return r;
}

// The picture --snapshot-at wrote of `frame` next to `png`.
std::string at(const std::string& png, int frame) {
    return png.substr(0, png.size() - 4) + "-" + std::to_string(frame) + ".png";
}

std::string swapScript(const fixture::TempDir& tmp) {
    const char* swaps = "52r 01d 50d 01r 61d 16u 13u 60d 02l 62u 42u 35u 10d 76l 77l 43d 31l 75r 41u 62l";
    std::string script;
    for (const char* p = swaps; *p; p += p[3] ? 4 : 3) {
        const char* dir = p[2] == 'r' ? "right" : p[2] == 'l' ? "left" : p[2] == 'u' ? "up" : "down";
        script += std::string("wait-idle\nswap ") + p[0] + " " + p[1] + " " + dir + "\n";
    }
    const std::string file = tmp.path() + "/swaps.txt";
    std::ofstream(file) << script;
    return file;
}

}  // namespace

TEST(ModelScene, PlaysAndLooksAsTheScene) {
    const fixture::TempDir tmp("candy-model-scene");
    const std::string script = swapScript(tmp);
    // Moments of twenty swaps' play, mid-cascade and at rest, on levels with line, bomb and
    // colour-ball specials and their combinations, meteors, collection flights, score pop-ups, time
    // pieces and the hint: every frame pictured is to look the same, pixel for pixel.
    const struct {
        int level;
        std::vector<int> frames;
    } cases[] = {{12, {450, 950, 1450}},
                 {16, {250, 700, 1200}},
                 {18, {450, 600, 1000, 1700}},
                 {20, {700, 1200, 1500}},
                 {86, {450, 950, 1000, 1450}}};
    for (const auto& c : cases) {
        const std::string level = std::to_string(c.level);
        std::string frames;
        for (int f : c.frames) frames += (frames.empty() ? "" : ",") + std::to_string(f);
        const std::string args = "--level " + level + " --seed 5 --script " + script + " --frames " +
                                 std::to_string(c.frames.back()) + " --snapshot-at " + frames;
        Played scene, model;
        // The two plays run side by side.
        std::thread other([&] { scene = play(tmp, "scene-" + level, args); });
        model = play(tmp, "model-" + level, args + " --model-scene");
        other.join();
        ASSERT_EQ(scene.status, 0) << slurp(scene.log);
        ASSERT_EQ(model.status, 0) << slurp(model.log);
        EXPECT_EQ(slurp(model.log).find("played by the scene"), std::string::npos) << slurp(model.log);
        const std::string dump = slurp(scene.dump);
        ASSERT_FALSE(dump.empty());
        EXPECT_EQ(slurp(model.dump), dump) << "level " << level;
        for (int f : c.frames)
            EXPECT_EQ(differingPixels(at(scene.png, f), at(model.png, f)), 0)
                << "level " << level << " frame " << f;
    }
}

TEST(ModelScene, ATutorialLevelIsPlayedByTheModelAndDrawnAsOnTheScene) {
    const fixture::TempDir tmp("candy-model-scene");
    // Level 1's recorded play: its page is shown and tapped through, then the taught swap is made
    // under the mask with the finger over it. Pictured on the page and on the board step.
    const std::string here = __FILE__;
    const std::string replays = here.substr(0, here.rfind('/')) + "/../golden/replays";
    const std::string args = "--replay " + replays + "/1.replay --snapshot-at 100,200";
    Played scene, model;
    std::thread other([&] { scene = play(tmp, "scene", args); });
    model = play(tmp, "model", args + " --model-scene");
    other.join();
    ASSERT_EQ(model.status, 0) << slurp(model.log);
    EXPECT_EQ(slurp(model.log).find("played by the scene"), std::string::npos) << slurp(model.log);
    EXPECT_EQ(slurp(model.dump), slurp(scene.dump));
    for (int f : {100, 200})
        EXPECT_EQ(differingPixels(at(scene.png, f), at(model.png, f)), 0) << "frame " << f;
}
