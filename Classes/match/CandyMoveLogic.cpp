#include "match/CandyMoveLogic.h"

#include <cstdlib>

#include "board/CandyMapLayer.h"
#include "data/CandyConfigData.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

CandyMoveLogic* CandyMoveLogic::create(CandyMapLayer* layer) {
    auto* m = engine::makeAutoreleased<CandyMoveLogic>();
    m->Init(layer);
    return m;
}

void CandyMoveLogic::Init(CandyMapLayer* layer) {
    mapLayer = layer;
    cols = layer ? layer->getCols() : 0;
    rows = layer ? layer->getRows() : 0;
    leftToRight = true;
    const int speed = std::atoi(CandyConfigData::SharedConfigData()->getValueByKey("speed").c_str());
    if (speed > 0) {
        speedFactor = 4.0f / (float)speed;
    } else {
        // A missing or zero speed would divide by zero; fall back to the shipped speed of 2.
        engine::log("FileCSV/Candyconfig.csv: \"speed\" is missing or not a positive number; using 2");
        speedFactor = 2.0f;
    }
}
