/*
 * Loads the CSV tables and the JSON sound table under a source folder into one Content value.
 * Content::load gives kinds the path and column numbers of each CSV file; kinds takes its rows
 * from readCsv, which relies on readFile for the text and splitCsvLine for the fields. A file that
 * cannot be opened ends as an empty list, not as an error. The column numbers are fixed in load,
 * so moving a column in a table means changing them there.
 */
#include "Content.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    // On failure out keeps what it held before the call.
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    if (line.empty()) return fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        size_t j;
        if (i < line.size() && line[i] == '"') {
            j = i + 1;
            for (; j < line.size(); ++j) {
                // Must be tested before the closing quote: "a""b" becomes a"b, while a single
                // quote ends the field.
                if (line[j] == '"' && j + 1 < line.size() && line[j + 1] == '"') {
                    field += '"';
                    ++j;
                } else if (line[j] == '"') {
                    size_t k = line.find(',', j + 1);
                    if (k == std::string::npos) k = line.size();
                    // Text between the closing quote and the next comma is kept, so "ab"c gives
                    // abc.
                    field += line.substr(j + 1, k - j - 1);
                    j = k;
                    break;
                } else {
                    field += line[j];
                }
            }
        } else {
            j = line.find(',', i);
            if (j == std::string::npos) j = line.size();
            field = line.substr(i, j - i);
        }
        fields.push_back(field);
        if (j >= line.size()) break;
        i = j + 1;
        if (i == line.size()) {  // a trailing comma gives one more, empty field
            fields.push_back("");
            break;
        }
    }
    return fields;
}

std::vector<std::vector<std::string>> readCsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::string text;
    if (!readFile(path, text)) return rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary mode, so CRLF line ends leave a CR that would stick to the
        // last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        rows.push_back(splitCsvLine(line));
    }
    if (!rows.empty()) rows.erase(rows.begin());  // header
    return rows;
}

namespace {
std::string col(const std::vector<std::string>& r, size_t i) {
    return i < r.size() ? r[i] : std::string();
}

// An index of (size_t)-1 means that the table has no such column and leaves that field empty. Rows
// that are too short also give empty fields, through col.
std::vector<KindRow> kinds(const std::string& path, size_t anim, size_t file, size_t name, size_t sound) {
    std::vector<KindRow> out;
    for (auto& r : readCsv(path)) {
        KindRow k;
        k.key = col(r, 0);
        k.animName = anim == (size_t)-1 ? std::string() : col(r, anim);
        k.armatureFile = col(r, file);
        k.armatureName = col(r, name);
        k.removeSound = sound == (size_t)-1 ? std::string() : col(r, sound);
        k.cols = r;
        out.push_back(k);
    }
    return out;
}
}  // namespace

Content Content::load(const std::string& src) {
    Content c;
    if (src.empty()) return c;
    c.pieces = kinds(src + "/FileCSV/CandyGameObj.csv", 2, 18, 22, 19);
    c.cells = kinds(src + "/FileCSV/CandyGrid.csv", 1, 6, 11, 8);
    c.overlays = kinds(src + "/FileCSV/CandySubjoin.csv", 1, 9, 13, 10);
    c.actions = kinds(src + "/FileCSV/CandyAction.csv", (size_t)-1, 3, 1, (size_t)-1);
    if (readFile(src + "/FileJSON/audio.json", c.soundTableText)) {
        rapidjson::Document d;
        d.Parse(c.soundTableText.c_str());
        if (d.IsObject() && d.HasMember("soundUrl") && d["soundUrl"].IsArray()) {
            for (auto& e : d["soundUrl"].GetArray()) {
                if (!e.IsObject() || e.MemberBegin() == e.MemberEnd()) continue;
                // Each array element counts for its first member only, name as key and value as
                // path; elements whose first value is not a string are skipped.
                auto m = e.MemberBegin();
                if (m->value.IsString()) c.sounds.emplace_back(m->name.GetString(), m->value.GetString());
            }
        } else {
            std::fprintf(stderr, "assetgen: %s/FileJSON/audio.json has no \"soundUrl\" array\n", src.c_str());
        }
    }
    return c;
}

}  // namespace assetgen
