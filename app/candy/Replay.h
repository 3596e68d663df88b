#pragma once
// Replay files: the seed of a run and every input event with the frame it was dispatched in, so
// a run can be played again frame for frame (a run is a pure function of seed, content and
// input by frame).
//
// File format (text, one record per line):
//   candy-replay 1
//   seed S
//   level N                  the level the run started in (0: none)
//   setting NAME VALUE       a profile value the run depends on, as it was when recording began:
//                            sound, music (switches, 0 or 1), coins, tool1 .. tool4 (stocks by
//                            stock id), losses (how often the level had been lost, which raises
//                            its action chances); a value left out keeps a fresh profile's
//   F KIND X Y               an input event dispatched at the start of frame F; KIND is down,
//                            move, up, cancel or back; X Y are design points (back: 0 0)
//   end F                    the number of frames the recorded run lasted
//
// How main uses it:
//   --record FILE:  ReplayRecorder rec; rec.start(FILE, seed, level);   // before the first step
//                   ... run ...; rec.finish(director->getTotalFrames(), &err);   // at the end
//   --replay FILE:  ReplayPlayer rp; if (!rp.load(FILE, &err)) { report; exit 2; }
//                   usePrivateReplayProfile(); applyReplaySettings(rp.settings(), level) once the
//                   profile is loaded;
//                   seed = rp.seed(); level = rp.level() (when the command line gives none);
//                   frame limit = rp.endFrame() unless --frames / --seconds say otherwise;
//                   loop: rp.onFrame(); director->step();   // onFrame before every step
// While a replay plays, no other input (window, script) should be fed.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

struct ReplaySetting {
    std::string name;
    long value = 0;
};

// The profile values of `level` that a replay records, read from the running profile.
std::vector<ReplaySetting> captureReplaySettings(int level);
// Writes recorded values into the running profile.
void applyReplaySettings(const std::vector<ReplaySetting>& settings, int level);
// A replay never plays on the player's profile: the run that follows gets a fresh one that lives
// in memory only (what a replay is recorded on), so nothing it does reaches the save folder, however
// the run ends. Call before anything opens the settings store.
void usePrivateReplayProfile();

struct ReplayEvent {
    unsigned long frame = 0;
    int kind = 0;  // 0..3 = engine::TouchPhase, 4 = back key (as the Director reports them)
    engine::Vec2 point;
};

class ReplayRecorder {
public:
    ~ReplayRecorder();
    // Installs the Director's input observer; events are kept until finish(). The profile's
    // settings are taken now, so call it once the profile is loaded.
    void start(const std::string& path, long seed, int level);
    // Writes the file; false with `err` when it cannot be written. Removes the observer.
    bool finish(unsigned long endFrame, std::string* err);
    const std::vector<ReplayEvent>& events() const { return events_; }

private:
    std::string path_;
    long seed_ = 0;
    int level_ = 0;
    std::vector<ReplaySetting> settings_;
    bool recording_ = false;
    std::vector<ReplayEvent> events_;
};

class ReplayPlayer {
public:
    // Reads and checks the whole file; false with `err` ("FILE:LINE: fault") on a bad line.
    bool load(const std::string& path, std::string* err);
    bool parse(const std::string& text, const std::string& name, std::string* err);
    long seed() const { return seed_; }
    int level() const { return level_; }
    const std::vector<ReplaySetting>& settings() const { return settings_; }
    unsigned long endFrame() const { return end_; }
    // Queues the events recorded for the coming frame. Call before every Director step.
    void onFrame();
    // Who takes a whole drag instead of its touches: a down, a move in the next frame and a lift
    // in the one after, offered (as design points) at the down's frame. A taker that returns true
    // has played the drag; its three events are not queued. (A game model takes a swap at the
    // frame its finger goes down, where the touches would reach it one frame late.)
    using DragTaker = std::function<bool(const engine::Vec2& from, const engine::Vec2& to)>;
    void setDragTaker(DragTaker taker) { dragTaker_ = std::move(taker); }
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<ReplayEvent>& events() const { return events_; }

private:
    long seed_ = 0;
    int level_ = 0;
    std::vector<ReplaySetting> settings_;
    unsigned long end_ = 0;
    size_t next_ = 0;
    std::vector<ReplayEvent> events_;
    DragTaker dragTaker_;
};
