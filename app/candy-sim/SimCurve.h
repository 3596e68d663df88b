#pragma once
// The designed difficulty curve: the win rate a designer wants per level. A text file, one level
// per line, "LEVEL RATE" (the rate as 0.45 or 45%), with blank lines and "#" comments allowed:
//
//     # chapter 1: gentle
//     1  95%
//     2  0.9
//
// A level breaks the curve when its target lies outside the measured win rate's 95 % interval.
#include <map>
#include <string>

struct SimCurve {
    std::map<int, double> target;  // level -> wanted win rate, 0 to 1

    // Reads `path`; false with `error` naming the file and line.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // The target of a level, or -1 when the curve does not name it.
    double at(int level) const;
    // "harder" when the whole interval is below the target, "easier" when above, else "".
    static const char* flag(double target, double low, double high);
};

// Wilson score interval for `wins` of `n` at 95 %; (0, 1) when n is 0.
void simWilson(int wins, int n, double& low, double& high);
