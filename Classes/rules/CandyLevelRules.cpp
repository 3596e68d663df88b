/*
 * Decides how one attempt at a level runs, from the first swap to the bonus, the loss or a
 * revival. Reports such as move(), addScore() and countPiece() change counters and may set
 * limitReached, but they don't end the attempt. The periodic state check does that: it compares
 * the objective with its target, then looks at limitReached, and starts either the bonus or the
 * lose step. The lose step waits and looks again before lose() picks the final state or a revival
 * offer, and revive() restarts what the check had stopped.
 */
#include "rules/CandyLevelRules.h"

#include <algorithm>
#include <cstdio>

#include "data/CandyLevelData.h"

bool CandyRulesTimer::advance(float dt) {
    if (!running) return false;
    elapsed += dt;
    // With an interval of 0.5, 0.49 elapsed and a step of 0.02, the timer is due and 0.01 carries
    // over. The max below covers a timer due up to kEpsilon early, whose remainder would be
    // negative. One call reports at most one due interval, however long dt is.
    if (elapsed + kEpsilon < interval) return false;
    elapsed = interval > 0 ? std::max(0.0f, elapsed - interval) : 0;
    return true;
}

const char* CandyLevelRules::stateName(State s) {
    switch (s) {
        case State::Intro:
            return "intro";
        case State::Playing:
            return "playing";
        case State::Bonus:
            return "bonus";
        case State::Won:
            return "won";
        case State::Lost:
            return "lost";
        case State::OfferedRevival:
            return "offered revival";
    }
    return "?";
}

CandyLevelRules::CandyLevelRules(const CandyLevelData& level)
    : levelType(level.levelType),
      levelCondition(level.levelCondition),
      targetType(level.targetType),
      scoreTarget(level.scoreTarget) {
    std::copy(level.masteryScores, level.masteryScores + 3, masteryScores);
    for (const targetNum& t : level.pieceTargets) pieceTargets.push_back({t.key, t.num, 0, 0});
    for (const targetNum& t : level.cellTargets) cellTargets.push_back({t.key, t.num, 0, 0});
    // A level of neither type gets no limit here. The clock of a time level runs from
    // construction, but stepClock() takes no second off until move() has set started.
    if (levelType == LEVEL_MOVES) {
        movesLeft = levelCondition;
    } else if (levelType == LEVEL_TIME) {
        secondsLeft = levelCondition;
        clock.start();
    }
    stateCheck.start();
}

// ---- reports ------------------------------------------------------------------------------------

bool CandyLevelRules::move() {
    bool counted = false;
    if (levelType == LEVEL_MOVES) {
        // A move can only be made with one left; the counter never shows less than 0.
        movesLeft = std::max(movesLeft - 1, 0);
        // The attempt goes on until the next state check sees this flag, so what the last move
        // sets off can still meet the objective.
        if (movesLeft <= 0) limitReached = true;
        counted = true;
    }
    started = true;
    return counted;
}

CandyLevelRules::ScoreStep CandyLevelRules::addScore(int v, bool bonus) {
    ScoreStep out;
    if (v == 0) return out;
    out.scored = true;
    score += v;
    const float m = CandyStarMeter::meterValue(score, masteryScores);
    // The rules get the stars as lit before this step, so starLit must be updated after the call.
    // light counts stars from 1, with 0 for none, hence the index light - 1 below.
    out.meter = bonus ? CandyStarMeter::ruleB(m, starLit) : CandyStarMeter::ruleA(m, starLit);
    if (out.meter.showStar1) starLit[0] = true;
    if (out.meter.showStar2) starLit[1] = true;
    if (out.meter.light) {
        starLit[out.meter.light - 1] = true;
        starCount = out.meter.light;
    }
    return out;
}

std::vector<int> CandyLevelRules::count(std::vector<Objective>& entries, const std::string& key,
                                        bool pieces) {
    std::vector<int> hit;
    // Several entries may share a key, and one removal then counts towards each that is still
    // open. With need 5, a piece entry still counts at 5 landed and stops at 6, so counted can
    // pass need; objectiveCount() caps it.
    for (size_t i = 0; i < entries.size(); ++i) {
        Objective& e = entries[i];
        if (e.key != key) continue;
        // A piece entry stops counting once more flights landed than it asks for.
        if (pieces && e.need - e.landed < 0) continue;
        ++e.counted;
        hit.push_back(static_cast<int>(i));
    }
    return hit;
}

