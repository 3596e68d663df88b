#pragma once
// Node: the element of the scene graph.
//
// Geometry: a node's position is where its anchor point sits in the parent's space. The anchor
// point is given as a fraction of the content size ((0, 0) bottom-left, (0.5, 0.5) centre).
// The node-to-parent transform is: translate(position) * rotate(rotation, clockwise degrees) *
// scale(scaleX, scaleY) * translate(-anchor * contentSize). Design space has y upwards.
//
// Children are kept ordered by z-order, then by order of arrival (insertion); drawing visits
// children with z < 0, then the node itself, then children with z >= 0.
//
// Opacity cascades: a node is drawn with its own opacity times its parent's displayed opacity
// (/255). Colour does not cascade unless setCascadeColorEnabled(true).
//
// Ownership: a parent retains its children. Removing a child (with or without clean-up) keeps it
// alive until the end of the current frame. Clean-up stops the node's actions and timers (and its
// children's, recursively), so no call-back of it runs again.
//
// Lifecycle: when a node joins a running tree it gets onEnter() then
// onEnterTransitionDidFinish(); when it leaves, onExitTransitionDidStart() then onExit().
// Timers and actions of a node added before it runs are kept and start with the next step.
//
// Pausing a node (pauseSchedulerAndActions) pauses its own actions and timers only, not those of
// its children.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;
class Touch;

// What a parent hands down while drawing.
struct DrawState {
    uint8_t opacity = 255;             // displayed opacity, cascaded
    Color3B color = Color3B::white();  // displayed colour (own colour unless cascading)
};

constexpr unsigned kRepeatForever = UINT_MAX - 1;
constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;

    // ---- geometry -----------------------------------------------------------------------
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The uniform scale; meaningful when both axes agree (returns scaleX).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }

    // ---- appearance ---------------------------------------------------------------------
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible with every ancestor: a hidden ancestor hides (and disarms) the whole subtree.
    bool isVisibleInTree() const;

    // ---- identity -----------------------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    // An arbitrary counted object the node keeps alive until it is freed or given another.
    void setUserObject(Ref* o) { userObject_ = o; }

    // ---- tree ---------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    // Depth-first search by name (this node excluded).
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);
    bool isRunning() const { return running_; }

    // ---- lifecycle hooks (call the base when overriding) --------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and all descendants.
    virtual void cleanup();

    // ---- spaces -------------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned hull).
    Rect boundingBox() const;

    // ---- actions ------------------------------------------------------------------------
    // Starts `action` on this node; it begins stepping on the next frame step. Returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // ---- scheduling ---------------------------------------------------------------------
    // Per-frame update: calls update(dt) every frame, in order of registration.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // Repeating timer named `key`: first call after `delay` when delay > 0, else after
    // `interval` (interval 0 = every frame), then every `interval`; runs repeat + 1 times
    // (kRepeatForever = for ever). The call-back receives the time since its previous call.
    // Scheduling an existing key replaces its interval and keeps its elapsed time.
    void schedule(const std::function<void(float)>& fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    // One call after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Pauses / resumes this node's own timers, update and actions (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    bool isPaused() const { return paused_; }

    // ---- drawing ------------------------------------------------------------------------
    // Visits the subtree: children with z < 0, this node's draw, children with z >= 0.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent);
    // Draws this node only; `nodeToWorld` maps content space to design (world) space.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state);
    // Derives the state this node draws with from its parent's.
    DrawState displayedState(const DrawState& parent) const;

protected:
    void unscheduleAllCallbacks();
    void sortChildrenIfNeeded() const;
    virtual void setParent(Node* p) { parent_ = p; }
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 anchor_;
    Size contentSize_;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    bool visible_ = true;
    int tag_ = kInvalidTag;
    std::string name_;
    int zOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    Node* parent_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    bool updateScheduled_ = false;
    RefPtr<Ref> userObject_;
};

}  // namespace engine
