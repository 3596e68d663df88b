#pragma once
// Where the level HUD's objective icons, moves or time counter and bonus origin stand on the
// design screen (720 x 1280). The collection flights, the time bubbles and the bonus meteors are
// timed by these places, so the HUD draws from them and the rules model's content takes them
// from here too, without building a scene.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace CandyHudPlaces {

// The top bar layout's numbers the places follow (the layout file's widgets, each relative to
// the top panel; a missing widget reads as the origin).
struct Layout {
    bool loaded = false;    // the layout was there (without it the HUD draws no top bar)
    bool hasPanel = false;  // it has the top panel
    engine::Vec2 panel;     // the top panel's position
    float panelTop = 0;     // its height as drawn (content height times its vertical scale)
    engine::Vec2 counter;   // the moves or time counter's place
    engine::Vec2 slots[4];  // the objective box's four icon slots
    engine::Vec2 single;    // the place of a lone objective icon
};

// The numbers of a top bar layout file's text ("Game_UI.ExportJson"); not loaded for no text or
// text that is no layout.
Layout readLayout(const std::string& text);
// The numbers of the shipped top bar, read through the asset files.
Layout shippedLayout();

struct Places {
    engine::Vec2 counter;      // the moves or time counter
    engine::Vec2 bonusOrigin;  // where the end bonus's meteors leave from
    // The objective icons by entry, for the level's target type (none for a score target).
    std::vector<engine::Vec2> pieceGoals, cellGoals;
};

// The places for a level of `targetType` (TARGET_*) with that many piece and cell entries.
Places onDesignScreen(const Layout& layout, int targetType, int pieceEntries, int cellEntries);

}  // namespace CandyHudPlaces
