/*
 * Checks the game's tables, sounds, skeletons and level files, and gathers what is wrong as a list
 * of problems instead of stopping at the first. The tables are loaded into their shared singletons
 * first; their keys are then copied into sets against which codes in levels and cross references
 * between tables are looked up. A level passes from raw text through JSON and shape checks into
 * the shared level model, and the later checks read both the JSON and that model. Loading the
 * tables must come before a level is judged, since the key sets are taken from what is loaded.
 */
#include "LintChecks.h"

#include <dirent.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ContentLint.h"
#include "RuleLint.h"
#include "board/CandyMapLayer.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "data/HCSVFile.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace {

using rapidjson::Value;

// The largest board the game builds.
constexpr int kMaxPositions = CandyMapLayer::kMaxPositions;
constexpr int kMaxColumns = CandyMapLayer::kMaxCols;

// Collects findings in the order they are made. The check functions take it by reference and
// return nothing, so a check that gives up early still leaves its earlier findings here.
struct Report {
    std::vector<LintProblem> problems;
    // Messages name a board position as "row R, column C"; it is kept apart so that an editor can
    // point at the cell.
    void say(const std::string& file, const std::string& what) {
        // Static, so the pattern is compiled once rather than for each message. The wording is a
        // contract with the messages built below: "tile "x" at row 2, column 5" yields row 2 and
        // column 5, while "row 2 has 8 codes" does not match and keeps -1, -1. Rewording a message
        // that names a cell would lose its position without any error.
        static const std::regex cell("row (\\d+), column (\\d+)");
        LintProblem p{file, what, -1, -1};
        std::smatch m;
        if (std::regex_search(what, m, cell)) {
            p.row = std::atoi(m[1].str().c_str());
            p.col = std::atoi(m[2].str().c_str());
        }
        problems.push_back(std::move(p));
    }
};

// The keys known to each loaded table, kept as sets because a board looks up a code for every
// position. They are a copy taken by loadedTables(), so a later reload of the tables does not show
// up here.
struct Tables {
    std::set<std::string> pieces, cells, overlays, actions;
};

std::string q(const std::string& s) {
    return "\"" + s + "\"";
}

const char* const kRefused = "refused: outside the content folder";

// Why a file the game reads cannot be used: refused (it leaves the content folder by name or
// through a link), or `missing` (the caller's words).
std::string unreadable(const std::string& file, const std::string& missing) {
    return engine::FileUtils::getInstance()->isRefused(file) ? kRefused : missing;
}

// Gives null for a null parent, a parent that is not an object, or a name that is absent, so
// lookups can be chained and tested once at the end. The IsObject() test has to precede
// FindMember(), which RapidJSON allows on objects only. The pointer refers into the document and
// is valid only while that document lives unchanged.
const Value* member(const Value* obj, const char* name) {
    if (!obj || !obj->IsObject()) return nullptr;
    auto it = obj->FindMember(name);
    return it == obj->MemberEnd() ? nullptr : &it->value;
}

// The header row of a table must exist and every data row needs a key.
void checkTableFile(Report& r, const std::string& file, int minColumns) {
    bool ok = false;
    // Read once just for the ok flag, so that a file that cannot be read gets its own message
    // instead of being reported as one without rows. The text itself is not used; the CSV reader
    // opens the file by name.
    std::string text = engine::FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        r.say(file, unreadable(file, "missing or unreadable"));
        return;
    }
    HCSVFile csv;
    csv.openFile(file.c_str());
    if (csv.getRows() < 2) {
        r.say(file, "holds no rows after its header");
        return;
    }
    if (csv.getCols() < minColumns)
        r.say(file, "its widest line has " + std::to_string(csv.getCols()) + " columns, " +
                        std::to_string(minColumns) + " are read");
    std::set<std::string> seen;
    // Row 0 is the header, so data starts at 1. Messages count from one with the header included:
    // index 1 is reported as row 2, as a spreadsheet numbers it.
    for (int row = 1; row < csv.getRows(); ++row) {
        std::string key = csv.getData(row, 0);
        std::string where = "line of row " + std::to_string(row + 1);
        if (key.empty()) r.say(file, where + ": empty key");
        if (!key.empty() && key.back() == '\r') r.say(file, where + ": key ends in a carriage return");
        // insert() returns false in its second part when the key is already there. Empty keys go
        // into the set too, so a second line with an empty key gets both the empty-key and the
        // duplicate message.
        if (!seen.insert(key).second)
            r.say(file, where + ": key " + q(key) + " occurs twice; lookups only see the first");
    }
}

