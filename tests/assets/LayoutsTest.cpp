// Every screen layout loads from the built tree with the widgets, tags and layout animations the
// screens use; every picture a layout names exists; the level's top bar leaves the board free.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "AssetTree.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

using namespace assettest;
using engine::ui::LayoutReader;
using engine::ui::Widget;

namespace {
struct Screen {
    const char* file;
    std::vector<std::pair<const char*, int>> widgets;  // name, tag (-1: any)
    std::vector<const char*> animations;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> s = {
        {"Main_UI.ExportJson",
         {{"btn_play", 50001}, {"btn_like", 50002}, {"btn_share", 50003}, {"CheckBox_sound", 50004}, {"CheckBox_music", 50005}},
         {"on"}},
        {"Level_UI.ExportJson",
         {{"btn_back", 50006}, {"btn_FreeCoins", 50007}, {"btn_coins", 50007}, {"AtlasLabel_coins", -1}, {"btn_add", -1}},
         {}},
        {"Game_UI.ExportJson",
         {{"Panel_game_UI", -1}, {"game_move", -1}, {"game_time", -1}, {"Image_21", -1}, {"btn_paused", -1},
          {"AtlasLabel_gameLevel", -1}, {"AtlasLabel_score", -1}, {"AtlasLabel_move", -1}, {"game_Fraction_2", -1},
          {"game_1star_2", -1}, {"game_2star_2", -1}, {"game_3star_2", -1}, {"game_1star", -1}, {"game_2star", -1},
          {"game_3star", -1}, {"AtlasLabel_28", -1}, {"it1", -1}, {"it2", -1}, {"it3", -1}, {"it4", -1}, {"muban", -1}},
         {}},
        {"Play_UI.ExportJson",
         {{"play_panel", -1}, {"btn_ADplay", -1}, {"get_it", -1}, {"btn_close", -1}, {"AtlasLabel_23", -1}},
         {}},
        {"Win_UI.ExportJson",
         {{"win_panel", -1}, {"Panel_btn_next", -1}, {"btn_next", 50013}, {"btn_restart", 50014}, {"btn_menu", 50015},
          {"score", -1}, {"best_score", -1}, {"win_1star", -1}, {"win_2star", -1}, {"win_3star", -1},
          {"win_1star_2", -1}, {"win_2star_2", -1}, {"win_3star_2", -1}},
         {"Add", "Remove", "star", "on"}},
        {"Lose_UI.ExportJson",
         {{"lose_panel", -1}, {"Panel_btn_restart", -1}, {"btn_restart", 50021}, {"btn_menu", 50022}},
         {"Add", "Remove"}},
        {"Reborn_UI.ExportJson",
         {{"reborn_panel", -1}, {"btn_close", 50023}, {"btn_free", 50024}, {"btn_offer", 50025},
          {"reborn_btn_buy", 50026}, {"btn_coins", 50027}, {"btn_add", -1}, {"AtlasLabel_coins", -1},
          {"AtlasLabel_321", -1}, {"reborn_moves", -1}, {"reborn_time", -1}},
         {"Add", "Remove"}},
        {"Paused_UI.ExportJson",
         {{"paused_panel", -1}, {"Panel_btn_menu", -1}, {"btn_menu", 50018}, {"btn_resume", 50019},
          {"btn_restart", 50020}, {"CheckBox_sound", -1}, {"CheckBox_music", -1}},
         {"Add", "Remove"}},
        {"Rate_UI.ExportJson", {{"btn_rate", 55}, {"btn_close", 56}, {"Image_fuhuo", -1}, {"Image_rate", -1}}, {}},
        {"Item_UI.ExportJson",
         {{"item_btn_close", 50034}, {"reborn_btn_buy", 50035}, {"btn_coins", 50037}, {"btn_add", -1}, {"item_a", -1},
          {"item_text", -1}, {"AtlasLabel_321", -1}, {"AtlasLabel_coins", -1}},
         {}},
        {"FreeCoins_UI.ExportJson", {{"btn_close", 50010}, {"btn_free", 50011}, {"btn_offer", 50012}}, {"Add", "Remove"}},
    };
    return s;
}

Widget* build(const std::string& file) {
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    return LayoutReader::getInstance()->widgetFromJsonFile(file);
}
}  // namespace

TEST(Layouts, EveryScreenHasItsWidgetsTagsAndAnimations) {
    for (auto& s : screens()) {
        Widget* root = build(s.file);
        ASSERT_NE(root, nullptr) << s.file;
        for (auto& w : s.widgets) {
            Widget* found = engine::ui::seekWidgetByName(root, w.first);
            ASSERT_NE(found, nullptr) << s.file << ": " << w.first;
            if (w.second >= 0) {
                EXPECT_EQ(found->getTag(), w.second) << s.file << ": " << w.first;
            }
        }
        auto* anims = LayoutReader::getInstance()->getAnimations(s.file);
        ASSERT_NE(anims, nullptr) << s.file;
        std::set<std::string> names;
        for (auto& a : *anims) names.insert(a.name);
        for (const char* a : s.animations) EXPECT_TRUE(names.count(a)) << s.file << " lacks animation " << a;
    }
}

TEST(Layouts, EveryPictureALayoutNamesExists) {
    const char* keys[] = {"image", "normal", "pressed", "disabled", "background", "backgroundSelected", "cross",
                          "backgroundDisabled", "crossDisabled", "charMap", "backgroundImage"};
    for (auto& s : screens()) {
        std::string text;
        ASSERT_TRUE(readText(std::string("UI/") + s.file, text)) << s.file;
        rapidjson::Document d;
        d.Parse(text.c_str());
        ASSERT_TRUE(d.IsObject() && d.HasMember("root")) << s.file;
        std::function<void(const rapidjson::Value&)> walk = [&](const rapidjson::Value& w) {
            for (const char* k : keys)
                if (w.HasMember(k) && w[k].IsString()) {
                    EXPECT_GT(pictureSize(w[k].GetString()).first, 0) << s.file << ": " << w[k].GetString();
                }
            if (w.HasMember("children"))
                for (auto& c : w["children"].GetArray()) walk(c);
        };
        walk(d["root"]);
    }
}

TEST(Layouts, LevelTopBarLeavesTheBoardFree) {
    // The board's top edge on the design canvas is 980 (1280 - 300), and its frame reaches 9
    // points higher; every shown widget of the top bar stays above it.
    Widget* root = build("Game_UI.ExportJson");
    ASSERT_NE(root, nullptr);
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        if (!n->isVisible()) return;
        if (n != root && n->getContentSize().height > 0) {
            engine::Vec2 low = n->convertToWorldSpace(engine::Vec2(0, 0));
            engine::Vec2 high = n->convertToWorldSpace(engine::Vec2(n->getContentSize().width, n->getContentSize().height));
            EXPECT_GE(std::min(low.y, high.y), 989.0f) << n->getName();
        }
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(root);
}
