/*
 * Turns the text rows of the content tables, the sound table and the armature files into one value
 * that rules can read by index and flag instead of by string. build() numbers the sounds, reads
 * the animation files through the caller's reader, converts the piece, cell and overlay rows, and
 * then links kinds that turn into other kinds. It ends by copying the level and checking that its
 * board fits. The lookups afterwards work on that stored data. The positions of goals and counters
 * are not set here and keep their defaults.
 */
#include "rules/CandyRulesContent.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <unordered_map>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"

namespace {

bool yes(const std::string& flag) {
    // The match is exact: an empty text, "y" or any other value reads as false.
    return flag == "Y";
}

// The index a table lookup by key lands on: the first row of the key, else the last row (the
// tables' lookups walk every row and leave the last one when no key matches); -1 for no rows.
template <class Kind>
int indexOf(const std::vector<Kind>& kinds, const std::string& key) {
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].key == key) return (int)i;
    return kinds.empty() ? -1 : (int)kinds.size() - 1;
}

template <class Kind>
int turnsIntoIndex(const std::vector<Kind>& kinds, const std::string& key) {
    // "N" must be caught before the lookup, since indexOf() would answer an unknown key with the
    // last row.
    return key == "N" ? -1 : indexOf(kinds, key);
}

}  // namespace

