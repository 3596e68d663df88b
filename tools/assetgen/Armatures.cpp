/*
 * Draws the pictures and builds the skeletons of the game's animated pieces, cells, overlays,
 * tools and effects, then writes them below one output folder. generateArmatures drives it: the
 * shared effect pictures come first, then a skeleton for each usable table row, then the fixed
 * effects. A builder saves its own pictures as a side effect and returns an ArmatureDef, which the
 * save lambda writes as JSON. Table rows pass through lookFor, which picks the art that drawLook
 * paints and lookColor tints. Texture paths inside bones are relative to the output folder, so the
 * path a picture is saved under and the path a bone names must stay in step.
 */
#include "Armatures.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "ArmatureWriter.h"
#include "Art.h"
#include "Canvas.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
// Relative to the output folder. sharedTextures saves its pictures here and common() builds bone
// texture paths from it, so both follow a change.
const char* kCommon = "Effects/fx_common";

// Folder part of a path: "Effects/a/b.ExportJson" gives "Effects/a", and a bare file name gives an
// empty string.
std::string dirOf(const std::string& path) {
    size_t s = path.rfind('/');
    return s == std::string::npos ? std::string() : path.substr(0, s);
}

// ---- shared effect pictures ---------------------------------------------------------------

void glowTexture(const std::string& path, int size, Color c) {
    // The solid core is tiny and the third argument of fill is large: at size 128 the circle has
    // radius 6.4 and the third argument is 102.4.
    Canvas cv(size, size);
    float m = size / 2.0f;
    cv.fill(circle({m, m}, m * 0.1f), c, m * 1.6f);
    cv.savePng(path);
}

void sparkTexture(const std::string& path, int size) {
    Canvas cv(size, size);
    float m = size / 2.0f;
    // The faint yellow disc goes down first so that the white star stays crisp on top of it.
    cv.fill(circle({m, m}, m * 0.3f), Color(1, 1, 0.8f, 0.6f), m * 0.6f);
    cv.fill(star({m, m}, m * 0.95f, m * 0.16f, 4, 0), Color(1, 1, 1, 1), 1.5f);
    cv.savePng(path);
}

void ringTexture(const std::string& path, int size, Color c) {
    Canvas cv(size, size);
    float m = size / 2.0f;
    // A wide coloured ring with a thin white one over it, both at 0.8 of the half size: radius
    // 102.4 in a 256 picture. Scaling the bone therefore gives a visible radius of about 102 times
    // the scale.
    cv.fill(ring({m, m}, m * 0.8f, m * 0.12f), c, m * 0.12f);
    cv.fill(ring({m, m}, m * 0.8f, m * 0.04f), Color(1, 1, 1, 0.9f), 2);
    cv.savePng(path);
}

// Drawn lying flat, with roundRect taking half extents: the coloured bar runs from x 6 to 506 and
// the white core from 10 to 502. Skeletons turn and stretch this one picture for the other
// directions.
void beamTexture(const std::string& path, Color c) {
    Canvas cv(512, 64);
    cv.fill(roundRect({256, 32}, {250, 6}, 6), c, 40);
    cv.fill(roundRect({256, 32}, {246, 4}, 4), Color(1, 1, 1, 1), 3);
    cv.savePng(path);
}

void raysTexture(const std::string& path, int size, Color c) {
    Canvas cv(size, size);
    float m = size / 2.0f;
    // The shape is a signed distance, negative inside, and max() intersects the rays with a disc
    // of 0.95 of the half size. |sin(6a)| is zero at 12 angles, which gives 12 rays. A point is
    // inside where |sin(6a)| * d is below 12, so everything within 12 pixels of the middle is
    // filled and further out a ray stays roughly 4 pixels wide.
    cv.fill(
        [m](Vec p) {
            float a = std::atan2(p.y - m, p.x - m);
            float d = std::sqrt((p.x - m) * (p.x - m) + (p.y - m) * (p.y - m));
            return std::max(std::fabs(std::sin(a * 6)) * d * 0.5f - 6.0f, d - m * 0.95f);
        },
        [m, c](Vec p) {
            float d = std::sqrt((p.x - m) * (p.x - m) + (p.y - m) * (p.y - m));
            // Opacity falls in a straight line from the middle: at half the radius it is half of
            // c.a. The max() is needed in the corners, where d is larger than m and the factor
            // would turn negative.
            return c.withAlpha(c.a * std::max(0.0f, 1 - d / m));
        },
        3);
    cv.savePng(path);
}

void fireballTexture(const std::string& path, int size) {
    Canvas cv(size, size);
    float m = size / 2.0f;
    // The gradient ends in the same orange family with alpha 0, so the ball fades out instead of
    // ending at a hard rim.
    cv.fill(circle({m, m}, m * 0.55f), radial({m, m}, m, Color::hex(0xfff4c0), Color::hex(0xff5a00, 0.0f)),
            m * 0.4f);
    // Nine blobs, 40 degrees apart, roughen the outline. At size 256 they sit 70.4 pixels from the
    // middle with radius 25.6. The pale core is painted after them so that they don't cover it.
    for (int i = 0; i < 9; ++i) {
        float a = i * 2 * kPi / 9;
        cv.fill(circle({m + std::cos(a) * m * 0.55f, m + std::sin(a) * m * 0.55f}, m * 0.2f),
                Color::hex(0xffa020, 0.7f), m * 0.15f);
    }
    cv.fill(circle({m, m}, m * 0.3f), Color(1, 1, 0.9f, 1), m * 0.2f);
    cv.savePng(path);
}

// These file names are repeated as plain strings in the common() calls of the builders; renaming
// one here leaves those bones without their picture.
void sharedTextures(const std::string& out) {
    std::string d = out + "/" + kCommon;
    glowTexture(d + "/glow.png", 128, Color(1, 1, 1, 1));
    glowTexture(d + "/glow_gold.png", 128, Color::hex(0xffd040));
    sparkTexture(d + "/spark.png", 64);
    ringTexture(d + "/ring.png", 256, Color::hex(0xfff0a0, 0.8f));
    ringTexture(d + "/ring_rainbow.png", 256, Color::hex(0xff80e0, 0.8f));
    beamTexture(d + "/beam.png", Color::hex(0xffe060, 0.9f));
    raysTexture(d + "/rays.png", 256, Color::hex(0xfff6c0, 0.9f));
    fireballTexture(d + "/fireball.png", 256);
}

