/*
 * Reads the configuration table once into a key map and the tool prices, then answers key lookups
 * from memory. The first SharedConfigData call creates the object and loads it, so gold holds
 * zeros until then. The switches and gift values are process-wide statics that get only their
 * starting values here, and destroying the object leaves them and the prices as they are.
 */
#include "data/CandyConfigData.h"

#include <climits>
#include <cstdlib>

#include "data/HCSVFile.h"
#include "engine/base/Log.h"

int CandyConfigData::gold[4] = {0, 0, 0, 0};
bool CandyConfigData::isShowGameOrLevel = true;
bool CandyConfigData::isShowGiftLayer = false;
bool CandyConfigData::GameCanGift = false;
int CandyConfigData::GameGiftSkillType = 0;
int CandyConfigData::GameGiftCondType = 0;
int CandyConfigData::GameGiftCount = 0;
bool CandyConfigData::GameInitGiftFinish = false;
int CandyConfigData::propGold[3] = {0, 0, 0};

namespace {
CandyConfigData* g_config = nullptr;

// Leading decimal digits as an int, 0 for a non-number, clamped instead of overflowing.
int toInt(const char* text) {
    // Trailing text is ignored, so "12abc" gives 12. The checks below matter where long is wider
    // than int; where both are 32 bits, strtol itself stops at the limits.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
}  // namespace

CandyConfigData* CandyConfigData::SharedConfigData() {
    if (!g_config) {
        g_config = new CandyConfigData();
        g_config->initData();
    }
    return g_config;
}

void CandyConfigData::destroyInstance() {
    // Pointers handed out earlier dangle after this; clearing g_config makes the next
    // SharedConfigData load the table again.
    delete g_config;
    g_config = nullptr;
}

CandyConfigData::~CandyConfigData() {
    delete m_csv;
}

void CandyConfigData::initData() {
    // The reader pointer doubles as the loaded flag, so a second call does not read the table
    // again.
    if (m_csv) return;
    m_csv = new HCSVFile(std::cin, ",");
    m_csv->openFile("FileCSV/Candyconfig.csv");
    static const char* const kTools[4] = {"chuizi", "chanzi", "daodan", "pingzi"};
    for (int r = 1; r < m_csv->getRows(); ++r) {
        std::string key = m_csv->getData(r, 0);
        m_values.emplace(key, m_csv->getData(r, 1));  // the first row of a key wins
        for (int t = 0; t < 4; ++t) {
            if (key == kTools[t]) gold[t] = toInt(m_csv->getData(r, 2));  // the last row wins
        }
    }
}

std::string CandyConfigData::getValueByKey(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

int CandyConfigData::getMaxLevel() const {
    const std::string text = getValueByKey("max_level");
    // Both "abc" and "-5" end as 99, the first through toInt's 0, while "12000" ends as 9999.
    const int m = text.empty() ? 99 : toInt(text.c_str());
    if (m <= 0) return 99;
    if (m > kMaxLevels) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            engine::log("FileCSV/Candyconfig.csv: max_level %s is more than %d levels; the map shows %d",
                        text.c_str(), kMaxLevels, kMaxLevels);
        }
        return kMaxLevels;
    }
    return m;
}

std::string CandyConfigData::stockKeyOf(int stockId) {
    // An unknown tool chains through: stockIdOfTool gives 0, which gives "" here. The shovel, kind
    // 2, has id 3 and so "PRO_3_CONT".
    if (stockId < 1 || stockId > 4) return "";
    return "PRO_" + std::to_string(stockId) + "_CONT";
}

int CandyConfigData::stockIdOfTool(int kind) {
    switch (kind) {
        case TOOL_HAMMER:
            return 1;
        case TOOL_SHOVEL:
            return 3;
        case TOOL_MISSILE:
            return 2;
        case TOOL_BOTTLE:
            return 4;
        default:
            return 0;
    }
}

const char* CandyConfigData::pictureOfTool(int kind) {
    switch (kind) {
        case TOOL_HAMMER:
            return "UI/Candyitem/Candy_item_a.png";
        case TOOL_SHOVEL:
            return "UI/Candyitem/Candy_item_b.png";
        case TOOL_MISSILE:
            return "UI/Candyitem/Candy_item_c.png";
        case TOOL_BOTTLE:
            return "UI/Candyitem/Candy_item_d.png";
        default:
            return "";
    }
}
