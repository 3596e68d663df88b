#pragma once
// The model's clock: what the engine's action manager and scheduler do for the scene, as values.
//
// Actions are sequences of parts (an interval that may move its target, or an instant call) run
// on a target (a piece's id, or one of the fixed targets below). Timers are the scheduler's
// interval and one-shot timers. A call is an enum with arguments, so the timeline copies by value
// and compares with ==; the model that owns it carries the calls out when they come due.
//
// The arithmetic and the order are the engine's, step for step:
// - an interval is done once its elapsed time is within 1e-5 s of its duration, and hands the
//   time left over to the next part of its sequence; a move sets from + (to - from) * t and lands
//   exactly on its end; a part starts (reads where its target stands) when the sequence reaches
//   it, a lone interval when it is run;
// - targets step in the order they first got an action; a target left without actions leaves
//   that order at the end of the frame (and comes back at the end when it gets a new one);
// - actions and timers added during a frame's step wait for the next frame;
// - a timer's elapsed time grows by each step; it fires once within 1e-5 s of its delay or
//   interval, keeping what is left over; rescheduling a live timer keeps its place and time.
#include <cstddef>
#include <cstdint>
#include <vector>

struct CandyRulesCall {
    enum class Kind : uint8_t {
        None,
        IntroSound,    // the opening panel's sound
        IntroEnd,      // the opening panel closes: the attempt plays
        Landed,        // a falling piece lands (a: 1 for a diagonal slide)
        RemoveStart,   // a marked piece's removal starts after its delay
        StarSound,     // a star's light-up sound
        Combine,       // a special combination fires (id: the dragged piece, a: the other's id)
        MeteorLanded,  // a colour ball's meteor reached its piece (a: the piece's id)
        RemoveLater,   // a piece's removal after its meteor (a: the piece's id)
        RemoveAfter,   // ... after the meteor's burst (a: the piece's id)
        PieceFlight,   // a removed piece's copy reached its objective icon (a: entry, id: skeleton + 1)
        CellFlight,    // a cleared cell's copy reached its objective icon (a: entry)
        AddTime,       // a time piece's bubble reached the counter
        BonusCount,    // an end-bonus meteor is counted off the limit (a: its number)
        BonusLanded,   // ... and reaches its piece (a: the piece's id)
        ShuffleEnd,    // the reshuffled pieces start growing back: play goes on
        ToolStrike,    // a used tool's effect reaches the board (a: the ToolKind, id: its piece)
        ToolPiece,     // ... and one more of its pieces (a: the ToolKind, id: the piece)
        ToolLanded,    // a bottle's meteor burst on its piece (a: the bottle's number, id: the piece)
        ToolKill,      // ... and the piece goes (a: the bottle's number, id: the piece)
    };
    Kind kind = Kind::None;
    uint32_t id = 0;
    uint32_t a = 0;
    bool operator==(const CandyRulesCall& o) const { return kind == o.kind && id == o.id && a == o.a; }
};

class CandyRulesTimeline {
public:
    static constexpr float kEpsilon = 1e-5f;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu - 1;

    // Fixed targets besides pieces (piece ids start above them).
    static constexpr uint32_t kIntroPanel = 1;
    static constexpr uint32_t kPlayMode = 2;
    static constexpr uint32_t kLevelLayer = 3;
    static constexpr uint32_t kStarMark = 4;   // + star - 1
    static constexpr uint32_t kToolBoard = 8;  // the board layer, which times the tools' effects
    static constexpr uint32_t kFirstPiece = 16;

    struct Part {
        float duration = 0;  // an interval's
        bool instant = false;
        bool move = false;  // the interval moves its target to (toX, toY)
        float toX = 0, toY = 0;
        CandyRulesCall call;  // an instant's (None: it does nothing)
        bool operator==(const Part& o) const {
            return duration == o.duration && instant == o.instant && move == o.move && toX == o.toX &&
                   toY == o.toY && call == o.call;
        }
        static Part interval(float d) {
            Part p;
            p.duration = d;
            return p;
        }
        static Part moveTo(float d, float x, float y) {
            Part p;
            p.duration = d;
            p.move = true;
            p.toX = x;
            p.toY = y;
            return p;
        }
        static Part callOf(CandyRulesCall c) {
            Part p;
            p.instant = true;
            p.call = c;
            return p;
        }
    };
    struct Action {
        int tag = -1;
        bool alive = true;
        bool lone = false;  // a single interval run by itself (started when run)
        unsigned long addedStep = 0;
        std::vector<Part> parts;
        unsigned current = 0;
        bool partStarted = false;
        bool partDone = false;
        float elapsed = 0;
        float fromX = 0, fromY = 0, byX = 0, byY = 0;
        bool operator==(const Action& o) const;
    };
    struct Entry {
        uint32_t target = 0;
        std::vector<Action> slots;
        bool operator==(const Entry& o) const { return target == o.target && slots == o.slots; }
    };
    struct Timer {
        int key = 0;
        uint32_t target = 0;
        float interval = 0;
        unsigned repeat = 0;
        float delay = 0;
        float elapsed = 0;
        unsigned executed = 0;
        bool useDelay = false;
        bool dead = false;
        unsigned long addedStep = 0;
        bool operator==(const Timer& o) const;
    };

    // ---- actions ------------------------------------------------------------------------------------
    // `read` gives where the target stands now (a lone move reads it at once).
    void run(uint32_t target, int tag, std::vector<Part> parts, float x = 0, float y = 0);
    void stopAll(uint32_t target);
    void stopByTag(uint32_t target, int tag);
    bool hasTag(uint32_t target, int tag) const;
    bool hasActions(uint32_t target) const;
    // A call still to come on `target` carries `a` (a piece a pending callback holds on to).
    bool callsWith(uint32_t target, uint32_t a) const;