std::string common(const char* name) {
    return std::string(kCommon) + "/" + name;
}

// ---- kind art -------------------------------------------------------------------------------

struct Look {
    // drawLook and lookColor test colour first, then ball, then style, so style is left empty when
    // one of the first two is set.
    int colour = -1;    // 0..5 for plain colours
    bool ball = false;  // the colour ball
    std::string style;  // drawThing style otherwise
    int variant = 0;
};

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Plain colours are told by their piece key ("A".."F"); cell and overlay keys are another
// alphabet and never name a colour.
Look lookFor(const std::string& key, const std::string& name, bool piece) {
    Look l;
    if (piece && key.size() == 1 && key[0] >= 'A' && key[0] <= 'F') {
        // Key "A" gives 0 and "F" gives 5, the index that drawPiece and pieceColor take. The key
        // wins over whatever the armature name says.
        l.colour = key[0] - 'A';
        return l;
    }
    // Checked without regard to the piece flag, so a cell or overlay with this word in its name
    // gets the ball as well.
    if (has(name, "caiqiu")) {
        l.ball = true;
        return l;
    }
    // Searched from the top, and the first word found anywhere in the name wins. Longer words must
    // stand before the ones they contain: with "ice" ahead of "ice2", a name holding "ice2" would
    // get variant 0 instead of 1. The match is case-sensitive. Put a new row above any shorter
    // word that its own word contains.
    struct {
        const char* part;
        const char* style;
        int variant;
    } table[] = {{"box2", "crate", 1},  {"box", "crate", 0},       {"bear", "bear", 0},
                 {"seed", "seed", 0},   {"cherry", "fruit", 0},    {"jelly2", "jelly2", 0},
                 {"jelly", "jelly", 0}, {"redtile", "redtile", 0}, {"ice2", "ice", 1},
                 {"ice", "ice", 0},     {"cage", "cage", 0},       {"syrup", "syrup", 0},
                 {"stone", "stone", 0}, {"choc", "chocolate", 0},  {"net", "net", 0},
                 {"key", "key", 0},     {"chest", "chest", 0},     {"egg", "egg", 0}};
    for (auto& t : table)
        if (has(name, t.part)) {
            l.style = t.style;
            l.variant = t.variant;
            return l;
        }
    // A plain colour named by its last letter (Candy_A .. Candy_F) under another key.
    if (piece && name.size() > 2 && name[name.size() - 2] == '_' && name.back() >= 'A' &&
        name.back() <= 'F') {
        // Reached when no table word matched: "Candy_B" gives 1. The length test in the condition
        // comes first because it guards the look at the last but one letter.
        l.colour = name.back() - 'A';
        return l;
    }
    // The fallback keeps style non-empty, so drawLook has something to pass to drawThing for an
    // unknown name.
    l.style = "generic";
    return l;
}

// The tint for the burst ring of a piece and for the shards of a layer. It must agree with
// drawLook in testing colour and ball before style; styles that are not listed, such as "seed" or
// "stone", take the pale yellow at the end.
Color lookColor(const Look& l) {
    if (l.colour >= 0) return pieceColor(l.colour);
    if (l.ball) return Color::hex(0xff80e0);
    if (l.style == "crate") return Color::hex(0xd09050);
    if (l.style == "bear") return Color::hex(0xff7a4a);
    if (l.style == "ice") return Color::hex(0xa0e0ff);
    if (l.style == "cage") return Color::hex(0xd0d8e8);
    if (l.style == "syrup") return Color::hex(0xe0a040);
    if (l.style == "jelly" || l.style == "jelly2" || l.style == "redtile") return Color::hex(0xff80c0);
    return Color::hex(0xfff0a0);
}

// Centres the art on whatever canvas it is given, so the caller sets the margin through the
// difference between canvas and size.
void drawLook(Canvas& c, const Look& l, float size) {
    Vec m(c.width() / 2.0f, c.height() / 2.0f);
    if (l.colour >= 0)
        drawPiece(c, l.colour, m, size);
    else if (l.ball)
        drawColourBall(c, m, size);
    else
        drawThing(c, l.style, m, size, l.variant);
}

// ---- armatures ------------------------------------------------------------------------------

