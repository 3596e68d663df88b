#pragma once
// Gravity and refill of one board: it knows the board and its speed; the falls and refills
// themselves build on this.
#include "engine/scene/Node.h"

class CandyMapLayer;

class CandyMoveLogic : public engine::Node {
public:
    static CandyMoveLogic* create(CandyMapLayer* layer);
    virtual void Init(CandyMapLayer* layer);

    bool getLeftToRight() const { return leftToRight; }
    float getSpeedFactor() const { return speedFactor; }

protected:
    bool isBusy = true;
    CandyMapLayer* mapLayer = nullptr;
    int cols = 0;
    int rows = 0;
    bool leftToRight = true;
    float speedFactor = 0;
};
