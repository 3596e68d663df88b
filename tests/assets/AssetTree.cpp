/*
 * Resolves paths relative to the built asset tree and reads text, tables and picture sizes from
 * it. Failures come back as values, not exceptions: false, no rows, an empty cell or a size of -1,
 * so callers must check for them.
 */
#include "AssetTree.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace assettest {

std::string assetPath(const std::string& rel) {
    return std::string(CANDY_ASSET_DIR) + "/" + rel;
}

// A folder of that name does not count, only a regular file.
bool exists(const std::string& rel) {
    struct stat st;
    return ::stat(assetPath(rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Leaves out untouched on failure. Binary mode keeps each byte as stored, which callers reading
// sound files depend on.
bool readText(const std::string& rel, std::string& out) {
    std::ifstream f(assetPath(rel), std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

namespace {
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, so the second is
            // skipped.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            out.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it; "a,,b" gives three fields, the middle one empty.
    out.push_back(field);
    return out;
}
}  // namespace

std::vector<std::vector<std::string>> tableRows(const std::string& rel) {
    std::vector<std::vector<std::string>> rows;
    std::string text;
    if (!readText(rel, text)) return rows;
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        rows.push_back(split(line));
    }
    return rows;
}

std::string cell(const std::vector<std::string>& row, size_t col) {
    return col < row.size() ? row[col] : "";
}

std::pair<int, int> pictureSize(const std::string& rel) {
    SDL_Surface* s = IMG_Load(assetPath(rel).c_str());
    if (!s) return {-1, -1};
    std::pair<int, int> r(s->w, s->h);
    SDL_FreeSurface(s);
    return r;
}

}  // namespace assettest
