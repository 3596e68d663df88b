#pragma once
// A text label drawn with a TrueType font; the widget's colour tints the text.
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Label : public Widget {
public:
    static Label* create();
    void setText(const std::string& text);
    const std::string& getStringValue() const { return text_; }
    void setFontName(const std::string& font);
    void setFontSize(float size);
    // Zero size: the label is as large as its text; otherwise the text wraps inside the area.
    void setTextAreaSize(const Size& s);
    void setTextHorizontalAlignment(TextHAlignment a);
    void setTextVerticalAlignment(TextVAlignment a);

protected:
    Label();
    void rebuild();
    std::string text_, font_;
    float fontSize_ = 24;
    Size area_;
    TextHAlignment hAlign_ = TextHAlignment::Center;
    TextVAlignment vAlign_ = TextVAlignment::Center;
    LabelTTF* label_ = nullptr;  // child
};

}  // namespace ui
}  // namespace engine
