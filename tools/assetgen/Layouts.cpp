/*
 * Draws the pictures for the menus, windows and level HUD, and writes the layout files that place
 * them. generateLayouts runs pictures first and then one function per screen, each of which builds
 * a Widget tree and hands it to writeLayoutFile. The two halves meet only through path strings,
 * and animation tracks meet their widgets only through names, so a renamed picture or widget has
 * to be changed on both sides. On a canvas y grows downwards, while in the layouts it grows
 * upwards.
 */
#include "Layouts.h"

#include <cmath>
#include <functional>

#include "Art.h"
#include "Canvas.h"
#include "LayoutWriter.h"
#include "Text.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;
const Color kInk = Color::hex(0x3a1630);
const Color kWhite(1, 1, 1, 1);
const char* kMenuDir = "UI/Candymenu";
const char* kWinDir = "UI/Candywindow";
const char* kGameDir = "UI/Candygame";

using Icon = std::function<void(Canvas&, Vec, float)>;

// ---- icons (white marks with a dark outline, drawn on buttons) -----------------------------

void mark(Canvas& c, const Sdf& s, Color fill = kWhite) {
    // The dark shape is 3 pixels larger and is drawn first, so a rim of it stays visible around
    // the fill. In the opposite order it would cover the mark.
    c.fill(rounded(s, 3), kInk.withAlpha(0.85f));
    c.fill(s, fill);
}
// The icons share one convention: p is the centre and nearly all offsets are fractions of r, so
// one drawing serves buttons of different sizes. With p.x = 50 and r = 40 the tip of this triangle
// lies at 50 + 24.8 = 74.8 before rounding.
void iconPlay(Canvas& c, Vec p, float r) {
    mark(c, rounded(polygon({{p.x - r * 0.4f, p.y - r * 0.6f},
                             {p.x + r * 0.62f, p.y},
                             {p.x - r * 0.4f, p.y + r * 0.6f}}),
                    3));
}
void iconPause(Canvas& c, Vec p, float r) {
    mark(c, unite(roundRect({p.x - r * 0.3f, p.y}, {r * 0.16f, r * 0.55f}, 3),
                  roundRect({p.x + r * 0.3f, p.y}, {r * 0.16f, r * 0.55f}, 3)));
}
void iconRestart(Canvas& c, Vec p, float r) {
    // The triangle taken out of the ring starts at the centre and widens towards the upper right,
    // which opens a gap there; the arrow head is then placed by that gap.
    Sdf arc =
        subtract(ring(p, r * 0.45f, r * 0.2f), polygon({p, {p.x + r, p.y - r * 0.2f}, {p.x + r, p.y - r}}));
    Sdf head = polygon({{p.x + r * 0.2f, p.y - r * 0.75f},
                        {p.x + r * 0.75f, p.y - r * 0.45f},
                        {p.x + r * 0.25f, p.y - r * 0.15f}});
    mark(c, unite(arc, head));
}
void iconHome(Canvas& c, Vec p, float r) {
    Sdf roof = rounded(
        polygon(
            {{p.x, p.y - r * 0.65f}, {p.x + r * 0.65f, p.y - r * 0.05f}, {p.x - r * 0.65f, p.y - r * 0.05f}}),
        2);
    Sdf body = roundRect({p.x, p.y + r * 0.28f}, {r * 0.42f, r * 0.35f}, 3);
    // The doorway ends at 0.64 r below the centre and the body at 0.63 r, so the cut runs through
    // the bottom edge and leaves no sill. Cutting before mark is called gives the doorway a dark
    // outline too.
    mark(c, subtract(unite(roof, body), roundRect({p.x, p.y + r * 0.42f}, {r * 0.12f, r * 0.22f}, 2)));
}
void iconNext(Canvas& c, Vec p, float r) {
    mark(c, unite(roundRect({p.x - r * 0.15f, p.y}, {r * 0.38f, r * 0.16f}, 3),
                  rounded(polygon({{p.x + r * 0.1f, p.y - r * 0.5f},
                                   {p.x + r * 0.65f, p.y},
                                   {p.x + r * 0.1f, p.y + r * 0.5f}}),
                          2)));
}
void iconClose(Canvas& c, Vec p, float r) {
    mark(c, unite(segment({p.x - r * 0.4f, p.y - r * 0.4f}, {p.x + r * 0.4f, p.y + r * 0.4f}, r * 0.15f),
                  segment({p.x - r * 0.4f, p.y + r * 0.4f}, {p.x + r * 0.4f, p.y - r * 0.4f}, r * 0.15f)));
}
void iconHeart(Canvas& c, Vec p, float r) {
    mark(c, heart({p.x, p.y - r * 0.05f}, r * 0.55f), Color::hex(0xff5070));
}
void iconShare(Canvas& c, Vec p, float r) {
    Vec a(p.x - r * 0.38f, p.y), b(p.x + r * 0.38f, p.y - r * 0.42f), d(p.x + r * 0.38f, p.y + r * 0.42f);
    // All parts are united before mark is called, so the outline follows the whole figure. Marking
    // them one by one would draw dark rims across the parts already there.
    Sdf s = unite(unite(segment(a, b, r * 0.08f), segment(a, d, r * 0.08f)),
                  unite(circle(a, r * 0.2f), unite(circle(b, r * 0.2f), circle(d, r * 0.2f))));
    mark(c, s);
}
void iconSound(Canvas& c, Vec p, float r) {
    Sdf spk = rounded(polygon({{p.x - r * 0.55f, p.y - r * 0.2f},
                               {p.x - r * 0.25f, p.y - r * 0.2f},
                               {p.x + r * 0.1f, p.y - r * 0.55f},
                               {p.x + r * 0.1f, p.y + r * 0.55f},
                               {p.x - r * 0.25f, p.y + r * 0.2f},
                               {p.x - r * 0.55f, p.y + r * 0.2f}}),
                      2);
    // The lambda is a half-plane used as a distance: it is negative to the right of p.x + 0.22 r.
    // Intersecting with it keeps only the right-hand arcs of the two rings. With p.x = 0 and r =
    // 100, a point at x = 50 gives -28 and stays, while one at x = 10 gives 12 and is cut off.
    Sdf waves = intersect(unite(ring({p.x + r * 0.05f, p.y}, r * 0.32f, r * 0.1f),
                                ring({p.x + r * 0.05f, p.y}, r * 0.58f, r * 0.1f)),
                          [p, r](Vec q) { return p.x + r * 0.22f - q.x; });
    mark(c, unite(spk, waves));
}
void iconMusic(Canvas& c, Vec p, float r) {
    Sdf s = unite(unite(ellipse({p.x - r * 0.28f, p.y + r * 0.38f}, r * 0.22f, r * 0.17f),
                        roundRect({p.x - r * 0.1f, p.y - r * 0.1f}, {r * 0.06f, r * 0.5f}, 2)),
                  rounded(polygon({{p.x - r * 0.1f, p.y - r * 0.6f},
                                   {p.x + r * 0.45f, p.y - r * 0.4f},
                                   {p.x + r * 0.45f, p.y - r * 0.2f},
                                   {p.x - r * 0.1f, p.y - r * 0.35f}}),
                          2));
    mark(c, s);
}
void iconVideo(Canvas& c, Vec p, float r) {
    Sdf body = roundRect({p.x - r * 0.12f, p.y}, {r * 0.4f, r * 0.3f}, 4);
    Sdf lens = polygon(
        {{p.x + r * 0.28f, p.y}, {p.x + r * 0.62f, p.y - r * 0.28f}, {p.x + r * 0.62f, p.y + r * 0.28f}});
    mark(c, unite(body, lens));
    // A plain fill, not mark: this triangle lies inside the white body, and a dark rim would take
    // up much of the little room there.
    c.fill(
        polygon(
            {{p.x - r * 0.22f, p.y - r * 0.14f}, {p.x + r * 0.05f, p.y}, {p.x - r * 0.22f, p.y + r * 0.14f}}),
        Color::hex(0xff5070));
}
void iconGift(Canvas& c, Vec p, float r) {
    Sdf box = roundRect({p.x, p.y + r * 0.15f}, {r * 0.45f, r * 0.38f}, 3);
    // Painted from back to front: the box, the vertical band, the lid across its top, then the two
    // loops of the bow. Only the box goes through mark, so the yellow parts have no outline of
    // their own.
    mark(c, box, Color::hex(0xff5a9a));
    c.fill(roundRect({p.x, p.y + r * 0.15f}, {r * 0.09f, r * 0.38f}, 1), Color::hex(0xffe050));
    c.fill(roundRect({p.x, p.y - r * 0.1f}, {r * 0.5f, r * 0.1f}, 2), Color::hex(0xffe050));
    c.fill(unite(circle({p.x - r * 0.17f, p.y - r * 0.32f}, r * 0.13f),
                 circle({p.x + r * 0.17f, p.y - r * 0.32f}, r * 0.13f)),
           Color::hex(0xffe050));
}
void iconCoin(Canvas& c, Vec p, float r) {
    drawCoin(c, p, r * 0.62f);
}
void iconStar(Canvas& c, Vec p, float r) {
    drawStar(c, p, r * 0.65f, true);
}
void iconBack(Canvas& c, Vec p, float r) {
    mark(c, unite(roundRect({p.x + r * 0.12f, p.y}, {r * 0.38f, r * 0.16f}, 3),
                  rounded(polygon({{p.x - r * 0.1f, p.y - r * 0.5f},
                                   {p.x - r * 0.65f, p.y},
                                   {p.x - r * 0.1f, p.y + r * 0.5f}}),
                          2)));
}