// Looks first at the files themselves, then at the rows the singletons hold. The second half
// therefore depends on the tables having been loaded, and compares names between rows through the
// key sets in t.
void checkTables(Report& r, const Tables& t) {
    checkTableFile(r, "FileCSV/CandyGameObj.csv", 23);
    checkTableFile(r, "FileCSV/CandyGrid.csv", 12);
    checkTableFile(r, "FileCSV/CandySubjoin.csv", 14);
    checkTableFile(r, "FileCSV/CandyAction.csv", 4);
    checkTableFile(r, "FileCSV/Candyconfig.csv", 3);

    const std::string objFile = "FileCSV/CandyGameObj.csv";
    for (const OBJ& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        // "N" passes without a lookup, and compoundTurnsInto lets "B" pass as well. Other values
        // have to be the key of a row in the piece table.
        if (o.turnsInto != "N" && !t.pieces.count(o.turnsInto))
            r.say(objFile, q(o.key) + ": turnsInto " + q(o.turnsInto) + " names no piece kind");
        if (o.compoundTurnsInto != "N" && o.compoundTurnsInto != "B" && !t.pieces.count(o.compoundTurnsInto))
            r.say(objFile,
                  q(o.key) + ": compoundTurnsInto " + q(o.compoundTurnsInto) + " names no piece kind");
        // The row keyed "Z" is exempt from needing a skeleton; checkSkeletons() skips the same
        // row, so the two exemptions have to stay in step.
        if (o.key != "Z" && (o.armatureFile.empty() || o.armatureFile == "N"))
            r.say(objFile, q(o.key) + ": no armatureFile");
        if (o.key != "Z" && o.armatureName.empty()) r.say(objFile, q(o.key) + ": no armatureName");
    }
    const std::string gridFile = "FileCSV/CandyGrid.csv";
    for (const Grid& g : CandyGridData::SharedGridData()->GetGridData()) {
        // A cell that can be hit needs both something to play and something to become. For a cell
        // that is not hit, "N" or an empty turnsInto is accepted.
        if (g.canBeHit == "Y") {
            if (g.armatureFile == "N" || g.armatureFile.empty())
                r.say(gridFile, q(g.key) + ": can be hit but has no skeleton (armatureFile)");
            if (g.turnsInto == "N" || g.turnsInto.empty())
                r.say(gridFile, q(g.key) + ": can be hit but has no turnsInto kind");
        }
        // "N" and empty are left out here because the test above already reports them where they
        // matter; a hittable cell with turnsInto "N" thus gets one message, not two.
        if (g.turnsInto != "N" && !g.turnsInto.empty() && !t.cells.count(g.turnsInto))
            r.say(gridFile, q(g.key) + ": turnsInto " + q(g.turnsInto) + " names no cell kind");
        if (g.armatureFile != "N" && g.armatureName.empty())
            r.say(gridFile, q(g.key) + ": skeleton file but no armatureName");
        if (g.hitBy != "ALL" && !t.pieces.count(g.hitBy))
            r.say(gridFile, q(g.key) + ": hitBy " + q(g.hitBy) + " is neither \"ALL\" nor a piece kind");
    }
    const std::string subFile = "FileCSV/CandySubjoin.csv";
    for (const Subjoin& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData()) {
        // checkLevelText() skips "@" in the subjoin grid before looking it up, so a row with this
        // key could not be told apart from an empty position.
        if (s.key == "@") r.say(subFile, "\"@\" is not an overlay key: level files use it for no overlay");
        if (s.turnsInto != "N" && !t.overlays.count(s.turnsInto))
            r.say(subFile, q(s.key) + ": turnsInto " + q(s.turnsInto) + " names no overlay kind");
        if (s.armatureFile == "N" || s.armatureName.empty())
            r.say(subFile, q(s.key) + ": an overlay needs a skeleton");
    }
    const std::string actFile = "FileCSV/CandyAction.csv";
    // The same four keys are used by the effects list in checkSkeletons(), which passes over a
    // missing row silently because it is reported here. A key added there belongs here too.
    for (const char* key : {"B", "T", "LIUXING", "CaiqiuBoom"})
        if (!t.actions.count(key)) r.say(actFile, std::string("no row keyed ") + q(key));
}

