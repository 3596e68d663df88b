/*
 * Maps sound keys to files and passes them to the audio engine. The static calls reach the one
 * shared instance, whose effectSound finds the file, applies the restart throttle, checks the
 * player's setting and plays. InitSoundData has to fill the table first, since a key without a
 * file is silent. The clock, the gap mode, the last starts and the music id are static and outlive
 * the instance; music takes its own path through backgroundSound and is not throttled.
 */
#include "ui/CandySoundController.h"

#include <rapidjson/document.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "profile/CandyUserData.h"

int CandySoundController::m_bgmId = 0;

namespace {

CandySoundController* g_sound = nullptr;
CandySoundController::Clock g_clock;
bool g_gapDraws = true;
// The middle of the throttle's 99-148 ms window.
constexpr long kMiddleGap = 124;

// When each file last started; lives for the process, like the music id.
std::map<std::string, long>& lastPlayed() {
    // Never freed, so the table can still be used while other static objects are destroyed at
    // exit.
    static std::map<std::string, long>* table = new std::map<std::string, long>();
    return *table;
}

long wallClockMillis() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Widened before multiplying, because the milliseconds since 1970 overflow a 32-bit long. The
    // mask then keeps the result non-negative and within 31 bits.
    int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
    return static_cast<long>(ms & 0x7fffffff);
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

}  // namespace

CandySoundController* CandySoundController::shareSoundController() {
    if (!g_sound) g_sound = new CandySoundController();
    return g_sound;
}

// Only the key table goes with the instance. The next shareSoundController call makes one with an
// empty table, which needs InitSoundData again.
void CandySoundController::destroyInstance() {
    delete g_sound;
    g_sound = nullptr;
}

// An empty function brings the wall clock back, as currentTimeMillis tests for it.
void CandySoundController::setClock(Clock clock) {
    g_clock = std::move(clock);
}

void CandySoundController::forgetPlays() {
    lastPlayed().clear();
}

// File paths, not keys, in the map's sorted order.
std::vector<std::string> CandySoundController::playedFiles() {
    std::vector<std::string> out;
    for (const auto& p : lastPlayed()) out.push_back(p.first);
    return out;
}

// An installed clock is masked too, because effectSound's modulo subtraction relies on 31-bit
// values.
long CandySoundController::currentTimeMillis() {
    return (g_clock ? g_clock() : wallClockMillis()) & 0x7fffffff;
}

void CandySoundController::InitSoundData(const char* path) {
    const std::string file = path ? path : "";
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        engine::log("%s: sound table not loaded; every sound stays silent", file.c_str());
        return;
    }
    rapidjson::Document doc;
    std::string fault;
    if (!engine::json::parse(doc, text, &fault)) {
        engine::log("%s: %s; no sounds loaded", file.c_str(), fault.c_str());
        return;
    }
    // Member lookups are only defined on objects: a root of another type is a fault like any other.
    const rapidjson::Value* urls = nullptr;
    if (doc.IsObject()) {
        auto found = doc.FindMember("soundUrl");
        if (found != doc.MemberEnd() && found->value.IsArray()) urls = &found->value;
    }
    if (!urls) {
        engine::log("%s: no \"soundUrl\" array; no sounds loaded", file.c_str());
        return;
    }
    int index = 0;
    for (const rapidjson::Value& entry : urls->GetArray()) {
        if (!entry.IsObject() || entry.MemberCount() == 0 || !entry.MemberBegin()->value.IsString()) {
            engine::log("%s: \"soundUrl\" entry %d is not {\"key\": \"file\"}; skipped", file.c_str(), index);
        } else {
            const auto& first = *entry.MemberBegin();
            // emplace keeps an existing entry, so the first file given for a key wins, also across
            // repeated loads. Only an entry's first member is read.
            m_sounds.emplace(std::string(first.name.GetString(), first.name.GetStringLength()),
                             std::string(first.value.GetString(), first.value.GetStringLength()));
        }
        // Skipped entries count as well, so a logged number is the position in the array, from 0.
        ++index;
    }
}

