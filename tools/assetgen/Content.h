#pragma once
// What the hand-written tables name: piece, cell and overlay kinds, actions and the sound table.
// The generator makes art for every name found, so the tables and the art cannot drift apart.
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct KindRow {
    std::string key, animName, armatureFile, armatureName, removeSound;
    std::vector<std::string> cols;  // the whole CSV row
};

struct Content {
    std::vector<KindRow> pieces, cells, overlays, actions;
    std::vector<std::pair<std::string, std::string>> sounds;  // key -> path under the asset root
    std::string soundTableText;                               // audio.json as read, or empty

    // Reads FileCSV/*.csv and FileJSON/audio.json under srcDir; missing files leave lists empty.
    static Content load(const std::string& srcDir);
};

// Kernighan-Pike style CSV line splitting (quoted fields, doubled quotes).
std::vector<std::string> splitCsvLine(const std::string& line);
std::vector<std::vector<std::string>> readCsv(const std::string& path);
bool readFile(const std::string& path, std::string& out);

}  // namespace assetgen
