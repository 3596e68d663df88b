/*
 * Turns the top bar's layout text into a handful of numbers, then turns those numbers into points
 * on the design screen. readLayout parses, shippedLayout feeds it the asset's text, and
 * onDesignScreen does arithmetic on the result without reading a file or the visible size. A
 * layout that cannot be read is a normal case: loaded stays false and onDesignScreen uses fixed
 * places near the top instead.
 */
#include "ui/CandyHudPlaces.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <functional>

#include "data/CandyLevelData.h"
#include "engine/storage/FileUtils.h"
#include "ui/CandyDesignScreen.h"

namespace {

constexpr int kSlots = 4;
// The top bar's height on the design screen, which a lone piece icon's place counts down from.
constexpr float kBarHeight = 258;

// FindMember is defined only on objects, so v must be one; seek returns nothing else.
float number(const rapidjson::Value& v, const char* key, float fallback) {
    const auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsNumber() ? (float)it->value.GetDouble() : fallback;
}

}  // namespace

CandyHudPlaces::Layout CandyHudPlaces::readLayout(const std::string& text) {
    Layout out;
    rapidjson::Document doc;
    if (text.empty() || doc.Parse(text.c_str()).HasParseError() || !doc.IsObject()) return out;
    const auto root = doc.FindMember("root");
    if (root == doc.MemberEnd() || !root->value.IsObject()) return out;
    out.loaded = true;
    // The first widget of a name, searched as the top bar searches its tree.
    std::function<const rapidjson::Value*(const rapidjson::Value&, const char*)> seek =
        [&](const rapidjson::Value& w, const char* name) -> const rapidjson::Value* {
        // A widget is tested before its children and children in file order, so an outer widget
        // wins over an inner one of the same name.
        const auto n = w.FindMember("name");
        if (n != w.MemberEnd() && n->value.IsString() && std::string(n->value.GetString()) == name) return &w;
        const auto c = w.FindMember("children");
        if (c == w.MemberEnd() || !c->value.IsArray()) return nullptr;
        for (const auto& child : c->value.GetArray())
            if (child.IsObject())
                if (const rapidjson::Value* r = seek(child, name)) return r;
        return nullptr;
    };
    auto at = [&](const char* name) {
        const rapidjson::Value* w = seek(root->value, name);
        return w ? engine::Vec2(number(*w, "x", 0), number(*w, "y", 0)) : engine::Vec2();
    };
    if (const rapidjson::Value* p = seek(root->value, "Panel_game_UI")) {
        out.hasPanel = true;
        out.panel = engine::Vec2(number(*p, "x", 0), number(*p, "y", 0));
        const float scale = number(*p, "scale", 1);
        // scaleY wins over scale, which wins over 1: height 200 with scale 0.9 and no scaleY gives
        // 180.
        out.panelTop = number(*p, "height", 0) * number(*p, "scaleY", scale);
    }
    out.counter = at("AtlasLabel_move");
    static const char* slotNames[kSlots] = {"it1", "it2", "it3", "it4"};
    for (int i = 0; i < kSlots; ++i) out.slots[i] = at(slotNames[i]);
    out.single = at("muban");
    return out;
}

CandyHudPlaces::Layout CandyHudPlaces::shippedLayout() {
    bool ok = false;
    const std::string text = engine::FileUtils::getInstance()->getFileData("UI/Game_UI.ExportJson", &ok);
    return readLayout(ok ? text : std::string());
}

CandyHudPlaces::Places CandyHudPlaces::onDesignScreen(const Layout& l, int targetType, int pieceEntries,
                                                      int cellEntries) {
    const float DW = CandyDesignScreen::kWidth, DH = CandyDesignScreen::kHeight;
    Places out;
    // Without the layout there is no counter: the meteors leave from the top's middle.
    if (l.loaded) out.counter = engine::Vec2(l.counter.x + l.panel.x, l.counter.y + l.panel.y);
    // Height 1180 is the fallback. With a panel at y 1000 whose drawn height is 250, the next line
    // makes it 1220.
    out.bonusOrigin = engine::Vec2(l.loaded ? out.counter.x : DW / 2, DH - 100);
    if (l.hasPanel) out.bonusOrigin.y = l.panel.y + l.panelTop - 30;
    // n icons stand centred in the box, a slot's width apart (without the layout, under the top).
    auto slot = [&](int i, int n) {
        // Offsets are symmetric about 0: two icons get -0.5 and 0.5, three get -1, 0 and 1.
        // Without the layout two icons therefore stand at x 305 and 415.
        const float offset = i - (n - 1) * 0.5f;
        if (l.loaded) {
            // The slots count as evenly spaced: the first two give the step, the outer two the
            // middle. i must stay below 4, which place ensures by clamping.
            const float mid = (l.slots[0].x + l.slots[3].x) * 0.5f, step = l.slots[1].x - l.slots[0].x;
            return engine::Vec2(mid + offset * step, l.slots[i].y) + l.panel;
        }
        return engine::Vec2(DW * 0.5f + offset * 110, DH - 90);
    };
    // Entries past the box's four slots stand (unseen) in the last one.
    auto place = [&](int all, const engine::Vec2& single, std::vector<engine::Vec2>& goals) {
        const int n = std::min(kSlots, all);
        // Runs to all, not n, so a goal's index equals its entry's index. Six entries give six
        // points, the last three equal.
        for (int i = 0; i < all; ++i)
            goals.push_back(n == 1 && l.loaded ? single
                                               : slot(std::min(i, kSlots - 1), n) + engine::Vec2(0, 12));
    };
    // A lone piece icon ignores the panel's position: its y is single.y + 1280 - 258 + 12, so
    // single.y + 1034. A lone cell icon moves with the panel. Other target types leave both lists
    // empty.
    if (targetType == TARGET_PIECES)
        place(pieceEntries, engine::Vec2(l.single.x, l.single.y + DH - kBarHeight + 12), out.pieceGoals);
    else if (targetType == TARGET_CELLS)
        place(cellEntries, l.single + l.panel + engine::Vec2(0, 12), out.cellGoals);
    return out;
}
