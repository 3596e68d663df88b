#pragma once
// The configuration table "FileCSV/Candyconfig.csv" (key to text, tool prices) and the
// process-wide values that navigation, the gift box and the board share.
#include <map>
#include <string>

class HCSVFile;

// The four tools by the kind number every part of the game uses, left to right on the tool bar.
// Their stock ids (the "PRO_%d_CONT" keys and the price slots) swap the shovel and the missile.
enum ToolKind : int {
    TOOL_HAMMER = 1,
    TOOL_SHOVEL = 2,
    TOOL_MISSILE = 3,
    TOOL_BOTTLE = 4,
};

// What a pre-level gift hands out (GameGiftSkillType): row, column or diagonal specials on new
// pieces of one colour, or colour balls on empty positions.
enum GiftKind : int {
    GIFT_ROW = 1,
    GIFT_COLUMN = 2,
    GIFT_DIAGONAL = 3,
    GIFT_COLOUR_BALL = 4,
};

class CandyConfigData {
public:
    // Created and loaded on first use.
    static CandyConfigData* SharedConfigData();
    static void destroyInstance();

    // Column 1 of the first row keyed `key`; "" when there is none.
    std::string getValueByKey(const std::string& key) const;

    // The number of levels on the map ("max_level"): 99 when unset or not a positive number, at
    // most kMaxLevels (a larger value is a fault, logged once, that would cost the map gigabytes).
    static constexpr int kMaxLevels = 9999;
    int getMaxLevel() const;

    // Prices in coins of the four tools ("chuizi", "chanzi", "daodan", "pingzi").
    static int gold[4];
    // By ToolKind: the stock id (0 for no tool) and the tool bar's picture ("" for no tool),
    // which the bar, the board and the purchase window all go by.
    static int stockIdOfTool(int kind);
    // The settings key holding how many of a stock id the player has, "PRO_<id>_CONT"; "" for an
    // id that is no tool's.
    static std::string stockKeyOf(int stockId);
    static const char* pictureOfTool(int kind);

    static bool isShowGameOrLevel;
    static bool isShowGiftLayer;
    static bool GameCanGift;
    static int GameGiftSkillType;  // a GiftKind
    static int GameGiftCondType;
    static int GameGiftCount;
    static bool GameInitGiftFinish;
    static int propGold[3];

    ~CandyConfigData();

private:
    CandyConfigData() = default;
    void initData();
    HCSVFile* m_csv = nullptr;
    std::map<std::string, std::string> m_values;
};
