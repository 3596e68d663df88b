/*
 * Paints small game pictures (candy pieces, special marks, obstacles, tools, panels, buttons and
 * text) onto a Canvas the caller supplies. Each drawing builds shapes as signed distance
 * functions, joins or cuts them with unite, subtract and intersect, and fills them with a flat
 * colour or gradient. Later fills cover earlier ones, so the order of calls inside a function is
 * the layering: shadow, dark outline, body, then highlights. Sizes are mostly fractions of the
 * given size or radius, while outline widths are fixed in pixels, and y grows downward. Nothing is
 * remembered between calls, and scattered details come from a fixed hash, so equal arguments give
 * equal shapes.
 */
#include "Art.h"

#include <cmath>
#include <initializer_list>

#include "Text.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
const Color kWhite(1, 1, 1, 1);
// The dark outline colour shared by arrows, tools, the bear's features and the placeholder tile,
// so changing it restyles them together.
const Color kInk = Color::hex(0x3a1630);

// A deterministic hash for scattering details (sprinkles, cracks) without a global generator.
float hash01(int i, int salt) {
    // Unsigned arithmetic matters here: the products overflow and wrap by definition, where signed
    // ints would be undefined. Different salts give unrelated sequences for the same i.
    unsigned x = (unsigned)i * 374761393u + (unsigned)salt * 668265263u;
    x = (x ^ (x >> 13)) * 1274126177u;
    x ^= x >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result is at least 0 and always below 1:
    // the largest is 0xffffff / 0x1000000.
    return (x & 0xffffff) / float(0x1000000);
}

Sdf arrowShape(Vec from, Vec to, float thick) {
    // A double-headed arrow from `from` to `to`.
    Vec d = to - from;
    // The two ends must differ, because the direction u is d divided by this length.
    float l = std::sqrt(d.x * d.x + d.y * d.y);
    Vec u(d.x / l, d.y / l), n(-u.y, u.x);
    // Each head is as long as its half width, and both are cut out of the total length, so the
    // tips land exactly on from and to. The arrow must therefore be longer than 3.8 times thick.
    // With length 100 and thick 13, each head takes 24.7 and the shaft keeps 50.6.
    float head = thick * 1.9f;
    Vec a = from + u * head, b = to - u * head;
    Sdf shaft = segment(a, b, thick * 0.5f);
    Sdf h1 = polygon({to, b + n * head, b - n * head});
    Sdf h2 = polygon({from, a - n * head, a + n * head});
    return unite(shaft, unite(h1, h2));
}

struct Arrow {
    Vec from, to;
};
// Outlines first, then the fills, so crossing arrows read as one mark.
void drawArrowMarks(Canvas& c, std::initializer_list<Arrow> arrows, float thick) {
    // The outline is the same arrow grown by 3 pixels. All outlines must be down before the first
    // fill, or the second arrow's dark edge would cut across the first one.
    for (auto& a : arrows) c.fill(rounded(arrowShape(a.from, a.to, thick), 3.0f), kInk.withAlpha(0.9f));
    for (auto& a : arrows)
        c.fill(arrowShape(a.from, a.to, thick), linear({0, a.from.y - thick}, Color::hex(0xffffff),
                                                       {0, a.from.y + thick}, Color::hex(0xfff3a0)));
}
}  // namespace

// Any index is accepted: it is wrapped into 0 to 5, negatives included. For example 7 gives 1, and
// -1 gives (-1 + 6) % 6 = 5, the purple entry.
Color pieceColor(int index) {
    static const uint32_t cols[6] = {0xf0283c, 0xff8a1a, 0xffd21f, 0x3ccc3c, 0x2e8bff, 0xa848ee};
    return Color::hex(cols[((index % 6) + 6) % 6]);
}

// Draws one of six shapes centred on p. The index is wrapped the same way as in pieceColor, so
// shape and colour stay paired, and the case order must follow that table. top and bottom span the
// whole size, so most shapes share one shading range.
void drawPiece(Canvas& c, int index, Vec p, float size) {
    float h = size * 0.5f;
    Vec top(p.x, p.y - h), bottom(p.x, p.y + h);
    Color base = pieceColor(index);
    switch (((index % 6) + 6) % 6) {
        case 0: {  // red drop
            // A circle with a triangle on top. The triangle's lower corners sit at 0.93r and 0.35r
            // from the circle's centre, a distance of about 0.994r, so they hide just inside the
            // edge and the sides run into the curve without a step.
            float r = h * 0.7f;
            Vec b(p.x, p.y + h * 0.27f);
            Sdf drop = unite(circle(b, r), rounded(polygon({{p.x, p.y - h * 0.95f},
                                                            {b.x + r * 0.93f, b.y - r * 0.35f},
                                                            {b.x - r * 0.93f, b.y - r * 0.35f}}),
                                                   1));
            c.glossy(drop, base, top, bottom);
            break;
        }
        case 1: {  // orange star
            // The star is built 5 pixels too small and then grown by 5, which rounds its points
            // and brings the reach back to r. The size must be large enough to keep r - 5
            // positive, so above about 10.
            float r = h * 1.02f;
            c.glossy(rounded(star({p.x, p.y + r * 0.08f}, r - 5, (r - 5) * 0.5f, 5), 5), base, top, bottom);
            break;
        }
        case 2: {  // yellow crescent moon
            float r = h * 0.9f;
            // The cutting circle is shifted right and up, which opens the crescent to the upper
            // right. Its centre is about 0.56r away and its radius is 0.74r, leaving roughly 0.82r
            // of moon at the thickest point.
            Sdf moon = subtract(circle(p, r), circle({p.x + r * 0.48f, p.y - r * 0.28f}, r * 0.74f));
            c.glossy(rounded(moon, 1), base, top, bottom);
            break;
        }
        case 3: {  // green leaf
            float r = h * 1.18f;
            // Two circles overlap in an upright lens about 0.86r wide and 1.48r tall, which is
            // then turned 45 degrees.
            Sdf leaf = rotate(intersect(circle({p.x - r * 0.42f, p.y}, r * 0.85f),
                                        circle({p.x + r * 0.42f, p.y}, r * 0.85f)),
                              p, 45);
            c.glossy(rounded(leaf, 1), base, top, bottom);
            // The vein runs along the turned leaf's long axis. Its ends lie about 0.64h and 0.57h
            // from p, inside the leaf's half length of about 0.87h. Changing the leaf's angle
            // means changing these points too.
            c.fill(segment({p.x - h * 0.45f, p.y + h * 0.45f}, {p.x + h * 0.4f, p.y - h * 0.4f}, 1.6f),
                   base.darker(0.35f).withAlpha(0.8f));
            break;
        }
        case 4: {  // blue square
            Sdf sq = roundRect(p, {h * 0.78f, h * 0.78f}, h * 0.24f);
            c.glossy(sq, base, top, bottom);
            // A faint inner frame, concentric with the square and about half its size, suggests a
            // bevel.
            c.stroke(roundRect(p, {h * 0.45f, h * 0.45f}, h * 0.12f), Color(1, 1, 1, 0.35f), 2.5f);
            break;
        }
        default: {  // purple heart
            float s = h * 0.98f;
            c.glossy(heart({p.x, p.y - s * 0.08f}, s), base, top, bottom);
            break;
        }
    }
}

