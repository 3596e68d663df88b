// The game model's tutorial: the script's steps played as the tutorial manager plays them on the
// scene (the same hand-over points, the same pieces kept out of reach, the same steps left out),
// and the page overlay and skip button as inputs.
#include <cstdlib>

#include "rules/CandyGameModel.h"

bool CandyGameModel::tutorialEnded() const {
    if (!tutorialOn) return true;
    if (overlayShowing) return false;
    return !stepActive;
}

bool CandyGameModel::pauseAllowed() const {
    return tutorialPause;
}

bool CandyGameModel::tapTutorial() {
    if (!overlayShowing || suspended || gesture != 0 || tutorialGesture != 0) return false;
    tutorialGesture = 1;
    return true;
}

bool CandyGameModel::skipTutorial() {
    if (!tutorialOn || !stepActive || overlayShowing || suspended || gesture != 0 || tutorialGesture != 0)
        return false;
    tutorialGesture = 3;
    return true;
}

bool CandyGameModel::taughtSwap(Swap& out) const {
    if (!tutorialOn || !stepActive || overlayShowing || swapCells.size() < 2) return false;
    // The finger goes from the first taught position to the second.
    out = {swapCells[0].first, swapCells[0].second, swapCells[1].first - swapCells[0].first,
           swapCells[1].second - swapCells[0].second};
    return std::abs(out.dRow) + std::abs(out.dCol) == 1;
}

void CandyGameModel::overlayTap() {
    // A page turns; the last one closes and the script goes on.
    if (!overlayLastPage) {
        overlayPagesLeft -= 1;
        if (overlayPagesLeft == 1) overlayLastPage = true;
        event(CandyModelEvent::Type::TutorialPage, 0, 0,
              tutorial->steps[stepIndex - 1].pages - overlayPagesLeft + 1);
        return;
    }
    overlayShowing = false;
    doTutorial();
}

void CandyGameModel::gameMoved() {
    if (!continueTutorial) continueTutorial = true;
}

void CandyGameModel::doTutorial() {
    stepIndex += 1;
    const int n = stepIndex;
    const std::vector<CandyRulesTutorial::Step>& steps = tutorial->steps;
    if (steps.empty()) return;
    const int count = (int)steps.size();
    const bool previousWasBoard = n > 1 && n - 2 < count && steps[n - 2].board;
    if (n <= count && steps[n - 1].tap) {
        if (previousWasBoard) resetTutorialSetting();
        overlayShowing = true;
        overlayPagesLeft = steps[n - 1].pages;
        overlayLastPage = overlayPagesLeft <= 1;
        event(CandyModelEvent::Type::TutorialStep, 0, 0, n);
        event(CandyModelEvent::Type::TutorialPage, 0, 0, 1);
        return;
    }
    if (previousWasBoard) resetTutorialSetting();
    if (n > count) {
        endTutorial();
        return;
    }
    if (!overlayShowing) {
        stepCannotBeShown = false;
        disableForStep(steps[n - 1]);
        if (stepCannotBeShown) {
            // No swap to teach on this board: the step is left out and the script goes on.
            resetTutorialSetting();
            doTutorial();
            return;
        }
    }
    stepActive = true;
    event(CandyModelEvent::Type::TutorialStep, 0, 0, n);
}

void CandyGameModel::endTutorial() {
    tutorialPause = true;
    stepActive = false;
    event(CandyModelEvent::Type::TutorialStep, 0, 0, 0);
}

void CandyGameModel::disableForStep(const CandyRulesTutorial::Step& step) {
    if (!step.board) return;
    swapCells.clear();
    for (int r = 0; r < (int)step.gems.size() && r < rowCount; ++r) {
        const std::string& line = step.gems[r];
        for (int c = 0; c < (int)line.size() && c < colCount; ++c) {
            const char ch = line[c];
            CandyModelPiece* piece = at(r, c);
            if (ch == 'x') {
                if (piece) piece->enabled = false;
                continue;
            }
            if (ch != '0' && ch != '1') continue;
            if (piece) piece->enabled = ch == '1';
            if (ch == '1') swapCells.emplace_back(r, c);
        }
    }
    // With more than two positions the first swap is shown; with fewer there is none to show.
    if (swapCells.size() < 2) stepCannotBeShown = true;
    if (stepCannotBeShown) return;
    // A board the script was not written for may not take the taught swap: then the player could
    // never make it, and the step is left out.
    for (size_t i = 0; i < swapCells.size(); ++i)
        for (size_t j = i + 1; j < swapCells.size(); ++j) {
            const int dr = swapCells[j].first - swapCells[i].first,
                      dc = swapCells[j].second - swapCells[i].second;
            if (std::abs(dr) + std::abs(dc) != 1) continue;
            if (swapStands(swapCells[i].first, swapCells[i].second, swapCells[j].first, swapCells[j].second))
                return;
        }
    stepCannotBeShown = true;
}

void CandyGameModel::resetTutorialSetting() {
    for (uint32_t id : matrix)
        if (CandyModelPiece* p = id ? byId(id) : nullptr) p->enabled = true;
}
