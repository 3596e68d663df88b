/*
 * Checks the size and then the nesting of a text before RapidJSON sees it, and converts numbers by
 * range checks made before any cast. A failed parse leaves the document null, so no partial
 * content remains.
 */
#include "engine/base/JsonRead.h"

#include <rapidjson/error/en.h>

#include <cmath>

namespace engine {
namespace json {

// One pass without recursion, so deep input cannot exhaust the stack here. With limit 2, "[[{"
// returns 3 at the third bracket; "[{}]" returns 2.
int nestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            // Surplus closing brackets are ignored, keeping depth from going negative; rejecting
            // them is left to the parser.
            --depth;
        }
    }
    return deepest;
}

bool parse(rapidjson::Document& doc, const std::string& text, std::string* error) {
    doc.SetNull();
    if (text.size() > kMaxFileBytes) {
        if (error)
            *error = "the file has " + std::to_string(text.size()) + " bytes, more than " +
                     std::to_string(kMaxFileBytes);
        return false;
    }
    if (nestingDepth(text, kMaxDepth) > kMaxDepth) {
        if (error) *error = "arrays and objects nested more than " + std::to_string(kMaxDepth) + " deep";
        return false;
    }
    // The iterative flag keeps the parser's own state off the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                     " at offset " + std::to_string(doc.GetErrorOffset());
        }
        doc.SetNull();
        return false;
    }
    return true;
}

int toInt(double v, int lo, int hi, int fallback) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return fallback;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(v);
}

float toFloat(double v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<float>(v);
}

int intOf(const rapidjson::Value& v, int lo, int hi, int fallback, bool* clamped) {
    if (clamped) *clamped = false;
    if (!v.IsNumber()) return fallback;
    if (v.IsInt()) {
        const int i = v.GetInt();
        if (clamped) *clamped = i < lo || i > hi;
        return i < lo ? lo : i > hi ? hi : i;
    }
    // Fractions and integers too big for an int come here: 3000000000 in [0, 100] gives 100 with
    // `clamped` true.
    const double d = v.GetDouble();
    if (clamped) *clamped = !(d >= lo && d <= hi);
    return toInt(d, lo, hi, fallback);
}

}  // namespace json
}  // namespace engine
