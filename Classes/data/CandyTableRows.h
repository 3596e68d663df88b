#pragma once
// Shared steps of the four record tables: build one record per row after the header, each
// field taken from its column, and look a record up by key the way every table does it.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/HCSVFile.h"

namespace CandyTableRows {

// `columns` lists (CSV column, field) pairs; columns not listed are ignored.
template <class Record>
std::vector<Record> read(const HCSVFile& csv,
                         const std::vector<std::pair<int, std::string Record::*>>& columns) {
    std::vector<Record> rows;
    for (int r = 1; r < csv.getRows(); ++r) {
        Record rec;
        for (const auto& col : columns) {
            if (col.first < csv.getCols()) rec.*(col.second) = csv.getData(r, col.first);
        }
        rows.push_back(rec);
    }
    return rows;
}

// Walks the rows into `scratch`, stopping at the first exact key; so an unknown key leaves the
// last row there, and an empty table a record of empty strings.
template <class Record>
Record byKey(const std::vector<Record>& rows, Record& scratch, const std::string& key) {
    for (const Record& rec : rows) {
        scratch = rec;
        if (rec.key == key) break;
    }
    return scratch;
}

// The rows a lookup can find: the first of each key, in file order. A later row of a key is never
// found by byKey, so walks over a table's kinds (objectives, weights, skeleton files) skip it too;
// a row repeated thousands of times would otherwise count as thousands of kinds.
template <class Record>
std::vector<const Record*> firstOfEachKey(const std::vector<Record>& rows) {
    std::vector<const Record*> kinds;
    std::unordered_set<std::string> seen;
    kinds.reserve(rows.size());
    for (const Record& rec : rows)
        if (seen.insert(rec.key).second) kinds.push_back(&rec);
    return kinds;
}

}  // namespace CandyTableRows
