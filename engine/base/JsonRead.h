#pragma once
// Guarded reading of outside JSON files: a size cap and a nesting limit checked before the parse
// (RapidJSON's recursive parser and our recursive readers would otherwise overflow the stack on
// deeply nested input), and number conversions that never leave the target type's range.
#include <rapidjson/document.h>

#include <string>

namespace engine {
namespace json {

// Larger than any content file the game ships, far smaller than what would exhaust memory.
constexpr size_t kMaxFileBytes = 16u << 20;
// Arrays and objects inside each other; the deepest shipped file uses 8, a layout at the widget
// nesting limit (64) about 130.
constexpr int kMaxDepth = 200;

// Parses `text` into `doc`. False with `error` set (a short phrase without the file name) when the
// text is too large, nested too deeply, not valid JSON.
bool parse(rapidjson::Document& doc, const std::string& text, std::string* error);

// How deep arrays and objects nest in `text` (strings are skipped); stops counting past `limit`.
int nestingDepth(const std::string& text, int limit);

// A double as an int in [lo, hi]: NaN gives `fallback`, anything else is clamped.
int toInt(double v, int lo, int hi, int fallback);
// A double as a finite float in [lo, hi]: NaN gives `fallback`, anything else is clamped.
float toFloat(double v, float lo, float hi, float fallback);

// The number a JSON value holds as an int in [lo, hi] (clamped), or `fallback` when it holds no
// number. `clamped` (when given) tells whether the value lay outside the range.
int intOf(const rapidjson::Value& v, int lo, int hi, int fallback, bool* clamped = nullptr);

// Positions, sizes and scales read from content stay within this; beyond it nothing is visible
// and later arithmetic (pixels, frame counts) could leave the range of an int.
constexpr float kMaxCoordinate = 1e6f;

}  // namespace json
}  // namespace engine
