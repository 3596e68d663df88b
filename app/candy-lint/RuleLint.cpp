#include "RuleLint.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "data/ActionData.h"
#include "data/CandyBoardRules.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "level/CandyGameHud.h"

namespace {

constexpr size_t kHudObjectives = CandyGameHud::kObjectiveSlots;

std::string q(const std::string& s) {
    return "\"" + s + "\"";
}

std::string kindOf(const std::string& code) {
    return code.substr(0, code.find('#'));
}

std::string at(int i, int cols) {
    return " at row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols);
}

std::string pos(int i, int cols) {
    return "row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols);
}

// "rows 2 to 8, columns 0 to 8" or "row 5, columns 1 to 6; row 6, column 2": positions by row,
// rows that hold the same columns told once.
std::string cellList(const std::vector<int>& cells, int cols) {
    std::map<int, std::vector<int>> byRow;
    for (int i : cells) byRow[i / cols].push_back(i % cols);
    auto span = [](int a, int b, const char* one, const char* many) {
        return a == b ? std::string(one) + " " + std::to_string(a)
                      : std::string(many) + " " + std::to_string(a) + " to " + std::to_string(b);
    };
    auto columns = [&](const std::vector<int>& cs) {
        std::string out;
        for (size_t k = 0; k < cs.size();) {
            size_t e = k;
            while (e + 1 < cs.size() && cs[e + 1] == cs[e] + 1) ++e;
            out += (out.empty() ? "" : " and ") + span(cs[k], cs[e], "column", "columns");
            k = e + 1;
        }
        return out;
    };
    std::string out;
    for (auto it = byRow.begin(); it != byRow.end();) {
        auto last = it;
        for (auto next = std::next(it);
             next != byRow.end() && next->first == last->first + 1 && next->second == it->second; ++next)
            last = next;
        out += (out.empty() ? "" : "; ") + span(it->first, last->first, "row", "rows") + ", " +
               columns(it->second);
        it = std::next(last);
    }
    return out;
}

// The first position named the way the editor points at it, then all of them.
std::string cellsNamed(const std::vector<int>& cells, int cols) {
    if (cells.size() == 1) return pos(cells.front(), cols);
    return std::to_string(cells.size()) + " cells from " + pos(cells.front(), cols) + " (" +
           cellList(cells, cols) + ")";
}

// Refills line up with each other as often as three drawn in a line share a colour: the sum of
// the cubes of the colours' shares. Below three even colours' worth the cascades hardly end.
void checkSpawnMix(LintProblems& out, const std::string& file, const CandyLevelData& model) {
    std::map<std::string, double> byColour;
    double total = 0;
    std::string listed;
    for (const ObjProb& w : model.spawnWeights) {
        if (w.weight <= 0) continue;
        total += w.weight;
        listed += (listed.empty() ? "" : ", ") + w.key + " " + std::to_string(w.weight);
        const OBJ o = CandyGameObjData::SharedGameObjData()->GetOBJByKey(w.key);
        if (o.key == w.key && o.canMatch == "Y" && w.key != "N") byColour[o.colour] += w.weight;
    }
    if (total <= 0 || byColour.size() < 3) return;  // the level model already says so
    double lineUp = 0;
    for (const auto& c : byColour) lineUp += (c.second / total) * (c.second / total) * (c.second / total);
    if (lineUp <= 1.0 / 9.0 + 1e-9) return;
    char kinds[16];
    std::snprintf(kinds, sizeof kinds, "%.1f", 1.0 / std::sqrt(lineUp));
    out.emplace_back(file, "gemSpawnChance (" + listed + ") draws like " + kinds +
                               " even kinds: refills line up with each other so often that the board may "
                               "never come to rest; give at least three matching kinds a fair share");
}

// A swap stands only where it lines up three: three open positions in a line with a fourth
// beside them to swap in.
bool anySwapCanStand(const CandyBoardRules& b) {
    const int rows = b.rows(), cols = b.cols();
    auto open = [&](int r, int c) { return b.inside(r, c) && b.holdsPiece(b.index(r, c)); };
    static const int kDirs[2][2] = {{0, 1}, {1, 0}};
    static const int kNext[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (const auto& d : kDirs) {
                bool line = true;
                for (int k = 0; k < 3 && line; ++k) line = open(r + k * d[0], c + k * d[1]);
                if (!line) continue;
                for (int k = 0; k < 3; ++k)
                    for (const auto& n : kNext) {
                        const int nr = r + k * d[0] + n[0], nc = c + k * d[1] + n[1];
                        const bool inLine = (nr - r) * d[1] == (nc - c) * d[0] &&
                                            (nr - r) * d[0] + (nc - c) * d[1] >= 0 &&
                                            (nr - r) * d[0] + (nc - c) * d[1] < 3;
                        if (!inLine && open(nr, nc)) return true;
                    }
            }
    return false;
}

void checkBoardPlay(LintProblems& out, const std::string& file, const CandyLevelData& model) {
    const CandyBoardRules board(model);
    const int cols = board.cols();
    if (cols <= 0 || board.rows() <= 0) return;
    std::vector<int> open;
    for (int i = 0; i < cols * board.rows(); ++i)
        if (board.holdsPiece(i)) open.push_back(i);
    if (open.empty()) return;  // the level model already says so
    if (!anySwapCanStand(board))
        out.emplace_back(file, "no swap can ever stand: no three of the open cells (" +
                                   cellsNamed(open, cols) +
                                   ") lie in a line with a fourth open cell beside them");

    const CandyBoardRules::Refills refills = board.refills();
    if (!refills.never.empty())
        out.emplace_back(file, "no falling piece can ever reach " + cellsNamed(refills.never, cols) +
                                   ": walls, open space or blockers play cannot clear stand above them, so "
                                   "they stay empty once their pieces go");
    if (!refills.sealed.empty()) {
        std::string seals = refills.seals.empty() ? std::string("blockers")
                                                  : "the blockers at " + cellList(refills.seals, cols);
        out.emplace_back(file, "refills can be sealed: while " + seals + " stand, no new piece reaches " +
                                   cellsNamed(refills.sealed, cols) +
                                   ", and no match among the cells that are refilled can clear them");
    }

    // A target cell needs a piece removed on it for every hit it takes; where nothing falls in,
    // it has only the piece it starts with.
    if (model.targetType != TARGET_CELLS) return;
    std::set<std::string> targets;
    for (const targetNum& t : model.cellTargets) targets.insert(t.key);
    for (int i : open) {
        if (refills.reach[static_cast<size_t>(i)]) continue;
        std::string key = model.tiles[static_cast<size_t>(i)];
        bool counted = false;
        int hits = 0;
        for (int step = 0; step < 16; ++step) {
            const Grid g = CandyGridData::SharedGridData()->GetGridByKey(key);
            if (g.key != key || g.canBeHit != "Y") break;
            counted = counted || targets.count(key);
            ++hits;
            if (g.turnsInto.empty() || g.turnsInto == "N") break;
            key = g.turnsInto;
        }
        if (!counted) continue;
        const std::string& code = model.pieces[static_cast<size_t>(i)];
        const bool hasPiece = code != " " && code != "Z" && !code.empty();
        const int pieces = hasPiece && !board.startsHeld(i) ? 1 : 0;
        if (hits <= pieces) continue;
        out.emplace_back(file,
                         "target cell " + q(model.tiles[static_cast<size_t>(i)]) + " at " + pos(i, cols) +
                             " can never be cleared: it needs " + std::to_string(hits) + " hit" +
                             (hits == 1 ? "" : "s") + ", and no falling piece ever reaches it" +
                             (model.levelType == LEVEL_TIME ? ", so the clock level cannot be won" : ""));
    }
}

}  // namespace

LintProblems lintLevelRules(const std::string& file, const CandyLevelData& model) {
    LintProblems out;
    auto say = [&](const std::string& what) { out.emplace_back(file, what); };
    CandyGameObjData* pieces = CandyGameObjData::SharedGameObjData();
    auto pieceKind = [pieces](const std::string& key) -> const OBJ* {
        for (const OBJ& o : pieces->GetOBJData())
            if (o.key == key) return &o;
        return nullptr;
    };
    const int cols = static_cast<int>(model.GetViewSize().width);

    // Refills always draw from the spawn weights: with fewer than two matchable kinds the
    // pieces dropped in line up with each other again and again.
    std::set<std::string> spawned;
    int matchable = 0;
    for (const ObjProb& w : model.spawnWeights) {
        if (w.weight <= 0) continue;
        spawned.insert(w.key);
        const OBJ* k = pieceKind(w.key);
        if (k && k->canMatch == "Y") ++matchable;
    }
    if (matchable < 2)
        say("gemSpawnChance gives " + std::to_string(matchable) + " matchable kind" +
            (matchable == 1 ? "" : "s") +
            " a positive weight, and refills need at least two or the board never comes to rest");

    checkSpawnMix(out, file, model);
    checkBoardPlay(out, file, model);

    // A moves level counts no seconds: a time piece's seconds would let moves run below zero.
    if (model.levelType == LEVEL_MOVES) {
        for (size_t i = 0; i < model.pieces.size() && cols > 0; ++i) {
            const std::string& code = model.pieces[i];
            if (code.size() == 3 && code[1] == '#' && code[2] == 'T')
                say("piece " + q(code) + at(static_cast<int>(i), cols) +
                    ": a time piece on a moves level (\"levelTpye\" 1) adds seconds nothing counts");
        }
        for (const ActionProb& a : model.actionChances)
            if (a.key == "T" && a.chance > 0)
                say("ActionChance \"T\" puts time pieces on a moves level (\"levelTpye\" 1), where seconds "
                    "count for nothing");
    }

    // Objectives: the HUD has four places, and each kind must be able to turn up at all.
    const bool cells = model.targetType == TARGET_CELLS;
    const std::vector<targetNum>& targets = cells ? model.cellTargets : model.pieceTargets;
    if ((model.targetType == TARGET_PIECES || cells) && targets.size() > kHudObjectives)
        say("the target lists " + std::to_string(targets.size()) + " kinds but the HUD shows " +
            std::to_string(kHudObjectives) + ", the rest count unseen");
    if (model.targetType == TARGET_PIECES) {
        // Kinds that can come onto the board: written there, spawned, or turned into by those.
        std::set<std::string> present(spawned);
        for (const std::string& code : model.pieces)
            if (!code.empty() && code != "@" && code != " ") present.insert(kindOf(code));
        bool grew = true;
        while (grew) {
            grew = false;
            for (const OBJ& o : pieces->GetOBJData()) {
                if (!present.count(o.key)) continue;
                // What a removed piece leaves, and what a matched compound grows into.
                for (const std::string& next : {o.turnsInto, o.compoundTurnsInto})
                    if (!next.empty() && next != "N" && next != "B" && present.insert(next).second)
                        grew = true;
            }
        }
        for (const targetNum& t : targets) {
            const OBJ* k = pieceKind(t.key);
            // Colour balls are made by lining up five of any colour.
            if (t.key == "N" && k) continue;
            if (!present.count(t.key))
                say("target " + q(t.key) +
                    " can never be met: no such piece is on the board, gemSpawnChance never "
                    "draws it and no piece turns into it");
        }
    } else if (cells) {
        std::set<std::string> present(model.tiles.begin(), model.tiles.end());
        bool grew = true;
        while (grew) {
            grew = false;
            for (const Grid& g : CandyGridData::SharedGridData()->GetGridData())
                if (present.count(g.key) && g.turnsInto != "N" && !g.turnsInto.empty() &&
                    present.insert(g.turnsInto).second)
                    grew = true;
        }
        for (const targetNum& t : targets)
            if (!present.count(t.key))
                say("target " + q(t.key) +
                    " can never be met: no cell of that kind is on the board or turns into it");
    }
    return out;
}
