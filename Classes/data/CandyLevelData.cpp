#include "data/CandyLevelData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace {

CandyLevelData* g_level = nullptr;
constexpr int kMaxPositions = 81;

using Value = rapidjson::Value;

struct Reader {
    std::vector<std::string>* warnings;

    void warn(const std::string& what) {
        if (warnings) warnings->push_back(what);
    }

    const Value* member(const Value* obj, const char* name) {
        if (!obj || !obj->IsObject()) return nullptr;
        auto it = obj->FindMember(name);
        return it == obj->MemberEnd() ? nullptr : &it->value;
    }

    // A missing member reads 0; a present one that is not an integer too, with a warning.
    int integer(const Value* obj, const char* name) {
        const Value* v = member(obj, name);
        if (!v) return 0;
        if (v->IsInt()) return v->GetInt();
        warn(std::string("\"") + name + "\" is not an integer");
        return 0;
    }

    int integerValue(const Value& v, const std::string& where) {
        if (v.IsInt()) return v.GetInt();
        warn("\"" + where + "\" is not an integer");
        return 0;
    }

    // Every string of every row, row after row. A non-string code keeps its position as "".
    std::vector<std::string> codes(const Value* board, const char* name) {
        std::vector<std::string> out;
        const Value* rows = member(board, name);
        if (!rows || !rows->IsArray()) return out;
        for (const Value& row : rows->GetArray()) {
            if (!row.IsArray()) {
                warn(std::string("a row of \"") + name + "\" is not an array");
                continue;
            }
            for (const Value& code : row.GetArray()) {
                if (code.IsString()) {
                    out.emplace_back(code.GetString(), code.GetStringLength());
                } else {
                    warn(std::string("a code in \"") + name + "\" is not a string");
                    out.emplace_back();
                }
            }
        }
        return out;
    }
};

int countFirstChar(const std::vector<std::string>& codes, const std::string& key, bool skipBarrierCells) {
    int n = 0;
    for (const std::string& code : codes) {
        if (code.empty() || std::string(1, code[0]) != key) continue;
        if (skipBarrierCells && CandyGridData::SharedGridData()->GetGridByKey(code).isBarrier == "Y") continue;
        ++n;
    }
    return n;
}

}  // namespace

CandyLevelData* CandyLevelData::getInstance() {
    if (!g_level) g_level = new CandyLevelData();
    return g_level;
}

void CandyLevelData::destroyInstance() {
    delete g_level;
    g_level = nullptr;
}

std::string CandyLevelData::GetGridTileById(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= tiles.size()) return "";
    return tiles[static_cast<size_t>(index)];
}

void CandyLevelData::InitLveleData(int level) {
    const std::string path = levelPath(level);
    std::string error;
    std::vector<std::string> warnings;
    if (!loadFile(path, &error, &warnings)) {
        engine::log("%s: level not loaded (%s); keeping the previous level", path.c_str(), error.c_str());
        return;
    }
    for (const std::string& w : warnings) engine::log("%s: %s", path.c_str(), w.c_str());
}

void CandyLevelData::clear() { *this = CandyLevelData(); }

std::string CandyLevelData::levelPath(int level) {
    char path[64];
    std::snprintf(path, sizeof path, "gameLevel/%d.json", level);
    return path;
}

bool CandyLevelData::isPlayable(int level, std::string* error) {
    // The map probes one level past the last; that one is expected to be missing, quietly.
    if (!engine::FileUtils::getInstance()->isFileExist(levelPath(level))) {
        if (error) *error = "the file cannot be read";
        return false;
    }
    CandyLevelData probe;
    std::string why;
    if (!probe.loadFile(levelPath(level), &why)) {
        if (error) *error = why;
        return false;
    }
    if (probe.viewSize.width * probe.viewSize.height <= 0) {
        if (error) *error = "the board has no positions";
        return false;
    }
    return true;
}

int CandyLevelData::availableLevelCount() {
    const std::string text = CandyConfigData::SharedConfigData()->getValueByKey("max_level");
    int configured = text.empty() ? 99 : std::atoi(text.c_str());
    if (configured <= 0) configured = 99;
    int n = 0;
    while (n < configured && isPlayable(n + 1)) ++n;
    return n;
}

bool CandyLevelData::loadFile(const std::string& path, std::string* error, std::vector<std::string>* warnings) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) {
        if (error) *error = "the file cannot be read";
        return false;
    }
    return loadText(text, error, warnings);
}