// Pieces: an idle breath, a wiggle, selection pulse, fall stretch and landing squash, a shiver
// before going off, two removals that end with "RemoveEnd", and a shock wave.
ArmatureDef pieceArmature(const std::string& name, const std::string& dir, const std::string& out,
                          const Look& look) {
    {
        // Size 76 on an 84 canvas leaves 4 pixels on every side, while layerArmature draws at the
        // full 84 to fill its square.
        Canvas body(84, 84);
        drawLook(body, look, 76);
        body.savePng(out + "/" + dir + "/body.png");
        // The ring is tinted to match the piece, so it is saved beside the body rather than taken
        // from the shared pictures.
        ringTexture(out + "/" + dir + "/burst.png", 128, lookColor(look).withAlpha(0.9f));
    }
    ArmatureDef a;
    // Movement names are built from this name, as in "Candy_A_Static", so the table's armature
    // name decides both.
    a.name = name;
    // Glow, burst and spark are hidden at rest. A movement that uses one has to switch it on with
    // show(true) in its first key, as those below do.
    a.bone("glow", common("glow.png"), 0).visible = false;
    a.bone("body", dir + "/body.png", 1);
    {
        // The block ends the reference's life before the next bone() call can move the vector's
        // contents.
        Bone& b = a.bone("burst", dir + "/burst.png", 2);
        b.visible = false;
    }
    {
        Bone& b = a.bone("spark", common("spark.png"), 3);
        b.visible = false;
    }
    // Looping movements end on the pose they begin with, here scale 1 at frames 0 and 120, so the
    // repeat shows no jump. Keep the last key at the movement's frame count.
    a.movement(name + "_Static", 120, true)
        .keys("body", {Key(0).scale(1), Key(60).sx(1.03).sy(0.98), Key(120).scale(1)});
    // The swings shrink from 8 to 4 degrees and stop at frame 40; the 20 frames up to 60 are a
    // pause before the next wiggle.
    a.movement(name + "_Static2", 60, true)
        .keys("body", {Key(0).rot(0), Key(10).rot(-8), Key(20).rot(8), Key(30).rot(-4), Key(40).rot(0),
                       Key(60).rot(0)});
    a.movement(name + "_SelectMe", 40, true)
        .keys("body", {Key(0).scale(1.0), Key(20).scale(1.1), Key(40).scale(1.0)})
        .keys("glow", {Key(0).show(true).scale(0.75).op(120), Key(20).scale(0.85).op(200),
                       Key(40).scale(0.75).op(120)});
    // Starts at 1.08, near the 1.1 peak of the selection pulse, and eases back to normal size.
    a.movement(name + "_UnSelectMe", 8, false).keys("body", {Key(0).scale(1.08), Key(8).scale(1)});
    // Does not loop and ends stretched, narrow and tall. _MoveEnd then starts from the opposite
    // pose, wide and flat, which makes the landing read as an impact.
    a.movement(name + "_MoveDown", 6, false).keys("body", {Key(0).scale(1), Key(6).sx(0.93).sy(1.08)});
    // Squashing an 84 high picture to 0.86 about its centre lifts its lower edge by about 6, so y
    // -4 takes back most of that and the piece seems to stay on the ground. The last key restores
    // scale 1 and y 0 for the movement that follows.
    a.movement(name + "_MoveEnd", 14, false)
        .keys("body", {Key(0).sx(1.12).sy(0.86).y(-4), Key(7).sx(0.96).sy(1.04).y(1), Key(14).scale(1).y(0)});
    a.movement(name + "_Removing", 16, true)
        .keys("body", {Key(0).rot(0).scale(1.05), Key(4).rot(-10).scale(1.12), Key(8).rot(0).scale(1.05),
                       Key(12).rot(10).scale(1.12), Key(16).rot(0).scale(1.05)})
        .keys("glow",
              {Key(0).show(true).scale(0.8).op(160), Key(8).scale(1.1).op(255), Key(16).scale(0.8).op(160)});
    // By frame 20 the body, glow, spark and burst have reached opacity 0. "RemoveEnd" follows at
    // 21, inside the 24 frames, so a listener that takes the piece away then cuts nothing off.
    // Move the event along when a fade gets longer.
    a.movement(name + "_Remove", 24, false)
        .keys("body", {Key(0).scale(1).op(255), Key(5).scale(1.25), Key(18).scale(0.1).op(0)})
        .keys("burst", {Key(0).show(true).scale(0.3).op(255), Key(20).scale(1.0).op(0)})
        .keys("glow",
              {Key(0).show(true).scale(0.4).op(230), Key(8).scale(0.9).op(160), Key(18).scale(1.1).op(0)})
        .keys("spark", {Key(0).show(true).scale(0.3).rot(0).op(255), Key(10).scale(0.8).rot(30),
                        Key(16).scale(0.9).rot(45).op(0)})
        .event(21, "RemoveEnd");
    // The body is gone at frame 22 and the spark at 24, where "RemoveEnd" is raised; the glow is
    // still fading until 26.
    a.movement(name + "_Remove2", 27, false)
        .keys("body",
              {Key(0).scale(1).rot(0).op(255), Key(8).scale(1.3).rot(120), Key(22).scale(0).rot(360).op(0)})
        .keys("glow", {Key(0).show(true).scale(0.5).op(255), Key(12).scale(1.3), Key(26).scale(1.6).op(0)})
        .keys("spark", {Key(0).show(true).scale(0.6).op(255), Key(24).scale(1.8).rot(180).op(0)})
        .event(24, "RemoveEnd");
    // The piece survives this one: the body swings around scale 1 and ends on it, and no
    // "RemoveEnd" is raised. The burst has faded by 24 and is switched off at 30.
    a.movement(name + "_Chongjibo", 30, false)
        .keys("body", {Key(0).scale(1), Key(6).scale(1.2), Key(14).scale(0.92), Key(22).scale(1.04),
                       Key(30).scale(1)})
        .keys("burst", {Key(0).show(true).scale(0.4).op(255), Key(24).scale(1.6).op(0), Key(30).show(false)});
    return a;
}

// Cells and overlays: a looping idle and a removal; overlays signal early in their removal so
// the board can put the next layer in place while the old one breaks.
ArmatureDef layerArmature(const std::string& name, const std::string& dir, const std::string& out,
                          const Look& look, bool overlay) {
    {
        Canvas body(84, 84);
        drawLook(body, look, 84);
        body.savePng(out + "/" + dir + "/body.png");
        Canvas shard(28, 28);
        Color col = lookColor(look);
        // One four-cornered splinter, filled in the look's tint and outlined in white along the
        // same points. If the corners change, change both polygons.
        shard.fill(rounded(polygon({{4, 14}, {14, 3}, {24, 12}, {16, 25}}), 1), col.withAlpha(0.9f));
        shard.stroke(polygon({{4, 14}, {14, 3}, {24, 12}, {16, 25}}), Color(1, 1, 1, 0.8f), 1.5f);
        shard.savePng(out + "/" + dir + "/shard.png");
    }
    ArmatureDef a;
    a.name = name;
    a.bone("body", dir + "/body.png", 0);
    a.bone("shine", common("glow.png"), 1).visible = false;
    const char* shards[4] = {"shard1", "shard2", "shard3", "shard4"};
    // Four bones share the splinter picture; layer 2 puts them in front of the body and the shine.
    for (auto s : shards) a.bone(s, dir + "/shard.png", 2).visible = false;
    // Overlays swell to 1.02 at frame 75 while cells keep still. The shine waits unseen until 100,
    // crosses from upper left to lower right with its peak at 115, and is invisible again at 130,
    // so its jump back at the loop can't be seen.
    a.movement(name + "_Static", 150, true)
        .keys("body", {Key(0).scale(1), Key(75).scale(overlay ? 1.02 : 1.0), Key(150).scale(1)})
        .keys("shine",
              {Key(0).show(true).pos(-30, 30).scale(0.2).op(0), Key(100).pos(-30, 30).scale(0.2).op(0),
               Key(115).pos(0, 0).scale(0.35).op(140), Key(130).pos(30, -30).scale(0.2).op(0)});
    // m refers to an element of the movements vector, so no movement may be added to the armature
    // until the last use of m below.
    Movement& m = a.movement(name + "_Remove", overlay ? 24 : 20, false);
    m.keys("body", {Key(0).scale(1).op(255), Key(4).scale(1.12), Key(overlay ? 16 : 18).scale(0.6).op(0)});
    // Signs of the four corners, by shard index. Each shard flies from 12 to 60 units out on both
    // axes, with 30 taken off y as a fall: the first goes from (-12, 12) to (-60, 30), the third
    // from (-12, -12) to (-60, -90). The sign in dx also turns left and right shards opposite
    // ways.
    const double dx[4] = {-1, 1, -1, 1}, dy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i)
        m.keys(shards[i], {Key(0).show(true).pos(dx[i] * 12, dy[i] * 12).rot(0).op(255),
                           Key(m.frames).pos(dx[i] * 60, dy[i] * 60 - 30).rot(dx[i] * 140).op(0)});
    // Cells raise no event in their removal; only overlays have one, at frame 3 of 24.
    if (overlay) m.event(3, "Break");
    return a;
}

