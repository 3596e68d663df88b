// `candy --headless --gallery --snapshot FILE` draws the gallery: a full picture with the art
// on it, not an empty or single-colour frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "support/TempDir.h"

TEST(Gallery, HeadlessSnapshotShowsTheArt) {
    const fixture::TempDir dir("candy-gallery");
    const std::string shot = dir / "gallery.png";
    std::string cmd = std::string(CANDY_BIN_DIR) + "/candy --headless --gallery --frames 30 --assets " +
                      CANDY_ASSET_DIR + " --profile " + dir.path() + " --snapshot " + shot +
                      " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    // Pieces, marks, fonts and effects give thousands of colours; a blank or failed gallery a few.
    std::set<uint32_t> colours;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y += 3)
        for (int x = 0; x < s->w; x += 3)
            colours.insert(*(const uint32_t*)((const uint8_t*)s->pixels + y * s->pitch + x * 4) &
                           0xF0F0F0F0u);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    EXPECT_GT(colours.size(), 300u);
}
