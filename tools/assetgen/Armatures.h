#pragma once
#include <string>
#include <vector>

#include "Content.h"

namespace assetgen {

struct NamedArmature {
    std::string file, name;
};
// The description files the game loads by path besides those the tables name.
std::vector<NamedArmature> builtinArmatures();
// Every skeleton the tables and the game name, with its pictures and movements.
void generateArmatures(const std::string& outDir, const Content& content);

}  // namespace assetgen
