/*
 * Records the touches and back keys of a run as text and plays them back frame by frame.
 * ReplayRecorder gathers events in memory from start() on, through an observer on the Director,
 * and writes them in finish(). ReplayPlayer checks the whole text in parse() before its events are
 * played, then onFrame() queues what is due. Touches are stored as design points and turned into
 * screen points at play. The settings a run started with are recorded too, and
 * applyReplaySettings() puts them back, into a store that usePrivateReplayProfile() can keep in
 * memory.
 */
#include "Replay.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "InputFile.h"
#include "Options.h"
#include "data/CandyConfigData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/storage/UserDefault.h"
#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"

namespace {
// Level numbers the options accept.
constexpr long kMaxReplayLevel = 9999;

// The next word as a whole decimal number in [lo, hi], with nothing after it on the line.
bool wholeNumber(std::istringstream& words, long lo, long hi, long* out) {
    std::string word, rest;
    // The second read must fail: a further word on the line, as in 12 34, refuses the record.
    if (!(words >> word) || (words >> rest)) return false;
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* stop = nullptr;
    const long v = std::strtol(word.c_str(), &stop, 10);
    if (errno || *stop || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// The index is the event's kind number. Kinds 0 to 3 are cast to engine::TouchPhase on playback
// and 4 is the back key, so a change of order would break the cast.
const char* const kKindNames[5] = {"down", "move", "up", "cancel", "back"};

int kindOfName(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kKindNames[i]) return i;
    return -1;
}

// Each recorded value and the range the game itself keeps it in: switches are 0 or 1, coins and
// stocks never go below 0 (nor past an int), and a level's lose counter stops growing at 9.
struct SettingRange {
    const char* name;
    long lo, hi;
};
// parse() refuses a name that has no row here, so a setting added to captureReplaySettings() needs
// a row as well as a branch in applyReplaySettings().
const SettingRange kSettings[] = {{"sound", 0, 1},       {"music", 0, 1},       {"coins", 0, INT_MAX},
                                  {"tool1", 0, INT_MAX}, {"tool2", 0, INT_MAX}, {"tool3", 0, INT_MAX},
                                  {"tool4", 0, INT_MAX}, {"losses", 0, 9}};

const SettingRange* settingRange(const std::string& name) {
    for (const SettingRange& s : kSettings)
        if (name == s.name) return &s;
    return nullptr;
}

// A whole decimal number with an optional sign, saturated to [lo, hi]; false for anything else
// ("1e3", "0x10", "7.5"), which would otherwise be read in part.
bool clampedNumber(const std::string& word, long lo, long hi, long* out, bool* clamped) {
    // For coins, -5 has one sign character and then digits, so it passes and is raised to 0; for
    // losses, 12 becomes 9. A lone sign has no digits and is refused.
    const size_t digits = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // Where long is no wider than int, hi can equal LONG_MAX, and then only errno tells an
    // overflow from the limit itself.
    errno = 0;
    const long v = std::strtol(word.c_str(), nullptr, 10);  // saturates at LONG_MIN / LONG_MAX
    *clamped = errno == ERANGE || v < lo || v > hi;
    *out = v < lo ? lo : v > hi ? hi : v;
    return true;
}

std::string stockKey(const std::string& tool) {
    return CandyConfigData::stockKeyOf(std::atoi(tool.c_str() + 4));
}
}  // namespace

std::vector<ReplaySetting> captureReplaySettings(int level) {
    CandyUserData* user = CandyUserData::sharedUserData();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    std::vector<ReplaySetting> s = {{"sound", user->GetIsSoundOn() ? 1 : 0},
                                    {"music", user->GetIsMusicOn() ? 1 : 0},
                                    {"coins", store->getIntegerForKey("USER_GOLD", 0)}};
    for (const char* tool : {"tool1", "tool2", "tool3", "tool4"})
        s.push_back({tool, store->getIntegerForKey(stockKey(tool).c_str(), 0)});
    if (level > 0) s.push_back({"losses", user->getLevelLoseTimes(level)});
    return s;
}

// Settings are applied in list order, so a name given twice ends with its last value. The casts to
// int hold for values from parse(), which limits them to the ranges in kSettings.
void applyReplaySettings(const std::vector<ReplaySetting>& settings, int level) {
    CandyUserData* user = CandyUserData::sharedUserData();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const ReplaySetting& s : settings) {
        if (s.name == "sound")
            user->SetIsSoundOn(s.value != 0);
        else if (s.name == "music")
            user->SetIsMusicOn(s.value != 0);
        else if (s.name == "coins")
            store->setIntegerForKey("USER_GOLD", (int)s.value);
        else if (s.name.compare(0, 4, "tool") == 0)
            store->setIntegerForKey(stockKey(s.name).c_str(), (int)s.value);
        else if (s.name == "losses" && level > 0)
            user->setLevelLoseTimes(level, (int)s.value);
    }
}

