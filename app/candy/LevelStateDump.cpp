/*
 * Feeds two sections of the JSON state dump from whatever level is running when the dump is
 * written. registerLevelStateDump() hands over the two writers, and each writes one value, an
 * object or null, to the StateDumpWriter it is given. Both find the level through
 * runningGameLayer(), and nothing is kept between dumps.
 */
#include "LevelStateDump.h"

#include <string>

#include "StateDump.h"
#include "data/CandyConfigData.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "level/CandyModelPlay.h"
#include "profile/CandyUserData.h"

namespace {
CandyGameLayer* runningGameLayer() {
    CandyGameScene* game = CandyGameScene::running();
    return game ? game->getGameLayer() : nullptr;
}

void writeLevel(StateDumpWriter& w) {
    CandyGameLayer* layer = runningGameLayer();
    if (!layer) {
        // The section still needs a value, so an absent level is written as null instead of being
        // left out.
        w.Null();
        return;
    }
    // A level the model plays keeps its rules in the model; the layer's stand still.
    CandyModelPlay* play = CandyModelPlay::running();
    const CandyLevelRules& rules = play ? play->getModel().rules() : layer->getRules();
    w.StartObject();
    w.Key("level");
    w.Int(layer->getLevelId());
    w.Key("state");
    w.String(CandyLevelRules::stateName(rules.state));
    w.Key("score");
    w.Int(rules.score);
    w.Key("movesLeft");
    w.Int(rules.movesLeft);
    w.Key("secondsLeft");
    w.Int(rules.secondsLeft);
    w.Key("stars");
    w.Int(rules.starCount);
    w.Key("starsLit");
    w.StartArray();
    for (int s = 1; s <= 3; ++s) w.Bool(rules.isStarLit(s));
    w.EndArray();
    w.EndObject();
}

void writeProfile(StateDumpWriter& w) {
    CandyUserData* user = CandyUserData::sharedUserData();
    CandyGameLayer* layer = runningGameLayer();
    // Without a running level the profile's own current level picks whose score, stars and lose
    // count are written.
    const int level = layer ? layer->getLevelId() : user->currentLevel;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    w.StartObject();
    w.Key("level");
    w.Int(level);
    w.Key("levelScore");
    w.Int(user->GetLevelScore(level));
    w.Key("highScore");
    w.Int(user->GetLevelHighScore(level));
    w.Key("stars");
    w.Int(user->GetLevelStarNum(level));
    w.Key("unlockedLevel");
    w.Int(user->GetUnlockLevel());
    w.Key("loseCount");
    w.Int(user->getLevelLoseTimes(level));
    w.Key("coins");
    // Coins and tool stocks come straight from the key store; a key not yet stored reads as 0.
    w.Int(store->getIntegerForKey("USER_GOLD", 0));
    w.Key("tools");
    w.StartObject();
    for (int id = 1; id <= 4; ++id) {
        const std::string key = CandyConfigData::stockKeyOf(id);
        w.Key(key.c_str());
        w.Int(store->getIntegerForKey(key, 0));
    }
    w.EndObject();
    w.EndObject();
}
}  // namespace

void registerLevelStateDump() {
    addStateDumpSection("attempt", writeLevel);
    addStateDumpSection("profile", writeProfile);
}