// A chocolate ball covered in 26 sprinkles whose places, angles and colours are the same on every
// run.
void drawColourBall(Canvas& c, Vec p, float size) {
    float r = size * 0.45f;
    c.glossy(circle(p, r), Color::hex(0x6b3a1f), {p.x, p.y - r}, {p.x, p.y + r});
    for (int i = 0; i < 26; ++i) {
        // The square root spreads the sprinkles evenly over the disc; a plain hash value would
        // crowd them at the centre. The furthest centre is 0.78r out, and adding the half length
        // 0.09r and thickness 0.05r gives 0.92r, so none crosses the ball's edge.
        float a = hash01(i, 7) * 2 * kPi, d = std::sqrt(hash01(i, 11)) * r * 0.78f;
        Vec q(p.x + std::cos(a) * d, p.y + std::sin(a) * d);
        // Half a turn is enough, since a sprinkle looks the same from either end. Each property
        // uses its own salt so that angle and position are not linked.
        float ang = hash01(i, 13) * kPi;
        Vec e(std::cos(ang) * r * 0.09f, std::sin(ang) * r * 0.09f);
        Color col = pieceColor(i % 6).lighter(0.15f);
        c.fill(segment(q - e, q + e, r * 0.05f), col);
    }
    c.fill(ellipse({p.x - r * 0.25f, p.y - r * 0.45f}, r * 0.4f, r * 0.2f), Color(1, 1, 1, 0.45f), 3);
}

// Kinds 0, 1 and 2 are horizontal, vertical and both; 3 is the ring; every other value falls
// through to the diagonal cross. Crossing arrows go to drawArrowMarks in a single call so that
// their outlines are laid down together.
void drawSpecialMark(Canvas& c, int kind, Vec p, float size) {
    float h = size * 0.5f, t = size * 0.13f;
    switch (kind) {
        case 0:
            drawArrowMarks(c, {{{p.x - h, p.y}, {p.x + h, p.y}}}, t);
            break;
        case 1:
            drawArrowMarks(c, {{{p.x, p.y - h}, {p.x, p.y + h}}}, t);
            break;
        case 2:
            drawArrowMarks(c, {{{p.x - h, p.y}, {p.x + h, p.y}}, {{p.x, p.y - h}, {p.x, p.y + h}}}, t);
            break;
        case 3: {  // bomb special: a golden wrapper ring with sparkles
            // Three layers on one radius: a wide pale glow, a dark ring grown by 2 pixels, then
            // the golden ring on top, so the dark one shows as an edge on both sides.
            c.fill(ring(p, h * 0.92f, size * 0.09f), Color::hex(0xffe14a, 0.6f), 6);
            c.fill(rounded(ring(p, h * 0.92f, size * 0.06f), 2), kInk.withAlpha(0.8f));
            c.fill(ring(p, h * 0.92f, size * 0.06f),
                   linear({p.x, p.y - h}, Color::hex(0xfff7b0), {p.x, p.y + h}, Color::hex(0xffae00)));
            for (int i = 0; i < 4; ++i) {
                // Puts the four sparkles at 45, 135, 225 and 315 degrees, centred on the ring's
                // own radius.
                float a = (45 + 90 * i) * kPi / 180;
                Vec q(p.x + std::cos(a) * h * 0.92f, p.y + std::sin(a) * h * 0.92f);
                c.fill(star(q, size * 0.12f, size * 0.04f, 4, 0), kWhite);
            }
            break;
        }
        default: {
            // Each diagonal tip is 0.68h away on both axes, about 0.96h from p, so these arrows
            // look nearly as long as the straight ones, which reach h.
            float d = h * 0.68f;
            drawArrowMarks(
                c, {{{p.x - d, p.y - d}, {p.x + d, p.y + d}}, {{p.x - d, p.y + d}, {p.x + d, p.y - d}}},
                t * 0.85f);
            break;
        }
    }
}

