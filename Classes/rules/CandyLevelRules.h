#pragma once
// The rules of one attempt at a level as plain values: the move or time limit and its counters,
// the score and the three stars, the objective counters, whether the attempt is playing, won or
// lost, the revival's continuation and the timers the rules wait on (the state check every 0.5 s,
// the clock every 1.0 s, the pause before an attempt without a swap left ends, the lose step's
// second look).
//
// It is built from a loaded level and keeps what it needs of it by value, so two attempts at
// different levels can live side by side, a copy plays on independently and two copies compare
// equal while they stand alike. Nothing here reaches a scene, a node, the profile or the screen:
// the level-play layer reports what the board did, reads back what the rules decided and draws it.
#include <string>
#include <vector>

#include "rules/CandyStarMeter.h"

class CandyLevelData;

// An interval timer counted in frames exactly as the engine's scheduler counts its timers: the
// elapsed time grows by each frame's step, the timer is due once it is within kEpsilon of its
// interval, and what is left over carries into the next interval. Restarting a running timer keeps
// its elapsed time, as rescheduling a running timer does.
struct CandyRulesTimer {
    static constexpr float kEpsilon = 1e-5f;

    float interval = 0;
    float elapsed = 0;
    bool running = false;

    void start() {
        if (running) return;
        running = true;
        elapsed = 0;
    }
    void stop() { running = false; }
    // One frame of `dt` seconds; true when the timer is due in it.
    bool advance(float dt);

    bool operator==(const CandyRulesTimer& o) const {
        return interval == o.interval && elapsed == o.elapsed && running == o.running;
    }
    bool operator!=(const CandyRulesTimer& o) const { return !(*this == o); }
};

class CandyLevelRules {
public:
    // Where the attempt stands (shown in state dumps).
    enum class State { Intro, Playing, Bonus, Won, Lost, OfferedRevival };
    static const char* stateName(State s);

    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kStateCheckInterval = 0.5f;
    static constexpr float kClockInterval = 1.0f;
    // How long the player reads why the attempt ends when no swap is left.
    static constexpr float kNoMoveDelay = 1.5f;
    // How long the lose step waits before it looks again.
    static constexpr float kLoseRetry = 0.5f;
    // What a revival adds.
    static constexpr int kRevivalMoves = 3;
    static constexpr int kRevivalSeconds = 5;
    // What a time piece's bubble adds.
    static constexpr int kTimePieceSeconds = 2;

    // One entry of a piece or cell objective: the kind, how many the level asks for, how many
    // removals counted towards it and how many of their flights reached the objective's icon.
    struct Objective {
        std::string key;
        int need = 0;
        int counted = 0;
        int landed = 0;
        bool operator==(const Objective& o) const {
            return key == o.key && need == o.need && counted == o.counted && landed == o.landed;
        }
    };

    CandyLevelRules() = default;
    explicit CandyLevelRules(const CandyLevelData& level);

    // ---- what the board and the player report ---------------------------------------------------
    // A swap was made: one move less on a move level; the clock starts either way.
    // True when the moves counter changed.
    bool move();
    // A score step of `value` (a removed piece, or a bonus award). What the star meter does with
    // it is returned for the display; the score and the stars are updated here.
    struct ScoreStep {
        bool scored = false;
        CandyStarMeter::Step meter;
    };
    ScoreStep addScore(int value, bool bonus);
    // A removed piece or a cleared cell of `key`: the objective entries it counts towards
    // (indices into pieceObjectives() or cellObjectives()); each of them sends one flight.
    std::vector<int> countPiece(const std::string& key);
    std::vector<int> countCell(const std::string& key);
    // A flight reached the icon of that entry.
    void pieceLanded(int index);
    void cellLanded(int index);
    // Extra seconds (a time piece's bubble, a revival on a time level).
    void addSeconds(int n);
    void addMoves(int n) { movesLeft += n; }
    // The board has no swap left and none can be made: true when this ends the attempt (it was
    // playing and not already ending); the limit is then reached kNoMoveDelay later.
    bool noMovePossible();

