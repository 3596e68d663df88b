/*
 * Plays the keyframe tracks of one animation on widgets found by name under the target. Starting
 * the action fills each track's sparse keyframes out into complete ones and keeps them in bound_;
 * each update turns the progress into a frame number and writes the values for that frame to the
 * widgets.
 */
#include "engine/ui/LayoutAnimationAction.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

LayoutAnimationAction* LayoutAnimationAction::create(const LayoutAnimationData& data) {
    auto* a = new LayoutAnimationAction(data);
    a->autorelease();
    return a;
}

// Sixty frames make a second, so 90 frames last 1.5.
LayoutAnimationAction::LayoutAnimationAction(const LayoutAnimationData& data)
    : ActionInterval(data.frames / 60.0f), data_(data) {}

// The bindings are not copied; the clone makes its own when it starts.
LayoutAnimationAction* LayoutAnimationAction::clone() const {
    return create(data_);
}

void LayoutAnimationAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    bound_.clear();
    Widget* root = dynamic_cast<Widget*>(target);
    for (const LayoutTrack& track : data_.tracks) {
        // A target that is not a Widget leaves root null, so each track is logged and skipped.
        Widget* w = root ? root->seekByName(track.widget) : nullptr;
        if (!w) {
            log("Layout animation '%s' (%s): no widget '%s'; its track is skipped", data_.name.c_str(),
                root ? root->getLayoutFile().c_str() : "?", track.widget.c_str());
            continue;
        }
        Bound b;
        b.widget = w;
        // Values that a keyframe leaves out come from the one before it, and for the first from
        // the widget as it is now. With x at 50, a first key that sets only y and a second that
        // sets x to 80, a tween moves x from 50 to 80.
        LayoutKeyFrame prev;
        prev.x = w->getPositionX();
        prev.y = w->getPositionY();
        prev.scaleX = w->getScaleX();
        prev.scaleY = w->getScaleY();
        prev.rotation = w->getRotation();
        prev.opacity = w->getOpacity();
        prev.visible = w->isVisible();
        for (const LayoutKeyFrame& k : track.keyframes) {
            LayoutKeyFrame f = prev;
            f.frame = k.frame;
            f.tween = k.tween;
            f.mask = k.mask;
            if (k.mask & LayoutKeyFrame::X) f.x = k.x;
            if (k.mask & LayoutKeyFrame::Y) f.y = k.y;
            if (k.mask & LayoutKeyFrame::ScaleX) f.scaleX = k.scaleX;
            if (k.mask & LayoutKeyFrame::ScaleY) f.scaleY = k.scaleY;
            if (k.mask & LayoutKeyFrame::Rotation) f.rotation = k.rotation;
            if (k.mask & LayoutKeyFrame::Opacity) f.opacity = k.opacity;
            if (k.mask & LayoutKeyFrame::Visible) f.visible = k.visible;
            b.mask |= k.mask;
            b.keys.push_back(f);
            prev = f;
        }
        // update reads the first key without checking, so an empty track must not be bound.
        if (!b.keys.empty()) bound_.push_back(std::move(b));
    }
}

void LayoutAnimationAction::update(float t) {
    const float frame = t * data_.frames;
    for (Bound& b : bound_) {
        const std::vector<LayoutKeyFrame>& keys = b.keys;
        // Finds the last key already reached; before the first key, that key's values apply. The
        // small allowance keeps rounding in t * frames from missing a key by a hair. The next key
        // is then later than the current frame, so the division below is never by zero.
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].frame <= frame + 1e-4f) ++i;
        LayoutKeyFrame v = keys[i];
        if (frame > v.frame && i + 1 < keys.size() && v.tween) {
            const LayoutKeyFrame& n = keys[i + 1];
            // Between keys at frames 10 and 30, frame 15 gives u = 0.25, so x going from 100 to
            // 200 is 125. Visibility is not mixed and changes only when a key is reached.
            float u = (frame - v.frame) / (float)(n.frame - v.frame);
            auto mix = [u](float a, float c) { return a + (c - a) * u; };
            v.x = mix(v.x, n.x);
            v.y = mix(v.y, n.y);
            v.scaleX = mix(v.scaleX, n.scaleX);
            v.scaleY = mix(v.scaleY, n.scaleY);
            v.rotation = mix(v.rotation, n.rotation);
            v.opacity = mix(v.opacity, n.opacity);
        }
        Widget* w = b.widget.get();
        // Both coordinates are written even if the track drives only one; the other then holds its
        // value from the start.
        if (b.mask & (LayoutKeyFrame::X | LayoutKeyFrame::Y)) w->setPosition(v.x, v.y);
        if (b.mask & LayoutKeyFrame::ScaleX) w->setScaleX(v.scaleX);
        if (b.mask & LayoutKeyFrame::ScaleY) w->setScaleY(v.scaleY);
        if (b.mask & LayoutKeyFrame::Rotation) w->setRotation(v.rotation);
        if (b.mask & LayoutKeyFrame::Opacity)
            w->setOpacity((uint8_t)std::lround(v.opacity < 0 ? 0 : v.opacity > 255 ? 255 : v.opacity));
        if (b.mask & LayoutKeyFrame::Visible) w->setVisible(v.visible);
    }
}

}  // namespace ui
}  // namespace engine
