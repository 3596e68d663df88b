/*
 * Keeps the player's progress and settings in the engine's UserDefault store behind one shared
 * object. Most numbers are written as decimal text, scrambled and flushed at once by
 * SetValueByKey, then unscrambled and parsed again on each read, so they are not cached here. Lose
 * counts and the sound and music switches bypass the scrambling and are stored as plain values.
 */
#include "profile/CandyUserData.h"

#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/storage/UserDefault.h"
#include "host/OpJni.h"
#include "profile/CandyEncrytionUtil.h"

namespace {

CandyUserData* g_userData = nullptr;
const char* const kScrambleKey = CANDY_PROFILE_SCRAMBLE_KEY;

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

// Keys with a number in them ("LEVEL_STAR_%d"), at most 63 characters like every key.
std::string keyFor(const char* format, int n) {
    char buf[64];
    // A longer key would be cut to 63 characters plus the terminator rather than overrun the
    // buffer.
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The default goes through the unscrambling as well, so a caller that needs a certain default must
// pass it already scrambled. An empty text is refused by XORM and stays empty, which parses as 0.
std::string unscrambled(const char* key, const char* defaultText) {
    std::string text = store()->getStringForKey(key, defaultText ? defaultText : "");
    CandyEncrytionUtil::XORM(text, 0, static_cast<int>(text.size()) - 1, kScrambleKey);
    return text;
}

// Leading decimal digits, wrapped to 32 bits as the stored values always were.
long leadingNumber(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Keeps the low 32 bits as a signed number: 2147483648 reads back as -2147483648, and
    // 4294967297 as 1.
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

}  // namespace

CandyUserData* CandyUserData::sharedUserData() {
    if (!g_userData) {
        g_userData = new CandyUserData();
        g_userData->InitData();
    }
    return g_userData;
}

void CandyUserData::destroyInstance() {
    // The object is reference counted, so the reference held since creation is released instead of
    // the object being deleted; the next sharedUserData call builds a new one.
    if (g_userData) g_userData->release();
    g_userData = nullptr;
}

CandyUserData::CandyUserData() : currentLevel(1), isGameCompleted(false), isGamePause(false) {}

void CandyUserData::InitData() {
    if (!store()->getBoolForKey("INIT_DATA", false)) store()->setBoolForKey("INIT_DATA", true);
}

// The write half of the scrambled store: GetValueByKey and GetLongValueByKey undo it with the same
// key. A null text is stored as an empty one.
void CandyUserData::SetValueByKey(const char* key, const char* text) {
    std::string scrambled = text ? text : "";
    CandyEncrytionUtil::XORM(scrambled, 0, static_cast<int>(scrambled.size()) - 1, kScrambleKey);
    store()->setStringForKey(key, scrambled);
    store()->flush();
}

int CandyUserData::GetValueByKey(const char* key, const char* defaultText) {
    return static_cast<int>(leadingNumber(unscrambled(key, defaultText)));
}

long CandyUserData::GetLongValueByKey(const char* key, const char* defaultText) {
    // The result is a long but still lies in the signed 32-bit range, because leadingNumber wraps
    // it.
    return leadingNumber(unscrambled(key, defaultText));
}

void CandyUserData::setNumber(const char* key, long value) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld", value);
    SetValueByKey(key, text);
}

int CandyUserData::GetUnlockLevel() {
    return getNumber("UNLOCK_LEVEL");
}

void CandyUserData::SetUnlockLevel(int level) {
    // The unlocked level only rises. An equal or lower level writes nothing and sends no event, so
    // replaying old levels does not report a new maximum.
    if (GetUnlockLevel() >= level) return;
    setNumber("UNLOCK_LEVEL", level);
    OpJni::onEvent("max_unlock_level", "max_unlock_level", level);
}

int CandyUserData::GetLevelStarNum(int level) {
    return getNumber(keyFor("LEVEL_STAR_%d", level).c_str());
}
void CandyUserData::SetLevelStarNum(int level, int stars) {
    setNumber(keyFor("LEVEL_STAR_%d", level).c_str(), stars);
}

int CandyUserData::GetLevelScore(int level) {
    return getNumber(keyFor("LEVEL_SCORE_%d", level).c_str());
}

void CandyUserData::SetLevelScore(int level, int score) {
    setNumber(keyFor("LEVEL_SCORE_%d", level).c_str(), score);
    // The latest score is stored in any case, while the high score changes only when this one
    // reaches or beats it.
    if (score >= GetLevelHighScore(level)) SetLevelHighScore(level, score);
}

int CandyUserData::GetLevelHighScore(int level) {
    return getNumber(keyFor("LEVEL_HIGH_SCORE_%d", level).c_str());
}
void CandyUserData::SetLevelHighScore(int level, int score) {
    setNumber(keyFor("LEVEL_HIGH_SCORE_%d", level).c_str(), score);
}

int CandyUserData::GetLevelMode() {
    return getNumber("LEVEL_MODE");
}
void CandyUserData::SetLevelMode(int mode) {
    setNumber("LEVEL_MODE", mode);
}
int CandyUserData::GetEndGameState() {
    return getNumber("EndGameState");
}
// Despite its name this is the setter; GetEndGameState reads the value back.
void CandyUserData::EndGameState(int state) {
    setNumber("EndGameState", state);
}
int CandyUserData::GetAddProbability() {
    return getNumber("AddProbability");
}
void CandyUserData::SetAddProbability(int value) {
    setNumber("AddProbability", value);
}
int CandyUserData::GetUserLives() {
    return getNumber("USER_LIVES");
}
void CandyUserData::SetUserLives(int lives) {
    setNumber("USER_LIVES", lives);
}

void CandyUserData::reduceLives(int n) {
    SetUserLives(GetUserLives() - n);
    // Stamps the moment the lives were used, in the wrapped milliseconds of getCurrentTime.
    SetLastUseLifeTime(getCurrentTime());
}

long CandyUserData::GetLastUseLifeTime() {
    // With the key "qomel" the default "0" unscrambles to "A", which has no leading digits and so
    // still reads as 0.
    return GetLongValueByKey("LAST_USE_LIVES_TIME", "0");
}
void CandyUserData::SetLastUseLifeTime(long time) {
    setNumber("LAST_USE_LIVES_TIME", time);
}

int CandyUserData::getLifeRecoverTime() {
    std::string fallback = "300";
    // Scrambled beforehand because the read unscrambles the default too, and the two passes cancel
    // out to give 300. A plain "300" would turn into text starting with "B" and read as 0.
    CandyEncrytionUtil::XORM(fallback, 0, static_cast<int>(fallback.size()) - 1, kScrambleKey);
    return GetValueByKey("LIFE_RECOVER_TIME", fallback.c_str());
}
void CandyUserData::SetLifeRecoverTime(int seconds) {
    setNumber("LIFE_RECOVER_TIME", seconds);
}

long CandyUserData::GetLastLoginTime() {
    return GetLongValueByKey("LAST_LOGIN_TIME", "0");
}
void CandyUserData::SetLastLoginTime(long time) {
    setNumber("LAST_LOGIN_TIME", time);
}
int CandyUserData::GetLoginTimes() {
    return getNumber("LOGIN_TIMES");
}
void CandyUserData::SetLoginTimes(int times) {
    setNumber("LOGIN_TIMES", times);
}
int CandyUserData::GetTalentPoint(int talent) {
    return getNumber(keyFor("TALENT_%d_POINT", talent).c_str());
}
void CandyUserData::SetTalentPoint(int talent, int value) {
    setNumber(keyFor("TALENT_%d_POINT", talent).c_str(), value);
}
int CandyUserData::GetTalentLevel(int talent) {
    return getNumber(keyFor("TALENT_%d_LEVEL", talent).c_str());
}
void CandyUserData::SetTalentLevel(int talent, int value) {
    setNumber(keyFor("TALENT_%d_LEVEL", talent).c_str(), value);
}
int CandyUserData::GetTotalTalentPoint() {
    return getNumber("TOTAL_TALENT_POINT");
}
void CandyUserData::SetTotalTalentPoint(int value) {
    setNumber("TOTAL_TALENT_POINT", value);
}
int CandyUserData::GetTaskType() {
    return getNumber("TASK_TYPE");
}
void CandyUserData::SetTaskType(int value) {
    setNumber("TASK_TYPE", value);
}
int CandyUserData::GetTaskTargetItem() {
    return getNumber("TASK_REQUIRE_ITEM");
}
void CandyUserData::SetTaskTargetItem(int value) {
    setNumber("TASK_REQUIRE_ITEM", value);
}
int CandyUserData::GetTaskTargetCnt() {
    return getNumber("TASK_REQUIRE_COUNT");
}
void CandyUserData::SetTaskTargetCnt(int value) {
    setNumber("TASK_REQUIRE_COUNT", value);
}
int CandyUserData::GetTaskFinishCnt() {
    return getNumber("TASK_FINISH_CNT");
}
void CandyUserData::SetTaskFinishCnt(int value) {
    setNumber("TASK_FINISH_CNT", value);
}
int CandyUserData::GetBestLevel() {
    return getNumber("BEST_LEVEL");
}
void CandyUserData::SetBestLevel(int value) {
    setNumber("BEST_LEVEL", value);
}
int CandyUserData::GetLastLevel() {
    return getNumber("LAST_LEVEL");
}
void CandyUserData::SetLastLevel(int value) {
    setNumber("LAST_LEVEL", value);
}
int CandyUserData::GetNowLevel() {
    return getNumber("NOW_LEVEL");
}
void CandyUserData::SetNowLevel(int value) {
    setNumber("NOW_LEVEL", value);
}
int CandyUserData::GetPropCnt(int prop) {
    // The number sits inside the key, so prop 3 is kept under "PROP_3_CNT".
    return getNumber(keyFor("PROP_%d_CNT", prop).c_str());
}
void CandyUserData::SetPropCnt(int prop, int value) {
    setNumber(keyFor("PROP_%d_CNT", prop).c_str(), value);
}

long CandyUserData::getCurrentTime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Widened to 64 bits before the multiplication, as seconds since 1970 times 1000 do not fit in
    // 32 bits.
    int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    // Only the low 32 bits are kept, matching what leadingNumber returns for stored times. The
    // value can be negative and starts over about every 49.7 days: 4294968000 ms becomes 704.
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(ms)));
}

int CandyUserData::getLevelLoseTimes(int level) {
    // CanyGameObj::drawRandomAction adds this count to its action chances; a level with no entry
    // counts as 0 losses.
    return store()->getIntegerForKey(keyFor("LEVEL_%d_LOSE_TIMES", level), 0);
}

void CandyUserData::setLevelLoseTimes(int level, int count) {
    std::string key = keyFor("LEVEL_%d_LOSE_TIMES", level);
    // With 10 stored, 11 is still written; from then on the count no longer changes.
    if (store()->getIntegerForKey(key, 0) > 10) return;
    store()->setIntegerForKey(key, count);
    store()->flush();
}

bool CandyUserData::GetIsSoundOn() {
    // Sound is on until the player's choice has been stored; music follows the same rule.
    return store()->getBoolForKey("SOUND_ON", true);
}
void CandyUserData::SetIsSoundOn(bool on) {
    store()->setBoolForKey("SOUND_ON", on);
    store()->flush();
}
bool CandyUserData::GetIsMusicOn() {
    return store()->getBoolForKey("MUSIC_ON", true);
}
void CandyUserData::SetIsMusicOn(bool on) {
    store()->setBoolForKey("MUSIC_ON", on);
    store()->flush();
}
