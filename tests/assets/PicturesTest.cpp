// Every picture the screens load by path is in the built tree and decodes; digit fonts hold
// twelve glyphs ("0".."9", ":" and ";") of the sizes the labels are created with.
#include <gtest/gtest.h>

#include "AssetTree.h"

using namespace assettest;

// Paths are relative to the asset root and must match the tree exactly, including the "&" in the
// background's name. Decoding each picture also finds a file that is present but damaged, which a
// mere existence check would let through.
TEST(Pictures, EveryNamedPictureDecodes) {
    const char* paths[] = {
        "BGimages/bg_game&level&main.jpg",
        "UI/CandyPiece/Candy_kongbai.png",
        "UI/CandyPiece/Candy_map.png",
        "UI/CandyPiece/Candy_map2.png",
        "UI/CandyPiece/Candy_Piece_C.png",
        "UI/CandyPiece/Candy_Piece_C_1.png",
        "UI/CandyPiece/Candy_Piece_1.png",
        "UI/CandyPiece/Candy_Piece_2.png",
        "UI/Candygame/Candy_Fraction_1.png",
        "UI/Candygame/Candy_Fraction_2.png",
        "UI/Candygame/Candy_finish.png",
        "UI/Candygame/Candy_score.png",
        "UI/Candygame/Candy_star.png",
        "UI/Candygame/Candy_star2.png",
        "UI/Candygame/Candy_target_panel.png",
        "UI/Candyitem/Candy_item_a.png",
        "UI/Candyitem/Candy_item_b.png",
        "UI/Candyitem/Candy_item_c.png",
        "UI/Candyitem/Candy_item_d.png",
        "UI/Candyitem/Candy_item_add.png",
        "UI/Candyitem/Candy_item_number.png",
        "UI/Candyitem/Candy_ui_panel3.png",
        "UI/Candylevel/Candy_level_lock.png",
        "UI/Candylevel/Candy_level_unlock_1.png",
        "UI/Candylevel/Candy_level_star1.png",
        "UI/Candylevel/Candy_level_star2.png",
        "UI/Candyother/Candy_box_select.png",
        "UI/Candyother/Candy_finger.png",
        "UI/Candyother/Candy_load_imge.png",
        "UI/Candyother/Candy_loading.png",
        "UI/Candyother/Candy_white_bg.png",
        "UI/CandyTutorial/arrow.png",
        "UI/CandyTutorial/cover.png",
        "UI/CandyTutorial/picture_panel.png",
        "UI/CandyTutorial/skip.png",
        "UI/Candycoins_reward/Candy_coins.png",
        "UI/Candycoins_reward/Candy_reward_bottom.png",
        "jiashiPP/jiashipaopao.png",
    };
    for (const char* p : paths) {
        auto sz = pictureSize(p);
        // A failed decode gives -1 for both sides. These are expectations, not assertions, so one
        // run reports every bad path.
        EXPECT_GT(sz.first, 0) << p;
        EXPECT_GT(sz.second, 0) << p;
    }
}

// Sizes are compared exactly, so a missing picture, reported as (-1, -1), fails as well.
TEST(Pictures, BoardArtFitsTheCell) {
    // Cells and tiles are drawn for 84-point cells; frame pieces are quadrants of a cell.
    EXPECT_EQ(pictureSize("UI/CandyPiece/Candy_kongbai.png"), std::make_pair(84, 84));
    EXPECT_EQ(pictureSize("UI/CandyPiece/Candy_map.png"), std::make_pair(84, 84));
    EXPECT_EQ(pictureSize("UI/CandyPiece/Candy_map2.png"), std::make_pair(84, 84));
    // Half of 84 is 42, so four of these quadrants cover one cell. Art of another size would leave
    // gaps or overlap at the seams.
    for (const char* p : {"UI/CandyPiece/Candy_Piece_C.png", "UI/CandyPiece/Candy_Piece_C_1.png",
                          "UI/CandyPiece/Candy_Piece_1.png", "UI/CandyPiece/Candy_Piece_2.png"})
        EXPECT_EQ(pictureSize(p), std::make_pair(42, 42)) << p;
}

TEST(Pictures, DigitFontsHaveTwelveGlyphsOfTheLabelSize) {
    // The width and height are those of a single glyph, not of the whole picture.
    struct Font {
        const char* path;
        int w, h;
    } fonts[] = {
        {"UI/Candyfont/play_moves_time.png", 52, 80},
        {"UI/Candyfont/item_number.png", 32, 48},
        {"UI/Candyfont/playing_level.png", 44, 65},
        {"UI/Candyfont/level_win_score.png", 44, 65},
        {"UI/Candycoins_reward/Candy_coins_font.png", 34, 38},
    };
    // The glyphs lie side by side in one row of equal cells, so the picture must be twelve glyph
    // widths wide: 52 x 80 glyphs need 624 x 80, and 34 x 38 glyphs need 408 x 38. A picture even
    // one pixel off fails, since a label cutting it by glyph width would drift into the
    // neighbouring digit.
    for (auto& f : fonts) EXPECT_EQ(pictureSize(f.path), std::make_pair(f.w * 12, f.h)) << f.path;
}