// p is the centre of the piece being marked, not of the bomb, which sits in the lower right so
// that the piece stays visible. The spark reaches up to about 0.54 of size to the right of p,
// slightly past the half-size square, so the caller needs a little margin.
void drawBombAction(Canvas& c, Vec p, float size) {
    float r = size * 0.17f;
    Vec b(p.x + size * 0.26f, p.y + size * 0.24f);
    c.fill(circle({b.x, b.y + 2}, r + 2), Color(0, 0, 0, 0.4f), 4);
    // The white disc shows as a 2 pixel rim that separates the dark bomb from whatever piece is
    // below it.
    c.fill(circle(b, r + 2), Color::hex(0xffffff));
    c.fill(circle(b, r),
           radial({b.x - r * 0.4f, b.y - r * 0.4f}, r * 1.4f, Color::hex(0x5a5a6a), Color::hex(0x101018)));
    c.fill(roundRect({b.x + r * 0.55f, b.y - r * 0.75f}, {r * 0.22f, r * 0.22f}, 2), Color::hex(0x8a8a9a));
    c.fill(segment({b.x + r * 0.7f, b.y - r * 0.95f}, {b.x + r * 1.05f, b.y - r * 1.35f}, 1.6f),
           Color::hex(0xc8a060));
    c.fill(star({b.x + r * 1.1f, b.y - r * 1.45f}, r * 0.55f, r * 0.2f, 6), Color::hex(0xffd23a));
    c.fill(circle({b.x - r * 0.35f, b.y - r * 0.35f}, r * 0.25f), Color(1, 1, 1, 0.6f));
}

// r is the radius of the face alone. The blue rim adds 3 pixels and the shadow lies 2 lower, so
// the drawing reaches at least r + 5 below p.
void drawClock(Canvas& c, Vec p, float r) {
    c.fill(circle({p.x, p.y + 2}, r + 3), Color(0, 0, 0, 0.35f), 4);
    c.fill(circle(p, r + 3), Color::hex(0x1a6fd0));
    c.fill(circle(p, r),
           radial({p.x - r * 0.3f, p.y - r * 0.3f}, r * 1.3f, Color::hex(0xffffff), Color::hex(0xcfe6ff)));
    for (int i = 0; i < 12; ++i) {
        // One mark every 30 degrees; i % 3 == 0 picks the four at 0, 90, 180 and 270 degrees and
        // draws them thicker.
        float a = i * kPi / 6;
        Vec d(std::cos(a), std::sin(a));
        c.fill(segment(p + d * (r * 0.78f), p + d * (r * 0.9f), i % 3 == 0 ? 1.8f : 1.0f),
               Color::hex(0x24426a));
    }
    c.fill(segment(p, {p.x, p.y - r * 0.62f}, r * 0.08f), Color::hex(0x24426a));
    c.fill(segment(p, {p.x + r * 0.45f, p.y + r * 0.1f}, r * 0.08f), Color::hex(0x24426a));
    // The hub goes last to cover the point where both hands start.
    c.fill(circle(p, r * 0.1f), Color::hex(0xe03040));
}

void drawTimeAction(Canvas& c, Vec p, float size) {
    // Shown at half scale over a piece: a clock with a plus.
    float r = size * 0.36f;
    drawClock(c, {p.x - size * 0.06f, p.y + size * 0.04f}, r);
    // The clock is nudged down and left to leave the upper right corner for the plus, which is
    // drawn second because its outline can overlap the clock's rim.
    Vec q(p.x + size * 0.3f, p.y - size * 0.28f);
    float a = size * 0.16f, t = size * 0.06f;
    // roundRect takes half extents, so swapping a and t turns the horizontal bar into the vertical
    // one. The two are united first so that the outline runs around the whole plus with no line
    // through its middle.
    Sdf plus = unite(roundRect(q, {a, t}, t * 0.5f), roundRect(q, {t, a}, t * 0.5f));
    c.fill(rounded(plus, 3), Color::hex(0x1f6a10));
    c.fill(plus, Color::hex(0x8cff5a));
}

