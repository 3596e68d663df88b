#include "BoardScene.h"
#include "BoardTestSupport.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"

namespace {
bool near(const engine::Color4B& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
}
}  // namespace

TEST_F(BoardTest, BoardScenePicturesFrameCellsOverlaysAndPieces) {
    writeLevel(1, LevelSpec({"B A A", "A B B", "B A A"}).withTiles({"0 X X", "X X X", "X X X"})
                      .withSubjoin({"@ @ @", "@ I @", "@ @ @"}));
    engine::Director::getInstance()->replaceScene(createBoardScene(1));
    frames(1);
    auto out = engine::OffscreenBackend::create(720, 1280);
    out->renderFrame();
    // Design point (x, y) to pixel: y grows downwards in the picture.
    auto pixel = [&](float x, float y) { return out->pixelAt((int)x, (int)(1280 - y)); };
    const float cell = 85;
    auto centre = [&](int r, int c) { return std::make_pair(62.5f + c * cell, 937.5f - r * cell); };

    auto [px, py] = centre(0, 1);
    EXPECT_TRUE(near(pixel(px, py), 220, 40, 40)) << "piece A at (0, 1)";
    auto [bx, by] = centre(0, 2);
    EXPECT_TRUE(near(pixel(bx + 34, by + 34), 90, 80, 150) || near(pixel(bx + 34, by + 34), 70, 60, 120))
        << "tile corner at (0, 2)";
    auto [ox, oy] = centre(1, 1);
    EXPECT_TRUE(near(pixel(ox, oy), 230, 240, 255)) << "ice over (1, 1)";
    auto [wx, wy] = centre(0, 0);
    EXPECT_TRUE(near(pixel(wx - 21, wy + 21), 150, 100, 50)) << "wall quadrant at (0, 0)";
    EXPECT_TRUE(near(pixel(360, 60), 30, 110, 90)) << "background below the board";
    EXPECT_TRUE(near(pixel(62.5f + 5 * cell, py), 30, 110, 90)) << "background right of the board";
}
