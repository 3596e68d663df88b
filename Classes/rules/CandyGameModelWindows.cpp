// The game model under a window: the pause window stops what the scene's pause stops (the level
// layer's and the play mode's timers and actions, the board's per-frame step) and leaves the
// pieces' own movements and the skeletons running.
#include "rules/CandyGameModel.h"

bool CandyGameModel::pause(PauseBy by) {
    // Both ways need the opening panel closed (the button sits under it, the back key waits for
    // the start).
    if (!playing) return false;
    // The button stays dead through a tutorial's script and the end bonus.
    if (by == PauseBy::Button && (!tutorialEnded() || gameCompleted)) return false;
    if (tutorialOn && !tutorialPause) return false;
    // Any window open declines it: a tutorial page, the end windows, the pause window.
    if (suspended || gameFinished || overlayShowing) return false;
    // A drag or tap half played would have its lift land under the window.
    if (gesture != 0 || tutorialGesture != 0) return false;
    sound("btnClick");
    suspended = true;
    return true;
}

bool CandyGameModel::resume() {
    if (!suspended) return false;
    sound("btnClick");
    suspended = false;
    return true;
}