std::vector<int> CandyLevelRules::countPiece(const std::string& key) {
    if (targetType != TARGET_PIECES) return {};
    return count(pieceTargets, key, true);
}

std::vector<int> CandyLevelRules::countCell(const std::string& key) {
    if (targetType != TARGET_CELLS) return {};
    return count(cellTargets, key, false);
}

void CandyLevelRules::pieceLanded(int index) {
    if (index >= 0 && index < static_cast<int>(pieceTargets.size())) ++pieceTargets[index].landed;
}

void CandyLevelRules::cellLanded(int index) {
    if (index >= 0 && index < static_cast<int>(cellTargets.size())) ++cellTargets[index].landed;
}

void CandyLevelRules::addSeconds(int n) {
    secondsLeft += n;
}

bool CandyLevelRules::noMovePossible() {
    // A second report, or one made once the limit is reached, changes nothing, so the delay starts
    // once. noMoveLeft stays set afterwards because lose() reads it to rule out a revival offer.
    if (noMoveLeft || limitReached || state != State::Playing) return false;
    noMoveLeft = true;
    noMoveDelay.start();
    return true;
}

// ---- timers -------------------------------------------------------------------------------------

CandyLevelRules::Tick CandyLevelRules::step(float dt, bool boardMoving) {
    Tick tick;
    // A timer started during a frame first counts on the next one, as the scheduler's do.
    const bool retrying = loseRetry.running;
    // The clock goes first so that time running out is seen by a state check due in the same
    // frame. The no-move delay comes after the check, so the limit it sets waits for a later
    // check.
    stepClock(dt, tick);
    stepStateCheck(dt, boardMoving, tick);
    if (tick.lost) loseLook(boardMoving, tick);
    stepNoMoveDelay(dt);
    if (retrying && stepLoseRetry(dt)) loseLook(boardMoving, tick);
    return tick;
}

void CandyLevelRules::loseLook(bool boardMoving, Tick& tick) {
    if (!loseMayProceed(boardMoving)) return;
    // Removals may have finished the objective while the lose step waited, so it is tested again
    // before the loss is reported.
    if (isTargetMet()) {
        complete();
        tick.completed = true;
    } else {
        tick.loseReady = true;
    }
}

bool CandyLevelRules::stepLoseRetry(float dt) {
    if (!loseRetry.advance(dt)) return false;
    // Stopping makes the timer fire once; loseMayProceed() starts it afresh from zero if another
    // wait is needed.
    loseRetry.stop();
    return true;
}

void CandyLevelRules::stepNoMoveDelay(float dt) {
    if (!noMoveDelay.advance(dt)) return;
    noMoveDelay.stop();
    limitReached = true;
}

void CandyLevelRules::stepClock(float dt, Tick& tick) {
    // advance() runs even before the first move, so its fraction carries on: a first move made 0.7
    // s into an interval sees the first second go 0.3 s later.
    if (!clock.advance(dt) || !started) return;
    secondsLeft -= 1;
    tick.clock = true;
    // Going from 11 to 10 warns, and so does going from 2 to 1; reaching 0 reports timeUp instead.
    tick.timeWarning = secondsLeft >= 1 && secondsLeft <= 10;
    if (secondsLeft <= 0 && levelType == LEVEL_TIME) {
        limitReached = true;
        tick.timeUp = true;
        clock.stop();
    }
}

void CandyLevelRules::checkState(Tick& tick) {
    tick.checked = true;
    // The objective is tested before the limit, so a last move that meets the target wins. When
    // neither holds, the check keeps running and looks again at its next interval.
    if (isTargetMet()) {
        complete();
        tick.completed = true;
    } else if (limitReached) {
        stateCheck.stop();
        tick.lost = true;
    }
}

// ---- decisions ----------------------------------------------------------------------------------

void CandyLevelRules::complete() {
    state = State::Bonus;
    stateCheck.stop();
    clock.stop();
}

bool CandyLevelRules::loseMayProceed(bool boardMoving) {
    // On a board at rest the first look starts a 0.5 s wait and the second returns true. A board
    // still moving at any look costs another wait.
    if (boardMoving || !loseDeferred) {
        loseDeferred = true;
        loseRetry.start();
        return false;
    }
    return true;
}