ArmatureDef skillOverlay(const std::string& out) {
    std::string dir = "Effects/fx_skillAnimation";
    // The position is the kind number given to drawSpecialMark, and the text becomes bone name,
    // picture name and movement ending. Reordering the list would pair names with the wrong marks.
    const char* marks[5] = {"H", "V", "HV", "Bomb", "X"};
    ArmatureDef a;
    a.name = "fx_skillAnimation";
    for (int k = 0; k < 5; ++k) {
        Canvas c(84, 84);
        drawSpecialMark(c, k, {42, 42}, 76);
        std::string tex = dir + "/" + marks[k] + ".png";
        c.savePng(out + "/" + tex);
        // Hidden at rest, so a movement that shows its own mark leaves the other four out of
        // sight.
        a.bone(marks[k], tex, k).visible = false;
    }
    for (int k = 0; k < 5; ++k) {
        Movement& m = a.movement(std::string("fx_skillAnimation_") + marks[k], 60, true);
        // Index 3, "Bomb", turns a quarter per loop instead of pulsing its opacity. It jumps from
        // 90 back to 0 degrees, which goes unnoticed as long as the picture looks the same after a
        // quarter turn.
        if (k == 3)
            m.keys(marks[k], {Key(0).show(true).scale(1).rot(0), Key(30).scale(1.06).rot(45),
                              Key(60).scale(1).rot(90)});
        else
            m.keys(marks[k], {Key(0).show(true).scale(0.96).op(255), Key(30).scale(1.04).op(200),
                              Key(60).scale(0.96).op(255)});
    }
    return a;
}

// Needs no output folder because it is put together from the shared pictures alone.
ArmatureDef blasts() {
    ArmatureDef a;
    a.name = "fx_Light_skill";
    a.width = a.height = 170;
    a.bone("beamH", common("beam.png"), 1).visible = false;
    {
        // Beams in other directions are the same flat picture, turned by the bone's rotation: 90
        // for the column, 45 and -45 for the diagonals.
        Bone& b = a.bone("beamV", common("beam.png"), 1);
        b.rotation = 90;
        b.visible = false;
    }
    {
        Bone& b = a.bone("beamX1", common("beam.png"), 1);
        b.rotation = 45;
        b.visible = false;
    }
    {
        Bone& b = a.bone("beamX2", common("beam.png"), 1);
        b.rotation = -45;
        b.visible = false;
    }
    a.bone("ring", common("ring.png"), 2).visible = false;
    a.bone("fire", common("fireball.png"), 0).visible = false;
    a.bone("flash", common("glow.png"), 3).visible = false;
    // Shared by the beam movements; rot repeats the bone's own angle and must match it. The 512
    // wide picture shoots out to a length of about 1638 at frame 6 (scale 3.2), then thins to a
    // tenth of its height while it fades.
    auto beam = [](double rot) {
        return std::vector<Key>{Key(0).show(true).rot(rot).sx(0.3).sy(0.3).op(255), Key(6).sx(3.2).sy(1.3),
                                Key(20).sx(3.4).sy(0.9).op(220), Key(30).sx(3.4).sy(0.1).op(0)};
    };
    // The same keys accompany all five movements, so a change here alters every blast.
    std::vector<Key> flash = {Key(0).show(true).scale(0.4).op(255), Key(8).scale(1.6),
                              Key(30).scale(2.0).op(0)};
    a.movement("fx_Light_skill_H", 30, false).keys("beamH", beam(0)).keys("flash", flash);
    a.movement("fx_Light_skill_V", 30, false).keys("beamV", beam(90)).keys("flash", flash);
    // Both beams run on the same frames and make a cross; the X movement does the same with the
    // diagonals.
    a.movement("fx_Light_skill_HV", 30, false)
        .keys("beamH", beam(0))
        .keys("beamV", beam(90))
        .keys("flash", flash);
    a.movement("fx_Light_skill_X", 30, false)
        .keys("beamX1", beam(45))
        .keys("beamX2", beam(-45))
        .keys("flash", flash);
    // The round blast uses fire and ring in place of beams. The ring is gone at 24, ahead of the
    // fire and the flash at 30.
    a.movement("fx_Light_skill_zhadan", 30, false)
        .keys("fire", {Key(0).show(true).scale(0.3).op(255), Key(10).scale(1.1), Key(30).scale(1.3).op(0)})
        .keys("ring", {Key(0).show(true).scale(0.2).op(255), Key(24).scale(1.2).op(0)})
        .keys("flash", flash);
    return a;
}

ArmatureDef bombAction(const std::string& out) {
    std::string dir = "Effects/fx_zhadan";
    Canvas c(84, 84);
    drawBombAction(c, {42, 42}, 76);
    c.savePng(out + "/" + dir + "/bomb.png");
    ArmatureDef a;
    a.name = "fx_zhadan";
    a.bone("bomb", dir + "/bomb.png", 1);
    a.bone("fire", common("fireball.png"), 2).visible = false;
    a.bone("ring", common("ring.png"), 3).visible = false;
    a.movement("fx_zhadan_Static", 30, true)
        .keys("bomb", {Key(0).scale(1), Key(15).scale(1.06), Key(30).scale(1)});
    // The bomb picture vanishes on the first frame and the fireball grows in its place. No event
    // is raised, so only the end of the movement marks the finish.
    a.movement("fx_zhadan_Remove", 36, false)
        .keys("bomb", {Key(0).show(false)})
        .keys("fire", {Key(0).show(true).scale(0.2).op(255), Key(12).scale(1.0), Key(36).scale(1.2).op(0)})
        .keys("ring", {Key(0).show(true).scale(0.2).op(255), Key(28).scale(1.1).op(0)});
    return a;
}