    // ---- timers -------------------------------------------------------------------------------------
    void schedule(uint32_t target, int key, float interval, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(uint32_t target, int key, float delay) { schedule(target, key, 0, 0, delay); }
    void unschedule(uint32_t target, int key);
    void unscheduleAll(uint32_t target);
    bool isScheduled(uint32_t target, int key) const;

    // ---- the frame ----------------------------------------------------------------------------------
    void beginFrame() { stepping = true; }
    void endFrame();
    // The actions' step. Host: paused(target), call(target, call), get(target, x, y), set(target, x, y).
    template <class Host>
    void stepActions(float dt, Host& host);
    // The timers' step. Host: paused(target), timer(target, key, elapsed).
    template <class Host>
    void stepTimers(float dt, Host& host);

    bool operator==(const CandyRulesTimeline& o) const {
        return entries == o.entries && timers == o.timers && stepId == o.stepId && stepping == o.stepping;
    }

    std::vector<Entry> entries;
    std::vector<Timer> timers;
    unsigned long stepId = 1;
    bool stepping = false;

private:
    Entry* find(uint32_t target);
    const Entry* find(uint32_t target) const;
    void compact();
    // One part's step: the time left over when it is done, else -1.
    template <class Host>
    static float advancePart(Action& a, uint32_t target, float dt, Host& host, bool& called,
                             CandyRulesCall& call);
};

template <class Host>
float CandyRulesTimeline::advancePart(Action& a, uint32_t target, float dt, Host& host, bool& called,
                                      CandyRulesCall& call) {
    const Part& p = a.parts[a.current];
    if (p.instant) {
        if (!a.partDone) {
            a.partDone = true;
            if (p.call.kind != CandyRulesCall::Kind::None) {
                called = true;
                call = p.call;
            }
        }
        return dt;
    }
    if (a.partDone) return dt;
    a.elapsed += dt;
    if (a.elapsed + kEpsilon >= p.duration) {
        const float left = a.elapsed - p.duration > 0.0f ? a.elapsed - p.duration : 0.0f;
        a.partDone = true;
        if (p.move) host.set(target, p.toX, p.toY);
        return left;
    }
    if (p.move) {
        float t = p.duration > 0 ? a.elapsed / p.duration : 1.0f;
        if (t > 1.0f) t = 1.0f;
        if (t >= 1)
            host.set(target, p.toX, p.toY);
        else
            host.set(target, a.fromX + a.byX * t, a.fromY + a.byY * t);
    }
    return -1;
}

template <class Host>
void CandyRulesTimeline::stepActions(float dt, Host& host) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint32_t target = entries[i].target;
        if (host.paused(target)) continue;
        for (size_t j = 0; j < entries[i].slots.size(); ++j) {
            {
                const Action& a0 = entries[i].slots[j];
                if (!a0.alive || a0.addedStep == stepId) continue;
            }
            // The sequence's step; a call is carried out between parts, and may change any action
            // (this one included), so the action is looked up again after it.
            float left = dt;
            bool finished = false;
            for (;;) {
                Action& a = entries[i].slots[j];
                if (a.current >= a.parts.size()) {
                    finished = true;
                    break;
                }
                if (!a.partStarted) {
                    a.partStarted = true;
                    a.partDone = false;
                    a.elapsed = 0;
                    const Part& p = a.parts[a.current];
                    if (p.move) {
                        float x = 0, y = 0;
                        host.get(target, x, y);
                        a.fromX = x;
                        a.fromY = y;
                        a.byX = p.toX - x;
                        a.byY = p.toY - y;
                    }
                }
                bool called = false;
                CandyRulesCall call;
                const float rest = advancePart(a, target, left, host, called, call);
                if (called) {
                    host.call(target, call);
                    if (i >= entries.size() || j >= entries[i].slots.size() || !entries[i].slots[j].alive)
                        break;
                }
                if (rest < 0) break;
                Action& b = entries[i].slots[j];
                ++b.current;
                b.partStarted = false;
                left = rest;
            }
            if (finished || (i < entries.size() && j < entries[i].slots.size() && entries[i].slots[j].alive &&
                             entries[i].slots[j].current >= entries[i].slots[j].parts.size()))
                entries[i].slots[j].alive = false;
        }
    }
}

template <class Host>
void CandyRulesTimeline::stepTimers(float dt, Host& host) {
    for (size_t i = 0; i < timers.size(); ++i) {
        Timer& t0 = timers[i];
        if (t0.dead || t0.addedStep == stepId) continue;
        if (host.paused(t0.target)) continue;
        t0.elapsed += dt;
        float fire = -1;
        if (t0.useDelay) {
            if (t0.elapsed + kEpsilon >= t0.delay) {
                fire = t0.elapsed;
                t0.elapsed = t0.elapsed - t0.delay > 0.0f ? t0.elapsed - t0.delay : 0.0f;
                t0.useDelay = false;
            }
        } else if (t0.elapsed + kEpsilon >= t0.interval) {
            fire = t0.elapsed;
            t0.elapsed =
                t0.interval > 0 ? (t0.elapsed - t0.interval > 0.0f ? t0.elapsed - t0.interval : 0.0f) : 0;
        }
        if (fire < 0) continue;
        ++t0.executed;
        if (t0.repeat != kRepeatForever && t0.executed > t0.repeat) t0.dead = true;
        const uint32_t target = t0.target;
        const int key = t0.key;
        host.timer(target, key, fire);
    }
}
