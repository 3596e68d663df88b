#include "engine/ui/CheckBox.h"

#include "engine/render/Texture.h"

namespace engine {
namespace ui {

namespace {
void swapIn(Texture*& slot, Texture* t) {
    if (t) t->retain();
    if (slot) slot->release();
    slot = t;
}
}  // namespace

CheckBox* CheckBox::create() {
    CheckBox* c = new CheckBox();
    c->autorelease();
    return c;
}

CheckBox::CheckBox() {
    touchEnabled_ = true;
}

CheckBox::~CheckBox() {
    swapIn(bg_, nullptr);
    swapIn(bgSelected_, nullptr);
    swapIn(cross_, nullptr);
    swapIn(bgDisabled_, nullptr);
    swapIn(crossDisabled_, nullptr);
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
    swapIn(bg_, loadWidgetTexture(background));
    swapIn(bgSelected_, loadWidgetTexture(backgroundSelected));
    swapIn(cross_, loadWidgetTexture(cross));
    swapIn(bgDisabled_, loadWidgetTexture(backgroundDisabled));
    swapIn(crossDisabled_, loadWidgetTexture(crossDisabled));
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
            SelectListener l = selectListener_;
            l(this, selected_);
        }
    }
    Widget::onTouchEnded(worldPoint);
}

void CheckBox::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    const bool off = !enabled_ || !bright_;
    Texture* bg = bg_;
    if (off && bgDisabled_)
        bg = bgDisabled_;
    else if (highlighted_ && bgSelected_)
        bg = bgSelected_;
    drawPicture(renderer, nodeToWorld, state, bg);
    if (selected_) drawPicture(renderer, nodeToWorld, state, off && crossDisabled_ ? crossDisabled_ : cross_);
}

}  // namespace ui
}  // namespace engine
