#pragma once
// The state dump of a run (--dump-state FILE.json): level, frame count, seed, board size and,
// for every position, the cell kind, the overlay kind or null and the piece (kind key,
// SkillType number, ActionType number) or null, and whether the board is at rest. The same seed,
// content and input always give the same bytes.
//
// How main uses it, once the run has ended (before the Director is reset):
//   StateDumpOptions o; o.seed = seed;            // o.board: null = the running scene's board
//   if (!writeStateDump(path, o, &err)) { report err; }
// Other parts add their own top-level sections (score, moves, stars, profile) by registering a
// writer once: addStateDumpSection("level", [](StateDumpWriter& w) { w.StartObject(); ... });
// Each writer must write exactly one JSON value.
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CandyMapLayer;

using StateDumpWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using StateDumpSection = std::function<void(StateDumpWriter&)>;

struct StateDumpOptions {
    long seed = 0;
    CandyMapLayer* board = nullptr;
    // Sections of this dump only, written after the registered ones.
    std::vector<std::pair<std::string, StateDumpSection>> extra;
};

// Registers a section for every later dump (a section of the same name is replaced).
void addStateDumpSection(const std::string& name, StateDumpSection writer);
std::string stateDumpJson(const StateDumpOptions& options);
// False with `err` when the file cannot be written.
bool writeStateDump(const std::string& path, const StateDumpOptions& options, std::string* err = nullptr);
