/*
 * Judges a level's starting layout without playing it: which positions refills can reach, and
 * which lines the fixed pieces form. The constructor copies the level's tiles, pieces and overlays
 * into three arrays indexed row * colCount + column, and the queries read those without changing
 * them. For refills, each position is classed as free, held for now or held for good; then the
 * spread of new pieces and the clearing of holds are repeated in turn until nothing changes. For
 * swaps and ready-made lines, the fixed pieces are reduced to a colour per position and runs of
 * three or more are counted on that.
 */
#include "data/CandyBoardRules.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"

namespace {

// Longest turnsInto chain followed; the tables hold no longer one, and a loop must end.
constexpr int kChainSteps = 16;

Grid gridKind(const std::string& key) {
    return CandyGridData::SharedGridData()->GetGridByKey(key);
}
OBJ objKind(const std::string& key) {
    return CandyGameObjData::SharedGameObjData()->GetOBJByKey(key);
}
Subjoin overlayKind(const std::string& key) {
    return CandyGameSubjoinData::SharedGameSubjoinData()->GetSubjoinForKey(key);
}

// A cell kind that keeps its piece is hit when that piece goes; it lets go once it turns into a
// kind that lets pieces fall.
bool cellHoldClears(std::string key) {
    // The release test comes first, so a kind that does not hold at all returns true at step 0. A
    // holding kind that can be hit and turns into a falling kind returns true at step 1.
    for (int step = 0; step < kChainSteps; ++step) {
        const Grid g = gridKind(key);
        if (g.canFall != "N") return true;
        // A holding cell with no successor stays as it is, so the answer is false. The piece and
        // overlay versions answer true at this point, because there the last stage disappears and
        // takes its hold with it.
        if (g.canBeHit != "Y" || g.turnsInto.empty() || g.turnsInto == "N") return false;
        key = g.turnsInto;
    }
    // Reached only after 16 kinds that all still hold, for instance two kinds that turn into each
    // other; such a chain counts as never letting go.
    return false;
}

// A piece that cannot fall goes when neighbouring matches break it (and what it turns into does).
bool pieceHoldClears(std::string key) {
    for (int step = 0; step < kChainSteps; ++step) {
        const OBJ o = objKind(key);
        if (o.canFall != "N") return true;
        if (o.neighbourHit != "2") return false;
        if (o.turnsInto.empty() || o.turnsInto == "N") return true;
        key = o.turnsInto;
    }
    return false;
}

// An overlay that holds its piece goes when it is hit, or turns into one that lets go.
bool overlayHoldClears(std::string key) {
    for (int step = 0; step < kChainSteps; ++step) {
        const Subjoin s = overlayKind(key);
        if (s.pieceCanFall != "N") return true;
        if (s.canBeHit != "Y") return false;
        if (s.turnsInto.empty() || s.turnsInto == "N") return true;
        key = s.turnsInto;
    }
    return false;
}

}  // namespace

CandyBoardRules::CandyBoardRules(const CandyLevelData& level) {
    // A negative size is raised to 0 before the cast to size_t, which would otherwise turn it into
    // a huge element count.
    colCount = std::max(0, static_cast<int>(level.viewSize.width));
    rowCount = std::max(0, static_cast<int>(level.viewSize.height));
    const size_t n = static_cast<size_t>(rowCount) * static_cast<size_t>(colCount);
    tiles = level.tiles;
    pieces = level.pieces;
    overlays = level.subjoins;
    // The queries index all three arrays without a bounds check, so each must have exactly n
    // entries; resize pads short data and cuts surplus. The padding depends on the layer: "@"
    // means no overlay here, while among the pieces it means a random one, so missing pieces are
    // filled with " " instead.
    tiles.resize(n, "W");
    pieces.resize(n, " ");
    overlays.resize(n, "@");
}

bool CandyBoardRules::holdsPiece(int i) const {
    return gridKind(tiles[static_cast<size_t>(i)]).isBarrier == "N";
}

std::string CandyBoardRules::pieceKind(int i) const {
    const std::string& code = pieces[static_cast<size_t>(i)];
    if (code.empty() || code == "@" || code == " " || code == "Z") return "";
    // Only the part before '#' names the kind: "A#2" gives "A". Without a '#', find returns npos
    // and the whole code is kept.
    return code.substr(0, code.find('#'));
}

