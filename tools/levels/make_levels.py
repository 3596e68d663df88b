#!/usr/bin/env python3
"""Writes levels 21-99 from the episode plan below into assets/gameLevel/.

The level files are the source of truth: a designer may edit a written file by hand (the tuning
tool does, for limits and stars), and this script is only re-run to start an episode afresh:

    tools/levels/make_levels.py [--only 21-32] [--out assets/gameLevel]

Each level is a board picture (one string per row, cells separated by spaces), written as
"tile/piece/overlay" per cell where it differs from a plain cell with a random piece, plus its
objective and limit. Shorthand per cell:

    .     plain cell, random piece          #     wall (no piece)
    _     open space (no cell, no piece)    1 2   jelly, double jelly (random piece)
    4     red tile                          G H   crate, double crate on a plain cell
    K     gummy bear                        N     colour ball
    i I   ice, double ice on a random piece c     cage on a random piece
    s     syrup on a random piece           A..F  that colour, fixed
    Ab Bt a fixed colour carrying a bomb (b) or a clock (t)
    L     cherry seed
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

COLOURS4 = {"A": 20, "B": 20, "C": 20, "D": 20}
COLOURS5 = dict(COLOURS4, E=20)
COLOURS6 = dict(COLOURS5, F=20)


def cell(code):
    """(tile, piece, overlay) of one shorthand cell."""
    if code == ".":
        return "X", "@", "@"
    if code == "#":
        return "W", " ", "@"
    if code == "_":
        return "V", " ", "@"
    if code in ("1", "2", "4"):
        return code, "@", "@"
    if code in ("G", "H", "K", "N", "L") or code in "ABCDEF":
        return "X", code, "@"
    if len(code) == 2 and code[0] in "ABCDEF" and code[1] in "bt":
        return "X", code[0] + "#" + code[1].upper(), "@"
    if code == "i":
        return "X", "@", "I"
    if code == "I":
        return "X", "@", "II"
    if code == "c":
        return "X", "@", "C"
    if code == "s":
        return "X", "@", "S"
    # Combined forms: "1i" jelly under ice, "2c" double jelly under a cage, "1I", "4i".
    if len(code) == 2 and code[0] in "124":
        t, p, o = cell(code[1])
        return code[0], p, o
    raise ValueError("unknown cell code %r" % code)


def board(rows):
    grid = [r.split() for r in rows]
    width = len(grid[0])
    for r in grid:
        if len(r) != width:
            raise ValueError("ragged board: %r" % rows)
    tiles, pieces, subjoin = [], [], []
    for r in grid:
        t, p, o = zip(*(cell(c) for c in r))
        tiles.append(list(t))
        pieces.append(list(p))
        subjoin.append(list(o))
    return {"visibleSize": {"width": width, "height": len(grid)}, "tiles": tiles, "pieces": pieces,
            "subjoin": subjoin}


def level(rows, goal, limit, colours=COLOURS5, time=False, actions=None, stars=None, extra=None):
    """goal: an int (score), ("pieces", {...}) or ("cells", {...})."""
    spawn = dict(colours)
    if extra:
        spawn.update(extra)
    if isinstance(goal, int):
        target_type, target = 1, goal
    elif goal[0] == "pieces":
        target_type, target = 2, goal[1]
    else:
        target_type, target = 3, goal[1]
    s1 = stars[0] if stars else (goal if isinstance(goal, int) else 2000)
    s2 = stars[1] if stars else s1 * 2
    s3 = stars[2] if stars else s1 * 3
    return {
        "board": board(rows),
        "Objective": {"levelTpye": 2 if time else 1, "levelCondition": limit, "targetType": target_type,
                      "target": target},
        "gemSpawnChance": spawn,
        "ActionChance": actions or {},
        "levelMasteryScore1": s1,
        "levelMasteryScore2": s2,
        "levelMasteryScore3": s3,
    }


def rect(w, h, fill="."):
    return [" ".join([fill] * w) for _ in range(h)]


def paint(rows, cells):
    """rows with cells {(r, c): code} replaced."""
    grid = [r.split() for r in rows]
    for (r, c), code in cells.items():
        grid[r][c] = code
    return [" ".join(r) for r in grid]


def block(r0, c0, r1, c1, code):
    return {(r, c): code for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)}


def mirror(cells, w):
    """cells plus their mirror images across the board's vertical middle."""
    out = dict(cells)
    for (r, c), code in cells.items():
        out[(r, w - 1 - c)] = code
    return out


