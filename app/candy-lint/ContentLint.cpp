/*
 * Checks whether the levels that max_level offers exist, and whether the tutorial scripts fit the
 * boards they are shown on. Problems are collected as pairs of file and message; a fault in one
 * entry or step is noted and the next one is still checked. lintTutorials goes from the list of
 * level numbers to each level's script and hands its steps to lintTapStep or lintBoardStep, with
 * the board that level builds and the known text keys. It loads levels into the shared
 * CandyLevelData instance, which afterwards holds the last one loaded.
 */
#include "ContentLint.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "data/CandyBoardRules.h"
#include "data/CandyConfigData.h"
#include "data/CandyLevelData.h"
#include "data/HCSVFile.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/FileUtils.h"

namespace {

using rapidjson::Value;

const char* const kNameTable = "FileCSV/CandyTutorial.csv";

// Null for a missing member and also for an `obj` that is null or no object, so lookups can be
// chained without tests between. The pointer leads into the document and is valid as long as that
// is unchanged.
const Value* member(const Value* obj, const char* name) {
    if (!obj || !obj->IsObject()) return nullptr;
    auto it = obj->FindMember(name);
    return it == obj->MemberEnd() ? nullptr : &it->value;
}

std::string q(const std::string& s) {
    return "\"" + s + "\"";
}

bool readJson(const std::string& file, rapidjson::Document& doc, std::string& fault) {
    bool ok = false;
    const std::string text = engine::FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        fault = engine::FileUtils::getInstance()->isRefused(file) ? "refused: outside the content folder"
                                                                  : "missing or unreadable";
        return false;
    }
    return engine::json::parse(doc, text, &fault);
}

// The first column of the table, without row 0. When there is no table the set is empty, and each
// text key a script names is then reported as unknown.
std::set<std::string> nameKeys() {
    std::set<std::string> keys;
    if (!engine::FileUtils::getInstance()->isFileExist(kNameTable)) return keys;
    HCSVFile csv;
    csv.openFile(kNameTable);
    for (int r = 1; r < csv.getRows(); ++r) keys.insert(csv.getData(r, 0));
    return keys;
}

// What the steps of one level are checked against. While `known` is false, rows and cols are 0 and
// `rules` is null, and the checks that need a size or a swap are skipped.
struct Board {
    bool known = false;
    int rows = 0, cols = 0;
    std::shared_ptr<const CandyBoardRules> rules;  // the level as the game builds it, when known
};

// Turns a cell index, row * cols + column, back into words: with 9 columns, 21 is row 2, column 3.
// Both count from 0, and `cols` must not be 0.
std::string at(int i, int cols) {
    return "row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols);
}

