#pragma once
// Knows every armature of the description files loaded so far. A file is read once: loading it
// again does nothing. Armatures stay known for the life of the process (or until clear()).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/armature/ArmatureData.h"

namespace engine {

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();

    // Loads a description file by asset path. False (with a log line naming the file and the
    // fault) when the file cannot be read or parsed; such a file is not marked as loaded.
    bool addArmatureFileInfo(const std::string& path);
    // Parses description text directly (tests, tools); `origin` names it in log lines.
    bool addArmatureText(const std::string& text, const std::string& origin);
    bool isFileLoaded(const std::string& path) const { return files_.count(path) != 0; }

    // Null when no loaded file declares the armature.
    const ArmatureData* getArmatureData(const std::string& name) const;
    // Forgets every file and armature (armatures already built keep their own copy).
    void clear();

private:
    std::set<std::string> files_;
    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    friend class Armature;
    std::shared_ptr<const ArmatureData> share(const std::string& name) const;
};

}  // namespace engine
