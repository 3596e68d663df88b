#include "rules/CandyGameModel.h"

#include <algorithm>

bool CandyModelPiece::operator==(const CandyModelPiece& o) const {
    return kind == o.kind && skill == o.skill && action == o.action && state == o.state && id == o.id &&
           x == o.x && y == o.y && ignoreCheck == o.ignoreCheck && compound == o.compound &&
           removeIndex == o.removeIndex && removeSkill == o.removeSkill && score == o.score &&
           ballHits == o.ballHits;
}

CandyGameModel::CandyGameModel(std::shared_ptr<const CandyRulesContent> content,
                               const CandyRulesRandom& random)
    : contentRef(std::move(content)), rng(random), levelRules(contentRef->level) {
    build();
}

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
    return levelRules.state == CandyLevelRules::State::Won ||
           levelRules.state == CandyLevelRules::State::Lost;
}

bool CandyGameModel::operator==(const CandyGameModel& o) const {
    return contentRef == o.contentRef && rng == o.rng && timeline == o.timeline &&
           levelRules == o.levelRules && rowCount == o.rowCount && colCount == o.colCount &&
           cells == o.cells && pieces == o.pieces && frames == o.frames && nextId == o.nextId &&
           pending == o.pending && hasPending == o.hasPending;
}

// ---- the board's build ---------------------------------------------------------------------------

namespace {
// Attempts at a run-free random piece before the board keeps what it has.
constexpr int kMaxResets = 64;
constexpr int kNoSkill = 1;
constexpr int kSkillBall = 5;
constexpr int kActionNone = 1;
constexpr int kActionTime = 2;
constexpr int kActionBomb = 3;
}  // namespace

void CandyGameModel::designPoint(int row, int col, float& x, float& y) const {
    // The board layer's layout on the design screen (720 x 1280, the props bar at 170).
    const float width = 720, height = 1280, bar = 60 / 2 + 140;
    const float avail = height - 300 - (bar + 130);
    const float base = width >= avail ? avail / 8 : width / 8;
    const float square = 8 * base;
    const int across = std::max(colCount, 1), down = std::max(rowCount, 1);
    const float size = std::min({base, std::max(square, 0.0f) / across, std::max(avail, 0.0f) / down});
    const float w = across * size, h = down * size;
    const float left = (width - w) / 2;
    const float top = height - 300 - std::max(0.0f, (square - h) / 2);
    x = left + size * col + size / 2;
    y = top - (size * row + size / 2);
}

bool CandyGameModel::extends(const CandyModelPiece& anchor, const CandyModelPiece& next) const {
    if (next.empty()) return false;
    const auto& kinds = contentRef->pieceKinds;
    return kinds[next.kind].colourId == kinds[anchor.kind].colourId && !anchor.ignoreCheck &&
           kinds[anchor.kind].canMatch && next.state != CandyModelPiece::State::Removing;
}

int CandyGameModel::runAlong(int row, int col, int dRow, int dCol) const {
    const CandyModelPiece& p = pieceAt(row, col);
    if (p.empty()) return 0;
    // The horizontal scan stops at once on a piece that is ignored.
    if (dCol != 0 && p.ignoreCheck) return 1;
    int n = 1;
    for (int sign = -1; sign <= 1; sign += 2)
        for (int r = row + sign * dRow, c = col + sign * dCol;
             r >= 0 && r < rowCount && c >= 0 && c < colCount; r += sign * dRow, c += sign * dCol) {
            if (!extends(p, pieceAt(r, c))) break;
            ++n;
        }
    return n;
}

int CandyGameModel::longestRun(int row, int col) const {
    return std::max(runAlong(row, col, 0, 1), runAlong(row, col, 1, 0));
}

std::vector<int> CandyGameModel::fallbackSpawnKinds() const {
    const CandyRulesContent& c = *contentRef;
    std::vector<int> all, onBoard;
    for (const char* key : {"A", "B", "C", "D", "E", "F"}) {
        for (const auto& k : c.pieceKinds)
            if (k.key == key) {
                if (k.canMatch) all.push_back(c.pieceKindOf(key));
                break;
            }
    }
    for (int k : all) {
        for (const std::string& code : c.level.pieces)
            if (code.substr(0, code.find('#')) == c.pieceKinds[k].key) {
                onBoard.push_back(k);
                break;
            }
    }
    if (onBoard.size() >= 2) return onBoard;
    if (!all.empty()) return all;
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.pieceKinds.size(); ++i) {
        const auto& k = c.pieceKinds[i];
        if (std::find(seen.begin(), seen.end(), k.key) != seen.end()) continue;
        seen.push_back(k.key);
        if (k.canMatch) all.push_back((int)i);
    }
    if (all.empty() && !c.pieceKinds.empty()) all.push_back(0);
    return all;
}

