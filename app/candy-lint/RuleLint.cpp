#include "RuleLint.h"

#include <set>

#include "data/ActionData.h"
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
