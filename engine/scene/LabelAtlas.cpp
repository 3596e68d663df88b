/*
 * Draws a string as a row of fixed-size cells cut from one cached picture. create loads the
 * picture and stores the cell size, setString derives the content size from it, and draw emits a
 * quad for each character that has a glyph. One byte of text is one cell.
 */
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, char startChar) {
    LabelAtlas* l = new LabelAtlas();
    l->autorelease();
    l->texture_ = TextureCache::getInstance()->addImage(charMapFile);
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("number label %s: bad glyph size %d x %d", charMapFile.c_str(), itemWidth, itemHeight);
        // Zero marks the label as undrawable: draw returns before it would divide by the cell
        // size.
        itemWidth = itemHeight = 0;
    }
    l->itemWidth_ = itemWidth;
    l->itemHeight_ = itemHeight;
    l->startChar_ = startChar;
    // Must follow the cell size, which setString multiplies: "120" in 16 x 24 cells is 48 x 24.
    l->setString(text);
    return l;
}

LabelAtlas::LabelAtlas() {
    anchor_ = Vec2(0, 0);
}

LabelAtlas::~LabelAtlas() = default;

void LabelAtlas::setString(const std::string& s) {
    text_ = s;
    setContentSize(Size((float)(itemWidth_ * (int)s.size()), (float)itemHeight_));
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (!texture_ || itemWidth_ <= 0 || itemHeight_ <= 0) return;
    // Glyphs run left to right, then on to the next row of the picture.
    const int perRow = texture_->getPixelsWide() / itemWidth_;
    // Partial cells at the edges are dropped by the integer division.
    const int rows = texture_->getPixelsHigh() / itemHeight_;
    if (perRow <= 0 || rows <= 0) return;
    const Color4B color(state.color, state.opacity);
    const float w = (float)itemWidth_, h = (float)itemHeight_;
    for (size_t i = 0; i < text_.size(); ++i) {
        // A character without a glyph leaves its place empty.
        int index = (int)(unsigned char)text_[i] - (int)(unsigned char)startChar_;
        if (index < 0 || index >= perRow * rows) continue;
        // With '0' first, 'A' has index 17; at 10 cells of 16 x 24 a row it is cut from x = 112, y
        // = 24.
        Rect glyph((float)(index % perRow * itemWidth_), (float)(index / perRow * itemHeight_), w, h);
        float x = w * (float)i;
        const Vec2 corners[4] = {nodeToWorld.apply(Vec2(x, 0)), nodeToWorld.apply(Vec2(x + w, 0)),
                                 nodeToWorld.apply(Vec2(x + w, h)), nodeToWorld.apply(Vec2(x, h))};
        renderer.drawQuad(texture_, glyph, corners, color);
    }
}

}  // namespace engine
