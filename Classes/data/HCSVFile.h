#pragma once
// Reads a comma-separated table whole and splits it the Kernighan-Pike way: double-quoted fields
// may hold separators and doubled quotes, empty lines are skipped, a carriage return stays part
// of the last field of its line.
#include <iostream>
#include <string>
#include <vector>

class HCSVFile {
public:
    // The stream is not read; the table's file is opened by path.
    explicit HCSVFile(std::istream& fin = std::cin, const std::string& sep = ",");

    static HCSVFile* sharedHCSVFile();

    // Reads and splits the asset at `path`; false (with a log line) when it cannot be read.
    bool openFile(const char* path);
    // Splits a table's text and adds its rows.
    void parseText(const std::string& text);

    // The text of a cell, "" when the row or the column does not exist.
    const char* getData(unsigned int rows, unsigned int cols) const;
    // Index of the first row whose cell in column `cols` equals `value`, or -1.
    int findColsData(int cols, const char* value) const;

    int getRows() const { return static_cast<int>(m_data.size()); }
    int getCols() const { return m_nColLength; }

    int split(std::vector<std::string>& field, const std::string& line);
    int advquoted(const std::string& line, std::string& field, int i);
    int advplain(const std::string& line, std::string& field, int i);
    void StringSplit(const std::string& text, std::vector<std::string>& lines, char ch);

private:
    std::istream& m_fin;
    std::string m_fieldsep;
    std::vector<std::vector<std::string>> m_data;
    int m_nColLength = 0;
};
