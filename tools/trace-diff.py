#!/usr/bin/env python3
"""Compares two frame traces (candy --trace FILE) and prints the first frame where they part.

usage: tools/trace-diff.py A B

Prints "identical (N frames)" and exits 0 when the traces agree line for line. Otherwise it
names the first differing frame, then what differs there: the swap taken in it, the attempt's
state, score, moves or seconds left, the board's shape, and every position (row, column) whose
piece differs, with both sides; it exits 1. A trace that cannot be read or holds a line that is
no trace line exits 2. The line format is described in app/candy/FrameTrace.h.
"""
import sys

FIELDS = ("state", "score", "moves left", "seconds left", "board")


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(2)


def read(path):
    """Frame number -> (swap tokens or None, frame tokens), in file order."""
    frames = {}
    order = []
    pending = None
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        fail(f"trace-diff: cannot read {path}: {e.strerror}")
    for n, line in enumerate(lines, 1):
        tok = line.split()
        bad = f"trace-diff: {path}:{n}: not a trace line: {line[:80]!r}"
        if tok and tok[0] == "swap":
            if len(tok) != 6 or not tok[1].isdigit():
                fail(bad)
            pending = tok[2:]
            continue
        if len(tok) < 2 or not tok[0].isdigit() or (tok[1] != "-" and len(tok) < 6):
            fail(bad)
        frame = int(tok[0])
        frames[frame] = (pending, tok[1:])
        order.append(frame)
        pending = None
    return order, frames


def shape(tokens):
    try:
        rows, cols = tokens[4].split("x")
        return int(rows), int(cols)
    except (IndexError, ValueError):
        return 0, 0


def describe(frame, a, b):
    out = [f"first difference at frame {frame}"]
    (swap_a, ta), (swap_b, tb) = a, b
    if swap_a != swap_b:
        side = lambda s: "swap " + " ".join(s) if s else "no swap"
        out.append(f"  swap: A {side(swap_a)}, B {side(swap_b)}")
    if (ta[0] == "-") != (tb[0] == "-"):
        side = lambda t: "no level" if t[0] == "-" else "level " + t[0]
        out.append(f"  level: A {side(ta)}, B {side(tb)}")
        return out
    if ta[0] == "-":
        return out
    for i, name in enumerate(FIELDS):
        if ta[i] != tb[i]:
            out.append(f"  {name}: A {ta[i]}, B {tb[i]}")
    if ta[4] != tb[4]:
        return out
    rows, cols = shape(ta)
    pa, pb = ta[5:], tb[5:]
    for i in range(max(len(pa), len(pb))):
        va = pa[i] if i < len(pa) else "<none>"
        vb = pb[i] if i < len(pb) else "<none>"
        if va != vb:
            where = f"({i // cols}, {i % cols})" if cols else f"#{i}"
            out.append(f"  {where}: A {va}, B {vb}")
    return out


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: trace-diff.py A B\n")
        return 2
    order_a, a = read(argv[1])
    order_b, b = read(argv[2])
    for i in range(min(len(order_a), len(order_b))):
        fa, fb = order_a[i], order_b[i]
        if fa != fb:
            print(f"first difference after frame {order_a[i - 1] if i else 0}: A goes on with frame {fa}, B with {fb}")
            return 1
        if a[fa] != b[fb]:
            print("\n".join(describe(fa, a[fa], b[fb])))
            return 1
    if len(order_a) != len(order_b):
        longer, shorter = ("A", "B") if len(order_a) > len(order_b) else ("B", "A")
        last = order_a[-1] if len(order_a) > len(order_b) else order_b[-1]
        common = min(len(order_a), len(order_b))
        end = order_a[common - 1] if common else 0
        print(f"first difference at frame {end + 1}: {shorter} ends after frame {end}, {longer} goes on to {last}")
        return 1
    print(f"identical ({len(order_a)} frames)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