// Rows of one grid: count, width of each, and that every code is a string.
void checkGridShape(Report& r, const std::string& file, const Value* board, const char* name, int cols,
                    int rows) {
    const Value* grid = member(board, name);
    if (!grid) {
        r.say(file, std::string("board has no ") + q(name));
        return;
    }
    if (!grid->IsArray()) {
        r.say(file, std::string("board ") + q(name) + " is not an array of rows");
        return;
    }
    // A wrong row count does not end the check: the rows that are present are still examined, so
    // that one run shows the width and type problems as well.
    if (static_cast<int>(grid->Size()) != rows)
        r.say(file,
              q(name) + " has " + std::to_string(grid->Size()) + " rows, height is " + std::to_string(rows));
    int i = 0;
    for (const Value& row : grid->GetArray()) {
        // The index is advanced while the message prefix is built, before the continue below, so a
        // row that is not an array still counts and later rows keep their right numbers. Rows are
        // counted from 0, as in the cell messages.
        std::string where = q(name) + " row " + std::to_string(i++);
        if (!row.IsArray()) {
            r.say(file, where + " is not an array");
            continue;
        }
        if (static_cast<int>(row.Size()) != cols)
            r.say(file,
                  where + " has " + std::to_string(row.Size()) + " codes, width is " + std::to_string(cols));
        for (const Value& code : row.GetArray())
            if (!code.IsString()) r.say(file, where + " holds a code that is not a string");
    }
}

// Accepts null, so the result of member() can be passed straight in and an absent member counts as
// not an integer.
bool isInt(const Value* v) {
    return v && v->IsInt();
}