// ---- pictures ---------------------------------------------------------------------------------

// Writes base.png, base_down.png (pressed) and base_off.png (disabled) of a button.
void buttonPics(const std::string& out, const std::string& base, int w, int h, int tone,
                const std::string& text, const Icon& icon, bool round = false) {
    // Each state is drawn again on a fresh canvas, because desaturate changes the pixels in place
    // and its effect would otherwise carry over into the next picture.
    for (int state = 0; state < 3; ++state) {
        Canvas c(w, h);
        if (round) {
            Color b = toneColor(tone);
            Vec m(w / 2.0f, h / 2.0f);
            // The 4 pixel margin leaves room for the shadow, which sits 3 pixels lower and has a
            // soft edge. A 110 by 110 button gets a radius of 55 - 4 = 51.
            float r = std::min(w, h) / 2.0f - 4;
            c.fill(circle({m.x, m.y + 3}, r), Color(0, 0, 0, 0.35f), 5);
            c.fill(circle(m, r), b.darker(0.5f));
            // The face is 3 pixels smaller than the dark disc below it and 1 pixel higher, so the
            // rim looks thicker at the bottom.
            c.fill(circle({m.x, m.y - 1}, r - 3),
                   linear({0, 0}, b.lighter(0.35f), {0, (float)h}, b.darker(0.15f)));
            // The highlight ellipse is intersected with the face so that it cannot spill over the
            // rim.
            c.fill(intersect(circle({m.x, m.y - 1}, r - 3),
                             ellipse({m.x, m.y - r * 0.45f}, r * 0.7f, r * 0.35f)),
                   Color(1, 1, 1, 0.3f), 2);
        } else {
            drawButton(c, 0, 0, (float)w, (float)h, tone);
        }
        float cy = h / 2.0f - 2;
        float isz = h * 0.42f;
        // An empty std::function, which is what passing nullptr gives, tests false, so a button
        // with neither icon nor text stays plain.
        if (icon && text.empty()) icon(c, {w / 2.0f, cy}, isz);
        if (!text.empty()) {
            int size = (int)(h * 0.42f);
            float tx = w / 2.0f;
            // A trailing blank in the text is a layout switch: the word is centred at 30 percent
            // of the width, x = 90 on a 300 wide button, which leaves the right side free for a
            // label placed by the layout.
            if (text.back() == ' ') {
                tx = w * 0.3f;  // trailing blanks leave room on the right
            } else if (icon) {
                // Icon and word as one group, centred with a clear gap, the word smaller when the
                // group would reach the button's rounded ends.
                const float iconW = isz * 0.9f * 1.1f, gap = h * 0.16f, room = w - h * 0.5f;
                // The width is measured with the same outline of 3 that drawText uses below. On a
                // 250 by 100 button the icon takes 41.58, the gap 16 and the room is 200, so the
                // word may be about 142 wide. The size drops one step at a time from about 42 and
                // stops near 28 even if the word is still too wide.
                float textW = (float)Text::render(text, size, 3).w;
                while (iconW + gap + textW > room && size > h * 0.28f)
                    textW = (float)Text::render(text, --size, 3).w;
                // Example for the 250 wide button and a word 120 wide: the group measures 177.58,
                // so left is 36.21, the icon's centre is at 57 and the word's centre at 153.79.
                // The word then ends at 213.79, again 36.21 from the edge.
                const float left = (w - (iconW + gap + textW)) / 2.0f;
                icon(c, {left + iconW / 2.0f, cy}, isz * 0.9f);
                tx = left + iconW + gap + textW / 2.0f;
            }
            drawText(c, text, {tx, cy}, size, kWhite, Color::hex(0xfff0d0), kInk, 3);
        }
        // The pressed picture is only darkened and keeps its colours; the disabled one also loses
        // most of them. The normal picture is saved as drawn.
        if (state == 1) c.desaturate(0.0f, 0.18f);
        if (state == 2) c.desaturate(0.9f, 0.15f);
        const char* suffix[3] = {".png", "_down.png", "_off.png"};
        c.savePng(out + "/" + base + suffix[state]);
    }
}

