#pragma once
// The effect and piece-action table "FileCSV/CandyAction.csv".
#include <string>
#include <vector>

class HCSVFile;

// One effect or piece action. Flags are "Y"/"N" text, compared each time they are needed.
struct ObjAction {
    std::string key;           // 0
    std::string armatureName;  // 1
    std::string reserved2;     // 2: loaded, never read
    std::string armatureFile;  // 3: "N": nothing to load
};

class ActionData {
public:
    static ActionData* SharedActionData();
    static void destroyInstance();

    void initData();
    const std::vector<ObjAction>& GetActionData() const { return m_data; }
    ObjAction GetObjActionByKey(const std::string& key);

    ~ActionData();

private:
    ActionData() = default;
    HCSVFile* m_csv = nullptr;
    std::vector<ObjAction> m_data;
    ObjAction m_scratch;
};
