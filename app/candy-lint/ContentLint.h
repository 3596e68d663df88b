#pragma once
// Checks of the content that ties files together: the level count the map offers and the
// tutorial list and scripts. Each problem is one (file, what is wrong) pair.
#include <string>
#include <utility>
#include <vector>

using LintProblems = std::vector<std::pair<std::string, std::string>>;

// "max_level" of FileCSV/Candyconfig.csv against the level files: every level the map offers
// must have its gameLevel/<n>.json. `levelNumbers` are the numbered files found.
LintProblems lintLevelCount(const std::vector<long>& levelNumbers);

// FileJSON/tutorial.json and every FileJSON/tutorial_<level>.json it lists: a listed level
// without a readable script or level file, malformed steps, positions off the level's board,
// board steps without exactly two swap positions, texts missing from the name table.
LintProblems lintTutorials();