ArmatureDef timeAction(const std::string& out) {
    std::string dir = "Effects/fx_jiashi";
    Canvas c(84, 84);
    drawTimeAction(c, {42, 42}, 84);
    c.savePng(out + "/" + dir + "/clock.png");
    ArmatureDef a;
    a.name = "fx_jiashi";
    // The piece shows this at half size, offset towards its top-right corner.
    a.bone("glow", common("glow.png"), 0).visible = false;
    {
        Bone& b = a.bone("clock", dir + "/clock.png", 1);
        // The offset of 30 moves the clock off the centre. The glow keys in the removal start at
        // (30, 30) for the same reason, so change them together.
        b.x = 30;
        b.y = 30;
    }
    a.movement("fx_jiashi_Static", 60, true)
        .keys("clock", {Key(0).rot(0), Key(15).rot(-8), Key(30).rot(0), Key(45).rot(8), Key(60).rot(0)});
    // Clock and glow both rise to y 90 by frame 30. These are positions from the armature's
    // origin, not distances from the bone's own y of 30.
    a.movement("fx_jiashi_Remove", 30, false)
        .keys("clock", {Key(0).scale(1).op(255), Key(10).scale(1.5).y(50), Key(30).scale(1.8).y(90).op(0)})
        .keys("glow",
              {Key(0).show(true).pos(30, 30).scale(0.5).op(255), Key(30).pos(30, 90).scale(1.5).op(0)});
    return a;
}

ArmatureDef meteor() {
    ArmatureDef a;
    a.name = "fx_liuxing";
    a.width = a.height = 64;
    a.bone("glow", common("glow_gold.png"), 0);
    a.bone("star", common("spark.png"), 2);
    const char* s[3] = {"s1", "s2", "s3"};
    // Three small sparks that circle the star; their scale of 0.35 is set again in the orbit keys.
    for (auto n : s) {
        Bone& b = a.bone(n, common("spark.png"), 1);
        b.scale = 0.35;
    }
    // Five keys a quarter turn apart; the fifth is a full turn on from the first, so the loop
    // closes. Whole-number division places them: 30 frames give 0, 7, 15, 22 and 30.
    auto orbit = [](int frames, double r, double phase) {
        std::vector<Key> k;
        for (int i = 0; i <= 4; ++i) {
            double ang = phase + i * kPi / 2;
            k.push_back(Key(frames * i / 4).pos(std::cos(ang) * r, std::sin(ang) * r).scale(0.35));
        }
        return k;
    };
    // The two movements differ in speed alone, one round in 30 or in 24 frames. The phases 0, 2.1
    // and 4.2 are about a third of a circle apart, which spaces the sparks evenly.
    for (auto mv : {std::make_pair("fx_liuxing_01", 30), std::make_pair("fx_liuxing_02", 24)}) {
        a.movement(mv.first, mv.second, true)
            .keys("star", {Key(0).rot(0).scale(0.9), Key(mv.second / 2).rot(45).scale(1.1),
                           Key(mv.second).rot(90).scale(0.9)})
            .keys("glow", {Key(0).scale(0.7).op(220), Key(mv.second / 2).scale(0.9).op(255),
                           Key(mv.second).scale(0.7).op(220)})
            .keys("s1", orbit(mv.second, 26, 0))
            .keys("s2", orbit(mv.second, 26, 2.1))
            .keys("s3", orbit(mv.second, 26, 4.2));
    }
    // Spelt with a small r, unlike the "_Remove" endings elsewhere; the name has to be asked for
    // exactly like this.
    Movement& r = a.movement("fx_liuxing_remove", 33, false);
    r.keys("star",
           {Key(0).scale(1).rot(0).op(255), Key(10).scale(1.6).rot(60), Key(33).scale(0.2).rot(180).op(0)});
    r.keys("glow", {Key(0).scale(0.8).op(255), Key(12).scale(1.6), Key(33).scale(2.0).op(0)});
    // The sparks burst out from the centre 120 degrees apart to a distance of 60: s1 ends at (60,
    // 0) and s2 at about (-30, 52).
    for (int i = 0; i < 3; ++i) {
        double ang = i * 2 * kPi / 3;
        r.keys(s[i], {Key(0).pos(0, 0).scale(0.5).op(255),
                      Key(33).pos(std::cos(ang) * 60, std::sin(ang) * 60).scale(0.2).op(0)});
    }
    return a;
}

ArmatureDef ballBlast() {
    ArmatureDef a;
    a.name = "fx_caiqiuBoom";
    a.width = a.height = 128;
    // Nothing is hidden at rest here, as the one movement uses all four bones from its first
    // frame.
    a.bone("rays", common("rays.png"), 0);
    a.bone("ring", common("ring_rainbow.png"), 1);
    a.bone("ring2", common("ring.png"), 1);
    a.bone("flash", common("glow.png"), 2);
    // The movement name does not begin with the armature's name. The first ring reaches scale 5 at
    // frame 45, a radius of about 512 for the 256 picture; the second stays invisible at first and
    // follows it later.
    a.movement("caiqiu_boom", 60, false)
        .keys("rays", {Key(0).scale(0.3).rot(0).op(255), Key(30).scale(2.4).rot(60),
                       Key(60).scale(3.0).rot(120).op(0)})
        .keys("ring", {Key(0).scale(0.2).op(255), Key(45).scale(5.0).op(0)})
        .keys("ring2", {Key(0).scale(0.1).op(0), Key(10).scale(0.3).op(255), Key(60).scale(4.0).op(0)})
        .keys("flash", {Key(0).scale(0.5).op(255), Key(15).scale(3.0), Key(60).scale(4.0).op(0)});
    return a;
}

