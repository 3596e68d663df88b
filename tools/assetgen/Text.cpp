/*
 * Turns text into coverage masks with SDL_ttf. init finds a font path, render opens fonts on
 * demand through a cache shared by all calls, and shutdown closes them. Call them in that order.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <map>

namespace assetgen {

namespace {
std::string g_fontPath;
// Keyed by size and outline together, because the outline is set on the font object itself.
std::map<std::pair<int, int>, TTF_Font*> g_fonts;

TTF_Font* fontFor(int size, int outline) {
    auto key = std::make_pair(size, outline);
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(g_fontPath.c_str(), size);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    // A failed open is stored as null too, so later calls return an empty mask without trying
    // again.
    g_fonts[key] = f;
    return f;
}
}  // namespace

bool Text::init() {
    if (TTF_Init() != 0) return false;
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
    for (const char* c : candidates) {
        // Opening the file tests that it can be read; SDL_ttf loads it later, in fontFor.
        if (FILE* f = std::fopen(c, "rb")) {
            std::fclose(f);
            g_fontPath = c;
            return true;
        }
    }
    std::fprintf(stderr, "assetgen: no DejaVu Sans Bold font found (install fonts-dejavu-core)\n");
    return false;
}

void Text::shutdown() {
    // Fonts must be closed before TTF_Quit.
    for (auto& kv : g_fonts)
        if (kv.second) TTF_CloseFont(kv.second);
    g_fonts.clear();
    TTF_Quit();
}

Mask Text::render(const std::string& text, int size, int outline) {
    Mask m;
    TTF_Font* f = fontFor(size, outline);
    if (!f || text.empty()) return m;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!s) return m;
    // In RGBA32 the bytes lie as R, G, B, A on any machine, which puts coverage at offset 3.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return m;
    m.w = c->w;
    m.h = c->h;
    m.a.resize((size_t)m.w * m.h);
    SDL_LockSurface(c);
    for (int y = 0; y < m.h; ++y) {
        // Rows are stepped by pitch, which can be larger than w * 4.
        const uint8_t* row = (const uint8_t*)c->pixels + (size_t)y * c->pitch;
        for (int x = 0; x < m.w; ++x) m.a[(size_t)y * m.w + x] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return m;
}

}  // namespace assetgen