CandyRulesContent CandyRulesContent::build(const std::vector<OBJ>& pieceRows,
                                           const std::vector<Grid>& cellRows,
                                           const std::vector<Subjoin>& overlayRows,
                                           const std::vector<ObjAction>& actionRows,
                                           const CandyLevelData& level, int levelNumber, int losses,
                                           bool gameCompleted, int speed, const Sounds& sounds, ReadFile read,
                                           void* readContext) {
    CandyRulesContent c;
    // A speed of 4 gives 1 second per screen height and a speed of 2 gives 2; zero or a negative
    // speed falls back to 2, so nothing divides by zero.
    c.speedFactor = speed > 0 ? 4.0f / (float)speed : 2.0f;
    std::map<std::string, int> fileIds;
    for (const auto& s : sounds.files) {
        if (s.second.empty()) continue;
        // emplace() keeps the number of a file already known and otherwise gives it the next free
        // one. Keys a, b and c with files x, y and x get ids 0, 1 and 0, while their places in
        // soundKeys are 0, 1 and 2.
        c.soundIds[s.first] = fileIds.emplace(s.second, (int)fileIds.size()).first->second;
        c.soundKeyIds[s.first] = (int)c.soundKeys.size();
        c.soundKeys.push_back(s.first);
        c.soundIdOfKey.push_back(c.soundIds[s.first]);
    }
    // Ids run from 0 without gaps, so they index this list directly. Played files that the sound
    // table doesn't name are ignored.
    c.playedAtStart.assign(fileIds.size(), false);
    for (const std::string& f : sounds.played) {
        auto it = fileIds.find(f);
        if (it != fileIds.end()) c.playedAtStart[it->second] = true;
    }
    // The animation files the board loads: what the tables name, and the board's effects.
    if (read) {
        // Order matters: when two files hold an armature of the same name, the one read later
        // wins. Without a reader, movements stays empty.
        std::vector<std::string> files;
        for (const OBJ& o : pieceRows)
            if (o.key != "Z") files.push_back(o.armatureFile);
        for (const Grid& g : cellRows)
            if (g.armatureFile != "N") files.push_back(g.armatureFile);
        for (const Subjoin& s : overlayRows)
            if (s.armatureFile != "N") files.push_back(s.armatureFile);
        for (const ObjAction& a : actionRows)
            if (a.armatureFile != "N") files.push_back(a.armatureFile);
        for (const char* f : {"Effects/fx_skillAnimation/fx_skillAnimation.ExportJson",
                              "Effects/fx_Light_skill/fx_Light_skill.ExportJson"})
            files.push_back(f);
        // The props bar's tools: their effects wait on these skeletons' movements.
        for (const char* f : {"Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson",
                              "Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson",
                              "Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson",
                              "Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson"})
            files.push_back(f);
        std::vector<std::string> seen;
        for (const std::string& f : files) {
            // Many rows can name the same file; it is read once, at its first place in the list.
            if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
            seen.push_back(f);
            c.readArmatures(read(f, readContext));
        }
    }
    std::unordered_map<std::string, int> colours;
    for (const OBJ& o : pieceRows) {
        PieceKind k;
        k.key = o.key;
        k.colour = o.colour;
        // Colours are numbered as they first appear: red, blue, red gives 0, 1, 0. Comparing two
        // numbers then stands in for comparing the texts.
        k.colourId = colours.emplace(o.colour, (int)colours.size()).first->second;
        k.animName = o.animName;
        k.armatureName = o.armatureName;
        k.removeSound = o.removeSound;
        k.turnsInto = o.turnsInto;
        k.compoundTurnsInto = o.compoundTurnsInto;
        k.canMatch = yes(o.canMatch);
        k.canMove = yes(o.canMove);
        // "N" holds the piece, "Y" lets it fall and slide, and any other text means straight down.
        k.fall = o.canFall == "N" ? Fall::Fixed : o.canFall == "Y" ? Fall::FallsAndSlides : Fall::Straight;
        // This flag is set by "2", not by "Y" like the flags around it.
        k.neighbourHit = o.neighbourHit == "2";
        k.hitsNeighbours = yes(o.hitsNeighbours);
        k.hitsNeighboursWhenKilled = yes(o.hitsNeighboursWhenKilled);
        k.hitsCell = yes(o.hitsCell);
        k.canBecomeSpecial = yes(o.canBecomeSpecial);
        k.canBonus = yes(o.canBonus);
        k.canBeBlasted = yes(o.canBeBlasted);
        k.canCarryAction = yes(o.canCarryAction);
        k.compoundMode = o.compoundMode;
        c.pieceKinds.push_back(k);
    }
    // The links need a second pass because a row may turn into one that comes later in the table.
    // They are indices rather than pointers, so they stay right when the whole content is copied.
    for (PieceKind& k : c.pieceKinds) {
        k.turnsIntoKind = turnsIntoIndex(c.pieceKinds, k.turnsInto);
        k.compoundTurnsIntoKind = turnsIntoIndex(c.pieceKinds, k.compoundTurnsInto);
    }
    for (const Grid& g : cellRows) {
        CellKind k;
        k.key = g.key;
        k.animName = g.animName;
        k.hitBy = g.hitBy;
        k.hitByAll = g.hitBy == "ALL";
        k.turnsInto = g.turnsInto;
        k.removeSound = g.removeSound;
        k.armatureName = g.armatureName;
        k.ground = g.isBarrier == "N"   ? Ground::Playable
                   : g.isBarrier == "Y" ? Ground::Barrier
                                        : Ground::Open;
        k.canFall = yes(g.canFall);
        // Not simply the opposite of canFall: "Y" gives true and false, "N" gives false and true,
        // and any other text leaves both false.
        k.fallBlocked = g.canFall == "N";
        k.canBeHit = yes(g.canBeHit);
        k.hasArmature = g.armatureFile != "N";
        c.cellKinds.push_back(k);
    }
    for (CellKind& k : c.cellKinds) k.turnsIntoKind = turnsIntoIndex(c.cellKinds, k.turnsInto);
    for (const Subjoin& s : overlayRows) {
        OverlayKind k;
        k.key = s.key;
        k.animName = s.animName;
        k.turnsInto = s.turnsInto;
        k.removeSound = s.removeSound;
        k.armatureName = s.armatureName;
        k.pieceCanMove = yes(s.pieceCanMove);
        k.pieceCanFall = yes(s.pieceCanFall);
        // As with cells, a text other than "Y" or "N" leaves both pieceCanFall and this flag
        // false.
        k.pieceFallBlocked = s.pieceCanFall == "N";
        k.sideFill = yes(s.sideFill);
        k.canBeHit = yes(s.canBeHit);
        k.hitsPiece = yes(s.hitsPiece);
        k.hasArmature = s.armatureFile != "N";
        c.overlayKinds.push_back(k);
    }
    for (OverlayKind& k : c.overlayKinds) k.turnsIntoKind = turnsIntoIndex(c.overlayKinds, k.turnsInto);

    c.level = level;
    c.levelNumber = levelNumber;
    c.losses = losses;
    c.gameCompleted = gameCompleted;
    // The board as the scene sizes it: a level that does not fit builds an empty board.
    const int cols = (int)level.GetViewSize().width, rows = (int)level.GetViewSize().height;
    // 9 columns by 9 rows fit, and so do 8 by 10, but 10 columns never do. The tile, piece and
    // overlay lists must each hold an entry for every square, so that indexing up to rows * cols
    // stays in range.
    const bool fits = cols >= 0 && rows >= 0 && cols <= 9 && rows * cols <= 81 &&
                      (int)level.tiles.size() >= rows * cols && (int)level.pieces.size() >= rows * cols &&
                      (int)level.subjoins.size() >= rows * cols;
    c.cols = fits ? cols : 0;
    c.rows = fits ? rows : 0;
    return c;
}