// Runs from the general to the particular and returns as soon as later steps would have nothing
// sound to work on: unparsable text, a root that is no object, no usable size, or a level the
// model refuses. Past those points findings accumulate. The model filled here is the shared
// CandyLevelData instance, so whatever level it held before is replaced.
void checkLevelText(Report& r, const Tables& t, const std::string& file, const std::string& text) {
    rapidjson::Document doc;
    std::string fault;
    if (!engine::json::parse(doc, text, &fault)) {
        r.say(file, fault);
        return;
    }
    if (!doc.IsObject()) {
        r.say(file, "the root is not a JSON object");
        return;
    }

    // These pointers lead into doc, which has to stay alive and unmodified until the end of the
    // function. With no board at all, visible becomes null as well, so the level gets the "no
    // board" message and the visibleSize message before the return.
    const Value* board = member(&doc, "board");
    const Value* visible = member(board, "visibleSize");
    if (!board) r.say(file, "no \"board\"");
    if (!isInt(member(visible, "width")) || !isInt(member(visible, "height"))) {
        r.say(file, "board \"visibleSize\" needs integers \"width\" and \"height\"");
        return;
    }
    const int cols = member(visible, "width")->GetInt();
    const int rows = member(visible, "height")->GetInt();
    // Has to return rather than only report: cols is a divisor further down, where an index is
    // turned into a row and a column. A board that is too large is merely reported, and the checks
    // go on.
    if (cols < 1 || rows < 1) {
        r.say(file, "the board is " + std::to_string(cols) + " x " + std::to_string(rows));
        return;
    }
    if (cols > kMaxColumns)
        r.say(file,
              "the board has " + std::to_string(cols) + " columns, at most " + std::to_string(kMaxColumns));
    // Widened before multiplying, since the sizes come unchecked from the file: 100000 x 100000 is
    // 10000000000, beyond a 32-bit int, and the product has to be right for the comparison to mean
    // anything.
    if (static_cast<long long>(cols) * rows > kMaxPositions)
        r.say(file, "the board has " + std::to_string(static_cast<long long>(cols) * rows) +
                        " positions, at most " + std::to_string(kMaxPositions));
    // Done on the JSON before the model loads it, so that a level the loader refuses still gets
    // messages naming the row that has the wrong shape.
    for (const char* name : {"tiles", "pieces", "subjoin"}) checkGridShape(r, file, board, name, cols, rows);

    std::vector<std::string> warnings;
    std::string error;
    CandyLevelData* model = CandyLevelData::getInstance();
    // From here on the checks read tiles, pieces, subjoins and targets from the model, so a
    // refused level ends here instead of being judged by a model that was not filled from it.
    if (!model->loadText(text, &error, &warnings)) {
        r.say(file, "the game refuses it: " + error);
        return;
    }
    for (const std::string& w : warnings) r.say(file, w);

    // The model's grids are flat and stored row by row, so i / cols is the row and i % cols the
    // column. With 9 columns, index 20 is row 2, column 2.
    const int n = cols * rows;
    // Starts out false, and an unknown tile leaves it so. A known piece standing on an unknown
    // tile is therefore reported too, besides the tile itself.
    std::vector<bool> playable(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const std::string& code = model->tiles[static_cast<size_t>(i)];
        std::string at = " at row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols);
        if (!t.cells.count(code)) {
            r.say(file, "tile " + q(code) + at + " names no cell kind");
            continue;
        }
        playable[static_cast<size_t>(i)] =
            CandyGridData::SharedGridData()->GetGridByKey(code).isBarrier == "N";
    }
    bool usesRandom = false;
    for (int i = 0; i < n; ++i) {
        const std::string& code = model->pieces[static_cast<size_t>(i)];
        std::string at = " at row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols);
        if (code == "@") {
            // A random piece counts only on a cell that can hold one. A level whose "@" codes all
            // lie on barrier cells needs no spawn weights, and the weight check below stays quiet.
            usesRandom = usesRandom || playable[static_cast<size_t>(i)];
            continue;
        }
        if (code == " " || code == "Z") continue;
        std::string kind = code;
        // A piece may carry an action after "#". "A#B" has the hash at 1, three characters in all
        // and ends in B, so it passes and kind becomes "A". "AB#T" has the hash at 2 and is
        // reported; its kind "AB" is still looked up, so an unknown kind gives a second message.
        size_t hash = code.find('#');
        if (hash != std::string::npos) {
            kind = code.substr(0, hash);
            if (hash != 1 || code.size() != 3 || (code[2] != 'B' && code[2] != 'T'))
                r.say(file, "piece " + q(code) + at +
                                ": an action is written as one-character kind, \"#\", B or T");
        }
        if (!t.pieces.count(kind))
            r.say(file, "piece " + q(code) + at + " names no piece kind");
        else if (!playable[static_cast<size_t>(i)])
            r.say(file, "piece " + q(code) + at + " stands on a cell that holds no piece");
    }
    for (int i = 0; i < n; ++i) {
        const std::string& code = model->subjoins[static_cast<size_t>(i)];
        if (code != "@" && !t.overlays.count(code))
            r.say(file, "overlay " + q(code) + " at row " + std::to_string(i / cols) + ", column " +
                            std::to_string(i % cols) + " names no overlay kind");
    }

    const Value* spawn = member(&doc, "gemSpawnChance");
    // Sums only positive weights of known kinds. With 30 for a known kind and 70 for a misspelt
    // one the total is 30; if the misspelt one is alone, the total is 0 and a board with random
    // pieces is reported for that as well.
    long long totalWeight = 0;
    if (spawn && spawn->IsObject()) {
        for (const auto& m : spawn->GetObject()) {
            std::string key = m.name.GetString();
            if (!t.pieces.count(key))
                r.say(file, "gemSpawnChance " + q(key) + " names no piece kind");
            else if (m.value.IsInt() && m.value.GetInt() > 0)
                totalWeight += m.value.GetInt();
        }
    }
    if (usesRandom && totalWeight <= 0)
        r.say(file, "random pieces (\"@\") but no positive gemSpawnChance weight");
    const Value* actions = member(&doc, "ActionChance");
    if (actions && actions->IsObject()) {
        for (const auto& m : actions->GetObject()) {
            std::string key = m.name.GetString();
            if (!t.actions.count(key))
                r.say(file, "ActionChance " + q(key) + " names no action");
            else if (m.value.IsInt() && (m.value.GetInt() < 0 || m.value.GetInt() > 100))
                r.say(file, "ActionChance " + q(key) + " is not a percentage");
        }
    }

    const Value* objective = member(&doc, "Objective");
    if (!objective) r.say(file, "no \"Objective\"");
    if (model->levelType != LEVEL_MOVES && model->levelType != LEVEL_TIME)
        r.say(file,
              "\"levelTpye\" is " + std::to_string(model->levelType) + ", 1 (moves) or 2 (time) expected");
    if (model->levelCondition <= 0) r.say(file, "\"levelCondition\" must be positive");
    // The raw JSON is read next to the model's target list because the two can differ: a target
    // the file names may be absent from the loaded list, and only the comparison shows that.
    const Value* target = member(objective, "target");
    if (model->targetType == TARGET_SCORE) {
        if (model->scoreTarget <= 0) r.say(file, "the score \"target\" must be positive");
    } else if (model->targetType == TARGET_PIECES || model->targetType == TARGET_CELLS) {
        const bool pieces = model->targetType == TARGET_PIECES;
        const std::set<std::string>& kinds = pieces ? t.pieces : t.cells;
        // An empty object is treated like a missing one, since the loop below would find nothing
        // to report in it.
        if (!target || !target->IsObject() || target->MemberCount() == 0) {
            r.say(file, "the \"target\" must name the kinds to " + std::string(pieces ? "collect" : "clear"));
        } else {
            const std::vector<targetNum>& entries = pieces ? model->pieceTargets : model->cellTargets;
            for (const auto& m : target->GetObject()) {
                std::string key = m.name.GetString();
                if (!kinds.count(key)) {
                    r.say(file, "target " + q(key) + " names no " + (pieces ? "piece" : "cell") + " kind");
                    continue;
                }
                // Looks for the key among the targets the model kept. A value below -1 is reported
                // first as negative; otherwise a missing entry is explained by its value: -1
                // stands for a count taken from the board, which found none, and the remaining
                // case is reported as asking for 0.
                bool kept = std::any_of(entries.begin(), entries.end(),
                                        [&](const targetNum& e) { return e.key == key; });
                if (m.value.IsInt() && m.value.GetInt() < -1)
                    r.say(file, "target " + q(key) + " is negative");
                else if (!kept)
                    r.say(file, "target " + q(key) +
                                    (m.value.IsInt() && m.value.GetInt() == -1
                                         ? " counts -1 but no code on the board begins with it"
                                         : " asks for 0 and is dropped"));
            }
        }
    } else {
        r.say(file, "\"targetType\" is " + std::to_string(model->targetType) + ", 1 to 3 expected");
    }

    // Needs the model filled above, so it has to stay after loadText(). The findings come back as
    // pairs and go through say() like the others, which picks out a cell position where the
    // wording has one.
    for (const auto& p : lintLevelRules(file, *model)) r.say(p.first, p.second);

    const int* s = model->masteryScores;
    // Strictly increasing: 1000, 2000, 3000 passes, while 1000, 1000, 3000 is reported because the
    // second is not above the first.
    if (s[0] <= 0 || s[1] <= s[0] || s[2] <= s[1])
        r.say(file, "star scores " + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ", " +
                        std::to_string(s[2]) + " must be positive and increasing");
}

