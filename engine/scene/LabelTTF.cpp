/*
 * Lays text out in lines and turns it into a single picture drawn as one quad. The setters store
 * their value and call rebuild, which wraps, measures, sets the content size and marks the picture
 * as pending; the next draw calls paint, which writes the glyphs into a new texture. paint relies
 * on the lines, drawn size and picture size that rebuild left, so a change that affects layout has
 * to go through rebuild. Several changes between two draws cost one painting.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

int textWidth(const Font* font, const std::string& s) {
    return font->textWidth(s);
}

// Length of the UTF-8 sequence that starts with byte c.
size_t utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    // The leading bits give the length: 0xE4 >> 4 is 0xE, so three bytes. A stray continuation
    // byte counts as one, so callers still move forward.
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Greedy wrapping: break at the last space that fits, else between characters (text without
// spaces, such as Chinese, still wraps).
void wrapLine(const Font* font, const std::string& line, int maxWidth, std::vector<std::string>& out) {
    // A width of zero or less means no wrapping. Empty lines are kept too, so blank lines in the
    // text take up height.
    if (maxWidth <= 0 || textWidth(font, line) <= maxWidth) {
        out.push_back(line);
        return;
    }
    size_t start = 0;
    while (start < line.size()) {
        // These are byte offsets into line: pos is the next character, lastFit the end of the
        // longest piece from start that fits, lastSpace the latest space inside that piece.
        size_t pos = start, lastFit = start, lastSpace = std::string::npos;
        while (pos < line.size()) {
            size_t next = std::min(line.size(), pos + utf8Len((unsigned char)line[pos]));
            // The whole piece is measured again for each added character, so long lines cost far
            // more than short ones.
            if (textWidth(font, line.substr(start, next - start)) > maxWidth) break;
            if (line[pos] == ' ') lastSpace = pos;
            lastFit = next;
            pos = next;
        }
        if (lastFit >= line.size()) {
            out.push_back(line.substr(start));
            break;
        }
        size_t end = lastFit, resume = lastFit;
        // With equal glyphs and room for 7, "hello world" fits up to "hello w": lastFit is 7 and
        // lastSpace 5, so "hello" goes out and the next piece starts at 6. A space at start itself
        // is not used, as it would give an empty line.
        if (lastSpace != std::string::npos && lastSpace > start) {
            end = lastSpace;
            resume = lastSpace + 1;
        } else if (lastFit == start) {
            // Not even one character fits: take it anyway so the text moves on.
            end = resume = std::min(line.size(), start + utf8Len((unsigned char)line[start]));
        }
        out.push_back(line.substr(start, end - start));
        // The cut may fall just before a space: with room for 5, "hello world" resumes at 5, and
        // the skip below keeps that space from indenting the next line.
        start = resume;
        while (start < line.size() && line[start] == ' ') ++start;
    }
}

}  // namespace

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    LabelTTF* l = new LabelTTF();
    l->autorelease();
    l->text_ = text;
    l->fontName_ = fontName;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    // The fields are set directly above so that the text is laid out once, not once per setter.
    l->rebuild();
    return l;
}

LabelTTF::LabelTTF() {
    anchor_ = Vec2(0.5f, 0.5f);
}

LabelTTF::~LabelTTF() = default;

void LabelTTF::setString(const std::string& s) {
    // Unchanged text keeps its painted picture, so setting the same string each frame costs no
    // layout.
    if (s == text_) return;
    text_ = s;
    rebuild();
}

void LabelTTF::setFontSize(float s) {
    fontSize_ = s;
    rebuild();
}

void LabelTTF::setFontName(const std::string& f) {
    fontName_ = f;
    rebuild();
}

void LabelTTF::setDimensions(const Size& d) {
    dimensions_ = d;
    rebuild();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    hAlign_ = a;
    rebuild();
}

void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    vAlign_ = a;
    rebuild();
}

void LabelTTF::setShrinkToFit(bool on, float minimumSize) {
    shrink_ = on;
    // At least 1, so the shrinking loop in rebuild cannot ask for a font of size 0.
    minimumSize_ = std::max(1.0f, minimumSize);
    rebuild();
}

void LabelTTF::rebuild() {
    // The old result goes first, so the early return below leaves a label that draws nothing
    // instead of its former text.
    texture_ = nullptr;
    picturePending_ = false;
    lines_.clear();
    // Pictures beyond these sizes are content mistakes; clamp them rather than exhaust memory.
    constexpr float kMaxSide = 4096, kMaxFont = 512;
    // Written as a negated range so that NaN, which fails both comparisons, is caught too and
    // becomes 1.
    if (!(fontSize_ >= 1 && fontSize_ <= kMaxFont)) {
        log("label \"%s\": font size %g out of 1..%g, clamped", text_.c_str(), fontSize_, kMaxFont);
        fontSize_ = fontSize_ > kMaxFont ? kMaxFont : 1;
    }
    // A negative side becomes 0, which stands for no box in that direction.
    const int boxW = (int)std::lround(std::min(kMaxSide, std::max(0.0f, dimensions_.width)));
    const int boxH = (int)std::lround(std::min(kMaxSide, std::max(0.0f, dimensions_.height)));
    drawnSize_ = fontSize_;
    Font* font = FontCache::getInstance()->font(fontName_, (int)std::lround(fontSize_));
    if (!font || text_.empty()) {
        setContentSize(Size((float)boxW, (float)boxH));
        return;
    }
    std::vector<std::string> lines;
    int skip = 1, textW = 0, textH = 0;
    while (true) {
        // Each pass wraps from the start again, because a smaller font breaks the lines in other
        // places.
        lines.clear();
        size_t start = 0;
        while (true) {
            size_t nl = text_.find('\n', start);
            std::string line = text_.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            wrapLine(font, line, boxW, lines);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        skip = std::max(1, font->lineSkip());
        textW = 0;
        for (auto& l : lines) textW = std::max(textW, textWidth(font, l));
        textH = skip * (int)lines.size();
        const bool fits = (boxH <= 0 || textH <= boxH) && (boxW <= 0 || textW <= boxW);
        // Shrinking needs both box sides and goes down by 1 while the result stays at or above the
        // minimum: from 24 with a minimum of 12, the last size tried is 12.
        if (fits || !shrink_ || boxW <= 0 || boxH <= 0 || drawnSize_ - 1 < minimumSize_) break;
        Font* smaller = FontCache::getInstance()->font(fontName_, (int)std::lround(drawnSize_ - 1));
        if (!smaller) break;
        drawnSize_ -= 1;
        font = smaller;
    }
    // An unboxed side follows the text but stays within 1 to 4096, since createWithPixels refuses
    // a zero side; paint cuts off what lies beyond.
    const int W = boxW > 0 ? boxW : std::min((int)kMaxSide, std::max(1, textW));
    const int H = boxH > 0 ? boxH : std::min((int)kMaxSide, std::max(1, textH));
    // The size is known from measuring; the glyphs are painted when the label is first drawn.
    lines_ = std::move(lines);
    pictureSize_ = Size((float)W, (float)H);
    picturePending_ = true;
    setContentSize(Size((float)W, (float)H));
}

void LabelTTF::paint() {
    // Cleared before anything can fail, so a missing font is not looked up again on every draw;
    // the next rebuild sets it again.
    picturePending_ = false;
    // The size the lines were measured with (smaller than the font size when shrunk to fit).
    Font* font = FontCache::getInstance()->font(fontName_, (int)std::lround(drawnSize_));
    if (!font) return;
    const int W = (int)pictureSize_.width, H = (int)pictureSize_.height;
    const int skip = std::max(1, font->lineSkip());
    const int textH = skip * (int)lines_.size();
    std::vector<uint8_t> out((size_t)W * H * 4, 0);
    std::vector<uint8_t> ink;
    int y = 0;
    // Text taller than the picture gives a negative start: H = 40 and textH = 60 start at -10 when
    // centred, -20 at the bottom. The bounds tests below cut off the rows and columns that fall
    // outside.
    if (vAlign_ == TextVAlignment::Center) y = (H - textH) / 2;
    if (vAlign_ == TextVAlignment::Bottom) y = H - textH;
    for (auto& l : lines_) {
        int gw = 0, gh = 0;
        // ink is used as gw * gh coverage bytes, one per pixel. An empty line draws nothing but
        // still moves y on.
        if (!l.empty() && font->renderLine(l, ink, gw, gh)) {
            int x = 0;
            if (hAlign_ == TextHAlignment::Center) x = (W - gw) / 2;
            if (hAlign_ == TextHAlignment::Right) x = W - gw;
            // White text, coverage in alpha; overlapping line boxes keep the stronger ink.
            for (int gy = 0; gy < gh; ++gy) {
                int ty = y + gy;
                if (ty < 0 || ty >= H) continue;
                const uint8_t* src = ink.data() + (size_t)gy * gw;
                uint8_t* dst = out.data() + (size_t)ty * W * 4;
                for (int gx = 0; gx < gw; ++gx) {
                    int tx = x + gx;
                    if (tx < 0 || tx >= W) continue;
                    uint8_t* d = dst + tx * 4;
                    d[0] = d[1] = d[2] = 255;
                    d[3] = std::max(d[3], src[gx]);
                }
            }
        }
        y += skip;
    }
    texture_ = Texture::createWithPixels(W, H, std::move(out), "label:" + text_);
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (picturePending_) paint();
    if (!texture_) return;
    const float w = (float)texture_->getPixelsWide(), h = (float)texture_->getPixelsHigh();
    const Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)),
                             nodeToWorld.apply(Vec2(w, h)), nodeToWorld.apply(Vec2(0, h))};
    // The colour is applied here to the white picture, so changing colour or opacity needs no
    // repaint.
    renderer.drawQuad(texture_, Rect(0, 0, w, h), corners, Color4B(state.color, state.opacity));
}

}  // namespace engine
