/*
 * Builds one JSON object that describes the run at the moment of the call and writes it to a file.
 * stateDumpJson puts out level, frame count and seed, then the board, taken from the running game
 * model or from the board layer under the same keys, and last the added sections. Those come from
 * a registry that lives as long as the process and from the options of the one dump. All of it
 * goes through a single streaming writer, so the order of the calls is the order of the keys.
 */
#include "StateDump.h"

#include <cstdio>

#include "ScriptRunner.h"
#include "board/CandyGameSubjoin.h"
#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "engine/core/Director.h"
#include "level/CandyModelPlay.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"

namespace {
// A static inside a function is built on first use, so a section can be registered even while
// other globals are still being set up.
std::vector<std::pair<std::string, StateDumpSection>>& registry() {
    static std::vector<std::pair<std::string, StateDumpSection>> sections;
    return sections;
}

// A null board still gives whole JSON: 0 rows, 0 cols, an empty cells array and atRest false.
void writeBoard(StateDumpWriter& w, CandyMapLayer* board) {
    const int rows = board ? board->getRows() : 0, cols = board ? board->getCols() : 0;
    w.Key("rows");
    w.Int(rows);
    w.Key("cols");
    w.Int(cols);
    w.Key("cells");
    w.StartArray();
    // Positions go out row by row: with 9 columns, row 2 column 3 is entry 2 * 9 + 3 = 21 of the
    // array.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            w.StartObject();
            w.Key("row");
            w.Int(r);
            w.Key("col");
            w.Int(c);
            w.Key("cell");
            if (CandyGrid* g = board->gridAt(r, c))
                w.String(g->getKind().key.c_str());
            else
                w.Null();
            w.Key("overlay");
            if (CandyGameSubjoin* s = board->subjoinAt(r, c))
                w.String(s->getKind().key.c_str());
            else
                w.Null();
            w.Key("piece");
            if (CanyGameObj* p = board->pieceAt(r, c)) {
                w.StartObject();
                w.Key("kind");
                w.String(p->getKey().c_str());
                w.Key("skill");
                // The enums go out as bare numbers, so renumbering them changes the dump of an
                // unchanged board.
                w.Int((int)p->getObjSkillType());
                w.Key("action");
                w.Int((int)p->getObjActionType());
                w.EndObject();
            } else {
                w.Null();
            }
            w.EndObject();
        }
    }
    w.EndArray();
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    w.Key("atRest");
    w.Bool(mode && mode->isSettled());
}
// The same from a game model: its cells, overlays and pieces by the content's keys, and at rest
// when nothing on it moves or waits for its removal.
void writeModelBoard(StateDumpWriter& w, const CandyGameModel& m) {
    const CandyRulesContent& content = m.content();
    w.Key("rows");
    w.Int(m.rows());
    w.Key("cols");
    w.Int(m.cols());
    w.Key("cells");
    w.StartArray();
    // One busy position is enough to clear this, and nothing sets it again.
    bool rest = true;
    for (int r = 0; r < m.rows(); ++r) {
        for (int c = 0; c < m.cols(); ++c) {
            const CandyModelCell& cell = m.cellAt(r, c);
            const CandyModelPiece& p = m.pieceAt(r, c);
            if (m.inMotion(r, c) || cell.removing || cell.overlayRemoving ||
                (p.kind >= 0 && (p.marked() || p.removing())))
                rest = false;
            w.StartObject();
            w.Key("row");
            w.Int(r);
            w.Key("col");
            w.Int(c);
            w.Key("cell");
            // A negative kind means there is none; the test also keeps it from being used as an
            // index into the content's lists.
            if (cell.kind >= 0)
                w.String(content.cellKinds[cell.kind].key.c_str());
            else
                w.Null();
            w.Key("overlay");
            if (cell.overlay >= 0)
                w.String(content.overlayKinds[cell.overlay].key.c_str());
            else
                w.Null();
            w.Key("piece");
            if (p.kind >= 0) {
                w.StartObject();
                w.Key("kind");
                w.String(m.keyAt(r, c).c_str());
                w.Key("skill");
                w.Int(p.skill);
                w.Key("action");
                w.Int(p.action);
                w.EndObject();
            } else {
                w.Null();
            }
            w.EndObject();
        }
    }
    w.EndArray();
    // Written after the cells because the loop above has to visit every position first.
    w.Key("atRest");
    w.Bool(rest);
}
}  // namespace

void addStateDumpSection(const std::string& name, StateDumpSection writer) {
    for (auto& s : registry()) {
        if (s.first == name) {
            // Replacing in place keeps the section's position and avoids writing the same key
            // twice.
            s.second = std::move(writer);
            return;
        }
    }
    registry().emplace_back(name, std::move(writer));
}

std::string stateDumpJson(const StateDumpOptions& o) {
    CandyMapLayer* board = o.board ? o.board : ScriptRunner::findBoard();
    rapidjson::StringBuffer buffer;
    StateDumpWriter w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("level");
    w.Int(board ? board->getLevel() : 0);
    w.Key("frames");
    w.Uint64((uint64_t)engine::Director::getInstance()->getTotalFrames());
    w.Key("seed");
    w.Int64((int64_t)o.seed);
    // A board named in the options is dumped itself, even while a model is running.
    CandyModelPlay* play = o.board ? nullptr : CandyModelPlay::running();
    if (play)
        writeModelBoard(w, play->getModel());
    else
        writeBoard(w, board);
    using Sections = std::vector<std::pair<std::string, StateDumpSection>>;
    // The two lists are not compared with each other, so an extra section needs a name that no
    // registered section and no key above uses.
    const Sections* lists[2] = {&registry(), &o.extra};
    for (const Sections* list : lists) {
        for (const auto& s : *list) {
            w.Key(s.first.c_str());
            // An empty function gives null, since a key without a value would break the JSON.
            if (s.second)
                s.second(w);
            else
                w.Null();
        }
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool writeStateDump(const std::string& path, const StateDumpOptions& o, std::string* err) {
    // The text is complete before fopen, because "wb" empties an existing file.
    const std::string text = stateDumpJson(o);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (err) *err = path + ": cannot write the state dump";
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and the result of closing counts too: buffered
    // bytes may only be written out here, so a full disk can first show up at this point.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        if (err) *err = path + ": writing the state dump failed";
        return false;
    }
    return true;
}
