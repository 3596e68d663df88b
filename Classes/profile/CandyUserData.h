/*
 * Gives the rest of the game one shared, reference-counted object for player state, reached
 * through sharedUserData() because the constructor is private. Numbers are addressed by text key:
 * getNumber() hands the key to GetValueByKey() with "0" as the default text, and setNumber() takes
 * a long. The play state sits in ordinary members with inline accessors, so it lasts only as long
 * as the object does. The two kinds look alike to a caller, so check which one an accessor belongs
 * to before relying on it after a restart.
 */
#pragma once
// The player's profile: progress, lives, talents, tasks and tool counts stored scrambled in the
// settings store, a few plain switches and counters, and the in-memory state of the level being
// played. Every write made here is flushed at once.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

// A key and a number, both 0 until set. The profile holds lists of these in gridFinished and
// objFinished.
struct TargetStatus {
    int key = 0;
    int num = 0;
};

class CandyUserData : public engine::Ref {
public:
    static CandyUserData* sharedUserData();
    static void destroyInstance();

    void InitData();

    // ---- scrambled values ---------------------------------------------------------------
    void SetValueByKey(const char* key, const char* text);
    // The default is text, like the value SetValueByKey() takes, so a caller passes "0" and not 0.
    int GetValueByKey(const char* key, const char* defaultText);
    // For values wider than int. The width of long depends on the platform: 32 bits on 32-bit
    // Android, 64 bits on 64-bit Android.
    long GetLongValueByKey(const char* key, const char* defaultText);

    int GetUnlockLevel();
    // Raises the unlocked level (never lowers it) and tells the host when it does.
    void SetUnlockLevel(int level);
    int GetLevelStarNum(int level);
    void SetLevelStarNum(int level, int stars);
    int GetLevelScore(int level);
    // Stores the score of the latest game and raises the high score.
    void SetLevelScore(int level, int score);
    int GetLevelHighScore(int level);
    void SetLevelHighScore(int level, int score);
    int GetLevelMode();
    void SetLevelMode(int mode);
    int GetEndGameState();
    void EndGameState(int state);
    int GetAddProbability();
    void SetAddProbability(int value);
    int GetUserLives();
    void SetUserLives(int lives);
    void reduceLives(int n);
    // A time taken from getCurrentTime() repeats after 2^32 milliseconds, about 49.7 days, so a
    // later moment can have a smaller number than an earlier one.
    long GetLastUseLifeTime();
    void SetLastUseLifeTime(long time);
    int getLifeRecoverTime();
    // The argument is in seconds while getCurrentTime() counts milliseconds, so one must be scaled
    // before the two are combined: 60 here corresponds to 60000 there.
    void SetLifeRecoverTime(int seconds);
    long GetLastLoginTime();
    void SetLastLoginTime(long time);
    int GetLoginTimes();
    void SetLoginTimes(int times);
    int GetTalentPoint(int talent);
    void SetTalentPoint(int talent, int value);
    int GetTalentLevel(int talent);
    void SetTalentLevel(int talent, int value);
    int GetTotalTalentPoint();
    void SetTotalTalentPoint(int value);
    int GetTaskType();
    void SetTaskType(int value);
    int GetTaskTargetItem();
    void SetTaskTargetItem(int value);
    int GetTaskTargetCnt();
    void SetTaskTargetCnt(int value);
    int GetTaskFinishCnt();
    void SetTaskFinishCnt(int value);
    int GetBestLevel();
    void SetBestLevel(int value);
    int GetLastLevel();
    void SetLastLevel(int value);
    int GetNowLevel();
    void SetNowLevel(int value);
    int GetPropCnt(int prop);
    void SetPropCnt(int prop, int value);

    // Wall-clock milliseconds, wrapped to 32 bits.
    long getCurrentTime();

    // ---- plain values -------------------------------------------------------------------
    int getLevelLoseTimes(int level);
    // Stores the count unless the stored one is already above 10.
    void setLevelLoseTimes(int level, int count);
    bool GetIsSoundOn();
    void SetIsSoundOn(bool on);
    bool GetIsMusicOn();
    void SetIsMusicOn(bool on);

    // ---- in-memory state ----------------------------------------------------------------
    int currentLevel;

    // The setters from here down assign a member and nothing else; no settings write or flush
    // follows.
    bool getisGameFinished() const { return isGameFinished; }
    void setisGameFinished(bool v) { isGameFinished = v; }
    bool getisGameCompleted() const { return isGameCompleted; }
    void setisGameCompleted(bool v) { isGameCompleted = v; }
    bool getIsGamePause() const { return isGamePause; }
    void setIsGamePause(bool v) { isGamePause = v; }
    int getMaxLevel() const { return maxLevel; }
    void setMaxLevel(int v) { maxLevel = v; }
    int getBaseScore() const { return baseScore; }
    void setBaseScore(int v) { baseScore = v; }
    int getBonusScore() const { return bonusScore; }
    void setBonusScore(int v) { bonusScore = v; }
    int getLeftCond() const { return leftCond; }
    void setLeftCond(int v) { leftCond = v; }
    int getTotalCond() const { return totalCond; }
    void setTotalCond(int v) { totalCond = v; }
    int getTargetScore() const { return targetScore; }
    void setTargetScore(int v) { targetScore = v; }
    int getPlayTimes() const { return playTimes; }
    void setPlayTimes(int v) { playTimes = v; }
    // Returns a copy. Changing the returned list leaves the profile as it was until the list is
    // passed to setGridFinished(); the same holds for getObjFinished().
    std::vector<TargetStatus> getGridFinished() const { return gridFinished; }
    // Replaces the whole list with a copy, so entries to be kept must be in the new one.
    void setGridFinished(const std::vector<TargetStatus>& v) { gridFinished = v; }
    std::vector<TargetStatus> getObjFinished() const { return objFinished; }
    void setObjFinished(const std::vector<TargetStatus>& v) { objFinished = v; }

private:
    CandyUserData();
    void setNumber(const char* key, long value);
    // Not const, because GetValueByKey() is not; const methods of this class cannot call it.
    int getNumber(const char* key) { return GetValueByKey(key, "0"); }

    bool isGameFinished = false;
    bool isGameCompleted;
    bool isGamePause;
    int maxLevel = 0;
    int baseScore = 0;
    int bonusScore = 0;
    int leftCond = 0;
    int totalCond = 0;
    int targetScore = 0;
    int playTimes = 0;
    std::vector<TargetStatus> gridFinished;
    std::vector<TargetStatus> objFinished;
};
