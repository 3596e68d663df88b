#pragma once
// The piece-kind table "FileCSV/CandyGameObj.csv".
#include <string>
#include <vector>

class HCSVFile;

// One piece kind. Flags are "Y"/"N" text, compared each time they are needed.
struct OBJ {
    std::string key;                       // 0
    std::string colour;                    // 1: match group
    std::string animName;                  // 2: animation prefix, neighbour-hit sound, target name
    std::string canMatch;                  // 3
    std::string canMove;                   // 4
    std::string canFall;                   // 5: "N" fixed, "Y" falls and slides, else straight
    std::string turnsInto;                 // 6
    std::string reserved7;                 // 7: loaded, never read
    std::string neighbourHit;              // 8: "2" = removed by a neighbouring removal
    std::string hitsNeighbours;            // 9
    std::string hitsNeighboursWhenKilled;  // 10
    std::string hitsCell;                  // 11
    std::string canBecomeSpecial;          // 12
    std::string canBonus;                  // 13
    std::string canBeBlasted;              // 14
    std::string canCarryAction;            // 15
    std::string compoundMode;              // 16
    std::string compoundTurnsInto;         // 17
    std::string armatureFile;              // 18
    std::string removeSound;               // 19
    std::string scoreColour;               // 20: "r;g;b" or empty
    std::string armatureName;              // 22
};

class CandyGameObjData {
public:
    static CandyGameObjData* SharedGameObjData();
    static void destroyInstance();

    void initData();
    const std::vector<OBJ>& GetOBJData() const { return m_data; }
    OBJ GetOBJByKey(const std::string& key);

    ~CandyGameObjData();

private:
    CandyGameObjData() = default;
    HCSVFile* m_csv = nullptr;
    std::vector<OBJ> m_data;
    OBJ m_scratch;
};