// Reading is kept apart from judging so that lintLevelText() can run the same checks on text that
// is held in memory.
void checkLevel(Report& r, const Tables& t, const std::string& file) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        r.say(file, unreadable(file, "cannot be read"));
        return;
    }
    checkLevelText(r, t, file, text);
}

// A skeleton the tables name: its description file loads, declares the armature, and the
// armature has the movements (and the removal event) the game plays on it.
void checkSkeleton(Report& r, const std::string& table, const std::string& kind, const std::string& file,
                   const std::string& armature, const std::vector<std::string>& movements,
                   const char* removeEvent = nullptr) {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    // Several rows may name the same skeleton file, so it is loaded only if it is not there yet.
    if (!armatures->isFileLoaded(file) && !armatures->addArmatureFileInfo(file)) {
        r.say(table, q(kind) + ": armatureFile " + file + " " + unreadable(file, "cannot be loaded"));
        return;
    }
    // The lookup goes by armature name alone, across all the files loaded so far. An armature
    // declared in a file that an earlier row loaded is therefore found, even when this row's own
    // file lacks it.
    const engine::ArmatureData* data = armatures->getArmatureData(armature);
    if (!data) {
        r.say(table, q(kind) + ": no loaded file declares the armature " + q(armature));
        return;
    }
    for (const std::string& m : movements) {
        const engine::MovementData* movement = data->findMovement(m);
        if (!movement) {
            r.say(table, q(kind) + ": armature " + q(armature) + " has no movement " + q(m));
            continue;
        }
        // Only movements ending in "_Remove" need the event; "_Removing" ends differently and is
        // not tested. The size test comes first because m.size() - 7 is unsigned and would wrap
        // for a shorter name. Callers that pass no event skip this altogether.
        if (removeEvent && m.size() > 7 && m.compare(m.size() - 7, 7, "_Remove") == 0) {
            bool found = std::any_of(movement->events.begin(), movement->events.end(),
                                     [&](const engine::FrameEventData& e) { return e.name == removeEvent; });
            if (!found)
                r.say(table, q(kind) + ": movement " + q(m) + " has no frame event " + q(removeEvent));
        }
    }
}

