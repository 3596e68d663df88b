/*
 * Gives widgets their touch state, hit testing and tree search, plus the picture helpers that
 * derived widgets draw with. A touch handler first updates `highlighted_` and then calls the
 * listener through `notify`, so a listener that asks sees the new state; `statePicture` reads the
 * same flag when a picture is chosen. Whether a widget may take a touch and whether a point lies
 * on it are separate questions, and both walk up the parents, since an ancestor can hide, disable
 * or clip it.
 */
#include "engine/ui/Widget.h"

#include <set>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutAnimationManager.h"

namespace engine {
namespace ui {

Widget* Widget::create() {
    Widget* w = new Widget();
    w->autorelease();
    return w;
}

Widget::Widget() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Widget::~Widget() {
    // Runs after the derived part is destroyed, so a virtual call on this pointer from here
    // reaches Widget's own version.
    if (!layoutFile_.empty()) LayoutAnimationManager::getInstance()->rootGone(this);
}

void Widget::setEnabled(bool on) {
    enabled_ = on;
    // Disabling during a touch drops the pressed look at once, but sends the listener nothing.
    if (!on) highlighted_ = false;
}

Vec2 Widget::getWorldPosition() const {
    return getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
}

bool Widget::containsWorldPoint(const Vec2& worldPoint) const {
    // In node space the rectangle starts at (0, 0) and stays upright, whatever transform the
    // ancestors apply.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!containsWorldPoint(worldPoint)) return false;
    for (const Node* n = getParent(); n; n = n->getParent()) {
        // Plain nodes may stand between widgets: the cast gives null for them and the walk goes
        // on.
        const Widget* w = dynamic_cast<const Widget*>(n);
        if (w && w->clipsChildren() && !w->containsWorldPoint(worldPoint)) return false;
    }
    return true;
}

bool Widget::isInteractive() const {
    if (!touchEnabled_) return false;
    for (const Node* n = this; n; n = n->getParent()) {
        // Visibility counts for plain nodes too, while the enabled flag exists on widgets alone.
        // Touch-enabled is asked of this widget only, so a panel that takes no touches can still
        // hold working buttons.
        if (!n->isVisible()) return false;
        const Widget* w = dynamic_cast<const Widget*>(n);
        if (w && !w->enabled_) return false;
    }
    return true;
}

namespace {
// A null name selects the search by tag. Plain nodes never match, but their children are searched.
// With duplicates the parent wins over its children, and an earlier child's whole subtree over
// later siblings.
Widget* seek(Node* n, const std::string* name, int tag) {
    if (!n) return nullptr;
    if (Widget* w = dynamic_cast<Widget*>(n)) {
        if (name ? w->getName() == *name : w->getTag() == tag) return w;
    }
    for (Node* c : n->getChildren())
        if (Widget* r = seek(c, name, tag)) return r;
    return nullptr;
}
}  // namespace

Widget* Widget::seekByName(const std::string& name) {
    return seek(this, &name, 0);
}
Widget* Widget::seekByTag(int tag) {
    return seek(this, nullptr, tag);
}
Widget* seekWidgetByName(Widget* root, const std::string& name) {
    return root ? root->seekByName(name) : nullptr;
}

void Widget::notify(TouchEventType type) {
    if (!listener_) return;
    // The listener may remove this widget or replace itself.
    RefPtr<Widget> keep(this);
    // Calling a copy keeps the closure alive while it runs, even if the listener overwrites
    // `listener_`.
    TouchListener l = listener_;
    l(this, type);
}

void Widget::onTouchBegan(const Vec2&) {
    highlighted_ = true;
    notify(TouchEventType::Began);
}

void Widget::onTouchMoved(const Vec2& worldPoint) {
    bool on = hitTest(worldPoint);
    highlighted_ = on;
    notify(TouchEventType::Moved);
}

void Widget::onTouchEnded(const Vec2& worldPoint) {
    // Tested before notifying, because the listener may move or remove the widget.
    bool on = hitTest(worldPoint);
    highlighted_ = false;
    notify(on ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Widget::onTouchCancelled() {
    highlighted_ = false;
    notify(TouchEventType::Cancelled);
}

void Widget::drawPicture(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state,
                         Texture* texture) const {
    if (!texture || state.opacity == 0) return;
    const float w = contentSize_.width, h = contentSize_.height;
    Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)),
                       nodeToWorld.apply(Vec2(w, h)), nodeToWorld.apply(Vec2(0, h))};
    Rect uv(0, 0, (float)texture->getPixelsWide(), (float)texture->getPixelsHigh());
    renderer.drawQuad(texture, uv, corners, Color4B(state.color, state.opacity));
}

Texture* Widget::statePicture(Texture* normal, Texture* pressed, Texture* disabled) const {
    // A missing disabled picture falls through, so a widget that is not bright can still show its
    // pressed picture.
    if ((!enabled_ || !bright_) && disabled) return disabled;
    if (highlighted_ && pressed) return pressed;
    return normal;
}

Texture* loadWidgetTexture(const std::string& path) {
    if (path.empty()) return nullptr;
    // Layouts name the same picture many times: try (and report) a missing one once.
    static std::set<std::string> missing;
    // A path that failed is not tried again, even if the picture appears later, until the set is
    // emptied.
    if (missing.count(path)) return nullptr;
    Texture* t = TextureCache::getInstance()->addImage(path);
    if (!t) {
        // Bounded: a layout naming endless different pictures must not grow this for ever.
        if (missing.size() >= 4096) missing.clear();
        missing.insert(path);
    }
    return t;
}

}  // namespace ui
}  // namespace engine
