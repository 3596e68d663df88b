/*
 * Draws each picture on a canvas of its own and saves it under the output folder, along with the
 * settings of one particle trail. generatePictures() is the entry point and works folder by
 * folder; the helpers above it each paint one picture or a small family. Shapes are signed
 * distances, negative inside, and are painted back to front: shadow, grown outline, face,
 * highlight. Scattered decoration takes its positions from a hash rather than a random generator,
 * so a rerun places it identically.
 */
#include "Pictures.h"

#include <cmath>
#include <cstdio>

#include "Art.h"
#include "Text.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
const Color kInk = Color::hex(0x3a1630);

// Maps an index and a salt to a fixed value from 0 up to but not including 1. Unsigned arithmetic
// lets the products wrap in a defined way, and 24 bits fit a float exactly, so nothing rounds up
// to 1. Each property below has its own salt; sharing one would tie, say, a sparkle's size to its
// position.
float hash01(int i, int salt) {
    unsigned x = (unsigned)(i * 2246822519u + salt * 3266489917u);
    x = (x ^ (x >> 15)) * 2654435761u;
    x ^= x >> 13;
    return (x & 0xffffff) / float(0x1000000);
}

// Later layers cover earlier ones, so the order is sky, rays, sparkles, hills, beads. The clip is
// narrowed along the way and must be lifted at the end, or the caller gets back a restricted
// canvas.
void background(Canvas& c) {
    int w = c.width(), h = c.height();
    c.paintAll([h](Vec p) {
        float t = p.y / h;
        Color top = Color::hex(0x7a4ad8), mid = Color::hex(0xe87ac8), low = Color::hex(0xffc0a0);
        // Both blends give the middle colour at 55% of the height, so no seam shows. At y = 640 of
        // 1280, t is 0.5 and the first mix is 0.5 / 0.55, about 91% of the way to mid.
        return t < 0.55f ? mix(top, mid, t / 0.55f) : mix(mid, low, (t - 0.55f) / 0.45f);
    });
    // soft light rays from the top
    c.fill(
        [w](Vec p) {
            // The angle is seen from a point 200 pixels above the top centre. As p.y + 200 stays
            // positive, atan2 never crosses its jump. The sine repeats every 20 degrees, and its
            // range of -40 to 40 lies within the softness of 80, so the rays have no hard edge.
            float a = std::atan2(p.y + 200, p.x - w / 2.0f);
            return std::sin(a * 18) * 40.0f;
        },
        solid(Color(1, 1, 1, 0.05f)), 80);
    // bokeh sparkles
    for (int i = 0; i < 40; ++i) {
        float x = hash01(i, 1) * w, y = hash01(i, 2) * h * 0.8f, r = 8 + hash01(i, 3) * 36;
        // The box follows the radius, 8 to 44, with 20 pixels more for the soft rim.
        c.setClip((int)(x - r - 20), (int)(y - r - 20), (int)(x + r + 20), (int)(y + r + 20));
        c.fill(circle({x, y}, r), Color(1, 1, 1, 0.06f + hash01(i, 4) * 0.1f), r * 0.5f);
    }
    for (int i = 0; i < 30; ++i) {
        float x = hash01(i, 5) * w, y = hash01(i, 6) * h * 0.9f, r = 3 + hash01(i, 7) * 6;
        c.setClip((int)(x - r * 3), (int)(y - r * 3), (int)(x + r * 3), (int)(y + r * 3));
        c.fill(star({x, y}, r * 2.2f, r * 0.5f, 4, 0), Color(1, 1, 1, 0.5f), 1.5f);
    }
    // candy hills and lollipops at the bottom
    c.setClip(0, h - 420, w, h);
    // Crest height minus p.y is negative below the crest, so the ground gets filled. For h = 1280
    // the crest lies between y = 1010 and 1110, below the clip's top at 860.
    c.fill([w, h](Vec p) { return (h - 220 + 50 * std::sin(p.x / w * 2 * kPi * 1.3f + 0.5f)) - p.y; },
           linear({0, (float)h - 300}, Color::hex(0xff9ad0), {0, (float)h}, Color::hex(0xd0508a)), 2);
    c.fill([w, h](Vec p) { return (h - 130 + 40 * std::sin(p.x / w * 2 * kPi * 0.9f + 2.0f)) - p.y; },
           linear({0, (float)h - 200}, Color::hex(0xffd0e0), {0, (float)h}, Color::hex(0xf080b0)), 2);
    // candy beads along the hill tops
    for (int i = 0; i < 14; ++i) {
        // Repeats the first hill's wave, so a change to that formula is needed here too or the
        // beads leave the slope. They run from x = 20 to 696.
        float x = 20 + i * 52.0f, y = h - 220 + 50 * std::sin(x / w * 2 * kPi * 1.3f + 0.5f) + 4;
        c.fill(circle({x, y}, 9), pieceColor(i).lighter(0.2f).withAlpha(0.8f), 1.5f);
        c.fill(circle({x - 3, y - 3}, 3), Color(1, 1, 1, 0.7f));
    }
    c.clearClip();
}