// The style must match one of the names below exactly; anything else gets the question mark tile.
// A nonzero variant selects a second look for stone, crate, ice, cage, net and jelly, and the
// remaining styles ignore it. p is the centre, and h, half the size, is the unit for nearly all
// the offsets.
void drawThing(Canvas& c, const std::string& style, Vec p, float size, int variant) {
    float h = size * 0.5f;
    Vec top(p.x, p.y - h), bottom(p.x, p.y + h);
    if (style == "stone") {
        Sdf rock = rounded(polygon({{p.x - h * 0.85f, p.y + h * 0.1f},
                                    {p.x - h * 0.55f, p.y - h * 0.7f},
                                    {p.x + h * 0.2f, p.y - h * 0.85f},
                                    {p.x + h * 0.85f, p.y - h * 0.3f},
                                    {p.x + h * 0.8f, p.y + h * 0.55f},
                                    {p.x + h * 0.1f, p.y + h * 0.85f},
                                    {p.x - h * 0.6f, p.y + h * 0.7f}}),
                           4);
        c.glossy(rock, variant ? Color::hex(0x6d6f7d) : Color::hex(0x9a9cab), top, bottom);
        // The two segments share the point (p.x, p.y + 0.05h), so they read as one bent crack; a
        // nonzero variant adds a separate one above.
        c.fill(segment({p.x - h * 0.3f, p.y - h * 0.3f}, {p.x, p.y + h * 0.05f}, 1.6f), Color::hex(0x40424e));
        c.fill(segment({p.x, p.y + h * 0.05f}, {p.x + h * 0.35f, p.y + h * 0.3f}, 1.6f),
               Color::hex(0x40424e));
        if (variant)
            c.fill(segment({p.x + h * 0.2f, p.y - h * 0.55f}, {p.x + h * 0.05f, p.y - h * 0.1f}, 1.6f),
                   Color::hex(0x40424e));
    } else if (style == "crate") {
        Sdf box = roundRect(p, {h * 0.86f, h * 0.86f}, 6);
        c.glossy(box, Color::hex(0xc98a3c), top, bottom, 3);
        c.stroke(roundRect(p, {h * 0.62f, h * 0.62f}, 3), Color::hex(0x7a4a18), 4);
        c.fill(segment({p.x - h * 0.6f, p.y + h * 0.6f}, {p.x + h * 0.6f, p.y - h * 0.6f}, 3.5f),
               Color::hex(0x7a4a18));
        if (variant) {  // double crate: iron bands and rivets
            for (float yy : {-0.45f, 0.45f}) {
                // The band's height follows the size but its gradient spans a fixed 8 pixels. The
                // two match exactly at size 80, where h is 40 and the band is 2 * 0.1 * 40 = 8
                // high.
                Sdf band = roundRect({p.x, p.y + h * yy}, {h * 0.88f, h * 0.1f}, 2);
                c.fill(rounded(band, 1.5f), kInk);
                c.fill(band, linear({0, p.y + h * yy - 4}, Color::hex(0xd8dce8), {0, p.y + h * yy + 4},
                                    Color::hex(0x7a8090)));
                for (float xx : {-0.65f, 0.0f, 0.65f})
                    c.fill(circle({p.x + h * xx, p.y + h * yy}, 2.2f), Color::hex(0x40444e));
            }
        }
    } else if (style == "bear") {
        Color col = Color::hex(0xff6a3a);
        Vec hc(p.x, p.y - h * 0.38f);
        // Head, ears, belly, arms and legs are merged into one silhouette before painting. The
        // fill is slightly transparent, so parts painted one by one would show darker seams where
        // they overlap, and the outline would cut through the joints.
        Sdf body = unite(unite(circle(hc, h * 0.36f), ellipse({p.x, p.y + h * 0.3f}, h * 0.42f, h * 0.5f)),
                         unite(circle({hc.x - h * 0.3f, hc.y - h * 0.3f}, h * 0.15f),
                               circle({hc.x + h * 0.3f, hc.y - h * 0.3f}, h * 0.15f)));
        body = unite(body, unite(circle({p.x - h * 0.48f, p.y + h * 0.12f}, h * 0.16f),
                                 circle({p.x + h * 0.48f, p.y + h * 0.12f}, h * 0.16f)));
        body = unite(body, unite(circle({p.x - h * 0.28f, p.y + h * 0.78f}, h * 0.18f),
                                 circle({p.x + h * 0.28f, p.y + h * 0.78f}, h * 0.18f)));
        c.fill(translate(body, {0, 3}), Color(0, 0, 0, 0.3f), 4);
        c.fill(rounded(body, 2.5f), col.darker(0.5f));
        c.fill(body, linear(top, col.lighter(0.45f).withAlpha(0.95f), bottom, col.withAlpha(0.95f)));
        // The muzzle must come before the nose, which lies on top of it.
        c.fill(ellipse({hc.x, hc.y + h * 0.12f}, h * 0.14f, h * 0.1f), col.lighter(0.6f));
        c.fill(circle({hc.x - h * 0.13f, hc.y - h * 0.05f}, h * 0.055f), kInk);
        c.fill(circle({hc.x + h * 0.13f, hc.y - h * 0.05f}, h * 0.055f), kInk);
        c.fill(circle({hc.x, hc.y + h * 0.08f}, h * 0.05f), kInk);
        c.fill(ellipse({p.x - h * 0.15f, p.y + h * 0.1f}, h * 0.12f, h * 0.2f), Color(1, 1, 1, 0.45f), 2);
    } else if (style == "seed") {
        // The ellipse is set low, from -0.5h to 0.74h, to leave room above for the sprout. The
        // gradient below is given nearly the same range instead of top and bottom.
        Sdf seed = ellipse({p.x, p.y + h * 0.12f}, h * 0.5f, h * 0.62f);
        c.glossy(seed, Color::hex(0xc07a3a), {p.x, p.y - h * 0.5f}, {p.x, p.y + h * 0.75f});
        c.fill(segment({p.x, p.y - h * 0.45f}, {p.x + h * 0.2f, p.y - h * 0.85f}, 2.5f),
               Color::hex(0x2f7a1a));
        // The leaf turns about the stem's upper end, so it stays attached whatever the angle.
        c.fill(rotate(ellipse({p.x + h * 0.42f, p.y - h * 0.78f}, h * 0.26f, h * 0.12f),
                      {p.x + h * 0.2f, p.y - h * 0.85f}, -15),
               Color::hex(0x5ad02a));
        c.stroke(ellipse({p.x, p.y + h * 0.12f}, h * 0.28f, h * 0.4f), Color(1, 1, 1, 0.3f), 2);
    } else if (style == "syrup") {
        Color col = Color::hex(0xd08a20);
        Sdf goo = unite(roundRect({p.x, p.y - h * 0.35f}, {h * 0.98f, h * 0.6f}, 12),
                        unite(circle({p.x - h * 0.55f, p.y + h * 0.35f}, h * 0.28f),
                              unite(circle({p.x + h * 0.05f, p.y + h * 0.55f}, h * 0.3f),
                                    circle({p.x + h * 0.6f, p.y + h * 0.28f}, h * 0.24f))));
        // A second slab fills the gaps between the upper slab and the three drips. It has to join
        // the union before the translucent fill, or the overlap would show.
        goo = unite(goo, roundRect({p.x, p.y + h * 0.1f}, {h * 0.9f, h * 0.4f}, 10));
        c.fill(goo, linear(top, col.lighter(0.4f).withAlpha(0.8f), bottom, col.withAlpha(0.85f)));
        c.stroke(goo, col.darker(0.4f).withAlpha(0.9f), 2.5f);
        c.fill(ellipse({p.x - h * 0.4f, p.y - h * 0.6f}, h * 0.35f, h * 0.12f), Color(1, 1, 1, 0.6f), 2);
        c.fill(circle({p.x + h * 0.5f, p.y - h * 0.2f}, h * 0.08f), Color(1, 1, 1, 0.6f));
    } else if (style == "redtile") {
        Sdf sq = roundRect(p, {h * 0.98f, h * 0.98f}, 12);
        Color col = Color::hex(0xff4a5a);
        c.fill(sq, linear(top, col.lighter(0.35f).withAlpha(0.7f), bottom, col.withAlpha(0.8f)));
        c.stroke(sq, col.darker(0.4f).withAlpha(0.9f), 2.5f);
        // the red drop's outline marks which candy clears it
        float r = h * 0.36f;
        // Uses the same circle and triangle proportions as the red piece in drawPiece. The union
        // matters because only the outer edge is stroked, with no line where the triangle meets
        // the circle.
        Vec b(p.x, p.y + h * 0.15f);
        Sdf drop = unite(circle(b, r), polygon({{p.x, p.y - h * 0.55f},
                                                {b.x + r * 0.93f, b.y - r * 0.35f},
                                                {b.x - r * 0.93f, b.y - r * 0.35f}}));
        c.stroke(drop, Color(1, 1, 1, 0.75f), 3);
    } else if (style == "chocolate") {
        Sdf sq = roundRect(p, {h * 0.9f, h * 0.9f}, 8);
        c.glossy(sq, Color::hex(0x6b3a1f), top, bottom);
        for (int i = -1; i <= 1; i += 2) {
            c.fill(segment({p.x + i * h * 0.0f, p.y - h * 0.8f}, {p.x, p.y + h * 0.8f}, 1.5f),
                   Color::hex(0x3a1a08));
            c.fill(segment({p.x - h * 0.8f, p.y}, {p.x + h * 0.8f, p.y}, 1.5f), Color::hex(0x3a1a08));
        }
    } else if (style == "ice") {
        Sdf sq = roundRect(p, {h * 0.96f, h * 0.96f}, 10);
        // see-through enough that the piece under it keeps its colour and shape
        c.fill(sq, linear(top, Color::hex(0xe8fbff, variant ? 0.5f : 0.32f), bottom,
                          Color::hex(0x7ccfff, variant ? 0.55f : 0.36f)));
        c.stroke(sq, Color::hex(0xffffff, 0.95f), 3);
        c.fill(polygon({{p.x - h * 0.7f, p.y - h * 0.2f},
                        {p.x - h * 0.2f, p.y - h * 0.75f},
                        {p.x, p.y - h * 0.6f},
                        {p.x - h * 0.55f, p.y}}),
               Color(1, 1, 1, 0.6f));
        c.fill(polygon({{p.x + h * 0.3f, p.y + h * 0.75f},
                        {p.x + h * 0.75f, p.y + h * 0.3f},
                        {p.x + h * 0.8f, p.y + h * 0.45f},
                        {p.x + h * 0.45f, p.y + h * 0.8f}}),
               Color(1, 1, 1, 0.5f));
        // The second look adds an inner frame to the denser tint chosen above.
        if (variant) c.stroke(roundRect(p, {h * 0.78f, h * 0.78f}, 8), Color::hex(0xffffff, 0.7f), 2.5f);
    } else if (style == "cage" || style == "net") {
        bool net = style == "net";
        Color bar = net ? Color::hex(0xe8c27a) : Color::hex(0xb8c0d0);
        Color dark = net ? Color::hex(0x6a4a1a) : Color::hex(0x3a4050);
        for (int i = -2; i <= 2; ++i) {
            // Five positions, from -0.84h to 0.84h in steps of 0.42h.
            float o = i * h * 0.42f;
            Sdf a = net ? segment({p.x + o - h, p.y - h}, {p.x + o + h, p.y + h}, 2.5f)
                        : segment({p.x + o, p.y - h * 0.95f}, {p.x + o, p.y + h * 0.95f}, 3.5f);
            Sdf b = net ? segment({p.x + o + h, p.y - h}, {p.x + o - h, p.y + h}, 2.5f)
                        : segment({p.x - h * 0.95f, p.y + o * 0.9f}, {p.x + h * 0.95f, p.y + o * 0.9f}, 0.0f);
            // Net strands start as much as 1.84h to the side of p, so they are cut to the tile
            // here. The outline is cut as well, or it would spill onto neighbouring tiles.
            Sdf clipBox = roundRect(p, {h * 0.96f, h * 0.96f}, 6);
            c.fill(intersect(rounded(a, 1.5f), clipBox), dark);
            c.fill(intersect(a, clipBox), bar);
            // Each net strand gets its outline and fill before the next one is drawn, so later
            // strands pass over earlier ones and look woven.
            if (net) {
                c.fill(intersect(rounded(b, 1.5f), clipBox), dark);
                c.fill(intersect(b, clipBox), bar);
            }
        }
        if (!net) {
            // The frame comes after the bars to cover their ends, which lie on the same 0.95h
            // line. Stroking 7 wide and then 4 wide leaves 1.5 pixels of dark edge on each side.
            Sdf frame = roundRect(p, {h * 0.95f, h * 0.95f}, 6);
            c.stroke(frame, dark, 7);
            c.stroke(frame, bar, 4);
            Vec lk(p.x, p.y + h * 0.45f);
            // The shackle ring is centred on the top edge of the lock's body, so the body, painted
            // next, hides its lower half and leaves an arch.
            c.fill(ring({lk.x, lk.y - h * 0.2f}, h * 0.16f, 4), dark);
            c.fill(roundRect(lk, {h * 0.25f, h * 0.2f}, 3), Color::hex(0xffc21a));
            c.stroke(roundRect(lk, {h * 0.25f, h * 0.2f}, 3), dark, 2);
        }
        if (variant) c.stroke(roundRect(p, {h * 0.96f, h * 0.96f}, 6), Color::hex(0xff5050, 0.9f), 3);
    } else if (style == "jelly" || style == "jelly2") {
        // The double layer can be asked for in two ways, by the style name or by a nonzero variant
        // of plain jelly, and both give the same picture.
        bool two = style == "jelly2" || variant;
        Sdf sq = roundRect(p, {h * 0.98f, h * 0.98f}, 12);
        Color col = two ? Color::hex(0xe0409a) : Color::hex(0xff8ec8);
        c.fill(sq, linear(top, col.lighter(0.3f).withAlpha(0.75f), bottom, col.withAlpha(0.85f)));
        c.stroke(sq, col.darker(0.35f).withAlpha(0.9f), 2.5f);
        c.fill(ellipse({p.x - h * 0.35f, p.y - h * 0.55f}, h * 0.35f, h * 0.12f), Color(1, 1, 1, 0.55f), 2);
        if (two) c.stroke(roundRect(p, {h * 0.72f, h * 0.72f}, 9), Color(1, 1, 1, 0.6f), 2.5f);
    } else if (style == "fruit") {
        // a pair of cherries
        c.fill(segment({p.x - h * 0.3f, p.y + h * 0.15f}, {p.x + h * 0.1f, p.y - h * 0.75f}, 2.2f),
               Color::hex(0x2f7a1a));
        c.fill(segment({p.x + h * 0.35f, p.y + h * 0.2f}, {p.x + h * 0.1f, p.y - h * 0.75f}, 2.2f),
               Color::hex(0x2f7a1a));
        // Both stems meet at (p.x + 0.1h, p.y - 0.75h), and the leaf turns about that point. The
        // cherries are painted after the stems to hide their lower ends.
        c.fill(rotate(ellipse({p.x + h * 0.3f, p.y - h * 0.72f}, h * 0.3f, h * 0.12f),
                      {p.x + h * 0.1f, p.y - h * 0.75f}, -20),
               Color::hex(0x4cc02a));
        c.glossy(circle({p.x - h * 0.35f, p.y + h * 0.38f}, h * 0.42f), Color::hex(0xd0102a),
                 {p.x, p.y - h * 0.05f}, {p.x, p.y + h * 0.8f});
        c.glossy(circle({p.x + h * 0.4f, p.y + h * 0.45f}, h * 0.4f), Color::hex(0xd0102a),
                 {p.x, p.y + h * 0.05f}, {p.x, p.y + h * 0.85f});
    } else if (style == "key") {
        c.fill(rounded(ring({p.x - h * 0.35f, p.y}, h * 0.3f, h * 0.18f), 2), kInk);
        c.fill(ring({p.x - h * 0.35f, p.y}, h * 0.3f, h * 0.16f), Color::hex(0xffc81e));
        Sdf shaft = unite(roundRect({p.x + h * 0.3f, p.y}, {h * 0.4f, h * 0.09f}, 2),
                          roundRect({p.x + h * 0.55f, p.y + h * 0.15f}, {h * 0.08f, h * 0.14f}, 2));
        c.fill(rounded(shaft, 2), kInk);
        c.fill(shaft, Color::hex(0xffc81e));
    } else if (style == "chest") {
        Sdf body = roundRect({p.x, p.y + h * 0.15f}, {h * 0.85f, h * 0.6f}, 6);
        c.glossy(body, Color::hex(0xb0642a), top, bottom);
        c.fill(roundRect({p.x, p.y - h * 0.1f}, {h * 0.86f, h * 0.06f}, 2), Color::hex(0xffcf3a));
        c.fill(roundRect({p.x, p.y + h * 0.1f}, {h * 0.14f, h * 0.18f}, 3), Color::hex(0xffcf3a));
    } else if (style == "egg") {
        c.glossy(ellipse(p, h * 0.7f, h * 0.9f), Color::hex(0xfff2d0), top, bottom);
        for (int i = 0; i < 5; ++i)
            c.fill(
                circle({p.x + (hash01(i, 3) - 0.5f) * h, p.y + (hash01(i, 5) - 0.5f) * h * 1.2f}, h * 0.09f),
                Color::hex(0x7ac0ff));
    } else {
        // The fallback is a tile that stands out, so a misspelled or new style name shows up in
        // the picture instead of leaving a hole.
        Sdf sq = roundRect(p, {h * 0.85f, h * 0.85f}, 10);
        c.glossy(sq, Color::hex(0x8a5ae0), top, bottom);
        drawText(c, "?", p, (int)(size * 0.5f), kWhite, Color::hex(0xe0d0ff), kInk, 2);
    }
}