bool CandyBoardRules::fixedPiece(int i) const {
    return holdsPiece(i) && !pieceKind(i).empty();
}

bool CandyBoardRules::pieceMatches(int i) const {
    if (!holdsPiece(i)) return false;
    // Must be tested before pieceKind, which returns "" for a random piece just as it does for an
    // empty position.
    if (pieces[static_cast<size_t>(i)] == "@") return true;
    const std::string kind = pieceKind(i);
    return !kind.empty() && objKind(kind).canMatch == "Y";
}

// One holding layer out of tile, piece and overlay is enough to hold the position, whereas
// holdClears needs every layer to let go. A barrier gives false in both, as there is no piece to
// hold.
bool CandyBoardRules::startsHeld(int i) const {
    if (!holdsPiece(i)) return false;
    if (gridKind(tiles[static_cast<size_t>(i)]).canFall == "N") return true;
    const std::string kind = pieceKind(i);
    if (!kind.empty() && objKind(kind).canFall == "N") return true;
    const std::string& overlay = overlays[static_cast<size_t>(i)];
    return overlay != "@" && overlayKind(overlay).pieceCanFall == "N";
}

// Also true for a position that nothing holds, since each layer then passes at its first step;
// refills therefore combines the answer with startsHeld.
bool CandyBoardRules::holdClears(int i) const {
    if (!holdsPiece(i)) return false;
    if (!cellHoldClears(tiles[static_cast<size_t>(i)])) return false;
    const std::string kind = pieceKind(i);
    if (!kind.empty() && !pieceHoldClears(kind)) return false;
    const std::string& overlay = overlays[static_cast<size_t>(i)];
    return overlay == "@" || overlayHoldClears(overlay);
}

std::vector<bool> CandyBoardRules::refillReach(const std::vector<bool>& held) const {
    std::vector<bool> fed(static_cast<size_t>(rowCount * colCount), false);
    auto open = [&](int i) { return holdsPiece(i) && !held[static_cast<size_t>(i)]; };
    auto passes = [&](int i) { return open(i) && gridKind(tiles[static_cast<size_t>(i)]).canFall != "N"; };
    // New pieces come in above row 0; from there pieces only go down, straight or diagonally.
    for (int c = 0; c < colCount; ++c)
        if (passes(index(0, c))) fed[static_cast<size_t>(index(0, c))] = true;
    // One sweep from the top is enough, because a row receives pieces only from the row above,
    // which is finished by then. A fed position (0,2) that lets pieces through feeds (1,1), (1,2)
    // and (1,3), as far as those are on the board and open.
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) {
            const int i = index(r, c);
            if (!fed[static_cast<size_t>(i)] || !passes(i)) continue;
            for (int dc = -1; dc <= 1; ++dc)
                if (inside(r + 1, c + dc) && open(index(r + 1, c + dc)))
                    fed[static_cast<size_t>(index(r + 1, c + dc))] = true;
        }
    return fed;
}

