#include "Replay.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/input/Touch.h"

namespace {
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
            if (!(words >> seed_)) return fail("bad seed");
            haveSeed = true;
        } else if (first == "level") {
            if (!(words >> level_)) return fail("bad level");
        } else if (first == "end") {
            if (!(words >> end_)) return fail("bad end frame");
            haveEnd = true;
        } else {
            char* stop = nullptr;
            const unsigned long frame = std::strtoul(first.c_str(), &stop, 10);
            if (!stop || *stop) return fail("unknown record '" + first + "'");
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
