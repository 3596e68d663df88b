#pragma once
// The cell-kind table "FileCSV/CandyGrid.csv".
#include <string>
#include <vector>

class HCSVFile;

// One cell kind. Flags are "Y"/"N" text, compared each time they are needed.
struct Grid {
    std::string key;           // 0
    std::string animName;      // 1: animation prefix, target name
    std::string isBarrier;     // 2: "N" playable, "Y" barrier, else neither
    std::string canFall;       // 3
    std::string canBeHit;      // 4
    std::string turnsInto;     // 5
    std::string armatureFile;  // 6: "N": no skeleton
    std::string hitBy;         // 7: "ALL" or a piece key
    std::string removeSound;   // 8
    std::string armatureName;  // 11
};

class CandyGridData {
public:
    static CandyGridData* SharedGridData();
    static void destroyInstance();

    void initData();
    const std::vector<Grid>& GetGridData() const { return m_data; }
    Grid GetGridByKey(const std::string& key);

    ~CandyGridData();

private:
    CandyGridData() = default;
    HCSVFile* m_csv = nullptr;
    std::vector<Grid> m_data;
    Grid m_scratch;
};
