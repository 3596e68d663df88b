/*
 * Draws a panel's colour and picture and limits drawing to its rectangle when clipping is on.
 * visit wraps the renderer in a ClipRenderer and passes that to Widget::visit in place of the real
 * one. draw puts the solid colour down first and the picture over it.
 */
#include "engine/ui/Panel.h"

#include "engine/render/Texture.h"
#include "engine/ui/ClipRenderer.h"

namespace engine {
namespace ui {

Panel* Panel::create() {
    Panel* p = new Panel();
    p->autorelease();
    return p;
}

Panel::Panel() {
    setAnchorPoint(Vec2(0, 0));
}

Panel::~Panel() = default;

void Panel::setBackGroundImage(const std::string& path) {
    background_ = loadWidgetTexture(path);
}

void Panel::setBackGroundColor(const Color3B& c, uint8_t opacity) {
    hasColor_ = true;
    bgColor_ = c;
    bgOpacity_ = opacity;
}

void Panel::visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) {
    if (!clipping_ || !isVisible()) {
        Widget::visit(renderer, parentToWorld, parent);
        return;
    }
    // The clip rectangle is needed in world coordinates. Widget::visit still gets parentToWorld,
    // not world, or the panel's own transform would count twice.
    AffineTransform world = parentToWorld.after(nodeToParentTransform());
    ClipRenderer clip(renderer,
                      rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), world));
    Widget::visit(clip, parentToWorld, parent);
}

void Panel::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (hasColor_ && bgOpacity_ > 0) {
        const float w = contentSize_.width, h = contentSize_.height;
        Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)),
                           nodeToWorld.apply(Vec2(w, h)), nodeToWorld.apply(Vec2(0, h))};
        // Tints each channel by the inherited colour, rounding down: 200 under a tint of 128 gives
        // 200 * 128 / 255 = 100. The opacity is scaled the same way.
        Color3B c((uint8_t)(bgColor_.r * state.color.r / 255), (uint8_t)(bgColor_.g * state.color.g / 255),
                  (uint8_t)(bgColor_.b * state.color.b / 255));
        renderer.drawSolidQuad(corners, Color4B(c, (uint8_t)(bgOpacity_ * state.opacity / 255)));
    }
    drawPicture(renderer, nodeToWorld, state, background_);
}

}  // namespace ui
}  // namespace engine
