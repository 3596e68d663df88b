#pragma once
// Plays the game's sounds by key through the engine's audio engine, with the table of keys to
// files read from "FileJSON/audio.json". Switches the looping music between the menu tune (101)
// and the level tune (102), and keeps one file from being restarted within 100-149 ms, so a
// cascade that removes twenty pieces at once does not play twenty overlapping pops.
#include <functional>
#include <map>
#include <string>
#include <vector>

class CandySoundController {
public:
    static CandySoundController* shareSoundController();
    static void destroyInstance();
    // shareSoundController()->effectSound(key): the one call the game's pieces, cells, tools
    // and level make for a sound.
    static void playEffect(const std::string& key);
    // The same with the throttle's gap given (99 to 148 ms): when a game model plays the rules, the
    // gap was drawn from the model's generator, and drawing it here again would take a number
    // from a generator the game no longer plays on.
    static void playEffectWithGap(const std::string& key, long gapMillis);
    // While off, playEffect takes the middle gap instead of a draw: the scene then only shows a
    // game whose random numbers are a model's own.
    static void setGapDraws(bool on);
    static bool getGapDraws();

    void InitSoundData(const char* path);
    void effectSound(const char* key);
    // gapMillis < 0: drawn from the engine generator.
    void effectSound(const char* key, long gapMillis);
    // `flag` is kept for the callers; it changes nothing.
    void backgroundSound(int id, bool flag);
    void setEffectSound(bool on);
    void setBackgroundSound(bool on);
    void stopAllSound();

    // The file registered for a key ("" when none).
    std::string getSoundPath(const std::string& key) const;

    // The music playing or paused: 0 before any, else 101 or 102.
    static int m_bgmId;

    // Milliseconds (31 bits) for the restart throttle. The default reads the wall clock; tests
    // install their own.
    using Clock = std::function<long()>;
    static void setClock(Clock clock);
    // Forgets when every file last started (a fresh process's throttle).
    static void forgetPlays();
    static long currentTimeMillis();
    // What the game model takes of the throttle: the key -> file table and the files played so
    // far (a file played before draws from the game's generator when it plays again).
    const std::map<std::string, std::string>& soundFiles() const { return m_sounds; }
    static std::vector<std::string> playedFiles();

private:
    CandySoundController() = default;
    std::map<std::string, std::string> m_sounds;
};
