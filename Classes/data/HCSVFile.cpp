/*
 * Splits a separated text table into rows of strings held in memory. openFile reads the asset and
 * passes its text to parseText, which cuts it into lines and each line into fields, choosing the
 * quoted or the plain reader by the field's first character. Rows accumulate: a second parse on
 * the same object adds below the first. Lookups go by row and column index.
 */
#include "data/HCSVFile.h"

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

HCSVFile::HCSVFile(std::istream& fin, const std::string& sep) : m_fin(fin), m_fieldsep(sep) {}

HCSVFile* HCSVFile::sharedHCSVFile() {
    static HCSVFile* shared = new HCSVFile(std::cin, ",");
    return shared;
}

bool HCSVFile::openFile(const char* path) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(path ? path : "", &ok);
    if (!ok) {
        engine::log("%s: table not loaded; it stays empty", path ? path : "(null)");
        return false;
    }
    parseText(text);
    if (m_data.empty()) engine::log("%s: the table has no rows", path);
    return true;
}

void HCSVFile::parseText(const std::string& text) {
    std::vector<std::string> lines;
    // Lines are cut before quotes are looked at, so a quoted field cannot contain a line break.
    StringSplit(text, lines, '\n');
    for (std::string line : lines) {
        // Tables saved with Windows line endings would keep the carriage return in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        split(fields, line);
        // Keeps the width of the widest row. Shorter rows are not padded; getData answers "" for
        // their missing cells.
        if (static_cast<int>(fields.size()) > m_nColLength) m_nColLength = static_cast<int>(fields.size());
        m_data.push_back(std::move(fields));
    }
}

// A negative int passed in converts to a huge unsigned value and so gets "" as well. The pointer
// stays valid only until the table changes or is destroyed.
const char* HCSVFile::getData(unsigned int rows, unsigned int cols) const {
    if (rows >= m_data.size() || cols >= m_data[rows].size()) return "";
    return m_data[rows][cols].c_str();
}

int HCSVFile::findColsData(int cols, const char* value) const {
    if (cols < 0 || !value) return -1;
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (static_cast<size_t>(cols) < m_data[i].size() && m_data[i][cols] == value)
            return static_cast<int>(i);
    }
    return -1;
}

int HCSVFile::split(std::vector<std::string>& field, const std::string& line) {
    field.clear();
    if (line.empty()) return 0;
    std::string fld;
    int len = static_cast<int>(line.size());
    int i = 0;
    int j;
    // Both readers return the index of the separator that ended the field, or the line length. For
    // `"a,b",c` the first field ends at 5 and the next starts at 6. Testing after the body lets
    // "a," give a second, empty field.
    do {
        if (i < len && line[i] == '"')
            j = advquoted(line, fld, i + 1);
        else
            j = advplain(line, fld, i);
        field.push_back(fld);
        i = j + 1;
    } while (j < len);
    return static_cast<int>(field.size());
}

int HCSVFile::advquoted(const std::string& line, std::string& field, int i) {
    field.clear();
    int len = static_cast<int>(line.size());
    int j = i;
    for (; j < len; ++j) {
        if (line[j] == '"') {
            if (j + 1 < len && line[j + 1] == '"') {
                field += '"';
                ++j;
                continue;
            }
            // Closing quote: whatever follows it up to the next separator still belongs here.
            size_t k = line.find_first_of(m_fieldsep, static_cast<size_t>(j + 1));
            int end = k == std::string::npos ? len : static_cast<int>(k);
            field.append(line, static_cast<size_t>(j + 1), static_cast<size_t>(end - (j + 1)));
            return end;
        }
        field += line[j];
    }
    // With no closing quote the field runs to the end of the line.
    return j;
}

int HCSVFile::advplain(const std::string& line, std::string& field, int i) {
    size_t j = line.find_first_of(m_fieldsep, static_cast<size_t>(i));
    if (j == std::string::npos) j = line.size();
    field = line.substr(static_cast<size_t>(i), j - static_cast<size_t>(i));
    return static_cast<int>(j);
}

// Starting each piece at the next character other than `ch` passes over runs of it, so blank lines
// take no row index.
void HCSVFile::StringSplit(const std::string& text, std::vector<std::string>& lines, char ch) {
    size_t begin = text.find_first_not_of(ch);
    while (begin != std::string::npos) {
        size_t end = text.find(ch, begin);
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            return;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = text.find_first_not_of(ch, end);
    }
}
