/*
 * Turns a board drawn as text into the level file's JSON, and puts onto the built pieces the
 * specials that this JSON leaves out. Rows are split at whitespace, each token gives up its code,
 * and the grids are padded to the size of the piece rows. Writing a level goes through the asset
 * root, so that must be set first. Specials come last, once a board has been built from the same
 * picture.
 */
#include "support/BoardPicture.h"

#include <sstream>
#include <stdexcept>

#include "board/CandyMapLayer.h"
#include "engine/storage/FileUtils.h"
#include "support/TempDir.h"

namespace fixture {

namespace {
std::vector<std::string> tokens(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Without a colon, find gives npos and substr keeps the whole token; "A:H" becomes "A". The "_" is
// replaced only here, after splitting, because a real space would be lost as a separator.
std::string code(const std::string& token) {
    const std::string c = token.substr(0, token.find(':'));
    return c == "_" ? " " : c;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// rows x cols codes, missing rows and positions filled with `fill`.
std::string grid(const std::vector<std::string>& picture, size_t rows, size_t cols, const char* fill) {
    std::string out = "[";
    for (size_t r = 0; r < rows; ++r) {
        std::vector<std::string> row = r < picture.size() ? rowCodes(picture[r]) : std::vector<std::string>();
        // Resizing pads or cuts: with cols 5, a row of three codes gains two fills and a row of
        // seven loses its last two.
        row.resize(cols, fill);
        out += r ? ",[" : "[";
        for (size_t c = 0; c < cols; ++c) out += (c ? "," : "") + quoted(row[c]);
        out += "]";
    }
    return out + "]";
}

std::string object(const Weights& entries) {
    std::string out = "{";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? "," : "") + quoted(entries[i].first) + ":" + std::to_string(entries[i].second);
    return out + "}";
}
}  // namespace

std::vector<std::string> rowCodes(const std::string& row) {
    std::vector<std::string> out;
    for (const std::string& t : tokens(row)) out.push_back(code(t));
    return out;
}

SkillType specialAt(const BoardPicture& picture, int row, int col) {
    if (row < 0 || row >= (int)picture.pieces.size()) return SKILL_NONE;
    const std::vector<std::string> row_tokens = tokens(picture.pieces[row]);
    // The column is checked against this row's own tokens, so rows of unequal length can be asked
    // about.
    if (col < 0 || col >= (int)row_tokens.size()) return SKILL_NONE;
    const std::string& token = row_tokens[col];
    const size_t colon = token.find(':');
    if (colon == std::string::npos) return SKILL_NONE;
    const std::string s = token.substr(colon + 1);
    if (s == "H") return SKILL_H;
    if (s == "V") return SKILL_V;
    if (s == "HV") return SKILL_HV;
    if (s == "X") return SKILL_X;
    if (s == "BOMB") return SKILL_BOMB;
    if (s == "BALL") return SKILL_HOMOCHROMY;
    // The match is exact, so "A:h" and a bare "A:" end here too.
    throw std::invalid_argument("unknown special in board picture: " + token);
}

BoardPicture oneSwapWin() {
    // No three equal codes start in line. Swapping columns 2 and 3 of the top row turns "A A B A
    // C" into "A A A B C".
    BoardPicture board({"A A B A C", "C D E B D", "D E C D E", "E C D E C", "C D E C D"});
    board.spawn = {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}};
    board.objective.condition = 1;
    board.objective.score = 10;
    board.mastery = {10, 20, 30};
    return board;
}

std::string levelJson(const BoardPicture& p) {
    // The first piece row sets the width for all three grids; an empty picture gives 0 by 0
    // without reading a row.
    const size_t rows = p.pieces.size(), cols = rows ? tokens(p.pieces[0]).size() : 0;
    const Objective& o = p.objective;
    std::ostringstream j;
    j << "{\"board\":{\"visibleSize\":{\"width\":" << cols << ",\"height\":" << rows << "},"
      << "\"tiles\":" << grid(p.cells, rows, cols, "X") << ",\"pieces\":" << grid(p.pieces, rows, cols, "@")
      << ",\"subjoin\":" << grid(p.overlays, rows, cols, "@")
      << "},\"Objective\":{\"levelTpye\":" << o.levelType << ",\"levelCondition\":" << o.condition
      << ",\"targetType\":" << o.targetType << ",\"target\":";
    // The same key holds a bare number for a score but an object otherwise, such as {"A":5}.
    if (o.targetType == TARGET_SCORE) {
        j << o.score;
    } else {
        j << object(o.targets);
    }
    j << "},\"gemSpawnChance\":" << object(p.spawn) << ",\"ActionChance\":" << object(p.actions)
      << ",\"levelMasteryScore1\":" << p.mastery[0] << ",\"levelMasteryScore2\":" << p.mastery[1]
      << ",\"levelMasteryScore3\":" << p.mastery[2] << "}";
    return j.str();
}

void writeAsset(const std::string& path, const std::string& text) {
    writeFile(engine::FileUtils::getInstance()->getAssetRoot() + "/" + path, text);
}

void writeLevel(int number, const BoardPicture& picture) {
    writeAsset("gameLevel/" + std::to_string(number) + ".json", levelJson(picture));
}

void applySpecials(CandyMapLayer* board, const BoardPicture& picture) {
    for (int r = 0; r < (int)picture.pieces.size(); ++r)
        for (int c = 0; c < (int)tokens(picture.pieces[r]).size(); ++c) {
            const SkillType s = specialAt(picture, r, c);
            if (s == SKILL_NONE) continue;
            // A special drawn where the board has no piece is skipped silently.
            if (CanyGameObj* piece = board->pieceAt(r, c)) piece->ChangeObjSkillType(s);
        }
}

}  // namespace fixture
