/*
 * Reads a table of wanted win rates and judges measured intervals against it. load hands the
 * file's text to parse, which fills target or stops at the first bad line with its number in the
 * error. at looks a level up, flag compares its target with an interval such as simWilson
 * computes, and the -1 that at returns for an unnamed level makes flag stay silent.
 */
#include "SimCurve.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/storage/ReadWholeFile.h"

bool SimCurve::load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!engine::readWholeFile(path, text, &why)) {
        error = path + ": cannot read the curve file (" + why + ")";
        return false;
    }
    return parse(text, path, error);
}

bool SimCurve::parse(const std::string& text, const std::string& name, std::string& error) {
    // Levels of an earlier parse go first; after a failure, target holds the levels read before
    // the bad line.
    target.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r' || c == ';') c = ' ';
        std::istringstream fields(line);
        std::string levelText, rateText, extra;
        if (!(fields >> levelText)) continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        // Exactly two fields are accepted, so "12 45 %" fails because the detached sign is a third
        // one.
        if (!(fields >> rateText) || (fields >> extra)) {
            error = where + "expected \"LEVEL RATE\", such as \"12 45%\"";
            return false;
        }
        char* end = nullptr;
        errno = 0;
        const long level = std::strtol(levelText.c_str(), &end, 10);
        if (errno || *end || level < 1 || level > 100000) {
            error = where + "\"" + levelText + "\" is not a level number";
            return false;
        }
        bool percent = false;
        if (rateText.back() == '%') {
            percent = true;
            rateText.pop_back();
        }
        errno = 0;
        double rate = std::strtod(rateText.c_str(), &end);
        // A lone "%" is empty by now, and strtod would leave *end at the terminator as if all were
        // well. isfinite turns away "nan" and "inf", which strtod accepts.
        if (rateText.empty() || errno || *end || !std::isfinite(rate)) {
            error = where + "\"" + rateText + "\" is not a win rate";
            return false;
        }
        if (percent) rate /= 100;
        // "45%" has become 0.45 here, while a bare "45" is refused; "1" means every run won and
        // "1%" means 0.01.
        if (rate < 0 || rate > 1) {
            error = where + "the win rate must lie from 0 to 1 (0% to 100%)";
            return false;
        }
        if (target.count((int)level)) {
            error = where + "level " + levelText + " is named twice";
            return false;
        }
        target[(int)level] = rate;
    }
    return true;
}

double SimCurve::at(int level) const {
    auto it = target.find(level);
    return it == target.end() ? -1 : it->second;
}

const char* SimCurve::flag(double t, double low, double high) {
    if (t < 0) return "";
    // Both comparisons are strict, so a target on the edge of the interval is not flagged. A
    // target of 0.9 against 0.6 to 0.8 gives "harder".
    if (high < t) return "harder";
    if (low > t) return "easier";
    return "";
}

void simWilson(int wins, int n, double& low, double& high) {
    if (n <= 0) {
        low = 0;
        high = 1;
        return;
    }
    const double z = 1.959963984540054;
    const double p = (double)wins / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    // The 4.0 keeps the product in double, where n * n as int could overflow. For 5 wins of 10 the
    // centre is 0.5 and half about 0.263, giving roughly 0.237 to 0.763.
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / (1 + z2 / n);
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
    // Exact ends where the data leave no doubt on that side.
    if (wins == 0) low = 0;
    if (wins == n) high = 1;
}