void drawStar(Canvas& c, Vec p, float r, bool lit) {
    // As with the star piece, the shape is shrunk by 3 and grown by 3 to round its points, so r
    // must be greater than 3. Lit and unlit stars share this shape and can replace each other
    // without shifting.
    Sdf s = rounded(star({p.x, p.y + r * 0.08f}, r - 3, (r - 3) * 0.5f, 5), 3);
    if (lit) {
        c.fill(s, Color::hex(0xffe070, 0.6f), r * 0.3f);
        c.glossy(s, Color::hex(0xffc107), {p.x, p.y - r}, {p.x, p.y + r}, 2.5f);
    } else {
        c.fill(rounded(s, 2.5f), Color::hex(0x4a3a5a));
        c.fill(s, linear({p.x, p.y - r}, Color::hex(0x9a8aa8), {p.x, p.y + r}, Color::hex(0x6a5a78)));
    }
}

void drawCoin(Canvas& c, Vec p, float r) {
    c.fill(circle({p.x, p.y + r * 0.08f}, r), Color(0, 0, 0, 0.3f), r * 0.15f);
    c.fill(circle(p, r), Color::hex(0xa86a00));
    c.fill(circle(p, r - 2),
           linear({p.x, p.y - r}, Color::hex(0xfff080), {p.x, p.y + r}, Color::hex(0xf0a000)));
    c.stroke(circle(p, r * 0.72f), Color::hex(0xc88000), 2);
    Sdf s = rounded(star({p.x, p.y + r * 0.05f}, r * 0.48f, r * 0.22f, 5), 1);
    // The star is painted dark and then again in a light colour one pixel up and left. The sliver
    // of dark that remains makes it look embossed.
    c.fill(s, Color::hex(0xd08a00));
    c.fill(translate(s, {-1, -1}), Color::hex(0xffe45a));
    c.fill(ellipse({p.x - r * 0.3f, p.y - r * 0.45f}, r * 0.35f, r * 0.15f), Color(1, 1, 1, 0.6f), 2);
}