// kind must be 1 to 4. It indexes names, where the empty entry 0 only fills the place, and it is
// also what drawTool takes; there is no range check.
ArmatureDef toolArmature(int kind, const std::string& out) {
    static const char* names[5] = {"", "fx_daoju_chuizi", "fx_daoju_chanzi", "fx_daoju_daodan",
                                   "fx_daoju_pingzi"};
    std::string name = names[kind], dir = "Effects/" + name;
    Canvas c(110, 110);
    drawTool(c, kind, {55, 55}, 96);
    c.savePng(out + "/" + dir + "/tool.png");
    ArmatureDef a;
    a.name = name;
    a.width = a.height = 128;
    // The four tools share one set of bones and start with just the tool showing. A bone that a
    // kind does not use, such as the glow for the hammer, simply stays hidden.
    a.bone("glow", common("glow_gold.png"), 0).visible = false;
    a.bone("tool", dir + "/tool.png", 2);
    a.bone("impact", common("rays.png"), 3).visible = false;
    a.bone("beam", common("beam.png"), 1).visible = false;
    switch (kind) {
        case 1:  // hammer: lifts, swings down, strikes
            // The tool reaches its strike pose at frame 28, the same frame on which the impact is
            // switched on; shift both if the timing changes.
            a.movement(name + "_Remove", 54, false)
                .keys("tool",
                      {Key(0).pos(40, 70).rot(40).scale(0).op(255), Key(10).scale(1.1), Key(22).rot(60),
                       Key(28).pos(20, 40).rot(-35), Key(34).rot(-25), Key(44).op(255), Key(54).op(0)})
                .keys("impact",
                      {Key(0).show(false), Key(28).show(true).scale(0.3).op(255), Key(46).scale(1.0).op(0)});
            break;
        case 2:  // shovel: digs in at the row start, then sweeps the row
            a.movement(name + "_Remove", 30, false)
                .keys("tool", {Key(0).scale(0).rot(0), Key(10).scale(1.1).rot(-20), Key(18).rot(15),
                               Key(24).rot(-10), Key(30).rot(0).scale(1)});
            // A second movement for the sweep. The tool crosses from x -330 to 330 in 48 frames,
            // 13.75 a frame. The beam grows behind it: its centre goes from -300 to 0 while it
            // widens from about 51 to 768, so by frame 24 it covers the row.
            a.movement(name + "_Remove1", 54, false)
                .keys("tool", {Key(0).x(-330).rot(20).op(255), Key(48).x(330).rot(20), Key(54).x(340).op(0)})
                .keys("beam", {Key(0).show(true).x(-300).sx(0.1).sy(1.2).op(200), Key(24).x(0).sx(1.5),
                               Key(48).x(0).sx(1.5).op(120), Key(54).op(0)});
            break;
        case 3:  // missile: dives down the column, then a light runs along it
            // Falls from 420 above the target to the target in 30 frames, and the impact lights up
            // on the frame it arrives.
            a.movement(name + "_Remove", 40, false)
                .keys("tool",
                      {Key(0).pos(0, 420).rot(135).scale(1.2).op(255), Key(30).pos(0, 0), Key(34).op(0)})
                .keys("impact",
                      {Key(0).show(false), Key(30).show(true).scale(0.3).op(255), Key(40).scale(1.2).op(0)});
            // The tool is hidden and the flat beam is turned upright by its first key. It stays
            // invisible up to frame 30, flashes at 34 with a length of about 1434, and thins out
            // by 40.
            a.movement(name + "_Remove1", 40, false)
                .keys("tool", {Key(0).show(false)})
                .keys("beam", {Key(0).show(true).rot(90).sx(0.2).sy(0.6).op(0), Key(30).op(0),
                               Key(34).sx(2.8).sy(1.6).op(255), Key(40).sx(2.8).sy(0.2).op(0)});
            break;
        // Kind 4 lands here. It is the one that uses the glow, which spreads while the bottle
        // shakes between -15 and 15 degrees.
        default:  // bottle: pops up in the middle and shakes out its magic
            a.movement(name + "_Remove", 50, false)
                .keys("tool",
                      {Key(0).scale(0).rot(0).op(255), Key(10).scale(1.7), Key(18).rot(-15), Key(26).rot(15),
                       Key(34).rot(-15), Key(42).rot(0).scale(1.6), Key(50).scale(1.8).op(0)})
                .keys("glow", {Key(0).show(true).scale(0.5).op(0), Key(10).scale(1.5).op(220),
                               Key(50).scale(2.4).op(0)});
            break;
    }
    return a;
}

ArmatureDef completion(const std::string& out) {
    std::string dir = "Effects/fx_complete";
    Canvas c(460, 130);
    drawText(c, "Complete!", {230, 62}, 72, Color::hex(0xfffbe0), Color::hex(0xffb020), Color::hex(0x8a1050),
             6);
    c.savePng(out + "/" + dir + "/text.png");
    ArmatureDef a;
    // The armature is called "complete" although its folder is fx_complete, and its movement
    // starts with a capital. builtinArmatures lists the same name.
    a.name = "complete";
    a.width = 460;
    a.height = 300;
    a.bone("rays", common("rays.png"), 0);
    a.bone("text", dir + "/text.png", 2);
    a.bone("star1", common("spark.png"), 1);
    a.bone("star2", common("spark.png"), 1);
    // The word overshoots to 1.25 at frame 12, settles at 20, stands still until 75 so it can be
    // read, and fades by 90.
    a.movement("Complete_light", 90, false)
        .keys("rays", {Key(0).scale(0.2).rot(0).op(0), Key(15).scale(1.8).op(255),
                       Key(70).scale(2.0).rot(90).op(200), Key(90).scale(2.2).rot(120).op(0)})
        .keys("text", {Key(0).scale(0).op(255), Key(12).scale(1.25), Key(20).scale(1.0),
                       Key(75).scale(1.0).op(255), Key(90).scale(1.1).op(0)})
        .keys("star1", {Key(0).pos(-200, 40).scale(0).op(255), Key(20).pos(-220, 60).scale(0.9),
                        Key(90).pos(-240, 80).scale(0.2).op(0)})
        .keys("star2", {Key(0).pos(200, -30).scale(0).op(255), Key(25).pos(220, -50).scale(0.8),
                        Key(90).pos(240, -70).scale(0.2).op(0)});
    return a;
}

ArmatureDef winStar() {
    ArmatureDef a;
    a.name = "fx_win_star";
    a.width = a.height = 160;
    a.bone("rays", common("rays.png"), 0);
    a.bone("glow", common("glow_gold.png"), 1);
    a.bone("spark", common("spark.png"), 2);
    // The flash of gold peaks first, at frame 10, then the spark at 14, while the rays keep
    // opening to the end; together they fade out by 40.
    a.movement("fx_win_star_Light", 40, false)
        .keys("rays", {Key(0).scale(0.1).rot(0).op(255), Key(20).scale(0.9).rot(30),
                       Key(40).scale(1.1).rot(60).op(0)})
        .keys("glow", {Key(0).scale(0.3).op(255), Key(10).scale(1.4), Key(40).scale(1.6).op(0)})
        .keys("spark", {Key(0).scale(0.2).rot(0).op(255), Key(14).scale(2.0).rot(45),
                        Key(40).scale(0.5).rot(90).op(0)});
    return a;
}

