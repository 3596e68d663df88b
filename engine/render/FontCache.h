#pragma once
// TrueType fonts by name and size, opened once. A name that is not a font file in the assets
// (the game asks for fonts it cannot ship) falls back to the system's DejaVu Sans.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/Font.h"

namespace engine {

class FontCache {
public:
    static FontCache* getInstance();
    // Null (logged once per name) when neither the font nor the fallback can be opened.
    Font* font(const std::string& name, int pointSize);
    // The file used when a font name is not an asset.
    static const char* fallbackPath();

private:
    FontCache() = default;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
    std::map<std::string, bool> warned_;
};

}  // namespace engine
