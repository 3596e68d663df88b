// Fonts through stb_truetype, for the browser build (no FreeType there). Sizes follow the
// desktop's: the size is pixels per em, a line's box runs from the ascent to the descent, and
// lines are the font's ascent, descent and line gap apart.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/Log.h"
#include "engine/render/Font.h"

namespace engine {

namespace {

// Next code point of UTF-8 text; a broken sequence reads as U+FFFD and moves one byte on.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = (unsigned char)s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = (unsigned char)s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

class StbFont : public Font {
public:
    StbFont(std::shared_ptr<const std::string> bytes, const stbtt_fontinfo& info, int pixelSize)
        : bytes_(std::move(bytes)), info_(info) {
        scale_ = stbtt_ScaleForMappingEmToPixels(&info_, (float)pixelSize);
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info_, &asc, &desc, &gap);
        ascent_ = (int)std::ceil(asc * scale_);
        descent_ = (int)std::floor(desc * scale_);
        skip_ = std::max(1, (int)std::lround((asc - desc + gap) * scale_));
    }
    int lineSkip() const override { return skip_; }
    int textWidth(const std::string& s) const override {
        float x = layout(s, nullptr, 0);
        return (int)std::ceil(x);
    }
    bool renderLine(const std::string& s, std::vector<uint8_t>& coverage, int& width,
                    int& height) const override {
        if (s.empty()) return false;
        width = std::max(1, textWidth(s));
        height = std::max(1, ascent_ - descent_);
        coverage.assign((size_t)width * height, 0);
        layout(s, &coverage, width);
        return true;
    }

private:
    // Walks the line's glyphs; draws them into `ink` (w pixels wide, one line high) when given.
    // Returns the pen position after the last glyph.
    float layout(const std::string& s, std::vector<uint8_t>* ink, int w) const {
        float x = 0;
        int prev = 0;
        std::vector<uint8_t> glyph;
        const int h = ascent_ - descent_;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = nextCodepoint(s, i);
            int g = stbtt_FindGlyphIndex(&info_, (int)cp);
            if (g == 0 && ink) missing(cp, s);
            if (prev) x += stbtt_GetGlyphKernAdvance(&info_, prev, g) * scale_;
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&info_, g, &advance, &bearing);
            if (ink) {
                float shift = x - std::floor(x);
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                stbtt_GetGlyphBitmapBoxSubpixel(&info_, g, scale_, scale_, shift, 0, &x0, &y0, &x1, &y1);
                int gw = x1 - x0, gh = y1 - y0;
                if (gw > 0 && gh > 0) {
                    glyph.assign((size_t)gw * gh, 0);
                    stbtt_MakeGlyphBitmapSubpixel(&info_, glyph.data(), gw, gh, gw, scale_, scale_, shift, 0,
                                                  g);
                    int ox = (int)std::floor(x) + x0, oy = ascent_ + y0;
                    for (int gy = 0; gy < gh; ++gy) {
                        int ty = oy + gy;
                        if (ty < 0 || ty >= h) continue;
                        for (int gx = 0; gx < gw; ++gx) {
                            int tx = ox + gx;
                            if (tx < 0 || tx >= w) continue;
                            uint8_t& d = (*ink)[(size_t)ty * w + tx];
                            d = std::max(d, glyph[(size_t)gy * gw + gx]);
                        }
                    }
                }
            }
            x += advance * scale_;
            prev = g;
        }
        return x;
    }

    // The page ships a font cut down to the game's texts: a character left out draws as a box,
    // said once per character so tests and players' reports can name it.
    static void missing(uint32_t cp, const std::string& text) {
        static std::set<uint32_t> said;
        if (cp < 0x20 || !said.insert(cp).second) return;
        log("fonts: no glyph for U+%04X in \"%s\"", (unsigned)cp, text.c_str());
    }

    std::shared_ptr<const std::string> bytes_;  // stb_truetype reads the file's bytes while the font is open
    stbtt_fontinfo info_;
    float scale_ = 1;
    int ascent_ = 0, descent_ = 0, skip_ = 1;
};

}  // namespace

std::unique_ptr<Font> openFont(std::shared_ptr<const std::string> bytes, int pixelSize, std::string* error) {
    if (!bytes || bytes->empty()) {
        if (error) *error = "no data";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data, offset)) {
        if (error) *error = "not a TrueType font";
        return nullptr;
    }
    return std::make_unique<StbFont>(std::move(bytes), info, std::max(1, pixelSize));
}

}  // namespace engine
