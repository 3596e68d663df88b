#pragma once
// The four tools used on the board (hammer, shovel, missile, bottle): the preview while a tool
// is dragged over the board and the timed effect of a drop, up to the point where the pieces go
// to the play mode for removal. The board's touch handling calls moveSkill for a carried tool.
#include "engine/base/Types.h"

class CandyMapLayer;
class CanyGameObj;
namespace engine {
class Node;
}

class CandyMapLayerTools {
public:
    static constexpr int kBottleTag = 1233211;
    static constexpr int kMeteorTag = 999;  // CandyMeteorFlight::kMeteorTag

    // What a tool's preview marks around the piece under it.
    enum Area : int {
        AREA_PIECE = 1,
        AREA_COLUMN = 2,
        AREA_ROW = 3,
        AREA_COLOUR = 4,
    };

    // Preview (drop false) or use (drop true) of the carried tool at a point.
    static void moveSkill(CandyMapLayer* board, const engine::Vec2& point, bool drop);
    // Marks the pieces of an Area as previewed.
    static void selectGameObj(CandyMapLayer* board, int area, int row, int col, bool remove);

    // The effects, by ToolKind; each sets the board busy until its last step.
    static void useHammer(CandyMapLayer* board, CanyGameObj* piece);
    static void useShovel(CandyMapLayer* board, CanyGameObj* piece);
    static void useMissile(CandyMapLayer* board, CanyGameObj* piece);
    static void useBottle(CandyMapLayer* board, CanyGameObj* piece);

    // ToolKind of a props-bar button, 0 for anything else.
    static int kindOf(engine::Node* button);
    // Takes one unit of the button's stock (never below 0).
    static void spendOne(engine::Node* button);
};