// Builds a strip of twelve equal cells. In ASCII ':' and ';' follow '9', so a character's code
// minus '0' is its cell: with gw = 52, '7' starts at x = 364 and ':' at 520.
void digitFont(const std::string& path, int gw, int gh, Color top, Color bottom, Color outline,
               const char* colon, const char* semicolon) {
    const char* glyphs[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", colon, semicolon};
    Canvas c(gw * 12, gh);
    // For gh = 80 the outline is 4 and the starting size below is 62. The floor of 2 matters for
    // cells under 36 pixels high.
    int ow = std::max(2, gh / 18);
    int size = (int)(gh * 0.78f);
    for (int i = 0; i < 12; ++i) {
        // Shrink until the glyph (with its outline) fits the cell.
        int s = size;
        Mask m = Text::render(glyphs[i], s, ow);
        // Each glyph shrinks on its own, so a wide sign can end up smaller than the digits. The
        // loop stops at size 6 or less even if the glyph still doesn't fit.
        while (s > 6 && (m.w > gw - 1 || m.h > gh)) {
            s -= 2;
            m = Text::render(glyphs[i], s, ow);
        }
        // A canvas of one cell cuts off whatever still overhangs, so it can't reach the
        // neighbouring glyph.
        Canvas g(gw, gh);
        drawText(g, glyphs[i], {gw / 2.0f, gh / 2.0f}, s, top, bottom, outline, ow);
        c.draw(g, i * gw, 0);
    }
    c.savePng(path);
}

// A piece is 42 pixels wide, half the side of the 84 pixel tiles, so four cover one cell. Edges
// are drawn for the top and left only; other sides need a turned or mirrored copy.
void frameQuadrants(const std::string& dir) {
    const int q = 42;
    const float t = 9;  // band thickness, outside the playable cell
    Color band = Color::hex(0xfff3fa), rim = Color::hex(0xb0407a);
    // The rim is the same shape grown by 1.5 pixels and painted first, so only a thin line of it
    // shows around the band.
    auto paintBand = [&](Canvas& c, const Sdf& s) {
        c.fill(rounded(s, 1.5f), rim);
        c.fill(s, linear({0, 0}, band, {0, t}, Color::hex(0xffc8e4)));
    };
    {
        Canvas c(q, q);  // plain wall quadrant: barely there, the background shows through
        c.fill(roundRect({q / 2.0f, q / 2.0f}, {q / 2.0f, q / 2.0f}, 0), Color(0.2f, 0.05f, 0.25f, 0.08f));
        c.savePng(dir + "/Candy_Piece_C.png");
    }
    {
        Canvas c(q, q);  // straight edge along the top
        // The bar spans x from -4 to 46 and y from -4 to 9. Overshooting three sides of the canvas
        // leaves the rim visible only along the inner edge, at y = 9 to 10.5, so pieces side by
        // side join without a line.
        paintBand(c, roundRect({q / 2.0f, t / 2 - 2}, {q / 2.0f + 4, t / 2 + 2}, 0));
        c.savePng(dir + "/Candy_Piece_C_1.png");
    }
    {
        Canvas c(q, q);  // edges along top and left
        // Uniting the bars before painting keeps the rim from crossing the corner where they
        // overlap.
        paintBand(c, unite(roundRect({q / 2.0f, t / 2 - 2}, {q / 2.0f + 4, t / 2 + 2}, 0),
                           roundRect({t / 2 - 2, q / 2.0f}, {t / 2 + 2, q / 2.0f + 4}, 0)));
        c.savePng(dir + "/Candy_Piece_1.png");
    }
    {
        Canvas c(q, q);  // rounded outer corner around the top-left point
        // The centre is the canvas corner, so just a quarter of the disc is visible.
        paintBand(c, circle({0, 0}, t + 1.5f));
        c.savePng(dir + "/Candy_Piece_2.png");
    }
}

void tile(const std::string& path, Color col) {
    Canvas c(84, 84);
    c.fill(roundRect({42, 42}, {42, 42}, 0), col);
    c.stroke(roundRect({42, 42}, {41, 41}, 0), Color(1, 1, 1, 0.06f), 2);
    c.savePng(path);
}

// The track and the fill share centre, radius and width, so the two pictures line up when stacked.
// For size 120 the radius is 50.4 and the width 14.4.
void ringGauge(const std::string& path, int size, bool fillPart) {
    Canvas c(size, size);
    Vec m(size / 2.0f, size / 2.0f);
    float r = size * 0.42f, w = size * 0.12f;
    if (!fillPart) {
        c.fill(ring(m, r, w + 6), kInk.withAlpha(0.85f));
        c.fill(ring(m, r, w), Color::hex(0x2a1a4a, 0.9f));
    } else {
        c.fill(ring(m, r, w), [m](Vec p) {
            // Turns the angle into 0 to 1. It starts at the left, passes the top at 0.25 and the
            // right at 0.5, and ends at the left again, where yellow meets pink in a hard seam.
            float a = std::atan2(p.y - m.y, p.x - m.x) / (2 * kPi) + 0.5f;
            return mix(Color::hex(0xffe040), Color::hex(0xff40a0), a);
        });
        c.fill(ring(m, r + w * 0.2f, w * 0.25f), Color(1, 1, 1, 0.45f), 1.5f);
    }
    c.savePng(path);
}

// Unlike digitFont() this doesn't shrink to fit: the caller must pick a size whose text and 4
// pixel outline stay within w by h.
void word(const std::string& path, int w, int h, const std::string& text, int size, Color top, Color bottom) {
    Canvas c(w, h);
    drawText(c, text, {w / 2.0f, h / 2.0f}, size, top, bottom, kInk, 4);
    c.savePng(path);
}

// Finger and palm tilt by the same angle, each about its own centre, which carries the finger's
// tip from (22, 4) to about (9, 7).
void finger(const std::string& path) {
    Canvas c(90, 110);
    // a pointing hand whose finger tip sits at the top-left corner (the anchor)
    Sdf fingerShape = rotate(roundRect({22, 34}, {9, 30}, 9), {22, 34}, -25);
    Sdf palm = rotate(roundRect({50, 72}, {28, 26}, 14), {50, 72}, -25);
    Sdf hand = unite(fingerShape, palm);
    c.fill(translate(hand, {3, 4}), Color(0, 0, 0, 0.3f), 5);
    c.fill(rounded(hand, 3), Color::hex(0x7a3a20));
    c.fill(hand, linear({0, 0}, Color::hex(0xffe8d0), {90, 110}, Color::hex(0xffb890)));
    c.fill(rotate(roundRect({58, 100}, {22, 8}, 5), {58, 100}, -25), Color::hex(0x4aa8ff));
    c.savePng(path);
}

void arrow(const std::string& path) {
    Canvas c(90, 60);
    // The shaft ends at x = 56 and the head begins near 50, so the union has no gap. The tip at 84
    // grows by 3 for rounding and 3 for the outline, just reaching the canvas width of 90.
    Sdf a = unite(roundRect({30, 30}, {26, 11}, 5), rounded(polygon({{50, 6}, {84, 30}, {50, 54}}), 3));
    c.fill(rounded(a, 3), kInk);
    c.fill(a, linear({0, 6}, Color::hex(0xfff080), {0, 54}, Color::hex(0xffa000)));
    c.savePng(path);
}
}  // namespace

