#pragma once
// The checks of candy-lint: the definition tables, the sound table, the skeletons the tables name
// and the level files of a content tree. A library so that the level editor checks a level being
// painted with exactly the rules the command line applies.
#include <string>
#include <vector>

struct LintProblem {
    std::string file;  // asset path, e.g. "gameLevel/3.json"
    std::string what;
    int row = -1, col = -1;  // the board position the message names, -1 when none
};

struct LintResult {
    std::vector<LintProblem> problems;
    size_t levelFiles = 0;
};

// Points the file reader at `root` and loads the game's definition tables from it.
void lintLoadTables(const std::string& root);
// Everything candy-lint checks under `root` (loads the tables itself).
LintResult lintContent(const std::string& root);
// The sound table under `root` and the sounds the game and its tables play (loads the tables).
std::vector<LintProblem> lintSounds(const std::string& root);
// One level given as text, reported under the name `file`; the tables must be loaded. Uses the
// game's level model, so not for several threads at once.
std::vector<LintProblem> lintLevelText(const std::string& file, const std::string& text);