void panelPic(const std::string& out, const std::string& path, int w, int h, int tone,
              const std::string& title) {
    Canvas c(w, h);
    // With a title the body starts 40 pixels down, so that the 86 pixel high ribbon overlaps its
    // upper edge and stands out above it. The picture keeps its full height either way, so layout
    // positions count from the whole picture and not from the body.
    int top = title.empty() ? 0 : 40;
    drawPanel(c, 0, (float)top, (float)w, (float)(h - top), 44, tone);
    if (!title.empty()) {
        // The ribbon grows by 24 pixels per character but leaves at least 30 pixels free on each
        // side. "PAUSED" gives 6 * 24 + 120 = 264, well below the limit of 500 on a 560 wide
        // panel.
        float bw = std::min(w - 60.0f, 24.0f * title.size() + 120.0f);
        drawButton(c, (w - bw) / 2, 0, bw, 86, 4);
        drawText(c, title, {w / 2.0f, 41}, 38, kWhite, Color::hex(0xffe8ff), kInk, 3);
    }
    c.savePng(out + "/" + path);
}

void textPic(const std::string& out, const std::string& path, int w, int h, const std::string& text, int size,
             Color top, Color bottom) {
    Canvas c(w, h);
    // The outline grows with the text and is at least 2 pixels: size 56 gives 4 and size 26 gives
    // 2.
    drawText(c, text, {w / 2.0f, h / 2.0f}, size, top, bottom, kInk, std::max(2, size / 12));
    c.savePng(out + "/" + path);
}

// This and the two helpers below give paths relative to the output root. Pictures and layouts both
// go through them, so a folder can be changed in one place.
std::string M(const std::string& f) {
    return std::string(kMenuDir) + "/" + f;
}
std::string Wd(const std::string& f) {
    return std::string(kWinDir) + "/" + f;
}
std::string G(const std::string& f) {
    return std::string(kGameDir) + "/" + f;
}

const std::string kFontItem = "UI/Candyfont/item_number.png";
const std::string kFontLevel = "UI/Candyfont/playing_level.png";
const std::string kFontScore = "UI/Candyfont/level_win_score.png";
const std::string kFontMoves = "UI/Candyfont/play_moves_time.png";

