/*
 * Turns a frame of play, or a swap, into one line of text with fields split by spaces.
 */
#include "FrameTrace.h"

#include <cstdio>

namespace {
void appendKind(std::string& out, const std::string& kind) {
    for (unsigned char c : kind) {
        // Escapes the separators, so "a b" becomes a%20b, and also the percent sign, so the text
        // can be decoded without doubt. Bytes from 0x80 up pass unchanged.
        if (c <= ' ' || c == ':' || c == '%' || c == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
}
}  // namespace

std::string traceFrameLine(const TraceFrame& f) {
    std::string out = std::to_string(f.frame);
    // A frame without a level has no board to show: frame 12 gives "12 -".
    if (!f.level) return out + " -\n";
    out += ' ';
    for (char c : f.state) out += c == ' ' ? '-' : c;  // one token: "offered revival" is offered-revival
    for (int v : {f.score, f.movesLeft, f.secondsLeft}) {
        out += ' ';
        out += std::to_string(v);
    }
    out += ' ' + std::to_string(f.rows) + 'x' + std::to_string(f.cols);
    for (const TracePiece& p : f.pieces) {
        out += ' ';
        if (!p.present) {
            out += '.';
            continue;
        }
        appendKind(out, p.kind);
        // A piece of kind a with skill 2 and action 0, in motion, gives a:2:0:1.
        out += ':' + std::to_string(p.skill) + ':' + std::to_string(p.action) + (p.inMotion ? ":1" : ":0");
    }
    out += '\n';
    return out;
}

std::string traceSwapLine(long frame, int row, int col, int dRow, int dCol) {
    return "swap " + std::to_string(frame) + ' ' + std::to_string(row) + ' ' + std::to_string(col) + ' ' +
           std::to_string(dRow) + ' ' + std::to_string(dCol) + '\n';
}
