#pragma once
// What the board reports upwards. The game scene implements it and passes the reports on to the
// level rules; a board without a scene reports to nobody.
#include "engine/base/Types.h"

class CanyGameObj;
class CandyGrid;
namespace engine {
class Node;
}

class CandyBoardEvents {
public:
    virtual ~CandyBoardEvents() = default;
    virtual void GameMove() {}
    virtual void RemoveObj(CanyGameObj* /*piece*/) {}
    virtual void RemoveGrid(CandyGrid* /*cell*/) {}
    virtual void addTime() {}
    virtual void addTimeAnim(const engine::Vec2& /*point*/) {}
    virtual void PauseGame() {}
    virtual void toRemoveExistingSkill() {}
    // No arrangement of the board has a move and none could be built: the attempt cannot go on.
    virtual void NoMovePossible() {}
    // The player pressed a props-bar button (`propButton`) with none of that tool left: the board
    // has paused the game (PauseGame) and the purchase window should open.
    virtual void toBuyTool(engine::Node* /*propButton*/) {}
};
