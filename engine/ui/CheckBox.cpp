/*
 * Paints a background and, while selected_ is set, a cross on top. A touch released inside flips
 * selected_ first, then calls the select listener, and the base class finishes the touch last, so
 * both stages see the new value.
 */
#include "engine/ui/CheckBox.h"

#include "engine/render/Texture.h"

namespace engine {
namespace ui {

CheckBox* CheckBox::create() {
    CheckBox* c = new CheckBox();
    c->autorelease();
    return c;
}

CheckBox::CheckBox() {
    touchEnabled_ = true;
}

CheckBox::~CheckBox() = default;

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
    bg_ = loadWidgetTexture(background);
    bgSelected_ = loadWidgetTexture(backgroundSelected);
    cross_ = loadWidgetTexture(cross);
    bgDisabled_ = loadWidgetTexture(backgroundDisabled);
    crossDisabled_ = loadWidgetTexture(crossDisabled);
    // The cross sets the size only when there is no background; with neither, the size is left as
    // it was.
    if (bg_)
        setContentSize(bg_->getContentSize());
    else if (cross_)
        setContentSize(cross_->getContentSize());
}

void CheckBox::onTouchEnded(const Vec2& worldPoint) {
    if (hitTest(worldPoint)) {
        selected_ = !selected_;
        if (selectListener_) {
            RefPtr<CheckBox> keep(this);
            // Calling a copy lets the listener replace selectListener_ without destroying the
            // function that is running.
            SelectListener l = selectListener_;
            l(this, selected_);
        }
    }
    Widget::onTouchEnded(worldPoint);
}

void CheckBox::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    drawPicture(renderer, nodeToWorld, state, statePicture(bg_, bgSelected_, bgDisabled_));
    // cross_ also fills the pressed slot, so a press does not change the cross. In the same way
    // bgSelected_ above is the pressed background, not one for the selected state.
    if (selected_) drawPicture(renderer, nodeToWorld, state, statePicture(cross_, cross_, crossDisabled_));
}

}  // namespace ui
}  // namespace engine
