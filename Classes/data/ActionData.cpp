/*
 * Loads the action table into rows of text and finds them by key. SharedActionData creates the
 * instance empty, so initData has to run before a lookup can find a row, and again after
 * destroyInstance.
 */
#include "data/ActionData.h"

#include "data/CandyTableRows.h"
#include "data/HCSVFile.h"

namespace {
ActionData* g_ActionData = nullptr;
}

ActionData* ActionData::SharedActionData() {
    if (!g_ActionData) g_ActionData = new ActionData();
    return g_ActionData;
}

void ActionData::destroyInstance() {
    delete g_ActionData;
    g_ActionData = nullptr;
}

ActionData::~ActionData() {
    delete m_csv;
}

void ActionData::initData() {
    // The file object doubles as the loaded mark, so a repeated call keeps the rows.
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/CandyAction.csv");
    m_data = CandyTableRows::read<ObjAction>(*m_csv, {{0, &ObjAction::key},
                                                      {1, &ObjAction::armatureName},
                                                      {2, &ObjAction::reserved2},
                                                      {3, &ObjAction::armatureFile}});
}

ObjAction ActionData::GetObjActionByKey(const std::string& key) {
    return CandyTableRows::byKey(m_data, m_scratch, key);
}
