/*
 * Draws one picture of 13 by 9 cells of 90 pixels, each group of art placed at fixed cell
 * positions, and saves it as a PNG. The shapes come from the Art functions; main starts the font
 * before it calls this.
 */
#include "Sheet.h"

#include "Art.h"

namespace assetgen {

void writeSheet(const std::string& path) {
    const int cell = 90;
    const char* things[] = {"crate", "bear",   "seed",    "fruit", "ice",   "cage",   "syrup",
                            "jelly", "jelly2", "redtile", "stone", "chest", "generic"};
    Canvas c(cell * 13, cell * 9);
    c.paintAll(solid(Color::hex(0x5a3a8a)));
    for (int i = 0; i < 6; ++i) {
        // Column 0 stays a bare piece, columns 1 to 5 get marks 0 to 4, column 6 the bomb and
        // column 7 the time badge.
        for (int k = 0; k < 8; ++k) {
            Vec p(cell * k + cell / 2.0f, cell * i + cell / 2.0f);
            drawPiece(c, i, p, 76);
            if (k >= 1 && k <= 5) drawSpecialMark(c, k - 1, p, 76);
            if (k == 6) drawBombAction(c, p, 76);
            if (k == 7) {
                Canvas t(84, 84);
                drawTimeAction(t, {42, 42}, 84);
                // Subtracting 42, half the badge canvas, centres it on the piece; the 20s then
                // shift it up and right.
                c.draw(t, (int)p.x - 42 + 20, (int)p.y - 42 - 20, 1.0f);
            }
        }
    }
    drawColourBall(c, {cell * 8.5f, cell * 0.5f}, 76);
    // The 13 here must match both the length of things and the canvas width in cells.
    for (int t = 0; t < 13; ++t) drawThing(c, things[t], {cell * t + cell / 2.0f, cell * 6.5f}, 76);
    for (int t = 0; t < 13; ++t) drawThing(c, things[t], {cell * t + cell / 2.0f, cell * 7.5f}, 76, 1);
    for (int k = 1; k <= 4; ++k) drawTool(c, k, {cell * (8 + k) + cell / 2.0f, cell * 1.5f}, 80);
    drawStar(c, {cell * 9.5f, cell * 2.5f}, 30, true);
    drawStar(c, {cell * 10.5f, cell * 2.5f}, 30, false);
    drawCoin(c, {cell * 11.5f, cell * 2.5f}, 30);
    drawCheck(c, {cell * 12.5f, cell * 2.5f}, 30);
    drawClock(c, {cell * 9.5f, cell * 3.5f}, 30);
    drawHeartIcon(c, {cell * 10.5f, cell * 3.5f}, 30);
    drawButton(c, cell * 9, cell * 4, cell * 3, 70, 0);
    drawText(c, "PLAY", {cell * 10.5f, cell * 4 + 33.0f}, 34, Color(1, 1, 1), Color::hex(0xffe0f0),
             Color::hex(0x3a1630), 3);
    drawPanel(c, 0, cell * 8, cell * 4, cell, 24, 2);
    c.savePng(path);
}

}  // namespace assetgen