void lintTapStep(LintProblems& out, const std::string& file, const std::string& where, const Value& tap,
                 const Board& board, const std::set<std::string>& names) {
    // The one fault that ends the check early, since nothing can be looked up in it; the others
    // are reported side by side.
    if (!tap.IsObject()) {
        out.emplace_back(file, where + ": \"tapLayer\" is not an object");
        return;
    }
    const Value* texts = member(&tap, "tutorialText");
    if (!texts || !texts->IsArray() || texts->Empty()) {
        out.emplace_back(file, where + ": \"tutorialText\" must list at least one page");
    } else {
        for (const Value& t : texts->GetArray()) {
            if (!t.IsString())
                out.emplace_back(file, where + ": a \"tutorialText\" page is not a name key");
            else if (!names.count(t.GetString()))
                out.emplace_back(
                    file, where + ": text " + q(t.GetString()) + " is not in " + std::string(kNameTable));
        }
    }
    for (const char* part : {"panelPos", "panelSize"})
        if (!member(&tap, part) || !member(&tap, part)->IsObject())
            out.emplace_back(file, where + ": no " + q(part) + " object");
    const Value* areas = member(&tap, "tutorialAreaType");
    // A missing or non-string list reads as empty and is no problem. Names must match exactly:
    // "Move, Grid" yields " Grid" with its space, which is reported and does not count as Grid
    // below.
    std::stringstream list(areas && areas->IsString() ? areas->GetString() : "");
    std::string name;
    static const std::set<std::string> known = {"Move", "Time", "Target", "Bomb", "Clock", "Grid"};
    bool grid = false;
    while (std::getline(list, name, ',')) {
        if (!known.count(name))
            out.emplace_back(
                file, where + ": area " + q(name) + " is none of Move, Time, Target, Bomb, Clock, Grid");
        grid = grid || name == "Grid";
    }
    const Value* coord = member(&tap, "GridCoord");
    if (grid && !coord) out.emplace_back(file, where + ": area \"Grid\" without \"GridCoord\"");
    if (coord) {
        if (!coord->IsArray() || coord->Size() != 2 || !(*coord)[0].IsInt() || !(*coord)[1].IsInt()) {
            out.emplace_back(file, where + ": \"GridCoord\" must be [row, column]");
        } else if (board.known) {
            // Zero-based, row first: on a 9 x 9 board [8, 8] is the last cell and [9, 0] is
            // reported.
            const int r = (*coord)[0].GetInt(), c = (*coord)[1].GetInt();
            if (r < 0 || c < 0 || r >= board.rows || c >= board.cols)
                out.emplace_back(file, where + ": \"GridCoord\" [" + std::to_string(r) + ", " +
                                           std::to_string(c) + "] is off the " + std::to_string(board.rows) +
                                           " x " + std::to_string(board.cols) + " board");
        }
    }
}

// `teaches`: the first board step of the script, whose swap is made on the board as built (a
// later one's board holds the random pieces the earlier cascades brought).
void lintBoardStep(LintProblems& out, const std::string& file, const std::string& where, const Value& step,
                   const Board& board, const std::set<std::string>& names, bool teaches) {
    // Not null here: lintTutorials comes this way only for a step that has the member.
    const Value* gems = member(&step, "disabledGemsArray");
    if (!gems->IsArray()) {
        out.emplace_back(file, where + ": \"disabledGemsArray\" is not an array of strings");
        return;
    }
    // Counts each "1" in the rows, also those off the board, while `ones` and `shown` take only
    // cells on a known board; `shown` holds the "0" cells as well.
    int swaps = 0;
    std::vector<int> ones;
    std::set<int> shown;
    if (board.known && static_cast<int>(gems->Size()) != board.rows)
        out.emplace_back(file, where + ": \"disabledGemsArray\" has " + std::to_string(gems->Size()) +
                                   " rows, the board " + std::to_string(board.rows) +
                                   ": its rows no longer stand for the board's");
    for (rapidjson::SizeType r = 0; r < gems->Size(); ++r) {
        const Value& row = (*gems)[r];
        if (!row.IsString()) {
            out.emplace_back(file,
                             where + ": \"disabledGemsArray\" row " + std::to_string(r) + " is not a string");
            // The row keeps its number, so the rows after it are still compared with their own
            // board rows.
            continue;
        }
        const std::string line(row.GetString(), row.GetStringLength());
        if (board.known && static_cast<int>(line.size()) != board.cols)
            out.emplace_back(file, where + ": \"disabledGemsArray\" row " + std::to_string(r) + " has " +
                                       std::to_string(line.size()) + " characters, the board " +
                                       std::to_string(board.cols) + " columns");
        for (size_t c = 0; c < line.size(); ++c) {
            const char ch = line[c];
            if (ch != 'x' && ch != '0' && ch != '1') {
                out.emplace_back(file, where + ": \"disabledGemsArray\" row " + std::to_string(r) + " has " +
                                           q(std::string(1, ch)) + "; only x, 0 and 1 are read");
                continue;
            }
            if (ch == '1') ++swaps;
            const bool on = board.known && (int)r < board.rows && (int)c < board.cols;
            if (ch != 'x' && on) {
                shown.insert((int)c + (int)r * board.cols);
                if (ch == '1') ones.push_back((int)c + (int)r * board.cols);
            }
            if (ch != 'x' && board.known && !on)
                out.emplace_back(file, where + ": position " + q(std::string(1, ch)) + " at row " +
                                           std::to_string(r) + ", column " + std::to_string(c) +
                                           " is off the " + std::to_string(board.rows) + " x " +
                                           std::to_string(board.cols) + " board");
        }
    }
    if (swaps != 2)
        out.emplace_back(file, where + ": " + std::to_string(swaps) +
                                   " swap positions \"1\"; a board step demonstrates one swap of two");
    // The finger shows the swap between the two positions; it must stand on the board the level
    // builds, and line up what the step shows, or the player can only skip.
    if (teaches && board.rules && swaps == 2 && ones.size() == 2) {
        // Both "1" cells are on the board here: had one lain outside, `swaps` would still be 2 but
        // `ones` would hold a single index. Rows are read from the top and left to right, so
        // ones[0] is the earlier cell in that order.
        const CandyBoardRules::Swap swap = board.rules->fixedSwap(ones[0], ones[1]);
        const std::string what =
            "the taught swap of " + at(ones[0], board.cols) + " and " + at(ones[1], board.cols);
        if (!swap.stands) {
            out.emplace_back(
                file, where + ": " + what + " does not stand on the board the level builds: " + swap.why);
        } else {
            for (int i : swap.run)
                if (!shown.count(i)) {
                    out.emplace_back(file, where + ": " + what + " also lines up " + at(i, board.cols) +
                                               ", which the step keeps dark");
                    // The first dark cell stands for the run, so a step gets at most one such
                    // message.
                    break;
                }
        }
    }
    const Value* hint = member(&step, "hintOverlay");
    if (hint) {
        const Value* text = member(hint, "tutorialText");
        if (!hint->IsObject() || !text || !text->IsString())
            out.emplace_back(file, where + ": \"hintOverlay\" needs a \"tutorialText\" name key");
        else if (!names.count(text->GetString()))
            out.emplace_back(
                file, where + ": text " + q(text->GetString()) + " is not in " + std::string(kNameTable));
    }
}

}  // namespace

