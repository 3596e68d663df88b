#pragma once
// Helpers for the checks of the built asset tree.
#include <string>
#include <vector>

namespace assettest {

std::string assetPath(const std::string& rel);
bool exists(const std::string& rel);
bool readText(const std::string& rel, std::string& out);
// Rows after the header of a table under the built asset tree (simple CSV with quotes).
std::vector<std::vector<std::string>> tableRows(const std::string& rel);
std::string cell(const std::vector<std::string>& row, size_t col);
// Picture size in pixels, or (-1, -1) when it cannot be decoded.
std::pair<int, int> pictureSize(const std::string& rel);

}  // namespace assettest
