#pragma once
// Button: normal, pressed and disabled pictures and an optional title.
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class LabelTTF;

namespace ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    ~Button() override;

    // Empty paths leave that state showing the normal picture. The size follows the normal
    // picture unless a size was set with setSize after loading.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return title_; }
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& c);

    void setContentSize(const Size& s) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    Button();
    void layoutTitle();
    RefPtr<Texture> normal_, pressed_, disabled_;
    std::string title_, titleFont_;
    float titleSize_ = 24;
    Color3B titleColor_;
    LabelTTF* titleLabel_ = nullptr;  // child, made when a title is set
};

}  // namespace ui
}  // namespace engine
