/*
 * Moves an inner panel up and down behind a clipped window. Drags arrive through beginDrag, dragTo
 * and endDrag, called from outside or by the touch call-backs here, and the last drag step leaves
 * the speed that update turns into a glide. Each move of the container goes through
 * setContentOffset, which keeps it in range.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"

namespace engine {
namespace ui {

ScrollView* ScrollView::create() {
    ScrollView* s = new ScrollView();
    s->autorelease();
    return s;
}

ScrollView::ScrollView() {
    clipping_ = true;
    touchEnabled_ = true;
    inner_ = Panel::create();
    inner_->setAnchorPoint(Vec2(0, 0));
    // Calls the Node version directly, because the addChild overrides here would put the container
    // into itself.
    Node::addChild(inner_, 0, kInvalidTag);
    scheduleUpdate();
}

ScrollView::~ScrollView() {
    if (registered_) Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void ScrollView::onEnter() {
    Panel::onEnter();
    scheduleUpdate();
    // registered_ pairs each registration with one removal, whether it was made here or in
    // setTouchPriority.
    if (ownTouch_ && !registered_) {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, false);
        registered_ = true;
    }
}

void ScrollView::onExit() {
    if (registered_) {
        Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
        registered_ = false;
    }
    tracking_ = false;
    dragging_ = false;
    Panel::onExit();
}

void ScrollView::setTouchPriority(int priority) {
    ownTouch_ = true;
    priority_ = priority;
    if (registered_) {
        Director::getInstance()->getTouchDispatcher()->setPriority(priority, this);
    } else if (isRunning()) {
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, false);
        registered_ = true;
    }
}

bool ScrollView::ccTouchBegan(Touch* touch) {
    Vec2 p = touch->getLocation();
    if (!isInteractive() || !hitTest(p)) return false;
    tracking_ = true;
    touchStart_ = p;
    velocity_ = 0;
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch) {
    if (!tracking_) return;
    RefPtr<ScrollView> keep(this);
    // The drag starts from the previous location, so the move that crosses the threshold already
    // scrolls by its own step.
    if (!dragging_ && touch->getLocation().distance(touchStart_) > kDragThreshold)
        beginDrag(touch->getPreviousLocation());
    dragTo(touch->getLocation());
}

void ScrollView::ccTouchEnded(Touch*) {
    tracking_ = false;
    endDrag();
}

void ScrollView::ccTouchCancelled(Touch*) {
    tracking_ = false;
    endDrag();
}

void ScrollView::setContentSize(const Size& s) {
    Node::setContentSize(s);
    if (!inner_) return;
    const Size& in = inner_->getContentSize();
    // The container is never left smaller than the window; setting the offset again then clamps it
    // to the new range.
    inner_->setContentSize(Size(std::max(in.width, s.width), std::max(in.height, s.height)));
    setContentOffset(getContentOffset());
}

void ScrollView::setInnerContainerSize(const Size& s) {
    inner_->setContentSize(
        Size(std::max(s.width, contentSize_.width), std::max(s.height, contentSize_.height)));
    setContentOffset(Vec2(0, getMinOffsetY()));  // a new content shows its top
}

float ScrollView::getMinOffsetY() const {
    // A window 300 high over content 800 high gives -500; content no taller than the window gives
    // 0.
    return std::min(0.0f, contentSize_.height - inner_->getContentSize().height);
}

void ScrollView::setContentOffset(const Vec2& offset) {
    // Callers that want the view to keep moving must set velocity_ after this call, as dragTo and
    // update do.
    velocity_ = 0;
    inner_->setPosition(0, std::max(getMinOffsetY(), std::min(0.0f, offset.y)));
}

Vec2 ScrollView::getContentOffset() const {
    return inner_->getPosition();
}

void ScrollView::addChild(Node* child) {
    inner_->addChild(child);
}
void ScrollView::addChild(Node* child, int zOrder) {
    inner_->addChild(child, zOrder);
}
void ScrollView::addChild(Node* child, int zOrder, int tag) {
    inner_->addChild(child, zOrder, tag);
}

void ScrollView::beginDrag(const Vec2& worldPoint) {
    velocity_ = 0;
    dragging_ = true;
    // Measured in the space of the view, not of the container, whose own movement would otherwise
    // distort the next step.
    lastPoint_ = convertToNodeSpace(worldPoint);
}

void ScrollView::dragTo(const Vec2& worldPoint) {
    if (!dragging_) return;
    Vec2 p = convertToNodeSpace(worldPoint);
    float dy = p.y - lastPoint_.y;
    lastPoint_ = p;
    Vec2 o = getContentOffset();
    setContentOffset(Vec2(0, o.y + dy));
    velocity_ = dy;
}

void ScrollView::endDrag() {
    dragging_ = false;
}

// Runs once per step and ignores the elapsed time. A speed of 10 moves the content by 10 now and
// 9.2 next time; below 0.5 it becomes 0. An offset that comes back clamped differs from y, which
// ends the glide.
void ScrollView::update(float) {
    if (dragging_ || velocity_ == 0) return;
    float v = velocity_ * 0.92f;
    if (std::fabs(v) < 0.5f) v = 0;
    Vec2 o = getContentOffset();
    float y = o.y + velocity_;
    setContentOffset(Vec2(0, y));
    // Stop at either end.
    velocity_ = (getContentOffset().y == y) ? v : 0;
}

}  // namespace ui
}  // namespace engine
