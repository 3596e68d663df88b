/*
 * Loads the cell-kind table into Grid rows and finds them by key. The instance is created on
 * demand but filled only by initData, which must come before the first lookup.
 */
#include "data/CandyGridData.h"

#include "data/CandyTableRows.h"
#include "data/HCSVFile.h"

namespace {
CandyGridData* g_CandyGridData = nullptr;
}

CandyGridData* CandyGridData::SharedGridData() {
    if (!g_CandyGridData) g_CandyGridData = new CandyGridData();
    return g_CandyGridData;
}

// Frees the rows and the file object together; initData has to run again on the next instance.
void CandyGridData::destroyInstance() {
    delete g_CandyGridData;
    g_CandyGridData = nullptr;
}

CandyGridData::~CandyGridData() {
    delete m_csv;
}

void CandyGridData::initData() {
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/CandyGrid.csv");
    // Fields are matched by column number, not by heading. Columns 9 and 10 are left out, so
    // armatureName is read from 11.
    m_data = CandyTableRows::read<Grid>(*m_csv, {{0, &Grid::key},
                                                 {1, &Grid::animName},
                                                 {2, &Grid::isBarrier},
                                                 {3, &Grid::canFall},
                                                 {4, &Grid::canBeHit},
                                                 {5, &Grid::turnsInto},
                                                 {6, &Grid::armatureFile},
                                                 {7, &Grid::hitBy},
                                                 {8, &Grid::removeSound},
                                                 {11, &Grid::armatureName}});
}

// Gives the caller its own copy, independent of the table's lifetime.
Grid CandyGridData::GetGridByKey(const std::string& key) {
    return CandyTableRows::byKey(m_data, m_scratch, key);
}
