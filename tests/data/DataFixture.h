/*
 * Swaps the process-wide tables of one asset tree for those of another, so that a suite starts
 * from known data whatever ran before it.
 */
#pragma once
// Points the game data at a fixture tree and reloads every table from it.
#include <string>
#include <vector>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"

inline void reloadTablesFrom(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
    CandyGameObjData::destroyInstance();
    CandyGridData::destroyInstance();
    CandyGameSubjoinData::destroyInstance();
    ActionData::destroyInstance();
    // The config and level singletons are only dropped: neither gets an initData call below, and
    // the level model stays empty until a test loads a level.
    CandyConfigData::destroyInstance();
    CandyLevelData::destroyInstance();
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

using fixture::LogCapture;
