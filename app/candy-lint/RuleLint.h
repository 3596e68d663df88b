#pragma once
// Checks of a loaded level against the rules of play: faults that let the board cascade for
// ever, counters run below zero, or objectives that cannot be seen or met.
#include <string>

#include "ContentLint.h"

class CandyLevelData;

// `model` holds the level of `file`, just loaded.
LintProblems lintLevelRules(const std::string& file, const CandyLevelData& model);
