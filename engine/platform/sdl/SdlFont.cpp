// Fonts through SDL_ttf (FreeType), as the desktop and headless builds draw text.
#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/render/Font.h"

namespace engine {

namespace {

class SdlFont : public Font {
public:
    SdlFont(std::shared_ptr<const std::string> bytes, TTF_Font* font)
        : bytes_(std::move(bytes)), font_(font) {}
    ~SdlFont() override {
        // The font must close before TTF_Quit drops the library. bytes_ outlives both calls, since
        // members are destroyed after this body.
        TTF_CloseFont(font_);
        TTF_Quit();  // SDL_ttf counts its users; this one is done
    }
    int lineSkip() const override { return TTF_FontLineSkip(font_); }
    int textWidth(const std::string& s) const override {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font_, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    // Fills coverage with one byte per pixel, rows packed top to bottom with no padding. On false
    // the outputs are left untouched.
    bool renderLine(const std::string& s, std::vector<uint8_t>& coverage, int& width,
                    int& height) const override {
        if (s.empty()) return false;
        SDL_Surface* g = TTF_RenderUTF8_Blended(font_, s.c_str(), SDL_Color{255, 255, 255, 255});
        if (!g) return false;
        // In RGBA32 the alpha is byte 3 of each pixel on either byte order. The text is drawn
        // white, so alpha alone carries the glyph shapes.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(g);
        if (!rgba) return false;
        width = rgba->w;
        height = rgba->h;
        coverage.assign((size_t)width * height, 0);
        for (int y = 0; y < height; ++y) {
            // SDL may pad its rows, so the source steps by pitch while coverage steps by width.
            const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + (size_t)y * rgba->pitch;
            for (int x = 0; x < width; ++x) coverage[(size_t)y * width + x] = src[x * 4 + 3];
        }
        SDL_FreeSurface(rgba);
        return true;
    }

private:
    std::shared_ptr<const std::string> bytes_;  // SDL_ttf reads the file's bytes while the font is open
    TTF_Font* font_;
};

}  // namespace

std::unique_ptr<Font> openFont(std::shared_ptr<const std::string> bytes, int pixelSize, std::string* error) {
    if (!bytes || bytes->empty()) {
        if (error) *error = "no data";
        return nullptr;
    }
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    // The stream reads straight from the string's buffer, without a copy. The 1 below hands the
    // stream to SDL_ttf, which closes it even when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), (int)bytes->size());
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        if (error) *error = TTF_GetError();
        // Balances the TTF_Init above, after the error text has been copied.
        TTF_Quit();
        return nullptr;
    }
    return std::make_unique<SdlFont>(std::move(bytes), f);
}

}  // namespace engine
