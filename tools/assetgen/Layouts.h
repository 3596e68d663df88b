#pragma once
#include <string>
#include <vector>

namespace assetgen {
// The screen layout files, by the names the screens load.
std::vector<std::string> layoutNames();
// Every screen layout (widgets by the names the screens look up, their layout animations) and
// the pictures they show, for the 720 x 1280 design canvas.
void generateLayouts(const std::string& outDir);
}  // namespace assetgen