// `numbers` may come in any order and with repeats. At most one gap is reported, the lowest,
// because the map ends there.
LintProblems lintLevelCount(const std::vector<long>& numbers) {
    LintProblems out;
    const std::string text = CandyConfigData::SharedConfigData()->getValueByKey("max_level");
    // An empty setting means 99 and is no problem. atol gives 0 for text such as "abc", which is
    // reported and then also treated as 99.
    const long configured = text.empty() ? 99 : std::atol(text.c_str());
    if (!text.empty() && configured <= 0) {
        out.emplace_back("FileCSV/Candyconfig.csv",
                         "max_level " + q(text) + " is not a positive number; the map offers 99");
    }
    const long offered = configured > 0 ? configured : 99;
    std::set<long> have(numbers.begin(), numbers.end());
    // Walks up to the first number that is missing: levels 1, 2 and 4 with max_level 4 stop it at
    // 3, so the message says the map stops at level 2. With none missing it ends at max_level + 1
    // and nothing is reported.
    long first = 1;
    while (first <= offered && have.count(first)) ++first;
    if (first <= offered)
        out.emplace_back("FileCSV/Candyconfig.csv", "max_level is " + std::to_string(offered) +
                                                        " but gameLevel/" + std::to_string(first) +
                                                        ".json is missing; the map stops at level " +
                                                        std::to_string(first - 1));
    return out;
}

