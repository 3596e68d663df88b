/*
 * Shows text through an engine::LabelAtlas child built from a glyph strip. setProperty discards
 * the child, because strip, cell size and first character are passed only when it is created,
 * while setStringValue keeps it and changes its text.
 */
#include "engine/ui/LabelAtlas.h"

#include "engine/scene/Label.h"

namespace engine {
namespace ui {

LabelAtlas* LabelAtlas::create() {
    LabelAtlas* l = new LabelAtlas();
    l->autorelease();
    return l;
}

LabelAtlas::LabelAtlas() = default;

void LabelAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar) {
    text_ = text;
    charMap_ = charMapFile;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    // Only the first byte is used.
    startChar_ = startChar.empty() ? '0' : startChar[0];
    if (label_) {
        label_->removeFromParent();
        // rebuild creates a child only while this is null.
        label_ = nullptr;
    }
    rebuild();
}

void LabelAtlas::setStringValue(const std::string& text) {
    text_ = text;
    rebuild();
}

void LabelAtlas::rebuild() {
    if (!label_ && !charMap_.empty()) {
        label_ = engine::LabelAtlas::create(text_, charMap_, itemWidth_, itemHeight_, startChar_);
        if (label_) {
            label_->setAnchorPoint(Vec2(0, 0));
            label_->setPosition(0, 0);
            addChild(label_);
        }
    } else if (label_) {
        label_->setString(text_);
    }
    // Computed from the cells, one per byte of text, so it is set even without a child: five bytes
    // at 20 by 30 give 100 by 30.
    setContentSize(Size((float)(itemWidth_ * (int)text_.size()), (float)itemHeight_));
}

}  // namespace ui
}  // namespace engine