// Builds the movement names from each row's animName plus fixed suffixes and has checkSkeleton()
// look for them. Rows without a usable skeleton are passed over, as there is nothing to load. Only
// pieces are checked for the "RemoveEnd" event.
void checkSkeletons(Report& r) {
    for (const OBJ& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        if (o.key == "Z" || o.armatureFile.empty() || o.armatureFile == "N" || o.armatureName.empty())
            continue;
        std::vector<std::string> moves;
        for (const char* suffix : {"_Static", "_SelectMe", "_UnSelectMe", "_MoveDown", "_MoveEnd", "_Remove"})
            moves.push_back(o.animName + suffix);
        if (o.key == "N") moves.push_back(o.animName + "_Removing");
        checkSkeleton(r, "FileCSV/CandyGameObj.csv", o.key, o.armatureFile, o.armatureName, moves,
                      "RemoveEnd");
    }
    for (const Grid& g : CandyGridData::SharedGridData()->GetGridData()) {
        if (g.armatureFile == "N" || g.armatureFile.empty() || g.armatureName.empty()) continue;
        std::vector<std::string> moves{g.animName + "_Static"};
        // A cell that cannot be hit is not expected to have a removal movement; its static one is
        // enough.
        if (g.canBeHit == "Y") moves.push_back(g.animName + "_Remove");
        checkSkeleton(r, "FileCSV/CandyGrid.csv", g.key, g.armatureFile, g.armatureName, moves);
    }
    for (const Subjoin& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData()) {
        if (s.armatureFile == "N" || s.armatureFile.empty() || s.armatureName.empty()) continue;
        checkSkeleton(r, "FileCSV/CandySubjoin.csv", s.key, s.armatureFile, s.armatureName,
                      {s.animName + "_Static", s.animName + "_Remove"});
    }
    // The movement names of these effects are fixed here and not derived from a table column, so
    // renaming one in the skeleton file means changing it here too.
    struct Effect {
        const char* key;
        std::vector<std::string> movements;
    } effects[] = {{"B", {"fx_zhadan_Static"}},
                   {"T", {"fx_jiashi_Static"}},
                   {"LIUXING", {"fx_liuxing_01", "fx_liuxing_02", "fx_liuxing_remove"}},
                   {"CaiqiuBoom", {"caiqiu_boom"}}};
    for (const Effect& e : effects) {
        ObjAction a = ActionData::SharedActionData()->GetObjActionByKey(e.key);
        // Comparing the returned key with the one asked for tells a real row from whatever the
        // lookup gives when there is none.
        if (a.key != e.key || a.armatureFile == "N" || a.armatureFile.empty()) continue;
        checkSkeleton(r, "FileCSV/CandyAction.csv", a.key, a.armatureFile, a.armatureName, e.movements);
    }
}

