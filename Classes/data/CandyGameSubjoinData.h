#pragma once
// The overlay-kind table "FileCSV/CandySubjoin.csv".
#include <string>
#include <vector>

class HCSVFile;

// One overlay kind. Flags are "Y"/"N" text, compared each time they are needed.
struct Subjoin {
    std::string key;           // 0
    std::string animName;      // 1
    std::string pieceCanMove;  // 2
    std::string pieceCanFall;  // 3
    std::string sideFill;      // 4
    std::string canBeHit;      // 5
    std::string reserved6;     // 6: loaded, never read
    std::string hitsPiece;     // 7
    std::string turnsInto;     // 8
    std::string armatureFile;  // 9
    std::string removeSound;   // 10
    std::string armatureName;  // 13
};

class CandyGameSubjoinData {
public:
    static CandyGameSubjoinData* SharedGameSubjoinData();
    static void destroyInstance();

    void initData();
    const std::vector<Subjoin>& GetGameSubjoinData() const { return m_data; }
    Subjoin GetSubjoinForKey(const std::string& key);

    ~CandyGameSubjoinData();

private:
    CandyGameSubjoinData() = default;
    HCSVFile* m_csv = nullptr;
    std::vector<Subjoin> m_data;
    Subjoin m_scratch;
};