void drawCheck(Canvas& c, Vec p, float r) {
    c.glossy(circle(p, r), Color::hex(0x2fbf3a), {p.x, p.y - r}, {p.x, p.y + r}, 2.5f);
    // The two strokes share the corner at (-0.1r, 0.35r), and uniting them keeps the green outline
    // from crossing the white tick there.
    Sdf tick =
        unite(segment({p.x - r * 0.45f, p.y}, {p.x - r * 0.1f, p.y + r * 0.35f}, r * 0.13f),
              segment({p.x - r * 0.1f, p.y + r * 0.35f}, {p.x + r * 0.5f, p.y - r * 0.35f}, r * 0.13f));
    c.fill(rounded(tick, 2), Color::hex(0x146a1a));
    c.fill(tick, kWhite);
}

void drawHeartIcon(Canvas& c, Vec p, float r) {
    c.glossy(heart({p.x, p.y - r * 0.08f}, r), Color::hex(0xff3a5a), {p.x, p.y - r}, {p.x, p.y + r});
}

// Kinds 1, 2 and 3 are hammer, shovel and missile; every other value, 0 included, draws the
// bottle.
void drawTool(Canvas& c, int kind, Vec p, float size) {
    float h = size * 0.5f;
    switch (kind) {
        case 1: {  // hammer
            Sdf handle =
                segment({p.x - h * 0.55f, p.y + h * 0.6f}, {p.x + h * 0.2f, p.y - h * 0.2f}, h * 0.1f);
            c.fill(rounded(handle, 2.5f), kInk);
            c.fill(handle,
                   linear({p.x - h, p.y}, Color::hex(0xf0b060), {p.x + h, p.y}, Color::hex(0xa0602a)));
            // The head is centred on the handle's upper end and turned 45 degrees about it, which
            // sets it across the handle. It is painted second to cover that end.
            Sdf head = rotate(roundRect({p.x + h * 0.2f, p.y - h * 0.2f}, {h * 0.6f, h * 0.26f}, 5),
                              {p.x + h * 0.2f, p.y - h * 0.2f}, 45);
            c.glossy(head, Color::hex(0xff5a7a), {p.x, p.y - h * 0.8f}, {p.x, p.y + h * 0.3f}, 2.5f);
            break;
        }
        case 2: {  // shovel
            Sdf handle =
                segment({p.x + h * 0.55f, p.y - h * 0.7f}, {p.x - h * 0.05f, p.y + h * 0.05f}, h * 0.09f);
            c.fill(rounded(handle, 2.5f), kInk);
            c.fill(handle, Color::hex(0xd08a40));
            c.fill(rounded(segment({p.x + h * 0.42f, p.y - h * 0.78f}, {p.x + h * 0.7f, p.y - h * 0.55f},
                                   h * 0.08f),
                           2.5f),
                   kInk);
            c.fill(segment({p.x + h * 0.42f, p.y - h * 0.78f}, {p.x + h * 0.7f, p.y - h * 0.55f}, h * 0.08f),
                   Color::hex(0xd08a40));
            // The blade is laid out pointing straight down, then turned 45 degrees to follow the
            // handle towards the lower left. The later shift of 0.15h to the left is part of the
            // fit, so adjust the two together.
            Sdf blade = rotate(rounded(polygon({{p.x - h * 0.3f, p.y - h * 0.05f},
                                                {p.x + h * 0.3f, p.y - h * 0.05f},
                                                {p.x + h * 0.3f, p.y + h * 0.45f},
                                                {p.x, p.y + h * 0.8f},
                                                {p.x - h * 0.3f, p.y + h * 0.45f}}),
                                       3),
                               {p.x - h * 0.1f, p.y + h * 0.2f}, 45);
            c.glossy(translate(blade, {-h * 0.15f, 0}), Color::hex(0x5ab8ff), {p.x, p.y - h * 0.2f},
                     {p.x, p.y + h * 0.9f}, 2.5f);
            break;
        }
        case 3: {  // missile
            // a is the tail at the lower left and b the nose at the upper right; fins, body and
            // flame are all placed from these two points.
            Vec a(p.x - h * 0.55f, p.y + h * 0.55f), b(p.x + h * 0.5f, p.y - h * 0.5f);
            Sdf fins = unite(polygon({{a.x + h * 0.2f, a.y - h * 0.55f},
                                      {a.x - h * 0.2f, a.y - h * 0.45f},
                                      {a.x + h * 0.15f, a.y - h * 0.1f}}),
                             polygon({{a.x + h * 0.55f, a.y - h * 0.2f},
                                      {a.x + h * 0.45f, a.y + h * 0.2f},
                                      {a.x + h * 0.1f, a.y - h * 0.15f}}));
            c.fill(rounded(fins, 2.5f), kInk);
            c.fill(fins, Color::hex(0x3a7aff));
            Sdf body = segment(a + Vec(h * 0.15f, -h * 0.15f), b, h * 0.22f);
            c.glossy(body, Color::hex(0xff4040), {p.x, p.y - h * 0.7f}, {p.x, p.y + h * 0.6f}, 2.5f);
            c.fill(circle(b, h * 0.12f), Color::hex(0xffe070));
            // The flame's centre is a little beyond the tail, away from the nose. It is painted
            // after the body so that it covers the body's rear end.
            c.fill(star(a - Vec(h * 0.05f, -h * 0.05f), h * 0.32f, h * 0.14f, 7, 0),
                   Color::hex(0xffb020, 0.9f));
            c.fill(circle({p.x + h * 0.05f, p.y - h * 0.05f}, h * 0.09f), Color::hex(0xcfe8ff));
            break;
        }
        default: {  // bottle with rainbow liquid
            Sdf neck = roundRect({p.x, p.y - h * 0.55f}, {h * 0.16f, h * 0.25f}, 3);
            Sdf body = unite(circle({p.x, p.y + h * 0.25f}, h * 0.55f), neck);
            c.fill(rounded(body, 3), kInk);
            c.fill(body, Color::hex(0xdff4ff, 0.95f));
            // The lambda is a half plane in distance form, negative inside: with p.y = 0 and h =
            // 40, a point at y = 10 gives 2 - 10 = -8 and is liquid, while y = -5 gives 7 and is
            // not. The circle is 0.05h smaller than the bottle, which leaves a glass wall. p and h
            // are captured by value, so the shape does not depend on this call's variables.
            Sdf liquid = intersect(circle({p.x, p.y + h * 0.25f}, h * 0.5f),
                                   [p, h](Vec q) { return p.y + h * 0.05f - q.y; });
            c.fill(liquid, linear({p.x - h * 0.5f, p.y}, Color::hex(0xff4fa0), {p.x + h * 0.5f, p.y},
                                  Color::hex(0x7a4aff)));
            for (int i = 0; i < 5; ++i)
                c.fill(
                    circle({p.x + (hash01(i, 21) - 0.5f) * h * 0.7f, p.y + h * (0.3f + hash01(i, 23) * 0.4f)},
                           h * 0.06f),
                    Color(1, 1, 1, 0.7f));
            c.fill(roundRect({p.x, p.y - h * 0.82f}, {h * 0.2f, h * 0.1f}, 3), Color::hex(0xb06a2a));
            c.fill(ellipse({p.x - h * 0.22f, p.y + h * 0.05f}, h * 0.1f, h * 0.2f), Color(1, 1, 1, 0.6f), 2);
            break;
        }
    }
}