void generatePictures(const std::string& out) {
    {
        Canvas bg(720, 1280);
        background(bg);
        bg.savePng(out + "/BGimages/bg_game&level&main.jpg");  // PNG content; the loader detects it
    }
    // The browser build's home-screen icons (web/ stays out of the game's content): a red piece
    // on the page's colour, inside the middle 80% a phone may cut to a circle.
    for (int size : {192, 512}) {
        Canvas icon(size, size);
        icon.paintAll(solid(Color::hex(0x2b1a3d)));
        const float s = (float)size;
        // A radius of 0.36 makes the disc 72% of the side, within the 80% limit.
        icon.fill(circle({s / 2, s / 2}, s * 0.36f),
                  radial({s / 2, s * 0.42f}, s * 0.4f, Color::hex(0x5a3a8a), Color::hex(0x2b1a3d)));
        drawPiece(icon, 0, {s / 2, s / 2}, s * 0.5f);
        icon.savePng(out + "/web/icon-" + std::to_string(size) + ".png");
    }
    const std::string piece = out + "/UI/CandyPiece";
    {
        Canvas blank(84, 84);
        blank.savePng(piece + "/Candy_kongbai.png");
    }
    tile(piece + "/Candy_map.png", Color::hex(0x3a2a7a, 0.62f));
    tile(piece + "/Candy_map2.png", Color::hex(0x5a4aa8, 0.55f));
    frameQuadrants(piece);

    // Level HUD
    const std::string game = out + "/UI/Candygame";
    ringGauge(game + "/Candy_Fraction_1.png", 120, false);
    ringGauge(game + "/Candy_Fraction_2.png", 120, true);
    {
        Canvas c(44, 44);
        drawCheck(c, {22, 22}, 19);
        c.savePng(game + "/Candy_finish.png");
    }
    word(game + "/Candy_score.png", 200, 64, "SCORE", 40, Color::hex(0xfff6a0), Color::hex(0xffa020));
    {
        Canvas lit(48, 48), dim(48, 48);
        drawStar(lit, {24, 24}, 21, true);
        drawStar(dim, {24, 24}, 21, false);
        lit.savePng(game + "/Candy_star.png");
        dim.savePng(game + "/Candy_star2.png");
    }
    {
        Canvas c(600, 320);
        // The panel starts 40 pixels down so that the 84 pixel high title button straddles its top
        // edge.
        drawPanel(c, 0, 40, 600, 280, 40, 0);
        drawButton(c, 150, 0, 300, 84, 4);
        drawText(c, "TARGET", {300, 40}, 40, Color::hex(0xffffff), Color::hex(0xffe0ff), kInk, 3);
        c.savePng(game + "/Candy_target_panel.png");
    }

    // Tool bar
    const std::string item = out + "/UI/Candyitem";
    const char* tools[4] = {"a", "b", "c", "d"};
    for (int k = 1; k <= 4; ++k) {
        Canvas c(96, 96);
        // drawTool() gets numbers from 1 while the letters are indexed from 0, so tool 1 is saved
        // as Candy_item_a.png.
        drawTool(c, k, {48, 48}, 84);
        c.savePng(item + "/Candy_item_" + tools[k - 1] + ".png");
    }
    {
        Canvas c(120, 120);
        c.fill(circle({60, 63}, 56), Color(0, 0, 0, 0.3f), 6);
        c.fill(circle({60, 60}, 56), Color::hex(0x5a2a8a));
        c.fill(circle({60, 60}, 52), radial({60, 44}, 60, Color::hex(0xfff0ff), Color::hex(0xd8b0f0)));
        c.stroke(circle({60, 60}, 46), Color(1, 1, 1, 0.7f), 2);
        c.savePng(item + "/Candy_ui_panel3.png");
    }
    {
        Canvas c(44, 44);
        c.glossy(circle({22, 22}, 19), Color::hex(0xff3050), {22, 3}, {22, 41}, 2.5f);
        c.savePng(item + "/Candy_item_number.png");
    }
    {
        Canvas c(44, 44);
        c.glossy(circle({22, 22}, 19), Color::hex(0x30c040), {22, 3}, {22, 41}, 2.5f);
        Sdf plus = unite(roundRect({22, 22}, {11, 3.5f}, 2), roundRect({22, 22}, {3.5f, 11}, 2));
        c.fill(rounded(plus, 2), Color::hex(0x146a1a));
        c.fill(plus, Color(1, 1, 1, 1));
        c.savePng(item + "/Candy_item_add.png");
    }

    // Level map
    const std::string level = out + "/UI/Candylevel";
    {
        // The button fills its picture: the map puts the stars just above the picture's top.
        Canvas c(120, 120);
        c.fill(circle({60, 64}, 54), Color(0, 0, 0, 0.3f), 6);
        c.fill(circle({60, 60}, 55), Color::hex(0x8a1050));
        c.fill(circle({60, 60}, 51), linear({0, 9}, Color::hex(0xffa0d0), {0, 111}, Color::hex(0xe03a8a)));
        c.fill(ellipse({52, 32}, 28, 12), Color(1, 1, 1, 0.45f), 2);
        c.savePng(level + "/Candy_level_unlock_1.png");
    }
    {
        Canvas c(120, 120);
        c.fill(circle({60, 64}, 54), Color(0, 0, 0, 0.3f), 6);
        c.fill(circle({60, 60}, 55), Color::hex(0x3a3a4a));
        c.fill(circle({60, 60}, 51), linear({0, 9}, Color::hex(0xb8b8c8), {0, 111}, Color::hex(0x70708a)));
        // The ring goes first so that the body, whose top is at y = 54, hides its lower half.
        c.fill(rounded(ring({60, 52}, 13, 6), 2), kInk);
        c.fill(ring({60, 52}, 13, 5), Color::hex(0xd0d0e0));
        Sdf body = roundRect({60, 70}, {21, 16}, 4);
        c.fill(rounded(body, 2), kInk);
        c.fill(body, linear({0, 54}, Color::hex(0xffd84a), {0, 86}, Color::hex(0xd89000)));
        c.fill(circle({60, 68}, 4), kInk);
        c.savePng(level + "/Candy_level_lock.png");
    }
    {
        Canvas lit(60, 60), dim(60, 60);
        drawStar(lit, {30, 30}, 27, true);
        drawStar(dim, {30, 30}, 27, false);
        lit.savePng(level + "/Candy_level_star1.png");
        dim.savePng(level + "/Candy_level_star2.png");
    }

    // Odds and ends
    const std::string other = out + "/UI/Candyother";
    {
        Canvas c(60, 60);
        Sdf box = roundRect({30, 30}, {26, 26}, 10);
        // The wide soft stroke is a glow and has to lie beneath the crisp white line.
        c.stroke(box, Color::hex(0xfff080, 0.6f), 10, 4);
        c.stroke(box, Color::hex(0xffffff), 3.5f);
        c.savePng(other + "/Candy_box_select.png");
    }
    finger(other + "/Candy_finger.png");
    {
        Canvas c(160, 160);
        c.fill(circle({80, 84}, 70), Color(0, 0, 0, 0.3f), 8);
        c.fill(circle({80, 80}, 70), Color::hex(0x8a1050));
        c.fill(circle({80, 80}, 66), [](Vec p) {
            float a = std::atan2(p.y - 80, p.x - 80),
                  d = std::sqrt((p.x - 80) * (p.x - 80) + (p.y - 80) * (p.y - 80));
            // Three arms that twist with distance: over the radius of 66 the phase grows by 5.94,
            // turning each arm by about 113 degrees. The factor on the angle must be a whole
            // number, or a seam appears where atan2 jumps.
            float s = std::sin(a * 3 + d * 0.09f);
            return s > 0 ? Color::hex(0xff4a9a) : Color::hex(0xfff4fa);
        });
        c.fill(ellipse({62, 50}, 30, 14), Color(1, 1, 1, 0.4f), 3);
        c.savePng(other + "/Candy_load_imge.png");
    }
    word(other + "/Candy_loading.png", 320, 70, "Loading...", 44, Color::hex(0xffffff), Color::hex(0xffd0f0));
    {
        Canvas c(64, 64);
        c.paintAll(solid(Color(1, 1, 1, 1)));
        c.savePng(other + "/Candy_white_bg.png");
    }

    // Tutorial
    const std::string tut = out + "/UI/CandyTutorial";
    arrow(tut + "/arrow.png");
    {
        Canvas c(64, 64);
        c.fill(roundRect({32, 32}, {30, 30}, 12), Color(1, 1, 1, 1), 3);
        c.savePng(tut + "/cover.png");
    }
    {
        Canvas c(200, 120);
        drawPanel(c, 0, 0, 200, 120, 30, 2);
        c.savePng(tut + "/picture_panel.png");
    }
    {
        Canvas c(170, 70);
        drawButton(c, 0, 0, 170, 70, 5);
        drawText(c, "SKIP", {85, 33}, 32, Color::hex(0xffffff), Color::hex(0xfff0c0), kInk, 3);
        c.savePng(tut + "/skip.png");
    }

    // Coin reward
    const std::string coins = out + "/UI/Candycoins_reward";
    {
        Canvas c(64, 64);
        drawCoin(c, {32, 32}, 28);
        c.savePng(coins + "/Candy_coins.png");
    }
    {
        Canvas c(320, 130);
        drawPanel(c, 0, 0, 320, 130, 40, 4);
        c.savePng(coins + "/Candy_reward_bottom.png");
    }

    // Time bubble and its sparkle
    {
        Canvas c(76, 76);
        c.fill(circle({38, 38}, 34),
               radial({30, 28}, 44, Color::hex(0xe8fbff, 0.55f), Color::hex(0x60c0ff, 0.75f)));
        c.stroke(circle({38, 38}, 34), Color(1, 1, 1, 0.9f), 2.5f);
        drawClock(c, {36, 40}, 20);
        drawText(c, "+", {57, 20}, 30, Color::hex(0xb0ff80), Color::hex(0x40c020), Color::hex(0x145a10), 2);
        c.fill(ellipse({26, 18}, 10, 5), Color(1, 1, 1, 0.8f), 2);
        c.savePng(out + "/jiashiPP/jiashipaopao.png");
    }
    {
        // The particle settings below name this picture by its path relative to the output folder,
        // so a rename has to be made in both places.
        Canvas c(32, 32);
        c.fill(circle({16, 16}, 10), Color(1, 1, 1, 0.6f), 10);
        c.fill(star({16, 16}, 15, 3, 4, 0), Color(1, 1, 1, 1), 1.5f);
        c.savePng(out + "/jiashiPP/jiashi_spark.png");
    }
    // The time bubble's trail: free particles stay behind as the bubble flies to the moves label.
    writeTextFile(out + "/jiashiPP/jiashipaopao.plist",
                  "{\n"
                  "  \"texture\": \"jiashiPP/jiashi_spark.png\",\n"
                  "  \"maxParticles\": 60, \"emissionRate\": 60, \"duration\": 0.8,\n"
                  "  \"life\": 0.5, \"lifeVar\": 0.15,\n"
                  "  \"speed\": 40, \"speedVar\": 20, \"angle\": 90, \"angleVar\": 180,\n"
                  "  \"gravity\": [0, -40], \"positionVar\": [14, 14],\n"
                  "  \"startSize\": 20, \"startSizeVar\": 6, \"endSize\": 4,\n"
                  "  \"startSpin\": 0, \"endSpin\": 180, \"endSpinVar\": 90,\n"
                  "  \"startColor\": [0.75, 0.95, 1, 1], \"startColorVar\": [0.1, 0.05, 0, 0],\n"
                  "  \"endColor\": [1, 1, 0.6, 0],\n"
                  "  \"blend\": \"additive\", \"positionType\": \"free\"\n"
                  "}\n");

    // Digit fonts: glyphs "0".."9" then ":" and ";" drawn as the signs the screens put before
    // numbers.
    const std::string font = out + "/UI/Candyfont";
    // The cell size fixes the strip, 624 x 80 here, so the code that cuts it needs the same
    // numbers. Three of the fonts put a slash in the ':' cell and two a plus.
    digitFont(font + "/play_moves_time.png", 52, 80, Color::hex(0xffffff), Color::hex(0xffe070),
              Color::hex(0x5a1a6a), "/", "\xC3\x97");
    digitFont(font + "/item_number.png", 32, 48, Color::hex(0xffffff), Color::hex(0xf0f0f0),
              Color::hex(0x3a1630), "/", "\xC3\x97");
    digitFont(font + "/playing_level.png", 44, 65, Color::hex(0xfff6a0), Color::hex(0xffa020),
              Color::hex(0x6a2a00), "+", "\xC3\x97");
    digitFont(font + "/level_win_score.png", 44, 65, Color::hex(0xffffff), Color::hex(0xffd0ec),
              Color::hex(0x8a1050), "/", "\xC3\x97");
    digitFont(coins + "/Candy_coins_font.png", 34, 38, Color::hex(0xfff6a0), Color::hex(0xffb020),
              Color::hex(0x6a3a00), "+", "\xC3\x97");
}

}  // namespace assetgen
