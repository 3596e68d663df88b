/*
 * Gathers the shared tables, one level's record and the profile's values into a single content
 * object, then adds the screen points. ofLevel loads the record and hands it to ofLevelData, which
 * does the building; ofScene starts from ofLevel's result and swaps in the points the live HUD
 * reports. The tables are read as they stand, so they must be loaded before a call.
 */
#include "level/CandyGameModelContent.h"

#include <cstdio>
#include <cstdlib>

#include "board/CandyGrid.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyTutorialGate.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "ui/CandyHudPlaces.h"
#include "ui/CandySoundController.h"

namespace {
// Passed to the build as its file reader; the unused second parameter receives the nullptr given
// after it. A failed read comes back as an empty string, so the build cannot tell it from an empty
// file.
std::string readAsset(const std::string& path, void*) {
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    return ok ? text : std::string();
}
}  // namespace

std::shared_ptr<const CandyRulesContent> CandyGameModelContent::ofScene(const CandyGameScene& scene) {
    // Without a game layer level 0 is asked for, and the result, null included, is returned as it
    // is.
    auto base = ofLevel(scene.getGameLayer() ? scene.getGameLayer()->getLevelId() : 0);
    if (!base || !scene.getGameLayer()) return base;
    // ofLevel hands out const content, so the points are changed in a copy.
    auto content = std::make_shared<CandyRulesContent>(*base);
    // The copy already holds the layout's goals. Without the clearing, two icons would end up as
    // four goals, the layout's first.
    content->pieceGoals.clear();
    content->cellGoals.clear();
    const CandyGameLayer& layer = *scene.getGameLayer();
    const CandyGameHud& hud = layer.getHud();
    // Goals keep the order of the icons, which is that of the rules' objective entries, so an
    // index means the same objective in both.
    for (const auto& icon : layer.getPieceTargetIcons()) {
        const engine::Vec2 g = hud.designGoalOf(icon.get());
        content->pieceGoals.push_back({g.x, g.y});
    }
    for (const auto& icon : layer.getCellTargetIcons()) {
        const engine::Vec2 g = hud.designGoalOf(icon.get());
        content->cellGoals.push_back({g.x, g.y});
    }
    const engine::Vec2 t = hud.getDesignTurnPoint();
    content->turnPoint = {t.x, t.y};
    const engine::Vec2 b = hud.designBonusOrigin();
    content->bonusOrigin = {b.x, b.y};
    return content;
}

std::shared_ptr<const CandyRulesContent> CandyGameModelContent::ofLevel(int level) {
    CandyLevelData data;
    std::string error;
    // The record is a local one, and the error text stays here: the caller learns of a failure
    // only from the null.
    if (!data.loadFile(CandyLevelData::levelPath(level), &error)) return nullptr;
    return ofLevelData(data, level);
}

std::shared_ptr<const CandyRulesContent> CandyGameModelContent::ofLevelData(const CandyLevelData& data,
                                                                            int level) {
    CandyUserData* user = CandyUserData::sharedUserData();
    CandyRulesContent::Sounds sounds;
    sounds.files = CandySoundController::shareSoundController()->soundFiles();
    sounds.played = CandySoundController::playedFiles();
    const int speed = std::atoi(CandyConfigData::SharedConfigData()->getValueByKey("speed").c_str());
    auto content = std::make_shared<CandyRulesContent>(CandyRulesContent::build(
        CandyGameObjData::SharedGameObjData()->GetOBJData(), CandyGridData::SharedGridData()->GetGridData(),
        CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData(),
        ActionData::SharedActionData()->GetActionData(), data, level, user->getLevelLoseTimes(level),
        user->getisGameCompleted(), speed, sounds, &readAsset, nullptr));
    // The HUD's places on the design screen, from the same layout numbers the HUD draws by.
    const CandyHudPlaces::Places places =
        CandyHudPlaces::onDesignScreen(CandyHudPlaces::shippedLayout(), data.targetType,
                                       (int)data.pieceTargets.size(), (int)data.cellTargets.size());
    // The build is given no layout, so the points are filled in afterwards, while the content is
    // still writable.
    for (const engine::Vec2& g : places.pieceGoals) content->pieceGoals.push_back({g.x, g.y});
    for (const engine::Vec2& g : places.cellGoals) content->cellGoals.push_back({g.x, g.y});
    content->turnPoint = {places.counter.x, places.counter.y};
    content->bonusOrigin = {places.bonusOrigin.x, places.bonusOrigin.y};
    return content;
}

CandyRulesTutorial CandyGameModelContent::tutorialOf(const CandyTutorialGate& gate, int level) {
    if (!gate.isHasToutorial(level)) return CandyRulesTutorial();
    char path[64];
    // The number is padded to four digits: level 7 reads tutorial_0007.json.
    std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
    bool ok = false;
    const std::string text = engine::FileUtils::getInstance()->getFileData(path, &ok);
    // A script that cannot be read is passed as a null pointer, which keeps it distinct from a
    // script that is empty.
    return CandyRulesTutorial::ofScript(ok ? &text : nullptr);
}
