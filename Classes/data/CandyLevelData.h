#pragma once
// The level being played, read from "gameLevel/%d.json": board size, the cell, piece and overlay
// codes (row-major, row 0 on top), the objective, spawn weights, action chances and star scores.
#include <string>
#include <vector>

#include "engine/base/Types.h"

// What limits a level (file key "levelTpye") and what it asks for ("targetType"), with the
// numbers the level files store. Other numbers are kept as read: such a level has no limit or
// no objective, and the lint says so.
enum LevelType : int {
    LEVEL_MOVES = 1,
    LEVEL_TIME = 2,
};

enum TargetType : int {
    TARGET_SCORE = 1,
    TARGET_PIECES = 2,
    TARGET_CELLS = 3,
};

struct ObjProb {
    std::string key;
    int weight = 0;
};

struct ActionProb {
    std::string key;
    int chance = 0;  // percent
};

struct targetNum {
    std::string key;
    std::string name;  // animName of the kind, for the objective icon
    int num = 0;
};

class CandyLevelData {
public:
    static CandyLevelData* getInstance();
    static void destroyInstance();

    // Loads the level file of that number. A file that is missing, not a JSON object, or whose
    // board cannot be built safely (over 81 positions, a code list shorter than rows x columns)
    // leaves the model as it was, with a log line naming the file and the fault.
    void InitLveleData(int level);
    // Width = columns, height = rows.
    engine::Size GetViewSize() const { return viewSize; }
    // The cell code at that index, "" past the end.
    std::string GetGridTileById(int index) const;

    int masteryScores[3] = {0, 0, 0};
    std::vector<std::string> tiles;
    std::vector<std::string> pieces;
    std::vector<std::string> subjoins;
    std::vector<ObjProb> spawnWeights;
    std::vector<ActionProb> actionChances;
    engine::Size viewSize{0, 0};
    std::vector<targetNum> pieceTargets;
    std::vector<targetNum> cellTargets;
    int levelType = 0;       // a LevelType
    int levelCondition = 0;  // moves or seconds
    int targetType = 0;      // a TargetType
    int scoreTarget = 0;

    // Loads any level file by asset path, as InitLveleData does but without logging: false with
    // `error` describing the fault when the file is rejected (the model is then unchanged).
    // Problems that do not stop the load (a non-integer number, a non-string code) are appended
    // to `warnings` when given.
    bool loadFile(const std::string& path, std::string* error, std::vector<std::string>* warnings = nullptr);
    // The same for the text of a level file that is not on disk (a level being edited).
    bool loadText(const std::string& text, std::string* error, std::vector<std::string>* warnings = nullptr);

    // The asset path of a level's file, "gameLevel/<level>.json".
    static std::string levelPath(int level);
    // The highest number a level file may carry (the tools' and the editor's range).
    static constexpr int kMaxLevelNumber = 100000;
    // The level a file is by its name ("12.json", or a path ending in it): the number, when the
    // name is the one levelPath spells for it, from 1 to kMaxLevelNumber; 0 for any other name
    // ("02.json", "0.json", "+2.json", "2.JSON"), a file the game never opens.
    static int levelOfFileName(const std::string& path);
    // The same for a bare number as text ("12"): 0 unless it is spelled as levelPath spells it.
    static int levelNumberOf(const std::string& text);
    // Whether that level's file loads into a board with positions; the model is not touched.
    // `error` says why not.
    static bool isPlayable(int level, std::string* error = nullptr);
    // The levels the game offers: 1 to the configured "max_level" (99 when empty or not a
    // positive number), cut before the first level that is not playable. The map, the win
    // screen's "next" and the desktop's --level all ask this, so a missing level never opens.
    static int availableLevelCount();
    // Empties the model, so a board that cannot be loaded never shows the previous level's.
    void clear();

    // A level of its own, apart from the one the game plays (getInstance): what a rules model
    // is built from in a tool or a test, loaded with loadFile or loadText.
    CandyLevelData() = default;
};
