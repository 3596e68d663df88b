#!/usr/bin/env python3
"""Takes the limits and star thresholds of a candy-sim suggestion file (--tune --suggest FILE)
into the level files of assets/gameLevel/, leaving everything else of each level as it is:

    tools/levels/apply_tune.py tune.json [--levels 21-99] [--limits-only]

Levels the tuner could not bring to their target keep their numbers; they are listed.
"""
import argparse
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("suggestions")
    ap.add_argument("--levels", default="1-99")
    ap.add_argument("--dir", default=os.path.join(ROOT, "assets", "gameLevel"))
    a = ap.parse_args()
    lo, _, hi = a.levels.partition("-")
    lo, hi = int(lo), int(hi or lo)
    doc = json.load(open(a.suggestions))
    for entry in doc["levels"]:
        n = entry["level"]
        if not lo <= n <= hi:
            continue
        sug = entry.get("suggested") or {}
        path = os.path.join(a.dir, "%d.json" % n)
        level = json.load(open(path))
        old = (level["Objective"]["levelCondition"], level.get("levelMasteryScore1"))
        if "limit" in sug:
            level["Objective"]["levelCondition"] = sug["limit"]
        stars = sug.get("stars")
        if stars and len(stars) == 3 and stars[0] > 0:
            if level["Objective"]["targetType"] == 1:
                stars[0] = level["Objective"]["target"]  # one star is the objective itself
                stars[1] = max(stars[1], stars[0] + 1)
                stars[2] = max(stars[2], stars[1] + 1)
            for i in range(3):
                level["levelMasteryScore%d" % (i + 1)] = stars[i]
        with open(path, "w") as f:
            json.dump(level, f, indent=1)
            f.write("\n")
        note = entry.get("note", "")
        print("%3d: limit %s -> %s, stars %s %s" % (n, old[0], level["Objective"]["levelCondition"],
                                                 [level["levelMasteryScore%d" % i] for i in (1, 2, 3)], note))


if __name__ == "__main__":
    main()
