/*
 * Loads the piece-kind table into one OBJ per row, all fields kept as text, and finds rows by key.
 * The shared instance starts without rows: initData fills it once, and lookups are useful only
 * after that.
 */
#include "data/CandyGameObjData.h"

#include "data/CandyTableRows.h"
#include "data/HCSVFile.h"

namespace {
CandyGameObjData* g_objData = nullptr;
}

CandyGameObjData* CandyGameObjData::SharedGameObjData() {
    if (!g_objData) g_objData = new CandyGameObjData();
    return g_objData;
}

// References obtained from GetOBJData dangle after this call. Clearing the pointer lets the next
// SharedGameObjData call build a fresh, empty instance.
void CandyGameObjData::destroyInstance() {
    delete g_objData;
    g_objData = nullptr;
}

CandyGameObjData::~CandyGameObjData() {
    delete m_csv;
}

void CandyGameObjData::initData() {
    // Returning early also keeps references into m_data valid when initData is called again.
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/CandyGameObj.csv");
    // Each pair ties a column number to the field it fills. Column 21 has no field, so
    // armatureName takes 22; a column inserted in the table shifts every number after it.
    m_data = CandyTableRows::read<OBJ>(*m_csv, {
                                                   {0, &OBJ::key},
                                                   {1, &OBJ::colour},
                                                   {2, &OBJ::animName},
                                                   {3, &OBJ::canMatch},
                                                   {4, &OBJ::canMove},
                                                   {5, &OBJ::canFall},
                                                   {6, &OBJ::turnsInto},
                                                   {7, &OBJ::reserved7},
                                                   {8, &OBJ::neighbourHit},
                                                   {9, &OBJ::hitsNeighbours},
                                                   {10, &OBJ::hitsNeighboursWhenKilled},
                                                   {11, &OBJ::hitsCell},
                                                   {12, &OBJ::canBecomeSpecial},
                                                   {13, &OBJ::canBonus},
                                                   {14, &OBJ::canBeBlasted},
                                                   {15, &OBJ::canCarryAction},
                                                   {16, &OBJ::compoundMode},
                                                   {17, &OBJ::compoundTurnsInto},
                                                   {18, &OBJ::armatureFile},
                                                   {19, &OBJ::removeSound},
                                                   {20, &OBJ::scoreColour},
                                                   {22, &OBJ::armatureName},
                                               });
}

// Returns a copy of all 22 strings, which stays valid after destroyInstance. Code that scans many
// kinds can read GetOBJData without copying.
OBJ CandyGameObjData::GetOBJByKey(const std::string& key) {
    return CandyTableRows::byKey(m_data, m_scratch, key);
}
