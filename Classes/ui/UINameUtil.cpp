/*
 * Answers UI text lookups from a map that initData() fills; before that call, or for an unknown
 * key, the result is an empty string.
 */
#include "ui/UINameUtil.h"

#include "data/HCSVFile.h"

namespace {
UINameUtil* g_names = nullptr;
}

UINameUtil* UINameUtil::sharedUINameUtil() {
    if (!g_names) g_names = new UINameUtil();
    return g_names;
}

void UINameUtil::destroyInstance() {
    // Gives up this reference only; the next sharedUINameUtil() makes a new object, which needs
    // initData() again.
    if (g_names) g_names->release();
    g_names = nullptr;
}

UINameUtil::~UINameUtil() {
    delete m_csv;
}

void UINameUtil::initData() {
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/CandyTutorial.csv");
    // The header row is read like any other; its key is never asked for.
    for (int r = 0; r < m_csv->getRows(); ++r) m_names.emplace(m_csv->getData(r, 0), m_csv->getData(r, 1));
}

std::string UINameUtil::getChineseName(const std::string& key) const {
    auto it = m_names.find(key);
    return it == m_names.end() ? std::string() : it->second;
}