// The sound table: every key the game plays by name and every sound the tables name must be
// there, and every file it names must exist.
void checkSounds(Report& r) {
    const std::string file = "FileJSON/audio.json";
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        r.say(file, unreadable(file, "missing") + ": every sound stays silent");
        return;
    }
    rapidjson::Document doc;
    std::string fault;
    if (!engine::json::parse(doc, text, &fault)) {
        r.say(file, fault + ": every sound stays silent");
        return;
    }
    const Value* urls = member(&doc, "soundUrl");
    if (!urls || !urls->IsArray()) {
        r.say(file, "needs an object with a \"soundUrl\" array");
        return;
    }
    std::set<std::string> keys;
    for (const Value& entry : urls->GetArray()) {
        // The entry must be known to be an object with at least one member before MemberBegin() is
        // read, as an empty object has no first member.
        if (!entry.IsObject() || entry.MemberCount() == 0 || !entry.MemberBegin()->value.IsString()) {
            r.say(file, "a \"soundUrl\" entry is not {\"key\": \"file\"}");
            continue;
        }
        std::string key = entry.MemberBegin()->name.GetString();
        std::string path = entry.MemberBegin()->value.GetString();
        // The key is recorded before its file is checked, so a sound whose file is missing is
        // reported once for the file and not again as a missing key below.
        if (!keys.insert(key).second) r.say(file, q(key) + " occurs twice; only the first counts");
        if (entry.MemberCount() > 1)
            r.say(file, "the entry of " + q(key) + " has more than one member; only the first counts");
        if (!engine::FileUtils::getInstance()->isFileExist(path))
            r.say(file, q(key) + " plays " + path + ", which is " + unreadable(path, "missing"));
    }
    // Keys requested by name rather than through a table column. They cannot be collected from the
    // data, so a sound newly played by name has to be added to this list to be checked.
    static const char* const kPlayed[] = {"bgm1",        "bgm2",        "btnClick",       "goldDeduction",
                                          "addTime",     "timeWarning", "showTarget",     "showTargetClose",
                                          "collect",     "complete",    "targetComplete", "shock",
                                          "starLighten", "win",         "lose",           "popStar",
                                          "ui_winstar1", "ui_winstar2", "ui_winstar3",    "ui_open_chest",
                                          "prop1",       "prop2",       "prop3",          "prop4",
                                          "elimate",     "tips",        "error",          "drop1",
                                          "xiediao",     "caiqiu",      "skillH",         "skillV",
                                          "skillHV",     "skillX",      "hecheng",        "skillBomb"};
    for (const char* key : kPlayed)
        if (!keys.count(key)) r.say(file, std::string("no sound for ") + q(key) + ", which the game plays");
    // An empty sound name passes. The problem is filed under the table that names the sound, not
    // under the sound file, because that row is where the unknown key stands.
    auto need = [&](const std::string& table, const std::string& kind, const std::string& key) {
        if (!key.empty() && !keys.count(key))
            r.say(table, q(kind) + ": sound " + q(key) + " is not in " + file);
    };
    for (const OBJ& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        need("FileCSV/CandyGameObj.csv", o.key, o.removeSound);
        // For a piece with neighbourHit "2" the animName is also looked up as a sound key, in
        // addition to its removeSound.
        if (o.neighbourHit == "2") need("FileCSV/CandyGameObj.csv", o.key, o.animName);
    }
    for (const Grid& g : CandyGridData::SharedGridData()->GetGridData())
        if (g.canBeHit == "Y") need("FileCSV/CandyGrid.csv", g.key, g.removeSound);
    for (const Subjoin& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        need("FileCSV/CandySubjoin.csv", s.key, s.removeSound);
}