void usePrivateReplayProfile() {
    // The mode is switched before the old instances go, so whatever opens the store next does so
    // in memory-only mode. Call this before applyReplaySettings(): values set earlier go with the
    // dropped store.
    engine::UserDefault::setMemoryOnly(true);
    // Nothing should have opened the store yet; should something have, it is dropped unsaved.
    engine::UserDefault::destroyInstance();
    CandyUserData::destroyInstance();
}

ReplayRecorder::~ReplayRecorder() {
    // The observer captures this, so it must not outlive the recorder.
    if (recording_) engine::Director::getInstance()->setInputObserver(nullptr);
}

void ReplayRecorder::start(const std::string& path, long seed, int level) {
    path_ = path;
    seed_ = seed;
    level_ = level;
    // Taken now, because play itself can change coins, stocks and the lose count; finish() writes
    // these starting values.
    settings_ = captureReplaySettings(level);
    events_.clear();
    recording_ = true;
    // Each event keeps the frame it arrived in. Kind 4 is the back key, whose point is stored as
    // it came, not converted.
    engine::Director::getInstance()->setInputObserver(
        [this](unsigned long frame, int kind, const engine::Vec2& p) {
            // Kept as design points, so the replay plays alike on every screen shape.
            events_.push_back({frame, kind, kind == 4 ? p : CandyGameScene::screenToDesign(p)});
        });
}

bool ReplayRecorder::finish(unsigned long endFrame, std::string* err) {
    if (recording_) engine::Director::getInstance()->setInputObserver(nullptr);
    // Cleared so that the destructor doesn't take away an observer set by someone else since.
    recording_ = false;
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (!f) {
        if (err) *err = path_ + ": cannot be written";
        return false;
    }
    std::fprintf(f, "candy-replay 1\nseed %ld\nlevel %d\n", seed_, level_);
    for (const ReplaySetting& s : settings_) std::fprintf(f, "setting %s %ld\n", s.name.c_str(), s.value);
    // %.9g keeps every float exactly.
    for (const ReplayEvent& e : events_) {
        // A kind outside 0 to 4 is written as cancel, which keeps the index within kKindNames.
        std::fprintf(f, "%lu %s %.9g %.9g\n", e.frame, kKindNames[(e.kind >= 0 && e.kind <= 4) ? e.kind : 3],
                     e.point.x, e.point.y);
    }
    std::fprintf(f, "end %lu\n", endFrame);
    const bool ok = std::fclose(f) == 0;
    if (!ok && err) *err = path_ + ": write failed";
    return ok;
}

bool ReplayPlayer::load(const std::string& path, std::string* err) {
    std::string text;
    if (!readInputFile(path, "replay", &text, err)) return false;
    return parse(text, path, err);
}

