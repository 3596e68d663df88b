#include "Replay.h"

#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/input/Touch.h"

namespace {
// Level numbers the options accept.
constexpr long kMaxReplayLevel = 9999;

// The next word as a whole decimal number in [lo, hi], with nothing after it on the line.
bool wholeNumber(std::istringstream& words, long lo, long hi, long* out) {
    std::string word, rest;
    if (!(words >> word) || (words >> rest)) return false;
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* stop = nullptr;
    const long v = std::strtol(word.c_str(), &stop, 10);
    if (errno || *stop || v < lo || v > hi) return false;
    *out = v;
    return true;
}

const char* const kKindNames[5] = {"down", "move", "up", "cancel", "back"};

int kindOfName(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kKindNames[i]) return i;
    return -1;
}
}  // namespace

ReplayRecorder::~ReplayRecorder() {
    if (recording_) engine::Director::getInstance()->setInputObserver(nullptr);
}

void ReplayRecorder::start(const std::string& path, long seed, int level) {
    path_ = path;
    seed_ = seed;
    level_ = level;
    events_.clear();
    recording_ = true;
    engine::Director::getInstance()->setInputObserver(
        [this](unsigned long frame, int kind, const engine::Vec2& p) {
            events_.push_back({frame, kind, p});
        });
}

bool ReplayRecorder::finish(unsigned long endFrame, std::string* err) {
    if (recording_) engine::Director::getInstance()->setInputObserver(nullptr);
    recording_ = false;
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (!f) {
        if (err) *err = path_ + ": cannot be written";
        return false;
    }
    std::fprintf(f, "candy-replay 1\nseed %ld\nlevel %d\n", seed_, level_);
    // %.9g keeps every float exactly.
    for (const ReplayEvent& e : events_) {
        std::fprintf(f, "%lu %s %.9g %.9g\n", e.frame, kKindNames[(e.kind >= 0 && e.kind <= 4) ? e.kind : 3],
                     e.point.x, e.point.y);
    }
    std::fprintf(f, "end %lu\n", endFrame);
    const bool ok = std::fclose(f) == 0;
    if (!ok && err) *err = path_ + ": write failed";
    return ok;
}

bool ReplayPlayer::load(const std::string& path, std::string* err) {
    std::ifstream in(path);
    if (!in) {
        if (err) *err = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, err);
}

bool ReplayPlayer::parse(const std::string& text, const std::string& name, std::string* err) {
    seed_ = 0;
    level_ = 0;
    end_ = 0;
    next_ = 0;
    events_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool header = false, haveSeed = false, haveEnd = false;
    auto fail = [&](const std::string& what) {
        if (err) *err = name + ":" + std::to_string(number) + ": " + what;
        events_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (!header) {
            int version = 0;
            if (first != "candy-replay" || !(words >> version) || version != 1)
                return fail("not a replay file");
            header = true;
        } else if (first == "seed") {
            if (!wholeNumber(words, 0, LONG_MAX, &seed_)) return fail("bad seed: a whole number >= 0 expected");
            haveSeed = true;
        } else if (first == "level") {
            long level = 0;
            if (!wholeNumber(words, 0, kMaxReplayLevel, &level))
                return fail("bad level: 0 (none) to " + std::to_string(kMaxReplayLevel) + " expected");
            level_ = static_cast<int>(level);
        } else if (first == "end") {
            long end = 0;
            if (!wholeNumber(words, 0, kMaxRunFrames, &end))
                return fail("bad end frame: 0 to " + std::to_string(kMaxRunFrames) + " expected");
            end_ = static_cast<unsigned long>(end);
            haveEnd = true;
        } else {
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
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const ReplayEvent& e = events_[next_++];
        if (e.kind == 4) {
            director->queueBackKey();
        } else {
            director->queueTouch(static_cast<engine::TouchPhase>(e.kind), e.point);
        }
    }
}