void CandyLevelRules::lose(int revivalsTaken) {
    // The condition groups as (revivalsTaken > 0 || noMoveLeft). It uses the caller's count, not
    // the revivals field of this attempt.
    state = revivalsTaken > 0 || noMoveLeft ? State::Lost : State::OfferedRevival;
}

void CandyLevelRules::revive() {
    if (levelType == LEVEL_MOVES) {
        addMoves(kRevivalMoves);
    } else {
        addSeconds(kRevivalSeconds);
        // stepClock() stopped the clock when time ran out; starting it again resets its elapsed
        // time, so the first added second lasts in full.
        startClock();
    }
    resumeAfterRevival();
}

void CandyLevelRules::resumeAfterRevival() {
    stateCheck.start();
    // Left set, this flag would make the next state check lose the attempt again.
    limitReached = false;
    state = State::Playing;
    ++revivals;
}

// ---- where the rules stand ----------------------------------------------------------------------

void CandyLevelRules::objectiveCount(int& done, int& need) const {
    // Each entry is capped on its own, so a surplus in one can't pay for another: needs of 5 and 3
    // with counts of 7 and 1 give 6 of 8, not 8 of 8.
    done = need = 0;
    auto add = [&](int target, int now) {
        need += std::max(0, target);
        done += std::min(std::max(0, now), std::max(0, target));
    };
    if (targetType == TARGET_SCORE) add(scoreTarget, score);
    if (targetType == TARGET_PIECES)
        for (const Objective& e : pieceTargets) add(e.need, e.counted);
    if (targetType == TARGET_CELLS)
        for (const Objective& e : cellTargets) add(e.need, e.counted);
}

bool CandyLevelRules::isTargetMet() const {
    // Without this test a level with no known objective would stand at 0 of 0 and count as met at
    // the first check.
    if (targetType != TARGET_SCORE && targetType != TARGET_PIECES && targetType != TARGET_CELLS) return false;
    int done = 0, need = 0;
    objectiveCount(done, need);
    return done >= need;
}

void CandyLevelRules::attemptSummary(std::string& summary, float& progress) const {
    int done = 0, need = 0;
    objectiveCount(done, need);
    // An objective that needs nothing reports full progress, which also avoids dividing by zero.
    progress = need > 0 ? static_cast<float>(done) / static_cast<float>(need) : 1;
    char line[160];
    if (targetType == TARGET_SCORE)
        std::snprintf(line, sizeof line, "Score %d of %d: %d to go", score, scoreTarget,
                      std::max(0, scoreTarget - score));
    else
        std::snprintf(line, sizeof line, "Score %d: %d still to %s", score, need - done,
                      targetType == TARGET_CELLS ? "clear" : "collect");
    summary = line;
}

bool CandyLevelRules::cellObjectiveMet(const std::string& key) const {
    for (const Objective& e : cellTargets)
        if (e.key == key && e.counted >= e.need) return true;
    return false;
}

int CandyLevelRules::limitLeft() const {
    return levelType == LEVEL_TIME ? secondsLeft : movesLeft;
}

bool CandyLevelRules::operator==(const CandyLevelRules& o) const {
    // Timers compare by their exact elapsed time, so two attempts with equal counters but a
    // different fraction of a second differ. A new field has to be added here to count in the
    // comparison.
    return movesLeft == o.movesLeft && secondsLeft == o.secondsLeft && score == o.score &&
           starCount == o.starCount && started == o.started && limitReached == o.limitReached &&
           loseDeferred == o.loseDeferred && noMoveLeft == o.noMoveLeft &&
           std::equal(starLit, starLit + 3, o.starLit) && state == o.state && revivals == o.revivals &&
           levelType == o.levelType && levelCondition == o.levelCondition && targetType == o.targetType &&
           scoreTarget == o.scoreTarget && std::equal(masteryScores, masteryScores + 3, o.masteryScores) &&
           pieceTargets == o.pieceTargets && cellTargets == o.cellTargets && clock == o.clock &&
           stateCheck == o.stateCheck && noMoveDelay == o.noMoveDelay && loseRetry == o.loseRetry;
}
