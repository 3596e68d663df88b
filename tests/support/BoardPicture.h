#pragma once
// One way to describe a board in a test or a benchmark: a level file drawn as text.
//
// Rows are strings of codes separated by spaces, as the level file has them ("A" a piece kind,
// "@" a random piece, "X" a plain cell, "I" an overlay ...); "_" stands for the one-space code.
// A piece may carry a special after a colon: "A:H", "A:V", "A:HV", "A:X", "A:BOMB", "A:BALL". The
// level file has no field for specials, so they are given to the built pieces (applySpecials).
// Cell and overlay rows left out, or shorter than the piece rows, are plain ("X" and "@").
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/CandyLevelData.h"
#include "match/CanyGameObj.h"

class CandyMapLayer;

namespace fixture {

// Ordered key/weight pairs: spawn chances, action chances, collection targets.
using Weights = std::vector<std::pair<std::string, int>>;

// The level file's "Objective" (its keys keep the file's spelling).
struct Objective {
    int levelType = LEVEL_MOVES;    // "levelTpye"
    int condition = 20;             // "levelCondition": moves or seconds
    int targetType = TARGET_SCORE;  // a score, or the counts in `targets`
    int score = 1000;               // "target" for a score
    Weights targets;                // "target" otherwise
};

struct BoardPicture {
    BoardPicture() = default;
    explicit BoardPicture(std::vector<std::string> p) : pieces(std::move(p)) {}

    BoardPicture& withCells(std::vector<std::string> rows) {
        cells = std::move(rows);
        return *this;
    }
    BoardPicture& withOverlays(std::vector<std::string> rows) {
        overlays = std::move(rows);
        return *this;
    }
    BoardPicture& withSpawn(Weights w) {
        spawn = std::move(w);
        return *this;
    }

    std::vector<std::string> pieces;
    std::vector<std::string> cells;                         // "tiles"
    std::vector<std::string> overlays;                      // "subjoin"
    Weights spawn{{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}};  // "gemSpawnChance"
    Weights actions;                                        // "ActionChance"
    Objective objective;
    std::array<int, 3> mastery{1000, 2000, 3000};  // "levelMasteryScore1..3"
};

// The codes of one row, "_" turned into the one-space code and specials cut off.
std::vector<std::string> rowCodes(const std::string& row);
// The special drawn at (row, col), SKILL_NONE where there is none; throws std::invalid_argument
// on a special the picture format does not know.
SkillType specialAt(const BoardPicture& picture, int row, int col);

// The level file of the picture.
std::string levelJson(const BoardPicture& picture);
// A five by five level won by one swap (row 0, column 2, right; a script for it: "wait-idle\nswap 0 2
// right\n"): the smallest whole attempt a program run can play to its win.
BoardPicture oneSwapWin();
// Writes gameLevel/<number>.json under the current asset root.
void writeLevel(int number, const BoardPicture& picture);
// Writes any text file under the current asset root.
void writeAsset(const std::string& path, const std::string& text);
// Gives the built board's pieces the specials the picture draws.
void applySpecials(CandyMapLayer* board, const BoardPicture& picture);

}  // namespace fixture