    // ---- the timers ------------------------------------------------------------------------------
    // One 1/60 s frame: the clock, the state check (and the lose step it begins), the pause of
    // an attempt without a swap left and the lose step's second look, each when it is due. `boardMoving`
    // tells whether anything on the board still keeps the rules waiting. The level-play layer steps the parts
    // itself at the places its frame gives them (stepClock, stepStateCheck, stepNoMoveDelay, stepLoseRetry).
    struct Tick {
        bool clock = false;        // the clock went one second down
        bool timeWarning = false;  // ... into the last ten seconds
        bool timeUp = false;       // ... to zero: the limit is reached
        bool checked = false;      // the state check ran with the board at rest
        bool completed = false;    // ... and found the objective met (the bonus begins)
        bool lost = false;         // ... and found the limit reached (the lose step begins)
        bool loseReady = false;    // the lose step may end the attempt (step() alone: lose())
    };
    Tick step(float dt, bool boardMoving);
    void stepClock(float dt, Tick& tick);
    void stepNoMoveDelay(float dt);
    // True when the lose step is due to look again.
    bool stepLoseRetry(float dt);
    // `boardMoving` is asked only when the check is due: a bool, or something that answers one.
    template <class Moving>
    void stepStateCheck(float dt, const Moving& boardMoving, Tick& tick) {
        if (!stateCheck.advance(dt) || isMoving(boardMoving)) return;
        checkState(tick);
    }

    // ---- decisions --------------------------------------------------------------------------------
    // The objective is met: the bonus begins and neither timer runs any more.
    void complete();
    // The lose step: false while it must wait (the board moves, or this is its first look, which
    // gives the last removals' flights their time); it then looks again kLoseRetry later. Once it
    // may go on, the caller checks the objective once more (isTargetMet) and otherwise calls
    // lose().
    bool loseMayProceed(bool boardMoving);
    // The attempt is lost: a revival is offered unless one was taken already (`revivalsTaken`,
    // the profile's count) or no swap was left.
    void lose(int revivalsTaken);
    // A revival: three more moves on a move level, otherwise five more seconds with the clock
    // running again; then the continuation (resumeAfterRevival).
    void revive();
    void startClock() { clock.start(); }
    // What every revival shares once its moves or seconds are in: the limit is lifted, the state
    // check runs again and the attempt plays on.
    void resumeAfterRevival();
    void win() { state = State::Won; }
    // The opening panel closed.
    void begin() {
        if (state == State::Intro) state = State::Playing;
    }

    // ---- what the rules stand at ----------------------------------------------------------------
    // `done` of `need` points of score, pieces collected or cells cleared, each entry counted up
    // to its target (0 of 0 for a level without an objective). Met when done reaches need.
    void objectiveCount(int& done, int& need) const;
    bool isTargetMet() const;
    // "Score 60 of 2500: 2440 to go" or "Score 850: 7 still to collect", and the share met.
    void attemptSummary(std::string& summary, float& progress) const;
    // Whether a cleared-cell objective for cells of `key` is met (its cells recover).
    bool cellObjectiveMet(const std::string& key) const;
    int limitLeft() const;

    int getLevelType() const { return levelType; }
    int getLevelCondition() const { return levelCondition; }
    int getTargetType() const { return targetType; }
    int getScoreTarget() const { return scoreTarget; }
    const int* getMasteryScores() const { return masteryScores; }
    const std::vector<Objective>& pieceObjectives() const { return pieceTargets; }
    const std::vector<Objective>& cellObjectives() const { return cellTargets; }
    const CandyRulesTimer& clockTimer() const { return clock; }
    const CandyRulesTimer& stateCheckTimer() const { return stateCheck; }
    const CandyRulesTimer& noMoveTimer() const { return noMoveDelay; }
    const CandyRulesTimer& loseRetryTimer() const { return loseRetry; }

    int movesLeft = 0;
    int secondsLeft = 0;
    int score = 0;
    int starCount = 0;
    bool started = false;
    bool limitReached = false;
    bool loseDeferred = false;
    bool noMoveLeft = false;
    bool starLit[3] = {false, false, false};
    State state = State::Intro;
    int revivals = 0;  // revivals taken in this attempt

    bool isStarLit(int star) const { return star >= 1 && star <= 3 && starLit[star - 1]; }

    bool operator==(const CandyLevelRules& o) const;
    bool operator!=(const CandyLevelRules& o) const { return !(*this == o); }

private:
    static bool isMoving(bool moving) { return moving; }
    template <class Moving>
    static bool isMoving(const Moving& moving) {
        return moving();
    }
    void checkState(Tick& tick);
    void loseLook(bool boardMoving, Tick& tick);
    std::vector<int> count(std::vector<Objective>& entries, const std::string& key, bool pieces);

    // the level's objective
    int levelType = 0;
    int levelCondition = 0;
    int targetType = 0;
    int scoreTarget = 0;
    int masteryScores[3] = {0, 0, 0};
    std::vector<Objective> pieceTargets;
    std::vector<Objective> cellTargets;

    CandyRulesTimer clock{kClockInterval};
    CandyRulesTimer stateCheck{kStateCheckInterval};
    CandyRulesTimer noMoveDelay{kNoMoveDelay};  // runs once
    CandyRulesTimer loseRetry{kLoseRetry};      // runs once
};