ArmatureDef giftBox(const std::string& out) {
    std::string dir = "UI/CandyADplay/Candygift";
    {
        Canvas box(170, 130);
        // Half extents again: 72 and 54 around (85, 70) reach from 13 to 157 and from 16 to 124.
        // The two gradient points passed to glossy sit on the upper and lower edges, so move them
        // with the box.
        Sdf body = roundRect({85, 70}, {72, 54}, 12);
        box.glossy(body, Color::hex(0xff4a8a), {85, 16}, {85, 124}, 3);
        Sdf ribbon = roundRect({85, 70}, {14, 54}, 3);
        // An outline is made by filling the shape grown by 2 in a dark tone and then the shape
        // itself on top. The bow below uses the same two steps.
        box.fill(rounded(ribbon, 2), Color::hex(0x8a5a00));
        box.fill(ribbon, Color::hex(0xffd23a));
        box.savePng(out + "/" + dir + "/box.png");
        Canvas lid(190, 90);
        Sdf l = roundRect({95, 60}, {88, 22}, 10);
        lid.glossy(l, Color::hex(0xff6aa0), {95, 38}, {95, 82}, 3);
        lid.fill(roundRect({95, 60}, {15, 22}, 3), Color::hex(0xffd23a));
        // Two ellipses, tilted 20 degrees in opposite directions about their own centres, joined
        // into one shape so that the outline runs around both and not between them.
        Sdf bow = unite(rotate(ellipse({70, 26}, 26, 14), {70, 26}, -20),
                        rotate(ellipse({120, 26}, 26, 14), {120, 26}, 20));
        lid.fill(rounded(bow, 2.5f), Color::hex(0x8a5a00));
        lid.fill(bow, linear({0, 10}, Color::hex(0xfff080), {0, 42}, Color::hex(0xffb000)));
        lid.fill(circle({95, 34}, 10), Color::hex(0xffc020));
        lid.savePng(out + "/" + dir + "/lid.png");
        Canvas refresh(80, 80);
        refresh.fill(ring({40, 40}, 26, 9), Color::hex(0x3a1630));
        // The green ring has a wedge cut out to leave a gap for the arrow head drawn next; the
        // dark ring under it is not cut and shows through the gap.
        refresh.fill(subtract(ring({40, 40}, 26, 6), polygon({{40, 40}, {80, 10}, {80, 40}})),
                     Color::hex(0x7cff6a));
        refresh.fill(rounded(polygon({{62, 6}, {74, 30}, {50, 28}}), 1), Color::hex(0x7cff6a));
        refresh.savePng(out + "/" + dir + "/refresh.png");
    }
    ArmatureDef a;
    a.name = "fx_libaohe1";
    a.width = 200;
    a.height = 200;
    a.bone("rays", common("rays.png"), 0).visible = false;
    {
        Bone& b = a.bone("box", dir + "/box.png", 1);
        // Box and lid are placed apart so that the lid can move alone. The idle and opening keys
        // repeat these y values, -20 and 40, as their starting pose; change both places.
        b.y = -20;
    }
    {
        Bone& b = a.bone("lid", dir + "/lid.png", 2);
        b.y = 40;
    }
    a.bone("refresh", dir + "/refresh.png", 3).visible = false;
    const char* sp[4] = {"sp1", "sp2", "sp3", "sp4"};
    for (auto s : sp) a.bone(s, common("spark.png"), 4).visible = false;
    a.movement("fx_libaohe1_Static", 60, true)
        .keys("box", {Key(0).y(-20).sy(1), Key(30).y(-16).sy(1.03), Key(60).y(-20).sy(1)})
        .keys("lid", {Key(0).y(40).rot(0), Key(30).y(46).rot(-3), Key(60).y(40).rot(0)});
    // Used through the reference until the spark loop is done, so the next movement is added after
    // that loop.
    Movement& open = a.movement("fx_libaohe1_Lizi", 60, false);
    open.keys("lid",
              {Key(0).y(40).rot(0).op(255), Key(12).y(150).x(40).rot(30), Key(40).y(220).x(80).rot(60).op(0)})
        .keys("rays", {Key(0).show(true).scale(0.2).op(0), Key(10).scale(1.2).op(255),
                       Key(60).scale(1.6).rot(60).op(0)})
        .keys("box", {Key(0).op(255), Key(40).op(255), Key(60).op(0)});
    // Four sparks on the diagonals, starting at (0, 20): the first ends 120 away at about (85,
    // 105).
    for (int i = 0; i < 4; ++i) {
        double ang = kPi / 4 + i * kPi / 2;
        open.keys(sp[i],
                  {Key(0).show(true).pos(0, 20).scale(0.3).op(255),
                   Key(40).pos(std::cos(ang) * 120, 20 + std::sin(ang) * 120).scale(0.8).rot(90).op(0)});
    }
    // Swaps the gift for the arrow: box and lid are hidden from frame 0, and the arrow makes one
    // full turn per loop, so 360 runs into 0 without a jump.
    a.movement("fx_libaohe1_Shuaxin", 60, true)
        .keys("box", {Key(0).show(false)})
        .keys("lid", {Key(0).show(false)})
        .keys("refresh", {Key(0).show(true).rot(0).scale(0.9), Key(30).rot(180).scale(1.0),
                          Key(60).rot(360).scale(0.9)});
    return a;
}

