#pragma once
// The drawings shared by the loose pictures and the animation textures: pieces, specials,
// actions, blockers, cells, overlays, icons and words.
#include <string>

#include "Canvas.h"

namespace assetgen {

// The six plain colours, by index 0..5 (keys "A".."F"): red drop, orange star, yellow moon,
// green leaf, blue square and purple heart; they differ in outline as well as in hue.
Color pieceColor(int index);
void drawPiece(Canvas& c, int index, Vec centre, float size);
void drawColourBall(Canvas& c, Vec centre, float size);
// Special markers drawn over a piece: 0 row, 1 column, 2 row and column, 3 bomb wrap, 4 diagonals.
void drawSpecialMark(Canvas& c, int kind, Vec centre, float size);
void drawBombAction(Canvas& c, Vec centre, float size);
void drawTimeAction(Canvas& c, Vec centre, float size);

// Things that are not plain colours, by style name: "stone", "crate", "chocolate", "ice",
// "cage", "net", "jelly", "jelly2", "fruit", "key", "chest", "egg", "bear", "seed", "syrup",
// "redtile", "generic".
void drawThing(Canvas& c, const std::string& style, Vec centre, float size, int variant = 0);

void drawStar(Canvas& c, Vec centre, float r, bool lit);
void drawCoin(Canvas& c, Vec centre, float r);
void drawCheck(Canvas& c, Vec centre, float r);
void drawHeartIcon(Canvas& c, Vec centre, float r);
void drawClock(Canvas& c, Vec centre, float r);
// Tool icons: 1 hammer, 2 shovel, 3 missile, 4 bottle.
void drawTool(Canvas& c, int kind, Vec centre, float size);

// A rounded candy panel with a frame; tone 0 pink, 1 blue, 2 cream, 3 green, 4 purple.
void drawPanel(Canvas& c, float x, float y, float w, float h, float radius, int tone);
// A rounded button with a gloss; tone as drawPanel plus 5 orange, 6 red.
void drawButton(Canvas& c, float x, float y, float w, float h, int tone);
Color toneColor(int tone);

// Text centred at a point, with a dark outline and a vertical gradient.
void drawText(Canvas& c, const std::string& text, Vec centre, int size, Color top, Color bottom,
              Color outline, int outlineWidth);

}  // namespace assetgen
