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
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

inline void reloadTablesFrom(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
    CandyGameObjData::destroyInstance();
    CandyGridData::destroyInstance();
    CandyGameSubjoinData::destroyInstance();
    ActionData::destroyInstance();
    CandyConfigData::destroyInstance();
    CandyLevelData::destroyInstance();
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

// Collects log lines for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() {
        engine::setLogSink({});
        engine::setLogQuiet(false);
    }
    bool has(const std::string& a, const std::string& b = "") const {
        for (const std::string& l : lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
};
