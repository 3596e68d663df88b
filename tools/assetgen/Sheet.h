#pragma once
#include <string>

namespace assetgen {
// A contact sheet of the drawings (pieces with every mark, things, icons), for looking at the
// art while working on it: `assetgen --sheet FILE.png`.
void writeSheet(const std::string& path);
}  // namespace assetgen
