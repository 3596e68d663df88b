#include "engine/ui/TouchGroup.h"

#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

TouchGroup* TouchGroup::create() {
    TouchGroup* g = new TouchGroup();
    g->autorelease();
    return g;
}

TouchGroup::TouchGroup() {
    touchEnabled_ = true;
}

TouchGroup::~TouchGroup() = default;

void TouchGroup::addWidget(Widget* widget) {
    if (widget) addChild(widget);
}

void TouchGroup::clear() {
    removeAllChildren();
}

Widget* TouchGroup::getWidgetByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (Widget* w = dynamic_cast<Widget*>(c))
            if (Widget* r = w->seekByName(name)) return r;
    return nullptr;
}

Widget* TouchGroup::getWidgetByTag(int tag) const {
    for (Node* c : getChildren())
        if (Widget* w = dynamic_cast<Widget*>(c))
            if (Widget* r = w->seekByTag(tag)) return r;
    return nullptr;
}

namespace {
// Top-most first: the reverse of drawing order (children with z >= 0 last to first, the node,
// then children with z < 0).
Widget* find(Node* n, const Vec2& p) {
    if (!n->isVisible()) return nullptr;
    Widget* self = dynamic_cast<Widget*>(n);
    if (self && !self->isEnabled()) return nullptr;
    if (self && self->clipsChildren() && !self->containsWorldPoint(p)) return nullptr;
    // A scroll view that takes its touches itself is left to do so.
    if (ScrollView* s = dynamic_cast<ScrollView*>(n))
        if (s->hasOwnTouch()) return nullptr;
    const std::vector<Node*>& kids = n->getChildren();
    size_t i = kids.size();
    for (; i > 0 && kids[i - 1]->getZOrder() >= 0; --i)
        if (Widget* r = find(kids[i - 1], p)) return r;
    if (self && self->isInteractive() && self->hitTest(p)) return self;
    for (; i > 0; --i)
        if (Widget* r = find(kids[i - 1], p)) return r;
    return nullptr;
}

ScrollView* enclosingScrollView(Widget* w) {
    for (Node* n = w; n; n = n->getParent())
        if (ScrollView* s = dynamic_cast<ScrollView*>(n)) return s;
    return nullptr;
}
}  // namespace

Widget* TouchGroup::widgetAt(const Vec2& worldPoint) const {
    if (!isVisible()) return nullptr;
    const std::vector<Node*>& kids = getChildren();
    for (size_t i = kids.size(); i > 0; --i)
        if (Widget* r = find(kids[i - 1], worldPoint)) return r;
    return nullptr;
}

bool TouchGroup::ccTouchBegan(Touch* touch) {
    if (!isVisibleInTree()) return false;
    Vec2 p = touch->getLocation();
    Widget* w = widgetAt(p);
    if (!w) return false;
    RefPtr<TouchGroup> keep(this);
    target_ = w;
    start_ = p;
    scroll_ = enclosingScrollView(w);
    if (scroll_ == w) {
        // A touch on the scroll view itself drags at once.
        scroll_->beginDrag(p);
    }
    w->onTouchBegan(p);
    return true;
}

void TouchGroup::ccTouchMoved(Touch* touch) {
    RefPtr<TouchGroup> keep(this);
    Vec2 p = touch->getLocation();
    if (scroll_ && !scroll_->isDragging() && p.distance(start_) > ScrollView::kDragThreshold) {
        // The scroll view takes the touch over from the widget inside it.
        RefPtr<Widget> was = target_;
        target_ = nullptr;
        if (was && was->isRunning()) was->onTouchCancelled();
        if (scroll_) scroll_->beginDrag(touch->getPreviousLocation());
    }
    if (scroll_ && scroll_->isDragging()) scroll_->dragTo(p);
    if (target_ && target_->isRunning()) target_->onTouchMoved(p);
}

void TouchGroup::ccTouchEnded(Touch* touch) {
    RefPtr<TouchGroup> keep(this);
    Vec2 p = touch->getLocation();
    RefPtr<Widget> t = target_;
    RefPtr<ScrollView> s = scroll_;
    releaseTouch();
    if (s) s->endDrag();
    if (!t || !t->isRunning()) return;
    // A widget disabled or hidden while it was held does not act on the release.
    if (t->isInteractive())
        t->onTouchEnded(p);
    else
        t->onTouchCancelled();
}

void TouchGroup::ccTouchCancelled(Touch*) {
    RefPtr<TouchGroup> keep(this);
    RefPtr<Widget> t = target_;
    RefPtr<ScrollView> s = scroll_;
    releaseTouch();
    if (s) s->endDrag();
    if (t && t->isRunning()) t->onTouchCancelled();
}

void TouchGroup::releaseTouch() {
    target_ = nullptr;
    scroll_ = nullptr;
}

void TouchGroup::onExit() {
    // Widgets leaving the screen hear nothing more of the touch.
    releaseTouch();
    Layer::onExit();
}

}  // namespace ui
}  // namespace engine