bool CandyLevelData::loadText(const std::string& text, std::string* error, std::vector<std::string>* warnings) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                     " at offset " + std::to_string(doc.GetErrorOffset());
        }
        return false;
    }
    if (!doc.IsObject()) {
        if (error) *error = "the root is not a JSON object";
        return false;
    }

    Reader rd{warnings};
    CandyLevelData next = *this;

    const Value* board = rd.member(&doc, "board");
    const Value* visible = rd.member(board, "visibleSize");
    int cols = rd.integer(visible, "width");
    int rows = rd.integer(visible, "height");
    next.tiles = rd.codes(board, "tiles");
    next.pieces = rd.codes(board, "pieces");
    next.subjoins = rd.codes(board, "subjoin");

    // The board indexes rows x columns codes of each grid without checks, so refuse a level that
    // does not have them rather than let it read past a list.
    if (cols < 0 || rows < 0) {
        if (error) *error = "the board size is negative";
        return false;
    }
    long positions = static_cast<long>(cols) * rows;
    if (positions > kMaxPositions) {
        if (error) *error = "the board has " + std::to_string(positions) + " positions, more than 81";
        return false;
    }
    struct Grid_ {
        const char* name;
        const std::vector<std::string>& codes;
    };
    for (const Grid_& g : {Grid_{"tiles", next.tiles}, Grid_{"pieces", next.pieces}, Grid_{"subjoin", next.subjoins}}) {
        if (static_cast<long>(g.codes.size()) < positions) {
            if (error) {
                *error = std::string("\"") + g.name + "\" holds " + std::to_string(g.codes.size()) + " codes, " +
                         std::to_string(positions) + " needed for " + std::to_string(rows) + " rows of " +
                         std::to_string(cols);
            }
            return false;
        }
    }
    next.viewSize = engine::Size(static_cast<float>(cols), static_cast<float>(rows));
    // Such a level loads (every member is optional) but leaves nothing to play: say so.
    if (positions == 0) rd.warn("the board has no positions (\"board\".\"visibleSize\" missing or 0)");

    const Value* objective = rd.member(&doc, "Objective");
    next.levelType = rd.integer(objective, "levelTpye");
    next.levelCondition = rd.integer(objective, "levelCondition");
    next.targetType = rd.integer(objective, "targetType");
    const Value* target = rd.member(objective, "target");
    if (next.targetType == 1) {
        next.scoreTarget = rd.integer(objective, "target");
    } else if (next.targetType == 2) {
        next.pieceTargets.clear();
        for (const OBJ& kind : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
            const Value* v = rd.member(target, kind.key.c_str());
            if (!v) continue;
            int num = rd.integerValue(*v, "target." + kind.key);
            if (num == -1) num = countFirstChar(next.pieces, kind.key, true);
            if (num != 0) next.pieceTargets.push_back({kind.key, kind.animName, num});
        }
    } else if (next.targetType == 3) {
        next.cellTargets.clear();
        for (const Grid& kind : CandyGridData::SharedGridData()->GetGridData()) {
            const Value* v = rd.member(target, kind.key.c_str());
            if (!v) continue;
            int num = rd.integerValue(*v, "target." + kind.key);
            if (num == -1) num = countFirstChar(next.tiles, kind.key, false);
            if (num != 0) next.cellTargets.push_back({kind.key, kind.animName, num});
        }
    }

    next.spawnWeights.clear();
    const Value* spawn = rd.member(&doc, "gemSpawnChance");
    for (const OBJ& kind : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        const Value* v = rd.member(spawn, kind.key.c_str());
        if (v) next.spawnWeights.push_back({kind.key, rd.integerValue(*v, "gemSpawnChance." + kind.key)});
    }

    next.actionChances.clear();
    const Value* actions = rd.member(&doc, "ActionChance");
    for (const ObjAction& kind : ActionData::SharedActionData()->GetActionData()) {
        const Value* v = rd.member(actions, kind.key.c_str());
        if (v) next.actionChances.push_back({kind.key, rd.integerValue(*v, "ActionChance." + kind.key)});
    }

    next.masteryScores[0] = rd.integer(&doc, "levelMasteryScore1");
    next.masteryScores[1] = rd.integer(&doc, "levelMasteryScore2");
    next.masteryScores[2] = rd.integer(&doc, "levelMasteryScore3");

    *this = next;
    return true;
}
