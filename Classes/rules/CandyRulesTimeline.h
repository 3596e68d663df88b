#pragma once
// The model's clock: what the engine's action manager, scheduler and armature playheads do for
// the scene, as values. Actions are sequences of moves, delays and calls on a target (a piece,
// cell or overlay id, or the board); timers are the scheduler's interval and one-shot timers;
// playheads are armature movements with their frame events. A call is an enum with arguments, so
// the timeline copies by value and compares with ==.
//
// The arithmetic is the engine's, step for step: an interval action is done once its elapsed time
// is within 1e-5 s of its duration and hands what is left to the next part of its sequence; a move
// sets from + (to - from) * t and lands exactly on its end; targets step in the order they first
// got an action (a target without actions leaves the order at the end of the frame); actions,
// timers and playheads added during a frame's step wait for the next frame; a playhead advances
// dt * 60 frames a step and fires each event whose frame it passes.
#include <cstdint>
#include <vector>

struct CandyRulesCall {
    enum class Kind : uint8_t {
        None,
        SwapEnd,
        SwapBackEnd,
        FallEnd,
        RemoveStart,
        Removed,
        CellRemoved,
        OverlayRemoved,
        Custom
    };
    Kind kind = Kind::None;
    int a = 0, b = 0, c = 0;
    bool operator==(const CandyRulesCall& o) const {
        return kind == o.kind && a == o.a && b == o.b && c == o.c;
    }
};

class CandyRulesTimeline {
public:
    static constexpr float kEpsilon = 1e-5f;

    // One part of a sequence.
    struct Part {
        enum class Kind : uint8_t { Move, Delay, Call };
        Kind kind = Kind::Delay;
        float duration = 0;
        float toX = 0, toY = 0;  // a move's end
        CandyRulesCall call;
        bool operator==(const Part& o) const {
            return kind == o.kind && duration == o.duration && toX == o.toX && toY == o.toY && call == o.call;
        }
    };
    struct Action {
        uint32_t target = 0;
        int tag = -1;
        std::vector<Part> parts;
        unsigned current = 0;
        bool started = false;
        float elapsed = 0;
        float fromX = 0, fromY = 0, byX = 0, byY = 0;
        long addedStep = 0;
        bool done = false;
        bool operator==(const Action& o) const;
    };

    // Positions the moves read and write, by target.
    struct Positions {
        virtual ~Positions() = default;
        virtual void get(uint32_t target, float& x, float& y) const = 0;
        virtual void set(uint32_t target, float x, float y) = 0;
    };

    void run(uint32_t target, int tag, std::vector<Part> parts);
    void stopAll(uint32_t target);
    void stopByTag(uint32_t target, int tag);
    bool hasTag(uint32_t target, int tag) const;
    bool hasActions(uint32_t target) const;

    bool operator==(const CandyRulesTimeline& o) const;

    std::vector<Action> actions;  // in target order
    std::vector<uint32_t> targetOrder;
    long stepId = 0;
    bool stepping = false;
};
