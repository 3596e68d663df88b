/*
 * Shows text through a LabelTTF child and takes over that child's size. Setters store their value
 * here before passing it on, so they work while there is no child; the first rebuild creates it
 * from all the stored values and later ones refresh its text and the widget's size.
 */
#include "engine/ui/Label.h"

namespace engine {
namespace ui {

Label* Label::create() {
    Label* l = new Label();
    l->autorelease();
    return l;
}

// The widget's colour tints its text.
Label::Label() {
    setCascadeColorEnabled(true);
}

void Label::setText(const std::string& text) {
    text_ = text;
    rebuild();
}

void Label::setFontName(const std::string& font) {
    font_ = font;
    if (label_) label_->setFontName(font);
    rebuild();
}

void Label::setFontSize(float size) {
    fontSize_ = size;
    if (label_) label_->setFontSize(size);
    rebuild();
}

void Label::setTextAreaSize(const Size& s) {
    area_ = s;
    if (label_) label_->setDimensions(s);
    rebuild();
}

// Unlike the font and area setters, the two alignment setters neither create the child nor measure
// it again.
void Label::setTextHorizontalAlignment(TextHAlignment a) {
    hAlign_ = a;
    if (label_) label_->setHorizontalAlignment(a);
}

void Label::setTextVerticalAlignment(TextVAlignment a) {
    vAlign_ = a;
    if (label_) label_->setVerticalAlignment(a);
}

void Label::rebuild() {
    if (!label_) {
        label_ = LabelTTF::create(text_, font_, fontSize_, area_, hAlign_, vAlign_);
        // The stored values remain, so the next rebuild tries again.
        if (!label_) return;
        label_->setAnchorPoint(Vec2(0, 0));
        addChild(label_);
    } else {
        label_->setString(text_);
    }
    label_->setPosition(0, 0);
    setContentSize(label_->getContentSize());
}

}  // namespace ui
}  // namespace engine
