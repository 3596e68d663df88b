#pragma once
// TrueType fonts by name and size, opened once. A name that is not a font file in the assets
// (the game asks for fonts it cannot ship) falls back to the system's DejaVu Sans.
#include <map>
#include <memory>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    static FontCache* getInstance();
    // Null (logged once per name) when neither the font nor the fallback can be opened.
    TTF_Font* font(const std::string& name, int pointSize);
    // The file used when a font name is not an asset.
    static const char* fallbackPath();

private:
    FontCache() = default;
    ~FontCache();
    struct Loaded {
        std::shared_ptr<std::string> data;  // the font's bytes stay alive while it is open
        TTF_Font* font = nullptr;
    };
    std::map<std::pair<std::string, int>, Loaded> fonts_;
    std::map<std::string, bool> warned_;
    bool ready_ = false;
};

}  // namespace engine