// Returns the level files relative to root, in numeric order. A missing folder and a folder
// without level files are both reported and give an empty list, so the caller's loop simply does
// nothing.
std::vector<std::string> levelFiles(const std::string& root, Report& r) {
    std::vector<std::pair<long, std::string>> found;
    DIR* dir = opendir((root + "/gameLevel").c_str());
    if (!dir) {
        r.say("gameLevel/", "no level folder under " + root);
        return {};
    }
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // The size test keeps the subtraction from wrapping on short names and also drops a file
        // called just ".json". Directory entries such as "." and ".." fall out here too.
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
        const int number = CandyLevelData::levelOfFileName(name);
        if (!number)
            r.say("gameLevel/" + name, "not a level number: the game only opens gameLevel/<number>.json");
        // A misnamed file is kept under -1, so its content is still checked and it sorts ahead of
        // the numbered ones. Sorting by number puts 2 before 10, where sorting by name would put
        // "10.json" first; readdir() itself promises no order.
        found.emplace_back(number ? number : -1, "gameLevel/" + name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto& f : found) files.push_back(f.second);
    if (files.empty()) r.say("gameLevel/", "holds no level files");
    return files;
}

// Gives empty sets for tables that have not been loaded, and then each code looked up would be
// reported as unknown. lintLoadTables() has to come first.
Tables loadedTables() {
    Tables t;
    for (const OBJ& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) t.pieces.insert(o.key);
    for (const Grid& g : CandyGridData::SharedGridData()->GetGridData()) t.cells.insert(g.key);
    for (const Subjoin& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        t.overlays.insert(s.key);
    for (const ObjAction& a : ActionData::SharedActionData()->GetActionData()) t.actions.insert(a.key);
    return t;
}

}  // namespace

// The root is set before anything is loaded because the file names used here are relative to it.
// It changes the shared FileUtils and the shared tables, so the effect outlasts the call.
void lintLoadTables(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

// Tables are loaded before their keys are copied, and the copy then serves all the levels. Checks
// of single files come first; the level count and the tutorials, which tie files together, come
// last.
LintResult lintContent(const std::string& root) {
    lintLoadTables(root);
    Tables t = loadedTables();
    Report r;
    checkTables(r, t);
    checkSounds(r);
    checkSkeletons(r);
    std::vector<std::string> files = levelFiles(root, r);
    for (const std::string& f : files) checkLevel(r, t, f);
    std::vector<long> numbers;
    // Files without a valid number are left out of the count check, though they are included in
    // the number of files returned.
    for (const std::string& f : files)
        if (const int n = CandyLevelData::levelOfFileName(f)) numbers.push_back(n);
    for (const auto& p : lintLevelCount(numbers)) r.say(p.first, p.second);
    for (const auto& p : lintTutorials()) r.say(p.first, p.second);
    return {std::move(r.problems), files.size()};
}

// Loads the tables as well, since the sounds named by pieces, cells and overlays are part of the
// check.
std::vector<LintProblem> lintSounds(const std::string& root) {
    lintLoadTables(root);
    Report r;
    checkSounds(r);
    // The move is spelled out because a member of a local object is not moved from on return by
    // itself; without it the list would be copied.
    return std::move(r.problems);
}

// Judges text that need not be saved; file serves as the name in the messages. It does not load
// the tables, so lintLoadTables() must have run before, and it replaces the level held by the
// shared CandyLevelData.
std::vector<LintProblem> lintLevelText(const std::string& file, const std::string& text) {
    Report r;
    checkLevelText(r, loadedTables(), file, text);
    return std::move(r.problems);
}