std::string CandySoundController::getSoundPath(const std::string& key) const {
    auto it = m_sounds.find(key);
    return it == m_sounds.end() ? std::string() : it->second;
}

void CandySoundController::playEffect(const std::string& key) {
    shareSoundController()->effectSound(key.c_str(), g_gapDraws ? -1 : kMiddleGap);
}

// effectSound takes a negative gap as a request to draw, so it is replaced here and this call
// never touches the random generator.
void CandySoundController::playEffectWithGap(const std::string& key, long gapMillis) {
    shareSoundController()->effectSound(key.c_str(), gapMillis < 0 ? kMiddleGap : gapMillis);
}

void CandySoundController::setGapDraws(bool on) {
    g_gapDraws = on;
}

bool CandySoundController::getGapDraws() {
    return g_gapDraws;
}

void CandySoundController::effectSound(const char* key) {
    effectSound(key, g_gapDraws ? -1 : kMiddleGap);
}

void CandySoundController::effectSound(const char* key, long gapMillis) {
    const std::string name = key ? key : "";
    engine::logAt(engine::LogLevel::Debug, " effectsound name is %s", name.c_str());
    const std::string path = m_sounds[name];
    // Returns before the throttle: an unknown key neither draws a number nor records a start.
    if (path.empty()) return;
    std::map<std::string, long>& played = lastPlayed();
    auto last = played.find(path);
    // A file's first play has no entry, so it starts at once and draws nothing. Callers that count
    // random draws depend on this.
    if (last != played.end()) {
        const long gap = gapMillis >= 0 ? gapMillis : 99 + lrand48() % 50;
        // The clock has 31 bits; measuring modulo 2^31 keeps a sound from falling silent for
        // weeks when the clock wraps between two plays.
        long elapsed = (currentTimeMillis() - last->second) & 0x7fffffff;
        // A gap of 124 refuses a replay after 124 ms and allows it after 125. Across a wrap, a
        // last start of 2147483600 and a clock of 52 give 100 ms elapsed.
        if (gap >= elapsed) return;
    }
    // Switched off, the throttle still runs as if the file had played: its random draw is one
    // of the game's, and no setting may change what the board does.
    if (CandyUserData::sharedUserData()->GetIsSoundOn()) audio()->playEffect(path);
    // Recorded only for requests that pass, so a stream of refused ones cannot extend the silence.
    // The path is the table's key, so two sound keys naming one file share a throttle.
    played[path] = currentTimeMillis();
}

void CandySoundController::backgroundSound(int id, bool /*flag*/) {
    // Asking for the current tune again resumes it instead of restarting it, so callers may repeat
    // the request freely.
    if (id == m_bgmId) {
        if (CandyUserData::sharedUserData()->GetIsMusicOn()) audio()->resumeBackgroundMusic();
        return;
    }
    m_bgmId = id;
    const char* key = id == 101 ? "bgm1" : id == 102 ? "bgm2" : nullptr;
    if (!key) return;
    audio()->playBackgroundMusic(getSoundPath(key), true);
    // Started and paused at once, the right tune is ready when the player turns music on.
    if (!CandyUserData::sharedUserData()->GetIsMusicOn()) audio()->pauseBackgroundMusic();
}

// Acts on the audio engine alone. Whether later effects are heard depends on the stored setting
// that effectSound reads, which this does not change.
void CandySoundController::setEffectSound(bool on) {
    if (on)
        audio()->resumeAllEffects();
    else
        audio()->stopAllEffects();
}

// Pausing rather than stopping keeps the tune loaded, and m_bgmId is unchanged, so backgroundSound
// with the same id can resume it.
void CandySoundController::setBackgroundSound(bool on) {
    if (on)
        audio()->resumeBackgroundMusic();
    else
        audio()->pauseBackgroundMusic();
}

void CandySoundController::stopAllSound() {
    audio()->stopBackgroundMusic();
    audio()->stopAllEffects();
    audio()->end();
}
