/*
 * Turns the JSON text of a level into the board codes, targets, weights and star scores of the
 * model, and works out which level numbers can be played. InitLveleData and isPlayable both go
 * through loadFile to loadText, which fills a copy and assigns it to the model only at the end, so
 * a rejected level changes nothing. Faults the board could not survive are errors; lesser ones
 * become warnings and the load goes on. The piece, cell and action tables are consulted during the
 * load, since their keys decide which targets, weights and chances are picked up.
 */
#include "data/CandyLevelData.h"

#include <rapidjson/document.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGridData.h"
#include "data/CandyTableRows.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace {

CandyLevelData* g_level = nullptr;
// The area and each side have the same limit, so a 1 x 81 strip is allowed while 10 x 9, with 90
// positions, is not.
constexpr int kMaxPositions = 81;
constexpr int kMaxSide = 81;
// Bounds of the numbers a level holds, wide enough for any real level: move and second counts
// fit the counter on screen, scores and weights leave room for their sums.
constexpr int kMaxCondition = 9999;
// Two scores at this cap add up to 2000000000, still below the int limit of 2147483647; three
// would not fit.
constexpr int kMaxScore = 1000000000;
constexpr int kMaxCount = 100000;
constexpr int kMaxWeight = 1000000;

using Value = rapidjson::Value;

struct Reader {
    // Not owned and may be null; warnings are then dropped and the values read stay the same.
    std::vector<std::string>* warnings;

    void warn(const std::string& what) {
        if (warnings) warnings->push_back(what);
    }

    const Value* member(const Value* obj, const char* name) {
        // Accepting null lets lookups chain without checks: with no "board", "visibleSize" is null
        // too and the width reads 0. The pointer returned points into the parsed document and is
        // valid only while that lives.
        if (!obj || !obj->IsObject()) return nullptr;
        auto it = obj->FindMember(name);
        return it == obj->MemberEnd() ? nullptr : &it->value;
    }

    // A missing member reads 0; a present one that is not an integer too, with a warning.
    // Numbers outside [lo, hi] are clamped with a warning, so no later sum or product of them
    // can leave the range of an int.
    int integer(const Value* obj, const char* name, int lo = INT_MIN, int hi = INT_MAX) {
        const Value* v = member(obj, name);
        if (!v) return 0;
        return integerValue(*v, name, lo, hi);
    }

    int integerValue(const Value& v, const std::string& where, int lo = INT_MIN, int hi = INT_MAX) {
        // IsInt also refuses 3.0 and whole numbers too large for an int, so 5000000000 reads 0 and
        // is not clamped to the upper bound. Clamping applies to ints only: a levelCondition of
        // 20000 becomes 9999.
        if (!v.IsInt()) {
            warn("\"" + where + "\" is not an integer");
            return 0;
        }
        const int i = v.GetInt();
        if (i < lo || i > hi) {
            const int kept = i < lo ? lo : hi;
            warn("\"" + where + "\" is " + std::to_string(i) + ", outside " + std::to_string(lo) + ".." +
                 std::to_string(hi) + "; taken as " + std::to_string(kept));
            return kept;
        }
        return i;
    }

