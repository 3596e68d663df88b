/*
 * Maintains the child lists, running state and transforms of the scene graph, and passes actions
 * and timers on to the managers owned by the Director. Additions end in the three-argument
 * addChild and removals in detachChild; these two keep the parent's reference balanced and send
 * the lifecycle hooks. Order changes only mark the list dirty, and getChildren sorts it when it is
 * next read. The lifecycle passes walk a copy of the list and recheck parent_, because a hook may
 * add or remove nodes. Drawing runs down through visit, which combines transforms and DrawState
 * level by level.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"

namespace engine {
namespace {
// One counter shared by all nodes, so a larger number means a later arrival whichever parent the
// node joins.
unsigned g_orderOfArrival = 1;
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    scheduler()->unscheduleAllForTarget(this);
    for (Node* c : children_) {
        // The link is cleared before the release, since the release may free the child, and a
        // child that others still hold must not keep a pointer to this freed parent. No exit hooks
        // or cleanup run on this path.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

void Node::setPosition(const Vec2& p) {
    position_ = p;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Keeps the z-order the child already has. Null is passed on so that the last overload alone
    // reports it.
    addChild(child, child ? child->zOrder_ : 0);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: child already has a parent; ignored");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child");
        return;
    }
    child->retain();
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = g_orderOfArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
    child->setParent(this);
    if (running_) {
        child->onEnter();
        // onEnter may have removed the child again, in which case the second hook is not sent.
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

// The hooks and the cleanup run while the child is still in the list with parent_ set, so they can
// use the parent. If one of them removes the child itself, the nested call has already given up
// the parent's reference; the search then finds nothing and the early return prevents a second
// autorelease.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit may have changed the list; find the child again.
    if (index >= children_.size() || children_[index] != child) {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it == children_.end()) return;
        index = (size_t)(it - children_.begin());
    }
    children_.erase(children_.begin() + (long)index);
    child->setParent(nullptr);
    // The parent's reference goes to the pool: the child lives until the end of the frame.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, (size_t)(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* c = getChildByTag(tag);
    if (c) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    // removeChild edits children_, so the loop needs a copy. The parent_ test skips children that
    // an earlier child's exit hook has already removed.
    std::vector<Node*> copy = children_;
    for (Node* c : copy) {
        if (c->parent_ == this) removeChild(c, true);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A new arrival number puts the child last among equals, even if its z-order is unchanged:
    // with A (z 0, arrival 1) and B (z 0, arrival 2), reordering A to 0 makes it draw after B.
    child->orderOfArrival_ = g_orderOfArrival++;
    childrenDirty_ = true;
}

void Node::setZOrder(int z) {
    // With a parent, the change must go through reorderChild so that the parent's list is marked
    // for sorting.
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // All direct children are compared before any subtree is entered, so a direct child wins over
    // a deeper node of the same name.
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    for (Node* c : getChildren())
        if (Node* found = c->getChildByName(name)) return found;
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    // Sorting on demand means many additions in a row cost one sort. It is const because only the
    // mutable list and flag change.
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// ---- lifecycle ------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so a child added by a hook from now on is entered by
    // addChild; the running_ test below keeps it from being entered twice.
    running_ = true;
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    running_ = false;
    std::vector<Node*> copy = getChildren();
    for (Node* c : copy)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> copy = children_;
    for (Node* c : copy)
        if (c->parent_ == this) c->cleanup();
}

// ---- spaces ---------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    Vec2 ap = getAnchorPointInPoints();
    // Each after() applies the right-hand transform first. With size 100 x 50, anchor (0.5, 0.5),
    // scale 2, no rotation and position (200, 100), the corner (0, 0) goes to (-50, -25), then
    // (-100, -50), then (100, 50).
    AffineTransform t = AffineTransform::translation(-ap.x, -ap.y);
    t = AffineTransform::scaling(scaleX_, scaleY_).after(t);
    if (rotation_ != 0) t = AffineTransform::rotationCW(rotation_).after(t);
    return AffineTransform::translation(position_.x, position_.y).after(t);
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Nothing is cached: each call climbs to the root, so the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().after(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& w) const {
    // Needs non-zero scales on the whole path to the root, as a flattened transform has no
    // inverse.
    return nodeToWorldTransform().inverted().apply(w);
}
Vec2 Node::convertToWorldSpace(const Vec2& p) const {
    return nodeToWorldTransform().apply(p);
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const {
    return convertToWorldSpace(p + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* t) const {
    return convertToNodeSpace(t->getLocation());
}

Rect Node::boundingBox() const {
    // Covers this node's own content size only; children that reach outside it are not counted.
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), nodeToParentTransform());
}

// ---- actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action ignored");
        return nullptr;
    }
    actions()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}
void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, const_cast<Node*>(this));
}
unsigned Node::numberOfRunningActions() const {
    return actions()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ---- scheduling -----------------------------------------------------------------------------

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    scheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    scheduler()->unscheduleUpdate(this);
}
void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& fn, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    scheduler()->schedule(this, key, fn, interval, repeat, delay);
}
void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // Interval 0 and repeat 0 give a single call. The key shares one set of names with schedule.
    scheduler()->schedule(this, key, fn, 0, 0, delay);
}
void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(this, key);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(this, key);
}
void Node::unscheduleAllCallbacks() {
    updateScheduled_ = false;
    scheduler()->unscheduleAllForTarget(this);
}
void Node::pauseSchedulerAndActions() {
    paused_ = true;
}
void Node::resumeSchedulerAndActions() {
    paused_ = false;
}

// ---- drawing --------------------------------------------------------------------------------

DrawState Node::displayedState(const DrawState& parent) const {
    DrawState s;
    // 255 is the neutral value: 128 under a parent at 128 gives 64, while 128 under 255 stays 128.
    s.opacity = (uint8_t)((unsigned)opacity_ * parent.opacity / 255);
    s.color = Color3B((uint8_t)((unsigned)color_.r * parent.color.r / 255),
                      (uint8_t)((unsigned)color_.g * parent.color.g / 255),
                      (uint8_t)((unsigned)color_.b * parent.color.b / 255));
    return s;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) {
    if (!visible_) return;
    AffineTransform world = parentToWorld.after(nodeToParentTransform());
    DrawState mine = displayedState(parent);
    DrawState down;
    // A node with cascading off hands down full opacity, which cuts its children off from the
    // opacity of its ancestors too, not just its own.
    down.opacity = cascadeOpacity_ ? mine.opacity : 255;
    down.color = cascadeColor_ ? mine.color : Color3B::white();
    // This is the live list, not a copy, so code that runs during drawing must not add, remove or
    // reorder this node's children.
    const std::vector<Node*>& kids = getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder_ < 0; ++i) kids[i]->visit(renderer, world, down);
    draw(renderer, world, mine);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, world, down);
}

void Node::draw(Renderer&, const AffineTransform&, const DrawState&) {}

}  // namespace engine
