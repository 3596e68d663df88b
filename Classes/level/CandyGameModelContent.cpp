#include "level/CandyGameModelContent.h"

#include <cstdlib>

#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/storage/FileUtils.h"
#include "profile/CandyUserData.h"
#include "ui/CandySoundController.h"

namespace {
std::string readAsset(const std::string& path, void*) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    return ok ? text : std::string();
}
}  // namespace

std::shared_ptr<const CandyRulesContent> CandyGameModelContent::ofLevel(int level) {
    CandyLevelData data;
    std::string error;
    if (!data.loadFile(CandyLevelData::levelPath(level), &error)) return nullptr;
    CandyUserData* user = CandyUserData::sharedUserData();
    CandyRulesContent::Sounds sounds;
    sounds.files = CandySoundController::shareSoundController()->soundFiles();
    sounds.played = CandySoundController::playedFiles();
    const int speed = std::atoi(CandyConfigData::SharedConfigData()->getValueByKey("speed").c_str());
    return std::make_shared<const CandyRulesContent>(CandyRulesContent::build(
        CandyGameObjData::SharedGameObjData()->GetOBJData(), CandyGridData::SharedGridData()->GetGridData(),
        CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData(),
        ActionData::SharedActionData()->GetActionData(), data, level, user->getLevelLoseTimes(level),
        user->getisGameCompleted(), speed, sounds, &readAsset, nullptr));
}