// Tells whether the hold at i can be broken using the positions refilled so far. Colours are not
// compared: it is enough that pieces can arrive where the line needs them.
bool CandyBoardRules::canLineUp(int i, const std::vector<bool>& fed) const {
    auto isFed = [&](int r, int c) { return inside(r, c) && fed[static_cast<size_t>(index(r, c))]; };
    // A window of three in a line through (r, c) whose other two positions are refilled.
    auto runThrough = [&](int r, int c) {
        static const int kDirs[2][2] = {{0, 1}, {1, 0}};
        for (const auto& d : kDirs)
            for (int start = -2; start <= 0; ++start) {
                // Offset 0 is the position asked about and is exempt from the refill test, since
                // it may be held with its piece already in place. For column 4 the horizontal
                // windows are columns 2-4, 3-5 and 4-6.
                bool ok = true;
                for (int k = start; k < start + 3 && ok; ++k)
                    ok = k == 0 || isFed(r + k * d[0], c + k * d[1]);
                if (ok) return true;
            }
        return false;
    };
    const int r = i / colCount, c = i % colCount;
    const std::string kind = pieceKind(i);
    const std::string& overlay = overlays[static_cast<size_t>(i)];
    const bool overlayHolds = overlay != "@" && overlayKind(overlay).pieceCanFall == "N";
    const bool cellHolds = gridKind(tiles[static_cast<size_t>(i)]).canFall == "N";
    // A tile or overlay lets go only when the piece in it is part of a line, so that piece has to
    // be able to match.
    if (overlayHolds || cellHolds) return pieceMatches(i) && runThrough(r, c);
    // A piece that does not fall is broken by a match beside it.
    static const int kNext[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The neighbour is tested for refill here because runThrough exempts its own centre. Position
    // i is still held and so not fed, which keeps the line beside it from running through i
    // itself.
    for (const auto& d : kNext)
        if (isFed(r + d[0], c + d[1]) && runThrough(r + d[0], c + d[1])) return true;
    return false;
}

CandyBoardRules::Refills CandyBoardRules::refills() const {
    const int n = rowCount * colCount;
    std::vector<bool> held(static_cast<size_t>(n)), permanent(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        held[static_cast<size_t>(i)] = startsHeld(i);
        permanent[static_cast<size_t>(i)] = held[static_cast<size_t>(i)] && !holdClears(i);
    }
    Refills out;
    // Only holds that never clear block the way here, so what stays unreached is cut off however
    // many clearable holds are broken.
    out.reach = refillReach(permanent);
    std::vector<bool> never(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
        if (holdsPiece(i) && !permanent[static_cast<size_t>(i)] && !out.reach[static_cast<size_t>(i)]) {
            never[static_cast<size_t>(i)] = true;
            out.never.push_back(i);
        }
    // Clear what the refilled side can clear until nothing more goes.
    std::vector<bool> fed = refillReach(held);
    // Each repeat needs at least one hold released in the pass before, and no hold is ever set
    // again, so the loop ends. Within a pass fed stays as it was at the start; a release opens new
    // ways only after the recomputation below.
    for (bool cleared = true; cleared;) {
        cleared = false;
        for (int i = 0; i < n; ++i)
            if (held[static_cast<size_t>(i)] && !permanent[static_cast<size_t>(i)] && canLineUp(i, fed)) {
                held[static_cast<size_t>(i)] = false;
                cleared = true;
            }
        if (cleared) fed = refillReach(held);
    }
    std::vector<bool> sealed(static_cast<size_t>(n), false);
    // Free or freed positions that still get no pieces once the clearing has stalled. Those
    // already listed in never are left out, so a position appears in one list only.
    for (int i = 0; i < n; ++i)
        if (holdsPiece(i) && !held[static_cast<size_t>(i)] && !fed[static_cast<size_t>(i)] &&
            !never[static_cast<size_t>(i)]) {
            sealed[static_cast<size_t>(i)] = true;
            out.sealed.push_back(i);
        }
    auto sealedAt = [&](int r, int c) { return inside(r, c) && sealed[static_cast<size_t>(index(r, c))]; };
    // The remaining clearable holds are candidates for what cuts the sealed part off. Pieces
    // arrive from above, so a hold at (3,2) counts only if none of (2,1), (2,2) and (2,3) is
    // sealed.
    for (int i = 0; i < n && !out.sealed.empty(); ++i) {
        if (!held[static_cast<size_t>(i)] || permanent[static_cast<size_t>(i)]) continue;
        const int r = i / colCount, c = i % colCount;
        // Blockers inside the cut-off part are not what cuts it off.
        bool above = false;
        for (int dc = -1; dc <= 1; ++dc) above = above || sealedAt(r - 1, c + dc);
        if (!above) out.seals.push_back(i);
    }
    return out;
}

// An empty string marks a position without a known colour, such as a random piece, and runsThrough
// lets it neither start nor extend a run.
std::vector<std::string> CandyBoardRules::fixedColours() const {
    std::vector<std::string> colours(static_cast<size_t>(rowCount * colCount));
    for (int i = 0; i < rowCount * colCount; ++i) {
        const std::string kind = pieceKind(i);
        // Colour balls ("N") line up with nothing; they stand in combinations.
        if (!holdsPiece(i) || kind.empty() || kind == "N") continue;
        const OBJ o = objKind(kind);
        if (o.canMatch == "Y") colours[static_cast<size_t>(i)] = o.colour;
    }
    return colours;
}

std::vector<int> CandyBoardRules::runsThrough(const std::vector<std::string>& colours, int i) const {
    std::vector<int> out;
    const std::string& colour = colours[static_cast<size_t>(i)];
    if (colour.empty()) return out;
    const int r = i / colCount, c = i % colCount;
    // The board check has to come first: it stops the counting loops below at the edge before
    // colours is indexed outside the board.
    auto same = [&](int rr, int cc) {
        return inside(rr, cc) && colours[static_cast<size_t>(index(rr, cc))] == colour;
    };
    static const int kDirs[2][2] = {{0, 1}, {1, 0}};
    for (const auto& d : kDirs) {
        int lo = 0, hi = 0;
        while (same(r - (lo + 1) * d[0], c - (lo + 1) * d[1])) ++lo;
        while (same(r + (hi + 1) * d[0], c + (hi + 1) * d[1])) ++hi;
        // With equal colours in columns 2 to 4 and i in column 3, lo and hi are both 1, the length
        // is 3 and all three positions are added. If the row and the column both qualify, i is
        // added twice; callers collect the result in a set.
        if (lo + hi + 1 >= 3)
            for (int k = -lo; k <= hi; ++k) out.push_back(index(r + k * d[0], c + k * d[1]));
    }
    return out;
}

CandyBoardRules::Swap CandyBoardRules::fixedSwap(int a, int b) const {
    Swap out;
    const int ra = a / colCount, ca = a % colCount, rb = b / colCount, cb = b % colCount;
    // Compares rows and columns rather than indices: on a board 5 wide, 4 and 5 are consecutive
    // but lie at (0,4) and (1,0), a distance of 5. Both arguments must be valid positions, as the
    // division above needs colCount above 0.
    if (std::abs(ra - rb) + std::abs(ca - cb) != 1) {
        out.why = "the two positions are not neighbours";
        return out;
    }
    // The first obstacle found is reported, a before b. The "@" test has to precede the empty
    // test, because pieceKind returns "" for both and a random piece would be reported as an empty
    // start.
    for (int i : {a, b}) {
        const std::string& code = pieces[static_cast<size_t>(i)];
        const std::string& overlay = overlays[static_cast<size_t>(i)];
        const std::string where =
            "row " + std::to_string(i / colCount) + ", column " + std::to_string(i % colCount);
        if (!holdsPiece(i)) {
            out.why = where + " holds no piece (tile \"" + tiles[static_cast<size_t>(i)] + "\")";
        } else if (code == "@") {
            out.why = where + " holds a random piece (\"@\"): only fixed pieces make the taught swap sure";
        } else if (pieceKind(i).empty()) {
            out.why = where + " starts empty";
        } else if (objKind(pieceKind(i)).canMove != "Y") {
            out.why = where + ": piece \"" + code + "\" cannot be moved";
        } else if (overlay != "@" && overlayKind(overlay).pieceCanMove != "Y") {
            out.why = where + ": overlay \"" + overlay + "\" keeps piece \"" + code + "\" from moving";
        }
        if (!out.why.empty()) return out;
    }
    // A colour ball swapped with a piece that matches stands without a line.
    const std::string ka = pieceKind(a), kb = pieceKind(b);
    // Decided before the line test, since fixedColours leaves colour balls blank and they would
    // complete no run. The swap then stands with run left empty.
    if ((ka == "N" && objKind(kb).canMatch == "Y") || (kb == "N" && objKind(ka).canMatch == "Y")) {
        out.stands = true;
        return out;
    }
    std::vector<std::string> colours = fixedColours();
    // Swaps only in the local colour list; the stored pieces keep their places.
    std::swap(colours[static_cast<size_t>(a)], colours[static_cast<size_t>(b)]);
    std::set<int> run;
    // Either piece may complete a line at its new place, so both are tried. Swapping the first two
    // of R G R R gives G R R R, with the run in columns 1 to 3. Lines elsewhere on the board do
    // not count for the swap.
    for (int i : {a, b})
        for (int p : runsThrough(colours, i)) run.insert(p);
    out.run.assign(run.begin(), run.end());
    out.stands = !run.empty();
    if (!out.stands)
        out.why = "swapping \"" + pieces[static_cast<size_t>(a)] + "\" and \"" +
                  pieces[static_cast<size_t>(b)] + "\" lines up no three fixed pieces of one colour";
    return out;
}

std::vector<int> CandyBoardRules::fixedRuns() const {
    const std::vector<std::string> colours = fixedColours();
    std::set<int> run;
    // A run of three is found once from each of its members; the set reduces that to one entry per
    // position, in ascending order.
    for (int i = 0; i < rowCount * colCount; ++i)
        for (int p : runsThrough(colours, i)) run.insert(p);
    return {run.begin(), run.end()};
}