int CandyGameModel::drawSpawnKind() {
    const auto& weights = contentRef->level.spawnWeights;
    int total = 0;
    for (const auto& w : weights)
        if (w.weight > 0) total += w.weight;
    if (total <= 0) {
        const std::vector<int> kinds = fallbackSpawnKinds();
        if (kinds.empty()) return contentRef->pieceKindOf("");
        return kinds[rng.randomIndex((int)kinds.size())];
    }
    const float u = (float)rng.random01();
    int r = (int)(u * (float)total);
    if (r >= total) r = total - 1;
    int sum = 0;
    std::string kind;
    for (const auto& w : weights) {
        if (w.weight <= 0) continue;
        kind = w.key;
        sum += w.weight;
        if (sum > r) break;
    }
    return contentRef->pieceKindOf(kind);
}

void CandyGameModel::drawRandomAction(CandyModelPiece& piece) {
    const float u = (float)rng.random01();
    const int r = (int)(u * 100.0f);
    if (contentRef->gameCompleted) return;
    int sum = 0;
    for (const auto& c : contentRef->level.actionChances) {
        int v = c.chance;
        if (v > 0) v = std::min(v + contentRef->losses, 10);
        sum += v;
        if (r < sum) {
            if (c.key == "B")
                piece.action = kActionBomb;
            else if (c.key == "T")
                piece.action = kActionTime;
            return;
        }
    }
}

CandyModelPiece& CandyGameModel::place(int row, int col, const std::string& code) {
    CandyModelPiece p;
    p.id = nextId++;
    p.action = kActionNone;
    if (code == "@") {
        p.kind = drawSpawnKind();
    } else {
        p.kind = contentRef->pieceKindOf(code.substr(0, code.find('#')));
        if (code.size() > 2 && code[1] == '#') {
            if (code[2] == 'B')
                p.action = kActionBomb;
            else if (code[2] == 'T')
                p.action = kActionTime;
        }
    }
    if (p.kind >= 0 && contentRef->pieceKinds[p.kind].canCarryAction) drawRandomAction(p);
    designPoint(row, col, p.x, p.y);
    CandyModelPiece& slot = pieces[col + row * colCount];
    slot = p;
    return slot;
}

void CandyGameModel::build() {
    const CandyRulesContent& c = *contentRef;
    rowCount = c.rows;
    colCount = c.cols;
    const int n = rowCount * colCount;
    cells.assign(n, CandyModelCell());
    pieces.assign(n, CandyModelPiece());
    auto open = [&](int i) {
        const int k = cells[i].kind;
        return k >= 0 && c.cellKinds[k].ground == CandyRulesContent::Ground::Playable;
    };
    for (int i = 0; i < n; ++i) cells[i].kind = c.cellKindOf(c.level.tiles[i]);
    for (int r = 0; r < rowCount; ++r)
        for (int col = 0; col < colCount; ++col) {
            const int i = col + r * colCount;
            const std::string& code = c.level.pieces[i];
            if (code == " " || !open(i) || code == "Z") continue;
            CandyModelPiece& p = place(r, col, code);
            if (code == "N") {
                p.ignoreCheck = true;
                p.skill = kSkillBall;
            }
        }
    for (int i = 0; i < n; ++i) {
        const std::string& code = c.level.subjoins[i];
        if (code == "@" || !open(i)) continue;
        cells[i].overlay = c.overlayKindOf(code);
    }
    // No ready-made runs among the random pieces; pieces the level names keep theirs.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < rowCount; ++r)
            for (int col = 0; col < colCount; ++col) {
                const int i = col + r * colCount;
                if (pieces[i].empty() || (c.level.pieces[i] != "@" && c.level.pieces[i] != " ")) continue;
                if (longestRun(r, col) <= 2) continue;
                bool again = true;
                for (int tries = 0; again && tries < kMaxResets; ++tries) {
                    place(r, col, "@");
                    again = longestRun(r, col) >= 3;
                }
                if (again) place(r, col, "@");
            }
    (void)kNoSkill;
}