LintProblems lintTutorials() {
    LintProblems out;
    const std::string config = "FileJSON/tutorial.json";
    if (!engine::FileUtils::getInstance()->isFileExist(config)) return out;  // no tutorials at all
    rapidjson::Document doc;
    std::string fault;
    if (!readJson(config, doc, fault)) {
        out.emplace_back(config, fault + "; no level gets its tutorial");
        return out;
    }
    const Value* ids = member(&doc, "CandyTutorialLevelID");
    if (!ids || !ids->IsArray()) {
        out.emplace_back(config, "no \"CandyTutorialLevelID\" array; no level gets its tutorial");
        return out;
    }
    const std::set<std::string> names = nameKeys();
    std::set<int> seen;
    for (const Value& id : ids->GetArray()) {
        if (!id.IsInt() || id.GetInt() < 1) {
            out.emplace_back(config, "\"CandyTutorialLevelID\" holds an entry that is not a level number");
            continue;
        }
        const int level = id.GetInt();
        if (!seen.insert(level).second)
            out.emplace_back(config, "level " + std::to_string(level) + " is listed twice");
        char path[64];
        // Padded to four digits: level 7 is tutorial_0007.json, and level 12345 keeps its five.
        std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
        const std::string file = path;
        // Fresh for each level. If the level cannot be played it stays unknown, and the script is
        // still checked for what needs no board.
        Board board;
        {
            std::string why;
            if (!CandyLevelData::isPlayable(level, &why)) {
                out.emplace_back(config, "level " + std::to_string(level) + " has a tutorial but " +
                                             CandyLevelData::levelPath(level) + " cannot be played (" + why +
                                             ")");
            } else {
                // The instance is shared, so the size and the rules are taken now, before the next
                // listed level is loaded over it.
                CandyLevelData* data = CandyLevelData::getInstance();
                data->loadFile(CandyLevelData::levelPath(level), nullptr);
                board.known = true;
                board.cols = (int)data->viewSize.width;
                board.rows = (int)data->viewSize.height;
                board.rules = std::make_shared<const CandyBoardRules>(*data);
            }
        }
        rapidjson::Document script;
        if (!readJson(file, script, fault)) {
            out.emplace_back(file,
                             "listed for level " + std::to_string(level) + " in " + config + " but " + fault);
            continue;
        }
        const Value* steps = member(&script, "steps");
        if (!steps || !steps->IsArray()) {
            out.emplace_back(file, "no \"steps\" array");
            continue;
        }
        if (steps->Empty()) out.emplace_back(file, "\"steps\" is empty: the level teaches nothing");
        int boardSteps = 0;
        for (rapidjson::SizeType i = 0; i < steps->Size(); ++i) {
            const Value& step = (*steps)[i];
            // Messages count steps from 1, unlike rows and columns, which count from 0.
            const std::string where = "step " + std::to_string(i + 1);
            // Compares with the step just before only; objects are equal whatever the order of
            // their members. The repeat is skipped before it is counted, so it does not also raise
            // the message about a second board step.
            if (i > 0 && step == (*steps)[i - 1]) {
                out.emplace_back(file, where + " repeats step " + std::to_string(i) +
                                           ": the board it shows is gone once that step is played");
                continue;
            }
            // member() returns null for a step that is no object, so these lookups may come before
            // the type test.
            const Value* tap = member(&step, "tapLayer");
            const Value* gems = member(&step, "disabledGemsArray");
            if (!step.IsObject() || (!tap && !gems)) {
                out.emplace_back(
                    file,
                    where + ": neither a tap step (\"tapLayer\") nor a board step (\"disabledGemsArray\")");
                continue;
            }
            // A step with both members is a tap step; its "disabledGemsArray" is not looked at.
            if (tap)
                lintTapStep(out, file, where, *tap, board, names);
            else {
                // Equality and not >=, so a script with three board steps gets this message once.
                // Only the first has its swap tried on the board.
                if (++boardSteps == 2)
                    out.emplace_back(file, where +
                                               ": a second board step: the first one's cascade brings "
                                               "random pieces, so the swap it shows cannot be promised");
                lintBoardStep(out, file, where, step, board, names, boardSteps == 1);
            }
        }
    }
    return out;
}