// Palette for panels and buttons. Tones wrap around like piece colours, so 7 gives the first entry
// and -1 the last.
Color toneColor(int tone) {
    static const uint32_t t[7] = {0xff7ab8, 0x4aa8ff, 0xfff0d8, 0x4cd060, 0x9a60e8, 0xffa020, 0xf04048};
    return Color::hex(t[((tone % 7) + 7) % 7]);
}

// x and y are the top left corner here and in drawButton, unlike the pictures above, which are
// centred on p. The border is made of nested boxes inset by 4, 7 and 16 pixels, so w and h must
// both exceed 32 for the inner area to exist.
void drawPanel(Canvas& c, float x, float y, float w, float h, float radius, int tone) {
    Vec centre(x + w / 2, y + h / 2);
    Sdf outer = roundRect(centre, {w / 2 - 4, h / 2 - 4}, radius);
    Color base = toneColor(tone);
    // The outer box ends 4 pixels above y + h, which leaves room for this shadow's 4 pixel drop
    // before its edge is softened.
    c.fill(translate(outer, {0, 4}), Color(0, 0, 0, 0.35f), 6);
    c.fill(outer, base.darker(0.45f));
    Sdf rim = roundRect(centre, {w / 2 - 7, h / 2 - 7}, radius - 3);
    c.fill(rim, linear({x, y}, base.lighter(0.45f), {x, y + h}, base.darker(0.1f)));
    // Corners tighten as the boxes shrink, but never below 4 here: radius 24 gives 21 for the rim
    // and 14 inside, while radius 12 gives 9 and then max(4, 2) = 4.
    Sdf inner = roundRect(centre, {w / 2 - 16, h / 2 - 16}, std::max(4.0f, radius - 10));
    Color in = tone == 2 ? Color::hex(0xfffaf0) : base.lighter(0.75f);
    c.fill(inner, linear({x, y}, in, {x, y + h}, in.darker(0.06f)));
    c.stroke(inner, base.darker(0.15f).withAlpha(0.6f), 2);
}

