/*
 * Draws one texture whatever state the widget is in. Each loadTexture resizes the view to the new
 * picture until setFixedSize sets fixedSize_, which nothing here clears again.
 */
#include "engine/ui/ImageView.h"

#include "engine/render/Texture.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() {
    ImageView* v = new ImageView();
    v->autorelease();
    return v;
}

ImageView* ImageView::create(const std::string& path) {
    ImageView* v = create();
    v->loadTexture(path);
    return v;
}

ImageView::ImageView() = default;

ImageView::~ImageView() = default;

void ImageView::loadTexture(const std::string& path) {
    path_ = path;
    Texture* t = loadWidgetTexture(path);
    texture_ = t;
    // If no texture was loaded, the view takes a default Size instead of keeping the previous
    // picture's.
    if (!fixedSize_) setContentSize(t ? t->getContentSize() : Size());
}

void ImageView::setFixedSize(const Size& s) {
    fixedSize_ = true;
    setContentSize(s);
}

void ImageView::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    drawPicture(renderer, nodeToWorld, state, texture_);
}

}  // namespace ui
}  // namespace engine
