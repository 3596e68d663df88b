#pragma once
// The numbers the game model shares between its files: the design screen, the scene's action
// tags and timer keys, and the kinds of specials and actions.
namespace CandyGameModelConstants {

constexpr float kDesignWidth = 720, kDesignHeight = 1280;
// The props bar's height on the design screen.
constexpr float kDesignBarY = 60 / 2 + 140;
// Attempts at a run-free random piece before the board keeps what it has.
constexpr int kMaxResets = 64;
constexpr double kArmatureEpsilon = 1e-4;
constexpr float kTipsInterval = 5.0f;
constexpr int kScoreBase = 10, kScoreStep = 5;
// Past this many refill waves new pieces are drawn so that they line up with nothing.
constexpr int kCascadeWaves = 10, kEndlessWaves = 10;

// Action tags.
constexpr int kMoveTag = 100, kMoveOtherTag = 101, kCombineTag = 600;

// Timer keys.
enum Timer : int {
    kTimerTips = 1,
    kTimerClock,
    kTimerStateCheck,
    kTimerLoseRetry,
    kTimerNoMove,
    kTimerShowShock,
    kTimerUpStalemate,
    kTimerBonusDetonate,
    kTimerAutoRemove,
    kTimerGameWin,
    kTimerStalemateMove,
};

// SkillType and ActionType values.
constexpr int kSkillNone = 1, kSkillH = 2, kSkillV = 3, kSkillHV = 4, kSkillBall = 5, kSkillBomb = 6,
              kSkillX = 7;
constexpr int kActionNone = 1, kActionTime = 2, kActionBomb = 3;

}  // namespace CandyGameModelConstants
