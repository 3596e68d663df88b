#pragma once
// The end-of-level bonus of one attempt, run by the level-play layer that owns it once the
// objective is met: the moves or seconds left become meteors that turn random plain pieces into
// line specials (300 points each), then every special resting on the board is detonated, one
// per run, and only a board at rest without specials goes on to the win step.
//
// Its steps are timers of the layer (keys "ShowShock", "BonusDetonate",
// "AutoRemoveExistingSkill"), so pausing the layer pauses the bonus too.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class CandyGameLayer;
class CanyGameObj;
namespace engine {
class Node;
}

class CandyLevelBonus {
public:
    explicit CandyLevelBonus(CandyGameLayer* layer);
    ~CandyLevelBonus();

    // The bonus step: waits for a board at rest, turns what is left of the limit into flights,
    // and hands over to the win step once nothing is left.
    void ShowShock(float dt);
    // Starts n flights (at most one per eligible piece) from `origin`; `mode` is the LevelType
    // whose counter they come from.
    void GameOverAddSkill(const engine::Vec2& origin, int n, int mode);
    // A random entry of the candidates that can still take a special, taken off the list; null
    // when there is none.
    CanyGameObj* createShock();
    // A landing flight counts the label down.
    void upConditionNum(int i);
    // A landing flight converts its piece (unless it has left the board or is being removed)
    // and awards 300 points.
    void GameOverAddSkillMoveEnd(engine::Node* node, CanyGameObj* piece);
    // Starts the runs that detonate resting specials, one per second.
    void RemoveExistingSkill();
    void AutoRemoveExistingSkill(float dt);

    // Drops the pieces the bonus still holds (the layer leaves the screen).
    void clear();

    int getBonusPending() const { return bonusPending; }
    int getBonusCount() const { return bonusCount; }

private:
    // Every piece of the board, in index order, that can take a special (and, for a bonus
    // target, whose kind allows it).
    void collectCandidates(bool bonusTargets);
    void explodeResting(CanyGameObj* piece);

    CandyGameLayer* layer;
    int bonusPending = 0;
    int bonusMode = 0;
    int bonusCount = 0;
    std::vector<engine::RefPtr<CanyGameObj>> bonusCandidates;
};