ArmatureDef coinRain(const std::string& out) {
    std::string dir = "gold";
    Canvas c(64, 64);
    drawCoin(c, {32, 32}, 28);
    c.savePng(out + "/" + dir + "/coin.png");
    ArmatureDef a;
    a.name = "coin";
    a.width = 400;
    a.height = 200;
    const int n = 10;
    for (int i = 0; i < n; ++i) a.bone("c" + std::to_string(i), dir + "/coin.png", i).visible = false;
    Movement& mv = a.movement("coin_add", 75, false);
    for (int i = 0; i < n; ++i) {
        // Coins stand 40 apart with a fixed jitter of -11 to 11, computed rather than random so
        // that repeated runs give the same file: coin 0 gets x -191, coin 1 gets -137, coin 9 gets
        // 180.
        double x = -180 + 40 * i + ((i * 37) % 23) - 11;
        // Staggers the coins by 0 to 24 frames. The last key comes 50 frames later, at 74 at the
        // latest, which still fits in the 75 frames; raise the length if either number grows.
        int start = (i * 7) % 25;
        // Changing the width between 1 and 0.2 makes a flat picture look like a spinning coin. On
        // the way down to y -640 the coin drifts towards the middle, to 0.6 of its x.
        mv.keys("c" + std::to_string(i),
                {Key(0).show(false), Key(start).show(true).pos(x, 40).sx(1).op(255).hold(),
                 Key(start + 1).pos(x, 40).sx(1), Key(start + 12).sx(0.2), Key(start + 24).sx(1),
                 Key(start + 50).pos(x * 0.6, -640).sx(0.3).op(0)});
    }
    return a;
}
}  // namespace

// Pairs of file and armature name for the skeletons that have fixed paths. They must match the
// save calls at the end of generateArmatures and the names set in the builders. The bomb, time,
// meteor and ball skeletons are absent because the action table can move their files.
std::vector<NamedArmature> builtinArmatures() {
    return {{"Effects/fx_skillAnimation/fx_skillAnimation.ExportJson", "fx_skillAnimation"},
            {"Effects/fx_Light_skill/fx_Light_skill.ExportJson", "fx_Light_skill"},
            {"Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson", "fx_daoju_chuizi"},
            {"Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson", "fx_daoju_pingzi"},
            {"Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson", "fx_daoju_chanzi"},
            {"Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson", "fx_daoju_daodan"},
            {"Effects/fx_complete/fx_complete.ExportJson", "complete"},
            {"Effects/fx_win_star/fx_win_star.ExportJson", "fx_win_star"},
            {"UI/CandyADplay/Candygift/fx_libaohe1.ExportJson", "fx_libaohe1"},
            {"gold/Candycoin.ExportJson", "coin"}};
}

void generateArmatures(const std::string& out, const Content& content) {
    sharedTextures(out);
    // Files already written in this run. The first skeleton for a path wins, and later rows naming
    // the same file do not replace it. Only the description is skipped: the builder runs as an
    // argument of save, so its pictures have been drawn by then.
    std::set<std::string> written;
    auto save = [&](const std::string& file, const ArmatureDef& a) {
        if (!written.insert(file).second) return;
        writeArmatureFile(out + "/" + file, {a});
    };
    // A row counts if it names both a file and an armature, "N" standing for no file. Paths with
    // ".." or a leading slash are refused so that output stays below the folder given. The empty
    // test must come first, since the last one reads the first character.
    auto usable = [](const KindRow& r) {
        return !r.armatureFile.empty() && r.armatureFile != "N" && !r.armatureName.empty() &&
               r.armatureFile.find("..") == std::string::npos && r.armatureFile[0] != '/';
    };
    for (auto& r : content.pieces) {
        if (r.key == "Z" || !usable(r)) continue;
        // The pictures go into the folder of the description file, and bones refer to them by that
        // same relative folder.
        std::string dir = dirOf(r.armatureFile);
        save(r.armatureFile, pieceArmature(r.armatureName, dir, out, lookFor(r.key, r.armatureName, true)));
    }
    // Passing false for piece keeps a cell whose key happens to be "A" from being drawn as a plain
    // colour. The last argument picks the cell timing, without the "Break" event.
    for (auto& r : content.cells)
        if (usable(r))
            save(r.armatureFile, layerArmature(r.armatureName, dirOf(r.armatureFile), out,
                                               lookFor(r.key, r.armatureName, false), false));
    for (auto& r : content.overlays)
        if (usable(r))
            save(r.armatureFile, layerArmature(r.armatureName, dirOf(r.armatureFile), out,
                                               lookFor(r.key, r.armatureName, false), true));
    // Actions and effects: known skeletons by name; the action table decides the file.
    std::string meteorFile = "Effects/fx_liuxing/fx_liuxing.ExportJson",
                ballFile = "Effects/fx_caiqiuBoom/fx_caiqiuBoom.ExportJson",
                bombFile = "Effects/fx_zhadan/fx_zhadan.ExportJson",
                timeFile = "Effects/fx_jiashi/fx_jiashi.ExportJson";
    // Rows here change only where the four known skeletons are saved; the default paths above hold
    // for those not listed. If a name occurs twice, the later row decides. An unknown name is
    // reported on stderr and the run goes on.
    for (auto& r : content.actions) {
        if (!usable(r)) continue;
        if (r.armatureName == "fx_liuxing")
            meteorFile = r.armatureFile;
        else if (r.armatureName == "fx_caiqiuBoom")
            ballFile = r.armatureFile;
        else if (r.armatureName == "fx_zhadan")
            bombFile = r.armatureFile;
        else if (r.armatureName == "fx_jiashi")
            timeFile = r.armatureFile;
        else
            std::fprintf(stderr, "assetgen: action %s names an unknown skeleton %s\n", r.key.c_str(),
                         r.armatureName.c_str());
    }
    // The bomb and time overlays are also created by name from piece codes, so they always exist.
    save(bombFile, bombAction(out));
    save(timeFile, timeAction(out));
    // Like the bomb and time skeletons, these two are written even when no action row names them,
    // at their default paths.
    save(meteorFile, meteor());
    save(ballFile, ballBlast());
    save("Effects/fx_skillAnimation/fx_skillAnimation.ExportJson", skillOverlay(out));
    save("Effects/fx_Light_skill/fx_Light_skill.ExportJson", blasts());
    // The kind number has to fit the file name: toolArmature takes the armature's name from its
    // own list, and builtinArmatures expects that name in this file.
    save("Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson", toolArmature(1, out));
    save("Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson", toolArmature(2, out));
    save("Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson", toolArmature(3, out));
    save("Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson", toolArmature(4, out));
    save("Effects/fx_complete/fx_complete.ExportJson", completion(out));
    save("Effects/fx_win_star/fx_win_star.ExportJson", winStar());
    save("UI/CandyADplay/Candygift/fx_libaohe1.ExportJson", giftBox(out));
    save("gold/Candycoin.ExportJson", coinRain(out));
}

}  // namespace assetgen
