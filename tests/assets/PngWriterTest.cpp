// The asset generator's PNG writer picks the smallest lossless layout (palette, no alpha, full
// RGBA); whichever it picks, the engine's decoder must get back exactly the pixels it was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Canvas.h"
#include "engine/render/ImageCodec.h"

namespace {

struct Case {
    const char* name;
    int w, h;
    int colourType;  // byte 25 of the file: 3 palette, 2 RGB, 6 RGBA
    uint8_t (*pixel)(int x, int y, int channel);
};

// Few colours with every kind of alpha, and transparent pixels whose colours differ (a
// filtering sampler can see them, so they must survive too).
uint8_t fewTranslucent(int x, int y, int ch) {
    int i = (x * 7 + y * 3) % 40;
    return ch == 3 ? (uint8_t)(i * 6) : (uint8_t)((i * 37 + ch * 91) & 255);
}
uint8_t exactly256(int x, int y, int ch) {
    int i = (y * 16 + x) % 256;
    return ch == 3 ? (uint8_t)(i % 2 ? 255 : i) : (uint8_t)(i ^ (ch * 85));
}
uint8_t manyOpaque(int x, int y, int ch) {
    return ch == 3 ? 255 : (uint8_t)(ch == 0 ? x * 4 : ch == 1 ? y * 5 : (x * y) & 255);
}
// 257 colours: one too many for a palette.
uint8_t manyTranslucent(int x, int y, int ch) {
    int i = (y * 17 + x) % 257;
    return ch == 3 ? (uint8_t)(i % 251) : (uint8_t)((i * 3 + ch) & 255);
}
uint8_t onePixel(int, int, int ch) {
    return (uint8_t)(ch * 60 + 10);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PngWriter, EveryLayoutDecodesToTheSamePixels) {
    const Case cases[] = {
        {"few colours, translucent", 37, 23, 3, fewTranslucent},
        {"exactly 256 colours", 16, 16, 3, exactly256},
        {"many colours, opaque", 64, 48, 2, manyOpaque},
        {"257 colours, translucent", 17, 16, 6, manyTranslucent},
        {"one pixel", 1, 1, 3, onePixel},
    };
    std::string path = ::testing::TempDir() + "png-writer-test.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba((size_t)c.w * c.h * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int ch = 0; ch < 4; ++ch) rgba[((size_t)y * c.w + x) * 4 + ch] = c.pixel(x, y, ch);
        ASSERT_TRUE(assetgen::writePng(path, c.w, c.h, rgba));
        std::string bytes = readAll(path);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ((int)(unsigned char)bytes[25], c.colourType);
        engine::DecodedImage img;
        std::string error;
        ASSERT_TRUE(engine::decodeImage(bytes, img, &error)) << error;
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_TRUE(img.rgba == rgba);
    }
    std::remove(path.c_str());
}
