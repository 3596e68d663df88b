/*
 * Averages the frame figures handed to record and shows them as text on a dark panel. record sums
 * times on each call and rewrites the label about every quarter of a second, while draw only lays
 * out and visits what record built. The label and panel are created by the first record, so draw
 * shows nothing before it. Recording goes on while the overlay is hidden.
 */
#include "engine/render/FrameOverlay.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

namespace engine {

FrameOverlay::FrameOverlay() = default;
FrameOverlay::~FrameOverlay() = default;

int FrameOverlay::countNodes(const Node* root) {
    if (!root) return 0;
    int n = 1;
    for (const Node* c : root->getChildren()) n += countNodes(c);
    return n;
}

void FrameOverlay::record(const Sample& s) {
    const auto now = std::chrono::steady_clock::now();
    if (frames_ == 0 && last_.time_since_epoch().count() == 0) since_ = now;
    // A zero last_ marks the first call, which has no earlier frame to measure from, so it adds
    // nothing to the sums.
    if (last_.time_since_epoch().count() != 0) {
        frameMsSum_ += std::chrono::duration<double, std::milli>(now - last_).count();
        drawMsSum_ += s.drawMs;
        ++frames_;
    }
    last_ = now;
    latest_ = s;
    // Averages over a quarter of a second: steady enough to read.
    if (!label_ || (frames_ > 0 && now - since_ >= std::chrono::milliseconds(250))) {
        char text[256];
        const double frameMs = frames_ ? frameMsSum_ / frames_ : 0,
                     drawMs = frames_ ? drawMsSum_ / frames_ : s.drawMs;
        std::snprintf(text, sizeof text, "%s  frame %.1f ms  draw %.2f ms\ncalls %d  textures %d  nodes %d",
                      s.renderer, frameMs, drawMs, s.drawCalls, s.textures, s.nodes);
        if (!label_) {
            label_ = LabelTTF::create(text, "DejaVu Sans Mono", 22, Size(), TextHAlignment::Left);
            label_->setAnchorPoint(Vec2(0, 1));
            panel_ = LayerColor::create(Color4B(0, 0, 0, 170));
        } else {
            label_->setString(text);
        }
        frames_ = 0;
        frameMsSum_ = drawMsSum_ = 0;
        since_ = now;
    }
}

void FrameOverlay::draw(Renderer& renderer) {
    if (!shown_ || !label_) return;
    Director* d = Director::getInstance();
    const Vec2 origin = d->getVisibleOrigin();
    const Size visible = d->getVisibleSize();
    const Size text = label_->getContentSize();
    const float pad = 8;
    panel_->setContentSize(Size(text.width + 2 * pad, text.height + 2 * pad));
    // With origin 0, visible height 720 and text 50 high, the panel's y is 720 - 50 - 16 = 654 and
    // the label's top edge, its anchor, is at 712.
    panel_->setPosition(origin.x, origin.y + visible.height - text.height - 2 * pad);
    label_->setPosition(origin.x + pad, origin.y + visible.height - pad);
    // The panel is visited first so that the text lands on top.
    panel_->visit(renderer, AffineTransform::identity(), DrawState());
    label_->visit(renderer, AffineTransform::identity(), DrawState());
}

}  // namespace engine