void CandyRulesContent::readArmatures(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // Text that doesn't parse, including the "" of a file that could not be read, adds nothing and
    // leaves earlier movements as they were.
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto all = doc.FindMember("armatures");
    if (all == doc.MemberEnd() || !all->value.IsArray()) return;
    for (const auto& a : all->value.GetArray()) {
        if (!a.IsObject() || !a.HasMember("name") || !a["name"].IsString()) continue;
        const std::string name = a["name"].GetString();
        // A later file's armature of the same name replaces it, as the engine's loader does.
        auto& byName = movements[name];
        // The name is registered before its movements are read, so an armature without a movement
        // list still answers true to hasArmature() while movement() returns null for it.
        byName.clear();
        auto ms = a.FindMember("movements");
        if (ms == a.MemberEnd() || !ms->value.IsArray()) continue;
        for (const auto& m : ms->value.GetArray()) {
            if (!m.IsObject() || !m.HasMember("name") || !m["name"].IsString()) continue;
            Movement mv;
            if (!m.HasMember("frames") || !m["frames"].IsNumber()) continue;
            // A movement lasts at least one frame, even if the file says 0.
            mv.frames = std::max(1, m["frames"].GetInt());
            if (m.HasMember("loop") && m["loop"].IsBool()) mv.loop = m["loop"].GetBool();
            auto evs = m.FindMember("events");
            if (evs != m.MemberEnd() && evs->value.IsArray())
                for (const auto& e : evs->value.GetArray()) {
                    if (!e.IsObject() || !e.HasMember("frame") || !e["frame"].IsNumber() ||
                        !e.HasMember("name") || !e["name"].IsString() || e["name"].GetStringLength() == 0)
                        continue;
                    Movement::Event ev;
                    // Event frames are kept within the movement: with 20 frames, an event at 25
                    // moves to 20 and one at -3 moves to 0, so none lies past the end.
                    ev.frame = std::max(0, std::min(mv.frames, e["frame"].GetInt()));
                    ev.name = e["name"].GetString();
                    // The name is compared once here so that code asking in each frame reads a
                    // bool.
                    ev.removeEnd = ev.name == "RemoveEnd";
                    mv.events.push_back(ev);
                }
            // Readers can rely on frame order; the stable sort keeps events of the same frame in
            // the order of the file.
            std::stable_sort(
                mv.events.begin(), mv.events.end(),
                [](const Movement::Event& l, const Movement::Event& r) { return l.frame < r.frame; });
            // Within one armature the first movement of a name is kept, unlike armatures, where
            // the later one replaces the earlier.
            byName.emplace(m["name"].GetString(), mv);
        }
    }
}

int CandyRulesContent::soundId(const std::string& key) const {
    auto it = soundIds.find(key);
    // find() is used because operator[] would add a missing key, and can't be called on a const
    // map.
    return it == soundIds.end() ? -1 : it->second;
}

int CandyRulesContent::pieceKindOf(const std::string& key) const {
    // An unknown key gives the last kind, not -1, which comes back just for an empty table. The
    // result therefore can't tell whether a key exists; the cell and overlay lookups below behave
    // the same way.
    return indexOf(pieceKinds, key);
}
int CandyRulesContent::cellKindOf(const std::string& key) const {
    return indexOf(cellKinds, key);
}
int CandyRulesContent::overlayKindOf(const std::string& key) const {
    return indexOf(overlayKinds, key);
}

const CandyRulesContent::Movement* CandyRulesContent::movement(const std::string& armature,
                                                               const std::string& name) const {
    auto a = movements.find(armature);
    if (a == movements.end()) return nullptr;
    auto m = a->second.find(name);
    // The pointer leads into this object's own map: it ends with the object, and reading an
    // armature of the same name again clears what it points to.
    return m == a->second.end() ? nullptr : &m->second;
}