// A picture's size matters beyond its looks: the layouts place children by positions inside it,
// such as x = 300 for the middle of a 600 wide panel. After changing a size here, check the
// positions in the function that uses the picture.
void pictures(const std::string& out) {
    // main menu
    {
        Canvas logo(600, 360);
        drawText(logo, "Candy", {300, 110}, 130, Color::hex(0xfff0fa), Color::hex(0xff70b8),
                 Color::hex(0x7a1050), 9);
        drawButton(logo, 130, 190, 340, 80, 4);
        drawText(logo, "MATCH  THREE", {300, 228}, 38, kWhite, Color::hex(0xffe0ff), kInk, 3);
        // Six pieces 70 apart run from x = 125 to 475, which centres the row at 300 on the 600
        // wide logo.
        for (int i = 0; i < 6; ++i) drawPiece(logo, i, {125.0f + i * 70, 322}, 60);
        logo.savePng(out + "/" + M("logo.png"));
    }
    buttonPics(out, M("btn_play"), 320, 120, 3, "PLAY", nullptr);
    buttonPics(out, M("btn_like"), 110, 110, 6, "", iconHeart, true);
    buttonPics(out, M("btn_share"), 110, 110, 1, "", iconShare, true);
    buttonPics(out, M("btn_sound"), 110, 110, 5, "", iconSound, true);
    buttonPics(out, M("btn_music"), 110, 110, 4, "", iconMusic, true);
    {
        Canvas c(110, 110);  // the cross over a switched-off switch
        // The bar runs through (55, 55), the middle of the picture, which has the same 110 by 110
        // size as the round switch pictures it is laid over.
        Sdf s = segment({30, 80}, {80, 30}, 7);
        c.fill(rounded(s, 3), kWhite);
        c.fill(s, Color::hex(0xf02040));
        c.savePng(out + "/" + M("switch_off.png"));
    }
    // level select
    panelPic(out, M("topbar.png"), 720, 150, 4, "");
    panelPic(out, M("bottombar.png"), 720, 170, 4, "");
    buttonPics(out, M("btn_back"), 100, 100, 1, "", iconBack, true);
    buttonPics(out, M("btn_freecoins"), 230, 96, 3, "FREE", iconVideo);
    {
        Canvas c(270, 80);  // the coin balance box
        drawPanel(c, 0, 0, 270, 80, 36, 2);
        drawCoin(c, {42, 40}, 26);
        c.savePng(out + "/" + M("coin_box.png"));
    }
    // Has no text or icon because the layouts put the coin box picture, of the same 270 by 80
    // size, at the same place.
    buttonPics(out, M("btn_coins"), 270, 80, 2, "", nullptr);
    buttonPics(
        out, M("btn_plus"), 60, 60, 3, "",
        [](Canvas& c, Vec p, float r) {
            mark(c, unite(roundRect(p, {r * 0.55f, r * 0.17f}, 3), roundRect(p, {r * 0.17f, r * 0.55f}, 3)));
        },
        true);
    textPic(out, M("title_levels.png"), 360, 80, "LEVELS", 54, kWhite, Color::hex(0xffd0f0));

    // window frames and buttons
    panelPic(out, Wd("panel_win.png"), 600, 720, 0, "LEVEL COMPLETE!");
    panelPic(out, Wd("panel_lose.png"), 600, 620, 1, "LEVEL FAILED");
    panelPic(out, Wd("panel_pause.png"), 560, 640, 2, "PAUSED");
    panelPic(out, Wd("panel_reborn.png"), 640, 700, 0, "ONE MORE CHANCE?");
    panelPic(out, Wd("panel_rate.png"), 600, 560, 2, "RATE US");
    panelPic(out, Wd("panel_item.png"), 600, 640, 1, "BUY A TOOL");
    panelPic(out, Wd("panel_coins.png"), 600, 560, 2, "FREE COINS");
    panelPic(out, Wd("panel_gift.png"), 620, 620, 0, "A GIFT FOR YOU!");
    buttonPics(out, Wd("btn_next"), 250, 100, 3, "NEXT", iconNext);
    buttonPics(out, Wd("btn_retry"), 250, 100, 5, "RETRY", iconRestart);
    buttonPics(out, Wd("btn_menu"), 100, 100, 1, "", iconHome, true);
    buttonPics(out, Wd("btn_resume"), 300, 100, 3, "RESUME", iconPlay);
    buttonPics(out, Wd("btn_close"), 84, 84, 6, "", iconClose, true);
    buttonPics(out, Wd("btn_video"), 300, 100, 1, "WATCH", iconVideo);
    buttonPics(out, Wd("btn_offer"), 300, 100, 4, "OFFERS", iconGift);
    // The price label sits on the right half of the buy button, after the coin.
    buttonPics(out, Wd("btn_buy"), 300, 100, 3, "BUY   ", [](Canvas& c, Vec p, float r) {
        iconCoin(c, {p.x + 130, p.y}, r);
    });
    buttonPics(out, Wd("btn_rate"), 300, 100, 5, "RATE", iconStar);
    buttonPics(out, Wd("btn_start"), 300, 100, 3, "START", iconPlay);
    buttonPics(out, Wd("btn_open"), 300, 100, 5, "OPEN", iconGift);
    buttonPics(out, Wd("btn_restart_small"), 100, 100, 5, "", iconRestart, true);
    {
        Canvas c(110, 110);  // an empty star socket on the win panel
        drawStar(c, {55, 55}, 50, false);
        c.savePng(out + "/" + Wd("star_socket.png"));
        Canvas l(110, 110);
        drawStar(l, {55, 55}, 50, true);
        l.savePng(out + "/" + Wd("star_big.png"));
    }
    textPic(out, Wd("text_score.png"), 200, 60, "SCORE", 38, Color::hex(0xfff6a0), Color::hex(0xffa020));
    textPic(out, Wd("text_best.png"), 200, 60, "BEST", 38, Color::hex(0xfff6a0), Color::hex(0xffa020));
    textPic(out, Wd("text_lose.png"), 520, 70, "So close!", 48, kWhite, Color::hex(0xd0e8ff));
    textPic(out, Wd("text_moves.png"), 460, 80, "+3 MOVES", 56, Color::hex(0xd0ffb0), Color::hex(0x40c020));
    textPic(out, Wd("text_time.png"), 460, 80, "+5 SECONDS", 56, Color::hex(0xd0ffb0), Color::hex(0x40c020));
    textPic(out, Wd("text_fuhuo.png"), 520, 120, "Rate us and keep playing!", 34, kWhite,
            Color::hex(0xfff0c0));
    textPic(out, Wd("text_rate.png"), 520, 120, "Enjoying the game?", 40, kWhite, Color::hex(0xfff0c0));
    textPic(out, Wd("text_coins.png"), 520, 80, "Watch a video or try an offer", 28, kWhite,
            Color::hex(0xfff0c0));
    {
        Canvas c(420, 100);  // five stars on the rate window
        // The centres run from 50 to 370 in steps of 80, so the row is centred at 210 in the 420
        // wide picture.
        for (int i = 0; i < 5; ++i) drawStar(c, {50.0f + i * 80, 50}, 38, true);
        c.savePng(out + "/" + Wd("five_stars.png"));
        Canvas a(190, 190);  // the plate behind the tool on the purchase window
        // The soft dark disc lies 3 pixels lower than the plate and is painted first, so only its
        // lower edge shows as a shadow. The purple disc is 4 pixels larger than the light one
        // above it and forms the rim.
        a.fill(circle({95, 98}, 88), Color(0, 0, 0, 0.3f), 6);
        a.fill(circle({95, 95}, 88), Color::hex(0x5a2a8a));
        a.fill(circle({95, 95}, 84), radial({95, 70}, 100, Color::hex(0xfff0ff), Color::hex(0xd8b0f0)));
        a.savePng(out + "/" + Wd("item_plate.png"));
        Canvas lab(100, 60);
        drawText(lab, "LEVEL", {50, 30}, 30, kWhite, Color::hex(0xffe0f0), kInk, 3);
        lab.savePng(out + "/" + Wd("text_level.png"));
    }

    // level HUD
    {
        Canvas c(720, 220);
        drawPanel(c, 6, 4, 708, 212, 40, 4);
        c.savePng(out + "/" + G("Candy_topbar.png"));
        Canvas t(300, 150);
        drawPanel(t, 0, 0, 300, 150, 30, 2);
        t.savePng(out + "/" + G("Candy_target_box.png"));
        Canvas m(132, 132);
        m.fill(circle({66, 68}, 62), Color(0, 0, 0, 0.3f), 5);
        m.fill(circle({66, 66}, 62), Color::hex(0x1a5aa0));
        // The gradient's centre is 20 pixels above the middle of the badge, so the light seems to
        // come from above.
        m.fill(circle({66, 66}, 58), radial({66, 46}, 80, Color::hex(0x8ad0ff), Color::hex(0x2a78d0)));
        m.fill(ellipse({56, 36}, 34, 14), Color(1, 1, 1, 0.35f), 3);
        m.savePng(out + "/" + G("Candy_moves_badge.png"));
    }
    textPic(out, G("Candy_text_moves.png"), 160, 44, "MOVES", 30, kWhite, Color::hex(0xfff0a0));
    textPic(out, G("Candy_text_time.png"), 160, 44, "TIME", 30, kWhite, Color::hex(0xfff0a0));
    textPic(out, G("Candy_text_level.png"), 150, 44, "LEVEL", 30, kWhite, Color::hex(0xffe0f0));
    textPic(out, G("Candy_text_score.png"), 120, 40, "SCORE", 26, kWhite, Color::hex(0xfff0a0));
    buttonPics(out, G("Candy_btn_pause"), 80, 80, 1, "", iconPause, true);
}

