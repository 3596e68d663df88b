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
#include "support/LayoutContracts.h"

using namespace assettest;
using engine::ui::LayoutReader;
using engine::ui::Widget;

namespace {
// Sets the asset root before each load, so the tests can run alone or in any order. The file is
// named without the "UI/" folder.
Widget* build(const std::string& file) {
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    return LayoutReader::getInstance()->widgetFromJsonFile(file);
}
}  // namespace

TEST(Layouts, EveryScreenHasItsWidgetsTagsAndAnimations) {
    for (auto& s : layoutContracts()) {
        Widget* root = build(s.file);
        ASSERT_NE(root, nullptr) << s.file;
        for (auto& w : s.widgets) {
            Widget* found = engine::ui::seekWidgetByName(root, w.first);
            ASSERT_NE(found, nullptr) << s.file << ": " << w.first;
            // A negative tag in the contract means that only the widget's presence matters, not
            // its tag.
            if (w.second >= 0) {
                EXPECT_EQ(found->getTag(), w.second) << s.file << ": " << w.first;
            }
        }
        // Asked for after the layout was built, under the same file name. A missing list stops the
        // test; a missing animation is reported and the rest are still checked.
        auto* anims = LayoutReader::getInstance()->getAnimations(s.file);
        ASSERT_NE(anims, nullptr) << s.file;
        std::set<std::string> names;
        for (auto& a : *anims) names.insert(a.name);
        for (const char* a : s.animations) EXPECT_TRUE(names.count(a)) << s.file << " lacks animation " << a;
    }
}

TEST(Layouts, EveryPictureALayoutNamesExists) {
    const char* keys[] = {"image",          "normal",
                          "pressed",        "disabled",
                          "background",     "backgroundSelected",
                          "cross",          "backgroundDisabled",
                          "crossDisabled",  "charMap",
                          "backgroundImage"};
    for (auto& s : layoutContracts()) {
        std::string text;
        // The raw text is read relative to the asset root, so "UI/" is added here, unlike in the
        // layout reader's calls.
        ASSERT_TRUE(readText(std::string("UI/") + s.file, text)) << s.file;
        rapidjson::Document d;
        d.Parse(text.c_str());
        ASSERT_TRUE(d.IsObject() && d.HasMember("root")) << s.file;
        // A std::function lets the lambda call itself for nested children.
        std::function<void(const rapidjson::Value&)> walk = [&](const rapidjson::Value& w) {
            // A key that is absent or not a string is passed over, because each kind of widget
            // uses only some of them. Picture names are taken relative to the asset root, without
            // "UI/".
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
        // A hidden node ends the walk for its whole subtree, since its children are not shown
        // either.
        if (!n->isVisible()) return;
        // The root and nodes without height are not measured, but their children still are.
        if (n != root && n->getContentSize().height > 0) {
            // Two opposite corners are converted and the lower one is used, so a node flipped by a
            // negative scale is still measured at its bottom edge.
            engine::Vec2 low = n->convertToWorldSpace(engine::Vec2(0, 0));
            engine::Vec2 high =
                n->convertToWorldSpace(engine::Vec2(n->getContentSize().width, n->getContentSize().height));
            // The limit is 980 + 9 = 989, and y grows upwards, so a lower edge at 985 would
            // overlap the frame.
            EXPECT_GE(std::min(low.y, high.y), 989.0f) << n->getName();
        }
        for (engine::Node* c : n->getChildren()) walk(c);
    };
    walk(root);
}