bool ReplayPlayer::parse(const std::string& text, const std::string& name, std::string* err) {
    seed_ = 0;
    level_ = 0;
    settings_.clear();
    end_ = 0;
    next_ = 0;
    events_.clear();
    std::istringstream lines(text.substr(byteOrderMarkLength(text)));
    std::string line;
    int number = 0;
    bool header = false, haveSeed = false, haveEnd = false;
    // Dropping the events leaves onFrame() with nothing to play after a failed parse; the other
    // fields may hold values read so far.
    auto fail = [&](const std::string& what) {
        if (err) *err = name + ":" + std::to_string(number) + ": " + what;
        events_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        // Blank lines are skipped but counted, so the number in a message matches the file.
        if (!(words >> first)) continue;
        if (!header) {
            int version = 0;
            if (first != "candy-replay" || !(words >> version) || version != 1)
                return fail("not a replay file");
            header = true;
        } else if (first == "seed") {
            if (!wholeNumber(words, 0, LONG_MAX, &seed_))
                return fail("bad seed: a whole number >= 0 expected");
            haveSeed = true;
        } else if (first == "level") {
            long level = 0;
            if (!wholeNumber(words, 0, kMaxReplayLevel, &level))
                return fail("bad level: 0 (none) to " + std::to_string(kMaxReplayLevel) + " expected");
            level_ = static_cast<int>(level);
        } else if (first == "setting") {
            ReplaySetting s;
            std::string value, rest;
            if (!(words >> s.name >> value)) return fail("a setting needs a name and a number");
            const SettingRange* range = settingRange(s.name);
            if (!range) return fail("unknown setting '" + s.name + "'");
            if (words >> rest) return fail("setting " + s.name + ": one number expected");
            bool clamped = false;
            if (!clampedNumber(value, range->lo, range->hi, &s.value, &clamped))
                return fail("setting " + s.name + ": '" + value + "' is not a whole number");
            if (clamped)
                engine::log("%s:%d: setting %s %s lies outside %ld to %ld; played as %ld", name.c_str(),
                            number, s.name.c_str(), value.c_str(), range->lo, range->hi, s.value);
            settings_.push_back(s);
        } else if (first == "end") {
            long end = 0;
            if (!wholeNumber(words, 0, kMaxRunFrames, &end))
                return fail("bad end frame: 0 to " + std::to_string(kMaxRunFrames) + " expected");
            end_ = static_cast<unsigned long>(end);
            haveEnd = true;
        } else {
            // A line that doesn't start with a keyword must start with a frame number. The digit
            // check comes first because strtoul() would accept -1 and wrap it to a huge value.
            if (first.find_first_not_of("0123456789") != std::string::npos)
                return fail("unknown record '" + first + "'");
            errno = 0;
            char* stop = nullptr;
            const unsigned long frame = std::strtoul(first.c_str(), &stop, 10);
            if (errno || frame > static_cast<unsigned long>(kMaxRunFrames))
                return fail("event frame " + first + " is past the longest run");
            std::string kindName;
            float x = 0, y = 0;
            if (!(words >> kindName >> x >> y)) return fail("an event needs a kind and a point");
            const int kind = kindOfName(kindName);
            if (kind < 0) return fail("unknown event kind '" + kindName + "'");
            // onFrame() walks the list with one cursor, so an event behind a later one would be
            // held back. Equal frames are fine and keep their file order.
            if (!events_.empty() && frame < events_.back().frame) return fail("events out of frame order");
            events_.push_back({frame, kind, engine::Vec2(x, y)});
        }
    }
    if (!header) return fail("empty file");
    if (!haveSeed) return fail("no seed");
    if (!haveEnd) return fail("no end frame");
    return true;
}

void ReplayPlayer::onFrame() {
    engine::Director* director = engine::Director::getInstance();
    const unsigned long frame = director->getTotalFrames();
    // The <= also sends events of frames that passed without a call; with == one such event would
    // block the rest of the list.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // A drag of three events in consecutive frames, say down at 100, move at 101 and up at
        // 102, is offered whole to dragTaker_. If it accepts, all three are used up at frame 100
        // and no touch is queued; if not, down goes out as a touch and the other two follow in
        // their own frames.
        if (dragTaker_ && next_ + 2 < events_.size()) {
            const ReplayEvent &down = events_[next_], &move = events_[next_ + 1], &up = events_[next_ + 2];
            const int began = (int)engine::TouchPhase::Began, moved = (int)engine::TouchPhase::Moved,
                      ended = (int)engine::TouchPhase::Ended;
            if (down.kind == began && move.kind == moved && up.kind == ended &&
                move.frame == down.frame + 1 && up.frame == down.frame + 2 &&
                dragTaker_(down.point, move.point)) {
                next_ += 3;
                continue;
            }
        }
        const ReplayEvent& e = events_[next_++];
        if (e.kind == 4) {
            director->queueBackKey();
        } else {
            director->queueTouch(static_cast<engine::TouchPhase>(e.kind),
                                 CandyGameScene::designToScreen(e.point));
        }
    }
}