// ---- window animations -------------------------------------------------------------------------

std::vector<LayoutAnim> popInOut(const std::string& panelName) {
    // The window grows slightly past its full size by frame 14 and settles at frame 24. The last
    // key sets no opacity, since 255 was already reached at frame 14.
    LayoutAnim add{"Add", 24, false, {}};
    add.track(panelName, {Key(0).scale(0.2).op(0), Key(14).scale(1.08).op(255), Key(24).scale(1.0)});
    // The reverse, but shorter: a small swell up to frame 4, then shrinking and fading out until
    // frame 14. The tracks drive the panel only, so the full-screen root keeps its size.
    LayoutAnim remove{"Remove", 14, false, {}};
    remove.track(panelName, {Key(0).scale(1.0).op(255), Key(4).scale(1.06), Key(14).scale(0.2).op(0)});
    return {add, remove};
}

Widget root(const std::string& name, bool blocking) {
    // The root covers the whole 720 by 1280 design area with its corner at (0, 0). blocking is
    // written as touchEnabled.
    Widget r = panel(name, 0, 0, 720, 1280);
    r.flag("touchEnabled", blocking);
    return r;
}

void mainUI(const std::string& out) {
    Widget r = root("Panel_main_UI", false);
    r.add(image("main_logo", 360, 930, M("logo.png")));
    r.add(button("btn_play", 50001, 360, 560, M("btn_play")));
    Widget bar = panel("Panel_main_btns", 0, 150, 720, 160);
    bar.add(button("btn_like", 50002, 120, 80, M("btn_like")));
    bar.add(button("btn_share", 50003, 280, 80, M("btn_share")));
    // The check box uses the normal picture of the sound button as its background and the red bar
    // as its cross, so no separate pictures for on and off are needed.
    bar.add(checkBox("CheckBox_sound", 440, 80, M("btn_sound.png"), M("switch_off.png")).tag(50004));
    bar.add(checkBox("CheckBox_music", 600, 80, M("btn_music.png"), M("switch_off.png")).tag(50005));
    r.add(bar);
    // The first and last keys hold equal values, so the looping animation has no jump when it
    // starts over. The other animations named "on" follow the same rule.
    LayoutAnim on{"on", 90, true, {}};
    on.track("btn_play", {Key(0).scale(1.0), Key(45).scale(1.08), Key(90).scale(1.0)});
    on.track("main_logo", {Key(0).rot(-2), Key(45).rot(2), Key(90).rot(-2)});
    writeLayoutFile(out + "/UI/Main_UI.ExportJson", r, {on});
}

