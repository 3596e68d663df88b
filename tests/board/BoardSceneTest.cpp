/*
 * Draws a small board off-screen and samples single pixels to show that background, tiles, pieces,
 * overlays and walls land where the layout puts them. The level must be written before the scene
 * is created, and a frame must run before rendering.
 */
#include "BoardScene.h"
#include "BoardTestSupport.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"

namespace {
// Allows each channel to differ by 3, which absorbs rounding in blending.
bool near(const engine::Color4B& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
}
}  // namespace

TEST_F(BoardTest, BoardScenePicturesFrameCellsOverlaysAndPieces) {
    writeLevel(1, BoardPicture({"B A A", "A B B", "B A A"})
                      .withCells({"0 X X", "X X X", "X X X"})
                      .withOverlays({"@ @ @", "@ I @", "@ @ @"}));
    engine::Director::getInstance()->replaceScene(createBoardScene(1));
    frames(1);
    auto out = engine::OffscreenBackend::create(720, 1280);
    out->renderFrame();
    // Design point (x, y) to pixel: y grows downwards in the picture.
    auto pixel = [&](float x, float y) { return out->pixelAt((int)x, (int)(1280 - y)); };
    const float cell = 85;
    // A 3 x 3 board sits in the middle of the 8 x 8 square (x 20 to 700, y 300 to 980).
    const float left = 360 - 1.5f * cell, top = 640 + 1.5f * cell;
    auto centre = [&](int r, int c) {
        return std::make_pair(left + (c + 0.5f) * cell, top - (r + 0.5f) * cell);
    };

    auto [px, py] = centre(0, 1);
    EXPECT_TRUE(near(pixel(px, py), 220, 40, 40)) << "piece A at (0, 1)";
    auto [bx, by] = centre(0, 2);
    // 34 points out from the centre is still inside the 42.5-point half cell. Either tile colour
    // is accepted.
    EXPECT_TRUE(near(pixel(bx + 34, by + 34), 90, 80, 150) || near(pixel(bx + 34, by + 34), 70, 60, 120))
        << "tile corner at (0, 2)";
    auto [ox, oy] = centre(1, 1);
    EXPECT_TRUE(near(pixel(ox, oy), 230, 240, 255)) << "ice over (1, 1)";
    auto [wx, wy] = centre(0, 0);
    // 21 points left and up is the middle of the upper left 42-point quadrant.
    EXPECT_TRUE(near(pixel(wx - 21, wy + 21), 150, 100, 50)) << "wall quadrant at (0, 0)";
    EXPECT_TRUE(near(pixel(360, 60), 30, 110, 90)) << "background below the board";
    EXPECT_TRUE(near(pixel(left + 3 * cell + 60, py), 30, 110, 90)) << "background right of the board";
    EXPECT_TRUE(near(pixel(left - 60, py), 30, 110, 90)) << "background left of the board";
}