def jelly_all(rows, code="1"):
    grid = [r.split() for r in rows]
    out = []
    for r in grid:
        out.append(" ".join(code if c == "." else (code + c if c in ("i", "I", "c", "s") else c) for c in r))
    return out


# ---- the plan -------------------------------------------------------------------------------

def plan():
    L = {}
    # Episode 3 (21-32): ice and cages.
    L[21] = level(paint(rect(8, 8), {**block(2, 1, 3, 6, "I"), **block(4, 2, 5, 5, "i")}),
                  ("pieces", {"A": 16, "B": 16}), 26)
    L[22] = level(paint(rect(8, 8), mirror({**block(0, 0, 2, 1, "I"), **block(5, 0, 7, 1, "i")}, 8)),
                  3000, 24)
    L[23] = level(paint(jelly_all(rect(7, 8)), block(3, 1, 4, 5, "1I")), ("cells", {"1": -1}), 30,
                  colours=COLOURS4)
    L[24] = level(paint(rect(8, 8), {**block(6, 0, 7, 7, "c"), (3, 3): "c", (3, 4): "c"}),
                  ("pieces", {"C": 20, "D": 20}), 27)
    L[25] = level(paint(rect(8, 8), mirror({(r, 0): "c" for r in range(8)}, 8)), 4500, 26)
    L[26] = level(paint(jelly_all(rect(8, 8)), mirror({**block(0, 0, 1, 1, "1c"), **block(6, 2, 7, 3, "1I")}, 8)),
                  ("cells", {"1": -1}), 34)
    L[27] = level(paint(rect(8, 8), {**block(2, 2, 5, 5, "G"), **block(0, 0, 0, 7, "i")}),
                  ("pieces", {"G": -1}), 28)
    L[28] = level(paint(rect(8, 8), {**block(0, 1, 0, 6, "K"), **block(1, 0, 1, 7, "I")}),
                  ("pieces", {"K": -1}), 28)
    L[29] = level(paint(rect(8, 8), mirror({**block(2, 0, 5, 1, "2"), **block(3, 3, 4, 3, "2")}, 8)),
                  ("cells", {"2": -1}), 32)
    L[30] = level(paint(rect(8, 8), {**block(4, 0, 7, 7, "c"), **block(0, 0, 3, 7, "i")}),
                  ("pieces", {"E": 24, "A": 24}), 30)
    L[31] = level(rect(8, 8), ("pieces", {"B": 30}), 20)
    L[32] = level(paint(jelly_all(rect(8, 8), "2"), {**block(3, 0, 4, 7, "2c"), **block(0, 3, 7, 4, "2I")}),
                  ("cells", {"2": -1}), 36)

    # Episode 4 (33-45): walls, open space, shaped and 9 x 9 boards, syrup.
    walls = paint(rect(8, 8), {(3, 3): "#", (3, 4): "#", (4, 3): "#", (4, 4): "#"})
    L[33] = level(walls, ("pieces", {"A": 15, "C": 15}), 24)
    diamond = [
        "_ _ _ . . _ _ _",
        "_ _ . . . . _ _",
        "_ . . . . . . _",
        ". . . . . . . .",
        ". . . . . . . .",
        "_ . . . . . . _",
        "_ _ . . . . _ _",
        "_ _ _ . . _ _ _",
    ]
    L[34] = level(diamond, 2500, 22, colours=COLOURS4)
    L[35] = level(jelly_all(paint(rect(8, 8), {**block(0, 3, 2, 4, "#")})), ("cells", {"1": -1}), 32)
    L[36] = level(rect(9, 9), 5000, 24)
    L[37] = level(paint(rect(9, 9), {**block(0, 0, 1, 8, "i"), **{(4, c): "#" for c in (0, 1, 7, 8)}}),
                  ("pieces", {"D": 22, "E": 22}), 26)
    holes = paint(rect(9, 9), {(2, 2): "_", (2, 6): "_", (6, 2): "_", (6, 6): "_", (4, 4): "#"})
    L[38] = level(jelly_all(holes), ("cells", {"1": -1}), 34)
    L[39] = level(paint(rect(9, 9), {**block(3, 3, 5, 5, "G"), **{(r, 4): "#" for r in (0, 8)}}),
                  ("pieces", {"G": -1}), 30)
    L[40] = level(paint(rect(8, 8), {**block(5, 0, 7, 7, "s"), **block(2, 2, 2, 5, "s")}),
                  ("pieces", {"A": 18, "B": 18}), 26)
    L[41] = level(paint(diamond, {**block(3, 0, 4, 7, "s")}), 3500, 24, colours=COLOURS4)
    L[42] = level(jelly_all(paint(rect(9, 9), {(r, c): "#" for r in (3, 5) for c in (0, 8)})),
                  ("cells", {"1": -1}), 36)
    L[43] = level(paint(rect(9, 8), {**block(0, 0, 0, 7, "K"), **{(5, c): "#" for c in (2, 5)}}),
                  ("pieces", {"K": -1}), 30)
    L[44] = level(paint(rect(8, 8), {**block(0, 0, 7, 1, "s"), **block(0, 6, 7, 7, "s")}), 4000, 22)
    L[45] = level(jelly_all(paint(rect(9, 9), {**block(4, 0, 4, 2, "#"), **block(4, 6, 4, 8, "#"),
                                                 **block(7, 3, 8, 5, "s")}), "2"),
                  ("cells", {"2": -1}), 40)

    # Episode 5 (46-58): six colours, colour balls, bombs and double crates on the board.
    L[46] = level(rect(8, 8), 2500, 24, colours=COLOURS6)
    L[47] = level(paint(rect(8, 8), {(3, 3): "N", (3, 4): "N"}), ("pieces", {"F": 20}), 22, colours=COLOURS6)
    L[48] = level(paint(rect(8, 8), {(2, 2): "N", (5, 5): "N", **block(7, 0, 7, 7, "i")}),
                  ("pieces", {"A": 20, "B": 20, "C": 20}), 26, colours=COLOURS6)
    L[49] = level(paint(rect(8, 8), {(1, 1): "Ab", (1, 6): "Bb", (6, 1): "Cb", (6, 6): "Db"}), 3500, 22,
                  actions={"B": 4})
    L[50] = level(paint(rect(8, 8), {**block(3, 2, 4, 5, "H")}), ("pieces", {"H": -1}), 30)
    L[51] = level(paint(rect(9, 9), {**block(6, 0, 8, 8, "H"), (2, 4): "N"}), ("pieces", {"H": -1}), 34)
    L[52] = level(jelly_all(rect(8, 8)), ("cells", {"1": -1}), 30, colours=COLOURS6, actions={"B": 5})
    L[53] = level(paint(rect(8, 8), {**block(0, 0, 1, 7, "K"), (4, 3): "N"}), ("pieces", {"K": -1}), 28,
                  colours=COLOURS6)
    L[54] = level(paint(rect(8, 8), mirror({**block(2, 0, 5, 0, "H"), **block(2, 1, 5, 1, "c")}, 8)),
                  ("pieces", {"H": -1}), 32, colours=COLOURS6)
    L[55] = level(paint(diamond, {(3, 3): "Ab", (4, 4): "Bb"}), 4000, 24, colours=COLOURS5)
    L[56] = level(jelly_all(paint(rect(9, 9), {**block(0, 0, 8, 0, "I"), **block(0, 8, 8, 8, "I")})),
                  ("cells", {"1": -1}), 38, colours=COLOURS6)
    L[57] = level(paint(rect(8, 8), {**block(6, 0, 7, 7, "H"), **block(0, 0, 0, 7, "c")}),
                  ("pieces", {"H": -1, "F": 20}), 34, colours=COLOURS6)
    L[58] = level(jelly_all(paint(rect(9, 9), {**block(4, 3, 4, 5, "H"), **block(0, 0, 1, 8, "c")}), "2"),
                  ("cells", {"2": -1}), 44, colours=COLOURS6)

    # Episode 6 (59-71): against the clock, clocks on the board, red tiles.
    L[59] = level(paint(rect(8, 8), {(2, 2): "Bt", (2, 5): "Ct", (5, 2): "Dt", (5, 5): "At"}), 3000, 40,
                  time=True, actions={"T": 6})
    L[60] = level(rect(8, 8), ("pieces", {"A": 20, "B": 20}), 45, time=True, actions={"T": 5})
    L[61] = level(paint(rect(8, 8), {**block(2, 2, 5, 5, "4")}), ("cells", {"4": -1}), 32,
                  colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[62] = level(jelly_all(rect(8, 8)), ("cells", {"1": -1}), 60, time=True, actions={"T": 5})
    L[63] = level(paint(rect(9, 9), {**block(0, 0, 1, 8, "i")}), 6000, 60, time=True, actions={"T": 4})
    L[64] = level(paint(rect(8, 8), mirror({**block(0, 0, 7, 1, "4")}, 8)), ("cells", {"4": -1}), 34,
                  colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[65] = level(paint(rect(8, 8), {**block(3, 2, 4, 5, "G")}), ("pieces", {"G": -1}), 45, time=True,
                  actions={"T": 5})
    L[66] = level(paint(diamond, {(3, 3): "At", (4, 4): "Bt"}), 3500, 45, time=True, colours=COLOURS4,
                  actions={"T": 4})
    L[67] = level(paint(rect(8, 8), {**block(5, 0, 7, 7, "4"), **block(5, 0, 5, 7, "4c")}), ("cells", {"4": -1}),
                  36, colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[68] = level(paint(rect(9, 9), {**block(0, 0, 0, 8, "K")}), ("pieces", {"K": -1}), 60, time=True,
                  actions={"T": 5})
    L[69] = level(jelly_all(paint(rect(8, 8), {**block(3, 3, 4, 4, "#")}), "2"), ("cells", {"2": -1}), 75,
                  time=True, actions={"T": 5})
    L[70] = level(paint(rect(8, 8), {**block(0, 0, 2, 7, "s")}), ("pieces", {"C": 25, "D": 25}), 50,
                  time=True, colours=COLOURS6, actions={"T": 5})
    L[71] = level(paint(rect(9, 9), {**block(3, 0, 5, 8, "4"), **block(3, 3, 5, 5, "4I")}), ("cells", {"4": -1}),
                  40, colours={"A": 30, "B": 14, "C": 14, "D": 14, "E": 14, "F": 14})

    # Episode 7 (72-85): the orchard: cherry seeds, bears and crates on big boards.
    seeds = {"L": 14}
    L[72] = level(rect(8, 8), ("pieces", {"M": 3}), 28, extra=seeds)
    L[73] = level(paint(rect(8, 8), {**block(0, 0, 0, 7, "i")}), ("pieces", {"M": 4}), 30, extra=seeds)
    L[74] = level(paint(rect(9, 9), {**block(0, 2, 0, 6, "K")}), ("pieces", {"K": -1, "M": 2}), 32, extra=seeds)
    L[75] = level(jelly_all(rect(8, 8)), ("cells", {"1": -1}), 32, extra=seeds)
    L[76] = level(paint(rect(9, 9), {**block(6, 0, 8, 8, "G")}), ("pieces", {"G": -1}), 32)
    L[77] = level(paint(diamond, {}), ("pieces", {"M": 3}), 30, colours=COLOURS4, extra=seeds)
    L[78] = level(paint(rect(9, 9), {**block(0, 0, 8, 0, "#"), **block(0, 8, 8, 8, "#"), **block(0, 1, 0, 7, "K")}),
                  ("pieces", {"K": -1}), 30)
    L[79] = level(paint(rect(8, 8), {**block(4, 0, 7, 7, "c")}), ("pieces", {"M": 4}), 34, extra=seeds)
    L[80] = level(jelly_all(paint(rect(9, 9), {**block(2, 2, 6, 6, "2")})), ("cells", {"1": -1, "2": -1}), 42)
    L[81] = level(paint(rect(9, 9), {**block(3, 0, 5, 8, "H")}), ("pieces", {"H": -1}), 36, colours=COLOURS6)
    L[82] = level(paint(rect(8, 8), {**block(0, 0, 1, 7, "K"), **block(6, 0, 7, 7, "I")}),
                  ("pieces", {"K": -1, "M": 2}), 34, extra=seeds)
    L[83] = level(rect(9, 9), 9000, 28, colours=COLOURS6)
    L[84] = level(paint(jelly_all(rect(9, 9)), {**block(0, 0, 8, 1, "1s"), **block(0, 7, 8, 8, "1s")}),
                  ("cells", {"1": -1}), 40)
    L[85] = level(paint(rect(9, 9), {**block(0, 0, 0, 8, "K"), **block(7, 0, 8, 8, "H")}),
                  ("pieces", {"K": -1, "H": -1}), 40, colours=COLOURS6)

    # Episode 8 (86-99): everything together.
    L[86] = level(paint(rect(8, 8), {(3, 3): "N", (4, 4): "Ab"}), 4000, 22)
    L[87] = level(paint(jelly_all(diamond), {(3, 0): "1I", (3, 7): "1I", (4, 0): "1I", (4, 7): "1I"}),
                  ("cells", {"1": -1}), 30, colours=COLOURS4)
    L[88] = level(paint(rect(9, 9), {**block(0, 0, 2, 8, "c"), **block(6, 0, 8, 8, "G")}),
                  ("pieces", {"G": -1, "A": 20}), 36)
    L[89] = level(paint(rect(9, 9), {**block(4, 0, 4, 8, "4")}), ("cells", {"4": -1}), 60, time=True,
                  colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17}, actions={"T": 5})
    L[90] = level(paint(jelly_all(rect(9, 9), "2"), {**block(4, 4, 4, 4, "#"), **block(0, 0, 0, 8, "2c")}),
                  ("cells", {"2": -1}), 44)
    L[91] = level(paint(rect(9, 9), {**block(0, 0, 0, 8, "K"), **block(1, 0, 2, 8, "s")}),
                  ("pieces", {"K": -1}), 34, colours=COLOURS6)
    L[92] = level(paint(rect(8, 8), {**block(5, 0, 7, 7, "H"), (2, 3): "N", (2, 4): "N"}),
                  ("pieces", {"H": -1}), 34, colours=COLOURS6)
    L[93] = level(paint(rect(9, 9), {}), ("pieces", {"M": 5}), 36, colours=COLOURS6, extra={"L": 12})
    L[94] = level(paint(jelly_all(holes), {**block(0, 0, 0, 8, "1I")}), ("cells", {"1": -1}), 75, time=True,
                  actions={"T": 5})
    L[95] = level(paint(rect(9, 9), {**block(3, 3, 5, 5, "H"), **block(0, 0, 8, 0, "4"), **block(0, 8, 8, 8, "4")}),
                  ("pieces", {"H": -1}), 38, colours=COLOURS6)
    L[96] = level(paint(rect(9, 9), {(r, c): "Ab" for r, c in ((2, 2), (2, 6), (6, 2), (6, 6))}), 9000, 26,
                  colours=COLOURS6, actions={"B": 4})
    L[97] = level(paint(jelly_all(rect(9, 9), "2"), {**block(3, 0, 5, 8, "2I"), **block(0, 4, 8, 4, "2c")}),
                  ("cells", {"2": -1}), 46, colours=COLOURS6)
    L[98] = level(paint(rect(9, 9), {**block(0, 0, 0, 8, "K"), **block(8, 0, 8, 8, "H"), (4, 4): "N"}),
                  ("pieces", {"K": -1, "H": -1, "M": 2}), 42, colours=COLOURS6, extra={"L": 12})
    L[99] = level(paint(jelly_all(rect(9, 9), "2"), {**block(0, 0, 2, 8, "2c"), **block(6, 0, 8, 8, "2I"),
                                                      (4, 0): "#", (4, 8): "#"}),
                  ("cells", {"2": -1}), 48, colours=COLOURS6)

    # Second pass after the first measurements: objectives the bot could not meet within a limit a
    # player would accept are made smaller (less jelly, fewer crates and bears), keeping each
    # level's idea.
    def jelly_block(rows, r0, c0, r1, c1, code="1"):
        grid = [r.split() for r in rows]
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                x = grid[r][c]
                grid[r][c] = code if x == "." else (code + x if x in ("i", "I", "c", "s") else x)
        return [" ".join(r) for r in grid]

    L[26] = level(jelly_block(paint(rect(8, 8), mirror({**block(2, 0, 3, 1, "c"), **block(4, 2, 5, 3, "I")}, 8)),
                              2, 0, 5, 7), ("cells", {"1": -1}), 30)
    L[35] = level(jelly_block(paint(rect(8, 8), block(0, 3, 2, 4, "#")), 3, 0, 6, 7), ("cells", {"1": -1}), 30)
    L[38] = level(jelly_block(holes, 3, 0, 5, 8), ("cells", {"1": -1}), 30)
    L[45] = level(jelly_block(paint(rect(9, 9), {**block(4, 0, 4, 1, "#"), **block(4, 7, 4, 8, "#"),
                                                  **block(7, 3, 8, 5, "s")}), 2, 2, 6, 6, "2"),
                  ("cells", {"2": -1}), 38)
    L[51] = level(paint(rect(9, 9), {**block(8, 0, 8, 8, "H"), **block(7, 0, 7, 8, "G"), (2, 4): "N"}),
                  ("pieces", {"H": -1, "G": -1}), 34)
    L[52] = level(jelly_block(rect(8, 8), 3, 0, 6, 7), ("cells", {"1": -1}), 30, colours=COLOURS6, actions={"B": 5})
    L[53] = level(paint(rect(8, 8), {**block(0, 0, 0, 7, "K"), (4, 3): "N"}), ("pieces", {"K": -1}), 28,
                  colours=COLOURS6)
    L[54] = level(paint(rect(8, 8), mirror({**block(2, 0, 5, 0, "G"), **block(2, 1, 5, 1, "c")}, 8)),
                  ("pieces", {"G": -1}), 30, colours=COLOURS6)
    L[56] = level(jelly_block(paint(rect(9, 9), {**block(0, 0, 8, 0, "I"), **block(0, 8, 8, 8, "I")}), 2, 2, 6, 6),
                  ("cells", {"1": -1}), 36, colours=COLOURS6)
    L[57] = level(paint(rect(8, 8), {**block(7, 0, 7, 7, "H"), **block(0, 0, 0, 7, "c")}),
                  ("pieces", {"H": -1, "F": 15}), 32, colours=COLOURS6)
    L[58] = level(jelly_block(paint(rect(9, 9), {**block(4, 3, 4, 5, "H"), **block(0, 0, 0, 8, "c")}), 3, 0, 5, 8, "2"),
                  ("cells", {"2": -1}), 40, colours=COLOURS6)
    L[61] = level(paint(rect(8, 8), {**block(2, 2, 3, 5, "4")}), ("cells", {"4": -1}), 30,
                  colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[64] = level(paint(rect(8, 8), mirror({**block(2, 0, 5, 0, "4")}, 8)), ("cells", {"4": -1}), 32,
                  colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[67] = level(paint(rect(8, 8), {**block(7, 0, 7, 7, "4"), **block(6, 2, 6, 5, "c")}), ("cells", {"4": -1}),
                  34, colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[70] = level(paint(rect(8, 8), {**block(0, 0, 1, 7, "s")}), ("pieces", {"C": 15, "D": 15}), 50,
                  time=True, colours=COLOURS5, actions={"T": 5})
    L[71] = level(paint(rect(9, 9), {**block(4, 0, 4, 8, "4"), **block(4, 3, 4, 5, "4I")}), ("cells", {"4": -1}),
                  40, colours={"A": 30, "B": 17, "C": 17, "D": 17, "E": 17})
    L[75] = level(jelly_block(rect(8, 8), 2, 0, 5, 7), ("cells", {"1": -1}), 32, extra=seeds)
    L[81] = level(paint(rect(9, 9), {**block(4, 0, 4, 8, "H")}), ("pieces", {"H": -1}), 36, colours=COLOURS6)
    L[83] = level(rect(9, 9), 6000, 28, colours=COLOURS6)
    L[85] = level(paint(rect(9, 9), {**block(0, 0, 0, 8, "K"), **block(8, 0, 8, 8, "H")}),
                  ("pieces", {"K": -1, "H": -1}), 40, colours=COLOURS6)
    L[88] = level(paint(rect(9, 9), {**block(0, 0, 1, 8, "c"), **block(8, 0, 8, 8, "G")}),
                  ("pieces", {"G": -1, "A": 20}), 36)
    L[90] = level(paint(jelly_block(rect(9, 9), 2, 0, 6, 8, "2"), {(4, 4): "#", **block(2, 0, 2, 8, "2c")}),
                  ("cells", {"2": -1}), 44)
    L[91] = level(paint(rect(9, 9), {**block(0, 1, 0, 7, "K"), **block(1, 0, 1, 8, "s")}),
                  ("pieces", {"K": -1}), 34, colours=COLOURS6)
    L[92] = level(paint(rect(8, 8), {**block(7, 0, 7, 7, "H"), (2, 3): "N", (2, 4): "N"}),
                  ("pieces", {"H": -1}), 34, colours=COLOURS6)
    L[93] = level(rect(9, 9), ("pieces", {"M": 4}), 36, extra={"L": 12})
    L[97] = level(paint(jelly_block(rect(9, 9), 3, 0, 5, 8, "2"), {**block(3, 0, 3, 8, "2I"), **block(4, 4, 5, 4, "2c")}),
                  ("cells", {"2": -1}), 46, colours=COLOURS6)
    L[98] = level(paint(rect(9, 9), {**block(0, 2, 0, 6, "K"), **block(8, 2, 8, 6, "H"), (4, 4): "N"}),
                  ("pieces", {"K": -1, "H": -1, "M": 2}), 42, extra={"L": 12})
    L[99] = level(paint(jelly_block(rect(9, 9), 2, 0, 6, 8, "2"), {**block(2, 0, 2, 8, "2c"), **block(6, 0, 6, 8, "2I"),
                                                                (4, 0): "#", (4, 8): "#"}),
                  ("cells", {"2": -1}), 48, colours=COLOURS6)

    # Third pass: the levels that still needed more than 60 moves.
    L[57] = level(paint(rect(8, 8), {**block(7, 0, 7, 7, "G")}), ("pieces", {"G": -1, "F": 10}), 32,
                  colours=COLOURS6)
    red = {"A": 40, "B": 15, "C": 15, "D": 15, "E": 15}
    L[64] = level(paint(rect(8, 8), mirror({**block(3, 0, 4, 0, "4")}, 8)), ("cells", {"4": -1}), 32, colours=red)
    L[67] = level(paint(rect(8, 8), {**block(7, 2, 7, 5, "4"), **block(6, 2, 6, 5, "c")}), ("cells", {"4": -1}),
                  34, colours=red)
    L[75] = level(jelly_block(rect(8, 8), 3, 0, 4, 7), ("cells", {"1": -1}), 32, extra={"L": 8})
    L[83] = level(rect(9, 9), 4500, 28, colours=COLOURS6)
    L[85] = level(paint(rect(9, 9), {**block(0, 2, 0, 6, "K"), **block(8, 2, 8, 6, "H")}),
                  ("pieces", {"K": -1, "H": -1}), 40)
    L[92] = level(paint(rect(8, 8), {**block(7, 0, 7, 7, "G"), (2, 3): "N", (2, 4): "N"}),
                  ("pieces", {"G": -1}), 34, colours=COLOURS6)
    L[97] = level(paint(jelly_block(rect(9, 9), 3, 0, 5, 8, "2"), {**block(3, 0, 3, 8, "2I"), **block(4, 4, 5, 4, "2c")}),
                  ("cells", {"2": -1}), 46)
    L[99] = level(paint(jelly_block(rect(9, 9), 3, 0, 5, 8, "2"), {**block(3, 0, 3, 8, "2c"), **block(5, 0, 5, 8, "2I"),
                                                                (4, 0): "#", (4, 8): "#"}),
                  ("cells", {"2": -1}), 48)
    return L


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", default="21-99")
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "gameLevel"))
    ap.add_argument("--json", default=os.path.join(ROOT, "assets", "FileJSON"))
    a = ap.parse_args()
    lo, _, hi = a.only.partition("-")
    lo, hi = int(lo), int(hi or lo)
    levels = plan()
    scripts = tutorials(levels)
    for n, data in sorted(levels.items()):
        if lo <= n <= hi:
            write(os.path.join(a.out, "%d.json" % n), data)
            if n in scripts:
                write(os.path.join(a.json, "tutorial_%04d.json" % n), scripts[n])


# ---- tutorials of the mechanics the later episodes bring in -------------------------------------
# Each demonstrated swap sits on a board whose pieces are all fixed, so what it makes is the same
# on every seed: one line of three through the cells the lesson is about.

PANEL_TOP = {"posX": 360, "posY": 1045}


def fixed_board(data, colours, motif):
    """Fixes every random piece of the level to a pattern with no line and no ready move through
    the motif, then writes the motif {(r, c): colour} over it."""
    pieces = data["board"]["pieces"]
    tiles = data["board"]["tiles"]
    k = len(colours)
    for r, row in enumerate(pieces):
        for c, p in enumerate(row):
            if p == "@" and tiles[r][c] not in ("W", "V"):
                row[c] = colours[(2 * r + c) % k]
    for (r, c), colour in motif.items():
        p = pieces[r][c]
        pieces[r][c] = colour + p[1:] if len(p) > 1 and p[1] == "#" else colour


def runs(pieces, tiles):
    """Cells in lines of three or more of one colour (plain colours only)."""
    rows, cols = len(pieces), len(pieces[0])

    def colour(r, c):
        p = pieces[r][c]
        return p[0] if p and p[0] in "ABCDEF" and tiles[r][c] not in ("W", "V") else None

    out = set()
    for r in range(rows):
        for c in range(cols):
            k = colour(r, c)
            if not k:
                continue
            for dr, dc in ((0, 1), (1, 0)):
                line = [(r, c)]
                while True:
                    nr, nc = line[-1][0] + dr, line[-1][1] + dc
                    if nr < rows and nc < cols and colour(nr, nc) == k:
                        line.append((nr, nc))
                    else:
                        break
                if len(line) >= 3:
                    out.update(line)
    return out


def repair(data, colours, motif, swap):
    """Recolours pattern pieces (never the motif) until the board holds no line and the swap makes
    exactly the motif's line of three."""
    pieces, tiles = data["board"]["pieces"], data["board"]["tiles"]
    (r0, c0), (r1, c1) = swap
    for _ in range(200):
        bad = set(runs(pieces, tiles))
        trial = [list(r) for r in pieces]
        trial[r0][c0], trial[r1][c1] = trial[r1][c1], trial[r0][c0]
        after = runs(trial, tiles)
        moved = {(r0, c0): (r1, c1), (r1, c1): (r0, c0)}
        # cells of the line that are not the motif's are pattern pieces to change (by their place
        # before the swap)
        bad |= {moved.get(x, x) for x in after if moved.get(x, x) not in motif}
        bad -= set(motif)
        if not bad and len(after) == 3:
            return
        if not bad:
            raise ValueError("the motif itself makes %d pieces of lines" % len(after))
        for r, c in bad:
            p = pieces[r][c]
            k = colours[(colours.index(p[0]) + 1) % len(colours)] if p[0] in colours else p[0]
            pieces[r][c] = k + p[1:]
    raise ValueError("no repair found")


def tutorial_step(data, swap, text):
    pieces = [list(r) for r in data["board"]["pieces"]]
    tiles = data["board"]["tiles"]
    if runs(pieces, tiles):
        raise ValueError("the fixed board already holds a line: %s" % sorted(runs(pieces, tiles)))
    (r0, c0), (r1, c1) = swap
    pieces[r0][c0], pieces[r1][c1] = pieces[r1][c1], pieces[r0][c0]
    line = runs(pieces, tiles)
    if len(line) != 3:
        raise ValueError("the demonstrated swap makes %d pieces of lines, not three: %s" % (len(line), sorted(line)))
    grid = [["x"] * len(tiles[0]) for _ in tiles]
    for r, c in line:
        grid[r][c] = "0"
    for r, c in swap:
        grid[r][c] = "1"
    return {"disabledGemsArray": ["".join(r) for r in grid],
            "hintOverlay": {"tutorialText": text, "panelPos": dict(PANEL_TOP)}}


def tap_step(texts, area=""):
    return {"tapLayer": {"tutorialText": texts, "panelPos": {"posX": 360, "posY": 760},
                         "panelSize": {"width": 600, "height": 260}, "textColor": {"R": 92, "G": 46, "B": 16},
                         "fontSize": 30, "tutorialAreaType": area}}


def tutorials(L):
    """{level: script} for the mechanics levels 21-99 bring in; fixes the pieces of their boards."""
    five = list("ABCDE")
    four = list("ABCD")
    T = {}

    def demo(n, colours, motif, swap, text, before=()):
        fixed_board(L[n], colours, motif)
        repair(L[n], colours, motif, swap)
        T[n] = {"steps": [tap_step(list(t)) for t in before] + [tutorial_step(L[n], swap, text)]}

    # Double ice on rows 2-3: a line of A along row 3, the third A swapped up from row 4.
    demo(21, five, {(3, 1): "A", (3, 2): "A", (4, 3): "A", (3, 3): "C"}, ((3, 3), (4, 3)), "tutorial_ice2")
    # Cages on the bottom two rows hold their candies: a free A from row 5 joins the caged pair below.
    demo(24, five, {(7, 0): "A", (6, 0): "A", (5, 1): "A", (5, 0): "C"}, ((5, 0), (5, 1)), "tutorial_cage")
    # Walls in the middle: a line beside them.
    demo(33, five, {(2, 2): "A", (2, 3): "A", (1, 4): "A", (2, 4): "C"}, ((1, 4), (2, 4)), "tutorial_wall")
    # Syrup along rows 5-7 holds its candies: the third piece comes from a free cell above them.
    demo(40, five, {(6, 0): "A", (5, 0): "A", (4, 1): "A", (4, 0): "C"}, ((4, 0), (4, 1)), "tutorial_syrup")
    # Bombs on the board: a line through the bomb candy at (1, 1).
    demo(49, five, {(1, 1): "A", (1, 2): "A", (2, 3): "A", (1, 3): "C"}, ((1, 3), (2, 3)), "tutorial_bomb_given")
    # Double crates in rows 3-4: a line on row 2 right above them.
    demo(50, five, {(2, 2): "A", (2, 3): "A", (1, 4): "A", (2, 4): "C"}, ((1, 4), (2, 4)), "tutorial_crate2")
    # Clocks on the board: a line through the clock candy at (2, 2).
    demo(59, five, {(2, 2): "B", (2, 3): "B", (1, 4): "B", (2, 4): "C"}, ((1, 4), (2, 4)), "tutorial_clock_given",
         before=[["tutorial_time"]])
    # Red tiles in the middle: only red candy clears them.
    demo(61, five, {(2, 2): "A", (2, 3): "A", (1, 4): "A", (2, 4): "C"}, ((1, 4), (2, 4)), "tutorial_redtile")
    # Pages without a board step: open space, six colours, colour balls on the board.
    T[34] = {"steps": [tap_step(["tutorial_space"])]}
    T[46] = {"steps": [tap_step(["tutorial_six"])]}
    T[47] = {"steps": [tap_step(["tutorial_ball_given"])]}
    return T


if __name__ == "__main__":
    main()