    // Every string of every row, row after row. A non-string code keeps its position as "".
    std::vector<std::string> codes(const Value* board, const char* name) {
        // Rows are joined end to end and their lengths are not kept, so each needs exactly as many
        // codes as the board has columns for col + row * cols to find the right one.
        std::vector<std::string> out;
        const Value* rows = member(board, name);
        if (!rows || !rows->IsArray()) return out;
        for (const Value& row : rows->GetArray()) {
            if (!row.IsArray()) {
                warn(std::string("a row of \"") + name + "\" is not an array");
                // Unlike a bad code, a skipped row leaves no placeholders: the codes of later rows
                // move up and the list may come out too short for loadText to accept.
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
        // The first character is compared with the whole key, so key "A" counts both "A" and "A1",
        // and a key of two characters matches nothing.
        if (code.empty() || std::string(1, code[0]) != key) continue;
        if (skipBarrierCells && CandyGridData::SharedGridData()->GetGridByKey(code).isBarrier == "Y")
            continue;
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
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<size_t>(index) >= tiles.size()) return "";
    return tiles[static_cast<size_t>(index)];
}

void CandyLevelData::InitLveleData(int level) {
    const std::string path = levelPath(level);
    std::string error;
    std::vector<std::string> warnings;
    // A rejected level logs just its error; warnings gathered before the rejection are discarded
    // with it.
    if (!loadFile(path, &error, &warnings)) {
        engine::log("%s: level not loaded (%s); keeping the previous level", path.c_str(), error.c_str());
        return;
    }
    for (const std::string& w : warnings) engine::log("%s: %s", path.c_str(), w.c_str());
}

// Assigning a new object resets every field to its default, including any added to the class
// later.
void CandyLevelData::clear() {
    *this = CandyLevelData();
}

std::string CandyLevelData::levelPath(int level) {
    // The longest int takes 11 characters, making 26 with the folder and extension, so the buffer
    // is never cut short.
    char path[64];
    std::snprintf(path, sizeof path, "gameLevel/%d.json", level);
    return path;
}

int CandyLevelData::levelNumberOf(const std::string& text) {
    // Only the one decimal spelling: a second name for a level would be played twice or never.
    if (text.empty() || text.size() > 6 || text[0] == '0' ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // At most six digits get here, so atol cannot overflow; 100001 to 999999 pass the spelling
    // test and are turned away by the range.
    const long n = std::atol(text.c_str());
    return n <= kMaxLevelNumber ? static_cast<int>(n) : 0;
}

int CandyLevelData::levelOfFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string ext = ".json";
    // The length test refuses a bare ".json" and keeps the subtraction from wrapping below zero.
    // "gameLevel/12.json" leaves "12" for levelNumberOf.
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return 0;
    return levelNumberOf(name.substr(0, name.size() - ext.size()));
}

bool CandyLevelData::isPlayable(int level, std::string* error) {
    // The map probes one level past the last; that one is expected to be missing, quietly.
    if (!engine::FileUtils::getInstance()->isFileExist(levelPath(level))) {
        if (error) *error = "the file cannot be read";
        return false;
    }
    // A separate object takes the load, so probing never disturbs the level being played.
    CandyLevelData probe;
    std::string why;
    if (!probe.loadFile(levelPath(level), &why)) {
        if (error) *error = why;
        return false;
    }
    // loadText accepts a board of zero size with a warning, so it has to be turned away here.
    if (probe.viewSize.width * probe.viewSize.height <= 0) {
        if (error) *error = "the board has no positions";
        return false;
    }
    return true;
}

int CandyLevelData::availableLevelCount() {
    // Bounded, so a huge "max_level" costs no more than the levels that exist.
    const int configured = CandyConfigData::SharedConfigData()->getMaxLevel();
    // Counting ends at the first gap: with levels 1, 2 and 4 present the answer is 2. Each step
    // reads and parses a whole level file and nothing is cached, so avoid calling this often.
    int n = 0;
    while (n < configured && isPlayable(n + 1)) ++n;
    return n;
}

bool CandyLevelData::loadFile(const std::string& path, std::string* error,
                              std::vector<std::string>* warnings) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) {
        if (error) {
            *error = engine::FileUtils::getInstance()->isRefused(path) ? "refused: outside the content folder"
                                                                       : "the file cannot be read";
        }
        return false;
    }
    return loadText(text, error, warnings);
}

