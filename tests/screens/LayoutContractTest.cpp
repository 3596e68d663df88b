// The shipped layouts carry every widget and animation the windows look up by name. (The
// fixture layouts under tests/fixtures/screens are checked the same way, so the window tests
// cannot pass on a layout the game does not have.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/LayoutAnimationData.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

namespace {

struct Contract {
    const char* file;
    std::vector<const char*> widgets;
    std::vector<const char*> animations;
};

const std::vector<Contract>& contracts() {
    static const std::vector<Contract> c = {
        {"Win_UI.ExportJson",
         {"win_panel", "Panel_btn_next", "btn_next", "btn_restart", "btn_menu", "score", "best_score", "win_1star",
          "win_2star", "win_3star", "win_1star_2", "win_2star_2", "win_3star_2"},
         {"Add", "Remove", "star", "on"}},
        {"Lose_UI.ExportJson", {"lose_panel", "Panel_btn_restart", "btn_restart", "btn_menu"}, {"Add", "Remove"}},
        {"Reborn_UI.ExportJson",
         {"reborn_panel", "btn_close", "btn_free", "btn_offer", "reborn_btn_buy", "btn_coins", "btn_add",
          "AtlasLabel_coins", "AtlasLabel_321", "reborn_moves", "reborn_time"},
         {"Add", "Remove"}},
        {"Paused_UI.ExportJson",
         {"paused_panel", "Panel_btn_menu", "btn_menu", "btn_resume", "btn_restart", "CheckBox_sound", "CheckBox_music"},
         {"Add", "Remove"}},
        {"Rate_UI.ExportJson", {"btn_rate", "btn_close", "Image_fuhuo", "Image_rate"}, {}},
        {"Item_UI.ExportJson",
         {"item_btn_close", "reborn_btn_buy", "btn_coins", "btn_add", "item_a", "item_text", "AtlasLabel_321",
          "AtlasLabel_coins"},
         {}},
        {"FreeCoins_UI.ExportJson", {"btn_close", "btn_free", "btn_offer"}, {"Add", "Remove"}},
    };
    return c;
}

void checkTree(const std::string& root, bool skipMissing) {
    engine::Director::getInstance()->reset();
    engine::FileUtils::getInstance()->setAssetRoot(root);
    engine::ui::LayoutReader* reader = engine::ui::LayoutReader::getInstance();
    reader->purge();
    engine::setLogQuiet(true);
    for (const Contract& c : contracts()) {
        SCOPED_TRACE(root + ": " + c.file);
        if (skipMissing && !engine::FileUtils::getInstance()->isFileExist(std::string("UI/") + c.file) &&
            !engine::FileUtils::getInstance()->isFileExist(c.file))
            continue;
        engine::RefPtr<engine::ui::Widget> tree(reader->widgetFromJsonFile(c.file));
        ASSERT_NE(tree.get(), nullptr);
        for (const char* w : c.widgets) EXPECT_NE(engine::ui::seekWidgetByName(tree.get(), w), nullptr) << w;
        const std::vector<engine::ui::LayoutAnimationData>* anims = reader->getAnimations(c.file);
        ASSERT_NE(anims, nullptr);
        for (const char* a : c.animations) {
            bool found = false;
            for (const auto& d : *anims) found = found || d.name == a;
            EXPECT_TRUE(found) << a;
        }
    }
    engine::setLogQuiet(false);
    reader->purge();
}

TEST(LayoutContract, FixtureLayoutsHaveEveryName) { checkTree(std::string(CANDY_FIXTURE_DIR) + "/screens", false); }

TEST(LayoutContract, ShippedLayoutsHaveEveryName) { checkTree(CANDY_ASSET_DIR, true); }

}  // namespace
