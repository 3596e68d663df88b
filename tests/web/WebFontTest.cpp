// The page's cut-down font against the full one it was cut from: every character the game's
// texts use has its glyph, and each kept glyph draws as in the full font (same metrics, same
// coverage, same kerning), so text on the page looks as it did.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Font {
    // info keeps pointers into this buffer instead of a copy, so the string must stay alive and
    // unchanged for as long as info is used.
    std::string bytes;
    stbtt_fontinfo info{};
    bool ok = false;
    explicit Font(const std::string& path) : bytes(readAll(path)) {
        // An unreadable file reads as an empty string. stb_truetype takes no length, so the
        // emptiness test has to come before it looks at the header.
        ok = !bytes.empty() &&
             stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(bytes.data()), 0) != 0;
    }
    // Returns 0 when the font has no glyph for the character; both tests use that as the sign of a
    // missing one.
    int glyph(uint32_t cp) const { return stbtt_FindGlyphIndex(&info, (int)cp); }
};

// Decodes UTF-8 by hand and collects the code points, leaving out control characters. Bytes that
// cannot start a character are stepped over one at a time, so a damaged spot does not end the
// scan.
void addUtf8(const std::string& s, std::set<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The negative case is tested first, because adding -1 to the unsigned index would wrap.
        // The second half stops a sequence cut off by the end of the string.
        if (extra < 0 || i + extra >= s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1: C3 & 1F gives
        // 3, then 3 << 6 | 29 gives E9, which is U+00E9.
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | ((unsigned char)s[i + k] & 0x3F);
        i += extra + 1;
        if (cp >= 0x20 && cp != 0x7F) out.insert(cp);
    }
}

// The characters of the texts the game can draw: the content's text files whole, and the string
// literals of the game's, the programs' and the engine's code.
std::set<uint32_t> gameCharacters() {
    std::set<uint32_t> cps;
    const std::set<std::string> text = {".json", ".csv", ".ExportJson", ".plist", ".txt"};
    for (auto& e : fs::recursive_directory_iterator(CANDY_ASSET_DIR))
        if (e.is_regular_file() && text.count(e.path().extension().string())) addUtf8(readAll(e.path()), cps);
    // A backslash and the character after it match as one unit, so an escaped quote does not end
    // the literal. Escapes are not interpreted: \n adds a backslash and an n to the set.
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    const std::string root = std::string(CANDY_FIXTURE_DIR) + "/../..";
    for (const char* dir : {"Classes", "app", "engine"})
        for (auto& e : fs::recursive_directory_iterator(root + "/" + dir)) {
            std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::string code = readAll(e.path());
            for (std::sregex_iterator m(code.begin(), code.end(), literal), end; m != end; ++m)
                addUtf8((*m)[1].str(), cps);
        }
    return cps;
}

std::string name(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", (unsigned)cp);
    return buf;
}

// Renders one glyph and reports its pixel box through box. A glyph without an outline, such as a
// space, gives an empty vector.
std::vector<unsigned char> bitmap(const Font& f, int g, float px, float shift, int box[4]) {
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, px);
    stbtt_GetGlyphBitmapBoxSubpixel(&f.info, g, scale, scale, shift, 0, &box[0], &box[1], &box[2], &box[3]);
    int w = box[2] - box[0], h = box[3] - box[1];
    std::vector<unsigned char> out(w > 0 && h > 0 ? (size_t)w * h : 0);
    if (!out.empty()) stbtt_MakeGlyphBitmapSubpixel(&f.info, out.data(), w, h, w, scale, scale, shift, 0, g);
    return out;
}

class WebFont : public ::testing::Test {
protected:
    Font full{CANDY_WEB_FULL_FONT}, cut{CANDY_WEB_CUT_FONT};
    // A fatal failure here makes googletest skip the test body, so the tests can rely on both
    // fonts being loaded.
    void SetUp() override {
        ASSERT_TRUE(full.ok) << CANDY_WEB_FULL_FONT;
        ASSERT_TRUE(cut.ok) << CANDY_WEB_CUT_FONT << " (built with the page)";
    }
};

}  // namespace

TEST_F(WebFont, EveryCharacterOfTheGamesTextsHasItsGlyph) {
    std::set<uint32_t> cps = gameCharacters();
    // Guards against a scan that found next to nothing, with which the loop below would pass
    // without checking much.
    ASSERT_GT(cps.size(), 60u);
    for (uint32_t cp : cps) {
        if (!full.glyph(cp)) continue;  // the full font cannot draw it either
        EXPECT_NE(cut.glyph(cp), 0) << name(cp) << " is missing";
    }
    EXPECT_LT(cut.bytes.size(), full.bytes.size() / 10) << "the cut font is hardly smaller";
}

TEST_F(WebFont, KeptGlyphsDrawAsInTheFullFont) {
    int a[3], b[3];
    stbtt_GetFontVMetrics(&full.info, &a[0], &a[1], &a[2]);
    stbtt_GetFontVMetrics(&cut.info, &b[0], &b[1], &b[2]);
    EXPECT_EQ(std::vector<int>(a, a + 3), std::vector<int>(b, b + 3)) << "ascent, descent, line gap";
    // Gathered in full before the comparison, since the kerning check pairs each kept character
    // with all the others.
    std::vector<uint32_t> kept;
    for (uint32_t cp : gameCharacters())
        if (cut.glyph(cp)) kept.push_back(cp);
    for (uint32_t cp : kept) {
        SCOPED_TRACE(name(cp));
        // Glyph numbers may differ between the two fonts, so each font is asked for its own.
        int gf = full.glyph(cp), gc = cut.glyph(cp);
        int af = 0, bf = 0, ac = 0, bc = 0;
        stbtt_GetGlyphHMetrics(&full.info, gf, &af, &bf);
        stbtt_GetGlyphHMetrics(&cut.info, gc, &ac, &bc);
        EXPECT_EQ(af, ac);
        EXPECT_EQ(bf, bc);
        for (float px : {18.0f, 47.0f}) {
            int boxF[4], boxC[4];
            // These calls also fill boxF and boxC for the next check, which catches equal bitmaps
            // placed at different offsets.
            EXPECT_TRUE(bitmap(full, gf, px, 0.3f, boxF) == bitmap(cut, gc, px, 0.3f, boxC)) << px << " px";
            EXPECT_EQ(std::vector<int>(boxF, boxF + 4), std::vector<int>(boxC, boxC + 4));
        }
        // Runs over ordered pairs, itself included, so the work grows with the square of the kept
        // characters.
        for (uint32_t next : kept)
            if (stbtt_GetGlyphKernAdvance(&full.info, gf, full.glyph(next)) !=
                stbtt_GetGlyphKernAdvance(&cut.info, gc, cut.glyph(next)))
                ADD_FAILURE() << "kerning before " << name(next) << " differs";
    }
}