bool CandyLevelData::loadText(const std::string& text, std::string* error,
                              std::vector<std::string>* warnings) {
    // Every Value pointer below points into this document; what the model keeps is copied out as
    // strings and numbers before it goes away.
    rapidjson::Document doc;
    if (!engine::json::parse(doc, text, error)) return false;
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
    // Tested before the sides are multiplied, so that huge values in the file cannot overflow the
    // product.
    if (cols > kMaxSide || rows > kMaxSide) {
        if (error)
            *error = "the board is " + std::to_string(cols) + " x " + std::to_string(rows) +
                     ": a side longer than 81";
        return false;
    }
    next.tiles = rd.codes(board, "tiles");
    next.pieces = rd.codes(board, "pieces");
    next.subjoins = rd.codes(board, "subjoin");

    // The board indexes rows x columns codes of each grid without checks, so refuse a level that
    // does not have them rather than let it read past a list.
    if (cols < 0 || rows < 0) {
        if (error) *error = "the board size is negative";
        return false;
    }
    // Both sides are now within 0 to 81, so the product is at most 6561.
    long positions = static_cast<long>(cols) * rows;
    if (positions > kMaxPositions) {
        if (error) *error = "the board has " + std::to_string(positions) + " positions, more than 81";
        return false;
    }
    struct Grid_ {
        const char* name;
        const std::vector<std::string>& codes;
    };
    for (const Grid_& g :
         {Grid_{"tiles", next.tiles}, Grid_{"pieces", next.pieces}, Grid_{"subjoin", next.subjoins}}) {
        // Only a shortage is refused: a 9 x 9 board needs 81 codes in each list, 80 fail, and
        // extra ones are kept.
        if (static_cast<long>(g.codes.size()) < positions) {
            if (error) {
                *error = std::string("\"") + g.name + "\" holds " + std::to_string(g.codes.size()) +
                         " codes, " + std::to_string(positions) + " needed for " + std::to_string(rows) +
                         " rows of " + std::to_string(cols);
            }
            return false;
        }
    }
    next.viewSize = engine::Size(static_cast<float>(cols), static_cast<float>(rows));
    // Such a level loads (every member is optional) but leaves nothing to play: say so.
    if (positions == 0) rd.warn("the board has no positions (\"board\".\"visibleSize\" missing or 0)");

    const Value* objective = rd.member(&doc, "Objective");
    next.levelType = rd.integer(objective, "levelTpye");
    next.levelCondition = rd.integer(objective, "levelCondition", INT_MIN, kMaxCondition);
    next.targetType = rd.integer(objective, "targetType");
    // "target" has two shapes: a plain number for a score objective, otherwise an object from kind
    // key to count.
    const Value* target = rd.member(objective, "target");
    // Only the branch for this target type writes its field. The others keep what the model held
    // before, since next began as a copy, so readers must go by targetType.
    if (next.targetType == TARGET_SCORE) {
        next.scoreTarget = rd.integer(objective, "target", INT_MIN, kMaxScore);
    } else if (next.targetType == TARGET_PIECES) {
        next.pieceTargets.clear();
        // The table drives the loop, not the file, so a target key with no row in the table is
        // passed over without a warning.
        for (const OBJ* row :
             CandyTableRows::firstOfEachKey(CandyGameObjData::SharedGameObjData()->GetOBJData())) {
            const OBJ& kind = *row;
            const Value* v = rd.member(target, kind.key.c_str());
            if (!v) continue;
            int num = rd.integerValue(*v, "target." + kind.key, INT_MIN, kMaxCount);
            // A count of -1 asks for as many as the board starts with: three matching codes make
            // the target 3, and none make it 0, which drops the target.
            if (num == -1) num = countFirstChar(next.pieces, kind.key, true);
            if (num != 0) next.pieceTargets.push_back({kind.key, kind.animName, num});
        }
    } else if (next.targetType == TARGET_CELLS) {
        next.cellTargets.clear();
        for (const Grid* row :
             CandyTableRows::firstOfEachKey(CandyGridData::SharedGridData()->GetGridData())) {
            const Grid& kind = *row;
            const Value* v = rd.member(target, kind.key.c_str());
            if (!v) continue;
            int num = rd.integerValue(*v, "target." + kind.key, INT_MIN, kMaxCount);
            // Unlike the piece count, this one includes barrier cells, as a barrier can itself be
            // the target.
            if (num == -1) num = countFirstChar(next.tiles, kind.key, false);
            if (num != 0) next.cellTargets.push_back({kind.key, kind.animName, num});
        }
    }

    next.spawnWeights.clear();
    const Value* spawn = rd.member(&doc, "gemSpawnChance");
    for (const OBJ* row :
         CandyTableRows::firstOfEachKey(CandyGameObjData::SharedGameObjData()->GetOBJData())) {
        const OBJ& kind = *row;
        const Value* v = rd.member(spawn, kind.key.c_str());
        if (v)
            next.spawnWeights.push_back(
                {kind.key, rd.integerValue(*v, "gemSpawnChance." + kind.key, INT_MIN, kMaxWeight)});
    }

    // Refills draw from these weights whatever the board starts with. Fewer than three kinds
    // that match make every refill a run, so the board never comes to rest.
    std::string spawning;
    int spawnKinds = 0;
    for (const ObjProb& w : next.spawnWeights) {
        // A weight of zero or less stays in spawnWeights but does not count as spawning here. With
        // A at 10, B at 5 and C at 0, all of them matching kinds, the count is 2 and the warning
        // names "A, B".
        if (w.weight <= 0 || CandyGameObjData::SharedGameObjData()->GetOBJByKey(w.key).canMatch != "Y")
            continue;
        spawning += (spawning.empty() ? "" : ", ") + w.key;
        ++spawnKinds;
    }
    if (spawnKinds == 1 || spawnKinds == 2)
        rd.warn("\"gemSpawnChance\" spawns only " + std::to_string(spawnKinds) +
                (spawnKinds == 1 ? " kind that matches (" : " kinds that match (") + spawning +
                "): with fewer than three the board never comes to rest");
    // An empty board has had its own warning above. The size check on the lists keeps the index
    // below within tiles.
    if (positions > 0) {
        bool anyPlayable = false;
        for (long i = 0; i < positions && !anyPlayable; ++i)
            anyPlayable =
                CandyGridData::SharedGridData()->GetGridByKey(next.tiles[static_cast<size_t>(i)]).isBarrier ==
                "N";
        if (!anyPlayable) rd.warn("no cell of the board holds a piece: every tile is a wall or void");
    }

    next.actionChances.clear();
    const Value* actions = rd.member(&doc, "ActionChance");
    // Chances are percentages, hence the cap of 100: 150 is taken as 100 with a warning, while
    // negative numbers are kept as read.
    for (const ObjAction* row :
         CandyTableRows::firstOfEachKey(ActionData::SharedActionData()->GetActionData())) {
        const ObjAction& kind = *row;
        const Value* v = rd.member(actions, kind.key.c_str());
        if (v)
            next.actionChances.push_back(
                {kind.key, rd.integerValue(*v, "ActionChance." + kind.key, INT_MIN, 100)});
    }

    // Star scores alone have a floor of 0, so -5 becomes 0 with a warning. Their order is not
    // checked: the second may be lower than the first.
    next.masteryScores[0] = rd.integer(&doc, "levelMasteryScore1", 0, kMaxScore);
    next.masteryScores[1] = rd.integer(&doc, "levelMasteryScore2", 0, kMaxScore);
    next.masteryScores[2] = rd.integer(&doc, "levelMasteryScore3", 0, kMaxScore);

    *this = next;
    return true;
}