void levelUI(const std::string& out) {
    Widget r = root("Panel_level_UI", false);
    Widget top = panel("Panel_level_top", 0, 1120, 720, 160);
    top.add(image("level_topbar", 360, 85, M("topbar.png")));
    top.add(button("btn_back", 50006, 75, 85, M("btn_back")));
    top.add(image("level_title", 380, 85, M("title_levels.png")));
    r.add(top);
    Widget bottom = panel("Panel_level_bottom", 0, 0, 720, 190);
    bottom.add(image("level_bottombar", 360, 95, M("bottombar.png")));
    // The coin display is a stack around one centre: button, box picture, digits 20 to the right
    // and the plus sign 120 to the right. coinRow builds the same arrangement for the windows, so
    // keep the offsets alike.
    Widget coins = button("btn_coins", 50007, 200, 95, M("btn_coins"));
    bottom.add(coins);
    bottom.add(image("level_coin_box", 200, 95, M("coin_box.png")));
    bottom.add(atlas("AtlasLabel_coins", 220, 95, "0", kFontItem, 32, 48));
    bottom.add(image("btn_add", 320, 95, "UI/Candyitem/Candy_item_add.png"));
    // Carries the same tag as btn_coins above, so code that goes by the tag cannot tell the two
    // apart.
    bottom.add(button("btn_FreeCoins", 50007, 540, 95, M("btn_freecoins")));
    r.add(bottom);
    LayoutAnim on{"on", 60, true, {}};
    on.track("btn_FreeCoins", {Key(0).scale(1), Key(30).scale(1.06), Key(60).scale(1)});
    writeLayoutFile(out + "/UI/Level_UI.ExportJson", r, {on});
}

void gameUI(const std::string& out) {
    // The top bar starts 42 points above the board's top edge (980) and takes the top 258 points.
    Widget r = root("Game_UI_root", false);
    // Child positions count from this panel's lower left corner: y = 140 in here is 1022 + 140 =
    // 1162 on the screen.
    Widget p = panel("Panel_game_UI", 0, 1022, 720, 258);
    p.add(image("game_topbar", 360, 140, G("Candy_topbar.png")));
    // moves or time, left
    p.add(image("Image_21", 105, 110, G("Candy_moves_badge.png")));
    p.add(image("game_move", 105, 200, G("Candy_text_moves.png")));
    // Shares its place with game_move and starts hidden, so that one of the two captions can be
    // shown at a time.
    p.add(image("game_time", 105, 200, G("Candy_text_time.png")).hidden());
    p.add(atlas("AtlasLabel_move", 105, 110, "", kFontMoves, 52, 80));
    // level and objective, centre
    p.add(image("game_level", 320, 212, G("Candy_text_level.png")));
    p.add(atlas("AtlasLabel_gameLevel", 420, 212, "1", kFontLevel, 44, 65).num("scale", 0.6));
    p.add(image("game_target", 360, 112, G("Candy_target_box.png")));
    // Panels of zero size draw nothing themselves; they only mark a named position.
    p.add(panel("muban", 360, 125, 0, 0));
    const double slotX[4] = {255, 325, 395, 465};
    // Names run from it1 to it4. The slots are 70 apart and centred on x = 360, the middle of the
    // target box: (255 + 465) / 2 = 360.
    for (int i = 0; i < 4; ++i) p.add(panel("it" + std::to_string(i + 1), slotX[i], 125, 0, 0));
    // score and star meter, right
    p.add(image("game_score", 578, 212, G("Candy_text_score.png")));
    // The level layer draws the meter at this widget's place; the widget itself stays hidden.
    p.add(image("game_Fraction_2", 605, 108, "UI/Candygame/Candy_Fraction_1.png").hidden());
    // Star marks, as offsets from the meter's centre: along the ring, a third of the way apart.
    const double sx[3] = {26, 26, -52}, sy[3] = {-45, 45, 0};
    // All three marks lie about 52 from the centre: 26 and 45 give the root of 2701, about 51.97,
    // and the third is at -52 exactly. Each star is a hidden child at (0, 0) of its own panel, so
    // the panel holds the position and the star can be shown without moving it.
    for (int i = 0; i < 3; ++i) {
        std::string n = "game_" + std::to_string(i + 1) + "star";
        Widget anchorW = panel(n + "_2", sx[i], sy[i], 0, 0);
        anchorW.add(image(n, 0, 0, "UI/Candygame/Candy_star.png").hidden());
        p.add(anchorW);
    }
    p.add(atlas("AtlasLabel_score", 605, 108, "0", kFontItem, 32, 48).num("scale", 0.5));
    // Tag -1 means that no tag is written, so this button can be found by name only. The 80 pixel
    // picture shows at 52 after scaling.
    p.add(button("btn_paused", -1, 672, 212, G("Candy_btn_pause")).num("scale", 0.65));
    r.add(p);
    // Added to the root and not to the bar, so its position is in screen coordinates; y = 1022 is
    // the bar's lower edge.
    r.add(atlas("AtlasLabel_28", 360, 1022, "0:0", kFontMoves, 52, 80).num("scale", 0.45).hidden());
    writeLayoutFile(out + "/UI/Game_UI.ExportJson", r, {});
}

void playUI(const std::string& out) {
    Widget r = root("Play_UI_root", false);
    Widget p = image("play_panel", 360, 700, Wd("panel_gift.png"));
    p.add(image("play_level_text", 250, 490, Wd("text_level.png")));
    p.add(atlas("AtlasLabel_23", 350, 490, "1", kFontLevel, 44, 65).num("scale", 0.7));
    p.add(button("btn_close", -1, 585, 585, Wd("btn_close")));
    p.add(button("get_it", -1, 310, 80, Wd("btn_open")));
    // Takes the same spot as get_it and starts hidden; the two stand for different states of the
    // window and are not meant to show together.
    p.add(button("btn_ADplay", -1, 310, 80, Wd("btn_start")).hidden());
    r.add(p);
    writeLayoutFile(out + "/UI/Play_UI.ExportJson", r, popInOut("play_panel"));
}

