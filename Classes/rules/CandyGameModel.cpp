#include "rules/CandyGameModel.h"

bool CandyModelPiece::operator==(const CandyModelPiece& o) const {
    return kind == o.kind && skill == o.skill && action == o.action && state == o.state && id == o.id &&
           x == o.x && y == o.y && ignoreCheck == o.ignoreCheck && compound == o.compound &&
           removeIndex == o.removeIndex && removeSkill == o.removeSkill && score == o.score &&
           ballHits == o.ballHits;
}

CandyGameModel::CandyGameModel(std::shared_ptr<const CandyRulesContent> content, const CandyRulesRandom& random)
    : contentRef(std::move(content)), rng(random), levelRules(contentRef->level) {}

void CandyGameModel::step() {
    stepEvents.clear();
    ++frames;
}

bool CandyGameModel::swap(int, int, int, int) {
    return false;
}

bool CandyGameModel::takesInput() const {
    return false;
}

std::vector<CandyGameModel::Swap> CandyGameModel::legalSwaps() const {
    return {};
}

bool CandyGameModel::isCombination(int, int, int, int) const {
    return false;
}

const std::string& CandyGameModel::keyAt(int row, int col) const {
    static const std::string none;
    const CandyModelPiece& p = pieceAt(row, col);
    return p.empty() ? none : contentRef->pieceKinds[p.kind].key;
}

bool CandyGameModel::inMotion(int row, int col) const {
    const CandyModelPiece::State s = pieceAt(row, col).state;
    return s == CandyModelPiece::State::Swapping || s == CandyModelPiece::State::SwapBack ||
           s == CandyModelPiece::State::Falling || s == CandyModelPiece::State::Landing ||
           s == CandyModelPiece::State::Reshuffled;
}

bool CandyGameModel::ended() const {
    return levelRules.state == CandyLevelRules::State::Won || levelRules.state == CandyLevelRules::State::Lost;
}

bool CandyGameModel::operator==(const CandyGameModel& o) const {
    return contentRef == o.contentRef && rng == o.rng && timeline == o.timeline && levelRules == o.levelRules &&
           rowCount == o.rowCount && colCount == o.colCount && cells == o.cells && pieces == o.pieces &&
           frames == o.frames && nextId == o.nextId && pending == o.pending && hasPending == o.hasPending;
}
