/*
 * Loads the overlay-kind table into Subjoin rows and finds them by key. Creating the shared
 * instance reads nothing, so initData comes first, once for each instance.
 */
#include "data/CandyGameSubjoinData.h"

#include "data/CandyTableRows.h"
#include "data/HCSVFile.h"

namespace {
CandyGameSubjoinData* g_CandyGameSubjoinData = nullptr;
}

CandyGameSubjoinData* CandyGameSubjoinData::SharedGameSubjoinData() {
    if (!g_CandyGameSubjoinData) g_CandyGameSubjoinData = new CandyGameSubjoinData();
    return g_CandyGameSubjoinData;
}

// Deleting null is harmless, so this may run before the instance was ever created, or twice.
void CandyGameSubjoinData::destroyInstance() {
    delete g_CandyGameSubjoinData;
    g_CandyGameSubjoinData = nullptr;
}

CandyGameSubjoinData::~CandyGameSubjoinData() {
    delete m_csv;
}

void CandyGameSubjoinData::initData() {
    // m_csv is set before the file is opened, so a later call does not try the file again,
    // whatever the first one found.
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/CandySubjoin.csv");
    // Columns 11 and 12 have no field, which is why the numbers jump from 10 to 13.
    m_data = CandyTableRows::read<Subjoin>(*m_csv, {{0, &Subjoin::key},
                                                    {1, &Subjoin::animName},
                                                    {2, &Subjoin::pieceCanMove},
                                                    {3, &Subjoin::pieceCanFall},
                                                    {4, &Subjoin::sideFill},
                                                    {5, &Subjoin::canBeHit},
                                                    {6, &Subjoin::reserved6},
                                                    {7, &Subjoin::hitsPiece},
                                                    {8, &Subjoin::turnsInto},
                                                    {9, &Subjoin::armatureFile},
                                                    {10, &Subjoin::removeSound},
                                                    {13, &Subjoin::armatureName}});
}

// The row is returned by value, so changing it does not alter the table.
Subjoin CandyGameSubjoinData::GetSubjoinForKey(const std::string& key) {
    return CandyTableRows::byKey(m_data, m_scratch, key);
}