void winUI(const std::string& out) {
    Widget r = root("Win_UI_root", false);
    Widget p = image("win_panel", 360, 680, Wd("panel_win.png"));
    const double starX[3] = {150, 300, 450}, starY[3] = {540, 575, 540};
    for (int i = 0; i < 3; ++i) {
        std::string n = "win_" + std::to_string(i + 1) + "star";
        Widget socket = image(n + "_2", starX[i], starY[i], Wd("star_socket.png"));
        // Turns the outer sockets by -15 and 15 degrees and leaves the middle one straight. The
        // star is a child of the socket and so turns with it.
        socket.num("rotation", (i - 1) * 15);
        // (55, 55) is the middle of the 110 pixel socket. Scale 0 keeps the star invisible until
        // the "star" animation enlarges it.
        socket.add(image(n, 55, 55, Wd("star_big.png")).num("scale", 0));
        p.add(socket);
    }
    p.add(image("win_text_score", 170, 400, Wd("text_score.png")));
    p.add(atlas("score", 400, 400, "0", kFontScore, 44, 65).num("scale", 0.8));
    p.add(image("win_text_best", 170, 320, Wd("text_best.png")));
    p.add(atlas("best_score", 400, 320, "0", kFontScore, 44, 65).num("scale", 0.7));
    p.add(button("btn_menu", 50015, 110, 150, Wd("btn_menu")));
    p.add(button("btn_restart", 50014, 240, 150, Wd("btn_restart_small")));
    Widget n = panel("Panel_btn_next", 430, 150, 260, 110);
    // With the anchor in the middle, (430, 150) is the panel's centre, and scaling or turning the
    // panel works around that point. The button at (130, 55) is in the middle of the 260 by 110
    // panel, so it lands on the same point.
    n.anchor(0.5, 0.5);
    n.add(button("btn_next", 50013, 130, 55, Wd("btn_next")));
    p.add(n);
    r.add(p);
    auto anims = popInOut("win_panel");
    LayoutAnim star{"star", 84, false, {}};
    for (int i = 0; i < 3; ++i) {
        // The stars appear one after another, 30 frames apart. The last one starts at frame 60,
        // peaks at 72 and settles at 80, within the 84 frames of the animation; a longer delay
        // needs more frames. For the first star s is 0, so its two opening keys both fall on frame
        // 0.
        int s = i * 30;
        star.track("win_" + std::to_string(i + 1) + "star",
                   {Key(0).scale(0).hold(), Key(s).scale(0), Key(s + 12).scale(1.3), Key(s + 20).scale(1.0)});
    }
    LayoutAnim on{"on", 60, true, {}};
    on.track("btn_next", {Key(0).scale(1), Key(30).scale(1.08), Key(60).scale(1)});
    anims.push_back(star);
    anims.push_back(on);
    writeLayoutFile(out + "/UI/Win_UI.ExportJson", r, anims);
}

void loseUI(const std::string& out) {
    Widget r = root("Lose_UI_root", false);
    Widget p = image("lose_panel", 360, 660, Wd("panel_lose.png"));
    p.add(image("lose_text", 300, 420, Wd("text_lose.png")));
    // The stars stand at x = 180, 300 and 420, centred on the 600 wide panel.
    for (int i = 0; i < 3; ++i)
        p.add(image("lose_star" + std::to_string(i + 1), 180 + i * 120, 300,
                    "UI/Candylevel/Candy_level_star2.png")
                  .num("scale", 1.6));
    p.add(button("btn_menu", 50022, 140, 120, Wd("btn_menu")));
    Widget n = panel("Panel_btn_restart", 380, 120, 260, 110);
    n.anchor(0.5, 0.5);
    n.add(button("btn_restart", 50021, 130, 55, Wd("btn_retry")));
    p.add(n);
    r.add(p);
    writeLayoutFile(out + "/UI/Lose_UI.ExportJson", r, popInOut("lose_panel"));
}

void pausedUI(const std::string& out) {
    Widget r = root("Paused_UI_root", false);
    Widget p = image("paused_panel", 360, 660, Wd("panel_pause.png"));
    p.add(button("btn_resume", 50019, 280, 450, Wd("btn_resume")));
    // The names match the check boxes of the main menu, but no tag is set here, so these two have
    // to be looked up by name.
    p.add(checkBox("CheckBox_sound", 180, 300, M("btn_sound.png"), M("switch_off.png")));
    p.add(checkBox("CheckBox_music", 380, 300, M("btn_music.png"), M("switch_off.png")));
    // The button is in the middle of a panel anchored at its centre, as with btn_next on the win
    // window, so the panel can be moved or scaled with the button in place.
    Widget n = panel("Panel_btn_menu", 180, 130, 120, 120);
    n.anchor(0.5, 0.5);
    n.add(button("btn_menu", 50018, 60, 60, Wd("btn_menu")));
    p.add(n);
    p.add(button("btn_restart", 50020, 380, 130, Wd("btn_restart_small")));
    r.add(p);
    writeLayoutFile(out + "/UI/Paused_UI.ExportJson", r, popInOut("paused_panel"));
}

// Appends the coin display to p around the centre (x, y). The button is created without a tag, so
// that each window can set its own afterwards; a tag given here as well would end up twice in the
// file.
void coinRow(Widget& p, double x, double y) {
    p.add(button("btn_coins", -1, x, y, M("btn_coins")));
    p.add(image("coins_box", x, y, M("coin_box.png")));
    p.add(atlas("AtlasLabel_coins", x + 20, y, "0", kFontItem, 32, 48));
    p.add(image("btn_add", x + 120, y, "UI/Candyitem/Candy_item_add.png"));
}

