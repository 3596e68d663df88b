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

    // Preview (drop false) or use (drop true) of the carried tool at a point.
    static void moveSkill(CandyMapLayer* board, const engine::Vec2& point, bool drop);
    // Marks the pieces of an area as previewed: 1 one piece, 2 a column, 3 a row, 4 one colour.
    static void selectGameObj(CandyMapLayer* board, int area, int row, int col, bool remove);

    // The effects, by tool kind; each sets the board busy until its last step.
    static void useHammer(CandyMapLayer* board, CanyGameObj* piece);
    static void useShovel(CandyMapLayer* board, CanyGameObj* piece);
    static void useMissile(CandyMapLayer* board, CanyGameObj* piece);
    static void useBottle(CandyMapLayer* board, CanyGameObj* piece);

    // Tool kind (1 to 4) of a props-bar button, 0 for anything else.
    static int kindOf(engine::Node* button);
    // Takes one unit of the button's stock (never below 0).
    static void spendOne(engine::Node* button);
};
