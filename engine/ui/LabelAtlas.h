#pragma once
// A digit label: text drawn from a strip of equally wide glyph pictures.
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class LabelAtlas;

namespace ui {

class LabelAtlas : public Widget {
public:
    static LabelAtlas* create();
    // Glyph i of the picture draws the character startChar + i.
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar);
    void setStringValue(const std::string& text);
    const std::string& getStringValue() const { return text_; }

protected:
    LabelAtlas();
    void rebuild();
    std::string text_, charMap_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
    engine::LabelAtlas* label_ = nullptr;  // child
};

}  // namespace ui
}  // namespace engine