void rebornUI(const std::string& out) {
    Widget r = root("Reborn_UI_root", false);
    Widget p = image("reborn_panel", 360, 660, Wd("panel_reborn.png"));
    // Right of the title ribbon's rounded end, not over it.
    p.add(button("btn_close", 50023, 604, 606, Wd("btn_close")));
    // The moves and time panels have the same place and size. Only the first is visible at the
    // start, so exactly one of them should be shown for the kind of level being played.
    Widget moves = panel("reborn_moves", 320, 470, 460, 90);
    moves.anchor(0.5, 0.5);
    moves.add(image("reborn_moves_text", 230, 45, Wd("text_moves.png")));
    Widget time = panel("reborn_time", 320, 470, 460, 90);
    time.anchor(0.5, 0.5);
    time.add(image("reborn_time_text", 230, 45, Wd("text_time.png")));
    p.add(moves);
    // hidden() has to run before the panel is copied into p; called on the local variable
    // afterwards, it would have no effect on the file.
    p.add(time.hidden());
    Widget buy = button("reborn_btn_buy", 50026, 320, 330, Wd("btn_buy"));
    p.add(buy);
    // The price is centred 100 to the right of the buy button's centre, in the space that the
    // button picture keeps free beside its word. The item window uses the same offset.
    p.add(atlas("AtlasLabel_321", 420, 330, "10", kFontItem, 32, 48).num("scale", 0.8));
    p.add(button("btn_free", 50024, 320, 200, Wd("btn_video")));
    // Lies exactly on btn_free and starts hidden, so one of the two can be offered at a time.
    p.add(button("btn_offer", 50025, 320, 200, Wd("btn_offer")).hidden());
    coinRow(p, 310, 70);  // the pill with its "+" centred on the 640-wide panel
    // btn_coins carries its own tag here
    for (auto& w : p.children)
        if (w.name == "btn_coins") w.tag(50027);
    r.add(p);
    writeLayoutFile(out + "/UI/Reborn_UI.ExportJson", r, popInOut("reborn_panel"));
}

void rateUI(const std::string& out) {
    Widget r = root("Rate_UI_root", false);
    Widget p = image("rate_panel", 360, 660, Wd("panel_rate.png"));
    p.add(button("btn_close", 56, 560, 510, Wd("btn_close")));
    p.add(image("rate_stars", 300, 380, Wd("five_stars.png")));
    // The two messages share one place, and this one starts hidden; showing it means hiding
    // Image_rate.
    p.add(image("Image_fuhuo", 300, 260, Wd("text_fuhuo.png")).hidden());
    p.add(image("Image_rate", 300, 260, Wd("text_rate.png")));
    p.add(button("btn_rate", 55, 300, 110, Wd("btn_rate")));
    r.add(p);
    writeLayoutFile(out + "/UI/Rate_UI.ExportJson", r, popInOut("rate_panel"));
}

void itemUI(const std::string& out) {
    Widget r = root("Item_UI_root", false);
    Widget p = image("item_panel", 360, 660, Wd("panel_item.png"));
    p.add(button("item_btn_close", 50034, 560, 590, Wd("btn_close")));
    p.add(image("item_plate", 300, 440, Wd("item_plate.png")));
    p.add(image("item_a", 300, 440, "UI/Candyitem/Candy_item_a.png").num("scale", 1.5));
    // The label starts empty and gets a fixed area of 480 by 90 for its text, which leaves 60 on
    // each side of the 600 wide panel when centred at x = 300.
    Widget text = label("item_text", 300, 290, "", 28);
    text.num("areaWidth", 480).num("areaHeight", 90).rgb("color", 110, 40, 90);
    p.add(text);
    p.add(button("reborn_btn_buy", 50035, 300, 180, Wd("btn_buy")));
    p.add(atlas("AtlasLabel_321", 400, 180, "0", kFontItem, 32, 48).num("scale", 0.8));
    coinRow(p, 290, 70);  // the pill with its "+" centred on the 600-wide panel
    // coinRow has already put the button into the tree and returns no reference to it, so it is
    // looked up by name among the direct children. This is its first tag, so the key is written
    // once.
    for (auto& w : p.children)
        if (w.name == "btn_coins") w.tag(50037);
    r.add(p);
    writeLayoutFile(out + "/UI/Item_UI.ExportJson", r, popInOut("item_panel"));
}

void freeCoinsUI(const std::string& out) {
    // This window decides itself that touches outside its buttons do not reach the screen below.
    Widget r = root("FreeCoins_UI_root", true);
    Widget p = image("coins_panel", 360, 660, Wd("panel_coins.png"));
    p.add(button("btn_close", 50010, 560, 510, Wd("btn_close")));
    // The pile reuses the reward picture at 1.8 times its size, so no larger picture is drawn for
    // this window.
    p.add(image("coins_pile", 300, 390, "UI/Candycoins_reward/Candy_coins.png").num("scale", 1.8));
    p.add(image("coins_text", 300, 300, Wd("text_coins.png")));
    p.add(button("btn_free", 50011, 300, 190, Wd("btn_video")));
    p.add(button("btn_offer", 50012, 300, 80, Wd("btn_offer")));
    r.add(p);
    writeLayoutFile(out + "/UI/FreeCoins_UI.ExportJson", r, popInOut("coins_panel"));
}
}  // namespace

std::vector<std::string> layoutNames() {
    // This list is kept by hand beside the file names in the functions above. A new layout needs
    // an entry here, its own function and a call in generateLayouts.
    return {"Main_UI.ExportJson", "Level_UI.ExportJson", "Game_UI.ExportJson",     "Play_UI.ExportJson",
            "Win_UI.ExportJson",  "Lose_UI.ExportJson",  "Reborn_UI.ExportJson",   "Paused_UI.ExportJson",
            "Rate_UI.ExportJson", "Item_UI.ExportJson",  "FreeCoins_UI.ExportJson"};
}

void generateLayouts(const std::string& out) {
    // The screen functions use none of the results of pictures; they only name its files. The
    // order of these calls is therefore free, as each one writes its own file under out.
    pictures(out);
    mainUI(out);
    levelUI(out);
    gameUI(out);
    playUI(out);
    winUI(out);
    loseUI(out);
    pausedUI(out);
    rebornUI(out);
    rateUI(out);
    itemUI(out);
    freeCoinsUI(out);
}

}  // namespace assetgen
