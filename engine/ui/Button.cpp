/*
 * A touchable widget that paints one of three pictures according to its state and carries its
 * title as a child label. Text, font, size and colour of the title are stored in the button first,
 * so they can be set in any order; the first non-empty text creates the label from them. Changes
 * that can alter the size of the title or the button end in layoutTitle, which centres the label
 * again.
 */
#include "engine/ui/Button.h"

#include "engine/render/Texture.h"
#include "engine/scene/Label.h"

namespace engine {
namespace ui {

Button* Button::create() {
    Button* b = new Button();
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

Button::Button() {
    touchEnabled_ = true;
}

Button::~Button() = default;

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    normal_ = loadWidgetTexture(normal);
    pressed_ = loadWidgetTexture(pressed);
    disabled_ = loadWidgetTexture(disabled);
    // Node's version is named so that the override does not lay out the title here as well as
    // below. Without a normal picture the old size stays.
    if (normal_) Node::setContentSize(normal_->getContentSize());
    layoutTitle();
}

void Button::setContentSize(const Size& s) {
    Node::setContentSize(s);
    layoutTitle();
}

void Button::setTitleText(const std::string& text) {
    title_ = text;
    // Empty text creates no label, but a label that exists is kept and emptied.
    if (!titleLabel_ && text.empty()) return;
    if (!titleLabel_) {
        titleLabel_ = LabelTTF::create(text, titleFont_, titleSize_);
        titleLabel_->setColor(titleColor_);
        addChild(titleLabel_, 1);
    } else {
        titleLabel_->setString(text);
    }
    layoutTitle();
}

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    if (titleLabel_) titleLabel_->setFontName(font);
    layoutTitle();
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    if (titleLabel_) titleLabel_->setFontSize(size);
    layoutTitle();
}

void Button::setTitleColor(const Color3B& c) {
    titleColor_ = c;
    if (titleLabel_) titleLabel_->setColor(c);
}

void Button::layoutTitle() {
    if (!titleLabel_) return;
    titleLabel_->setAnchorPoint(Vec2(0.5f, 0.5f));
    // In a 200 by 80 button the label's centre goes to (100, 40).
    titleLabel_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

void Button::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    drawPicture(renderer, nodeToWorld, state, statePicture(normal_, pressed_, disabled_));
}

}  // namespace ui
}  // namespace engine
