#pragma once
#include <string>

namespace assetgen {
// Every loose picture the screens load by path: background, board cells and frame, HUD, tool
// bar, level map, tutorial, coin reward, time bubble and the digit fonts.
void generatePictures(const std::string& outDir);
}  // namespace assetgen
