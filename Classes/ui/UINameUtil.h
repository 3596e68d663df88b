#pragma once
// The display names of UI texts (tutorial pages), read once from "FileCSV/CandyTutorial.csv":
// column 0 is the key, column 1 the text; the first row of a key wins.
#include <map>
#include <string>

#include "engine/base/Ref.h"

class HCSVFile;

class UINameUtil : public engine::Ref {
public:
    static UINameUtil* sharedUINameUtil();
    static void destroyInstance();

    void initData();
    // The display name for `key`, "" when there is none.
    std::string getChineseName(const std::string& key) const;
    std::string getUIName(const std::string& key) const { return getChineseName(key); }

    ~UINameUtil() override;

private:
    UINameUtil() = default;
    HCSVFile* m_csv = nullptr;
    std::map<std::string, std::string> m_names;
};