void drawButton(Canvas& c, float x, float y, float w, float h, int tone) {
    Vec centre(x + w / 2, y + h / 2);
    Color base = toneColor(tone);
    // The corner radius follows the shorter side, so wide and tall buttons are equally round: 200
    // by 60 gives 60 * 0.4 = 24.
    Sdf body = roundRect(centre, {w / 2 - 4, h / 2 - 5}, std::min(h, w) * 0.4f);
    c.fill(translate(body, {0, 3}), base.darker(0.55f));
    c.fill(body, base.darker(0.45f));
    // The face is 3 pixels smaller than the body on each side and sits 1 pixel higher, so 2 pixels
    // of dark edge show above it and 4 below, which makes the button look raised.
    Sdf face = roundRect({centre.x, centre.y - 1}, {w / 2 - 7, h / 2 - 8}, std::min(h, w) * 0.36f);
    c.fill(face, linear({x, y}, base.lighter(0.3f), {x, y + h}, base.darker(0.15f)));
    // The highlight covers about 0.14h to 0.46h of the height, and cutting it with the face keeps
    // it inside the rounded corners.
    Sdf shine = intersect(face, roundRect({centre.x, y + h * 0.3f}, {w / 2 - 14, h * 0.16f}, h * 0.16f));
    c.fill(shine, Color(1, 1, 1, 0.35f), 2);
}

// p is the centre of the text. The outline is a separate, wider rendering painted underneath; a
// width of 0 or less leaves it out.
void drawText(Canvas& c, const std::string& text, Vec p, int size, Color top, Color bottom, Color outline,
              int outlineWidth) {
    if (outlineWidth > 0) {
        // Each mask is centred by its own size, so the larger outline stays around the letters: at
        // p.x = 100, widths 37 and 33 start at 82 and 84. The extra pixel downward makes the
        // outline heavier at the bottom.
        Mask o = Text::render(text, size, outlineWidth);
        if (o.w)
            c.blitMask(o.a, o.w, o.h, (int)std::lround(p.x - o.w / 2.0f),
                       (int)std::lround(p.y - o.h / 2.0f) + 1, solid(outline));
    }
    Mask m = Text::render(text, size, 0);
    // A mask with no width has nothing to paint, and the code below divides up its height for the
    // gradient.
    if (!m.w) return;
    // The gradient runs over the middle 60 percent of the mask, so a mask 40 high blends from y0 +
    // 8 to y0 + 32.
    float y0 = p.y - m.h / 2.0f;
    c.blitMask(m.a, m.w, m.h, (int)std::lround(p.x - m.w / 2.0f), (int)std::lround(y0),
               linear({p.x, y0 + m.h * 0.2f}, top, {p.x, y0 + m.h * 0.8f}, bottom));
}

}  // namespace assetgen
