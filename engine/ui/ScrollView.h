#pragma once
// ScrollView: a vertical window onto a taller inner container. Children added to the scroll view
// go into the container and are cut to the window. The container's offset (its position) runs
// from (0, height - innerHeight), the top of the content, to (0, 0), the bottom.
//
// Inside a TouchGroup: a touch that begins on a widget in the container goes to that widget; once
// it has moved more than kDragThreshold points the scroll view takes it over (the widget hears
// Cancelled) and the content follows the finger, then glides to a stop after release.
//
// On its own: setTouchPriority(p) makes the scroll view take touches itself from the touch
// dispatcher at priority p, without swallowing them, so menus inside its container still get
// their taps; a TouchGroup holding it then leaves it alone.
#include "engine/input/Touch.h"
#include "engine/ui/Panel.h"

namespace engine {
namespace ui {

class ScrollView : public Panel, public TouchDelegate {
public:
    static constexpr float kDragThreshold = 10;
    static ScrollView* create();
    ~ScrollView() override;

    Panel* getInnerContainer() const { return inner_; }
    void setInnerContainerSize(const Size& s);
    // The window size (same as setSize).
    void setContentSize(const Size& s) override;

    // Clamped to the range above; stops any glide.
    void setContentOffset(const Vec2& offset);
    Vec2 getContentOffset() const;
    void scrollToBottom() { setContentOffset(Vec2(0, 0)); }
    bool isDragging() const { return dragging_; }

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;

    // Dragging, driven by the TouchGroup.
    void beginDrag(const Vec2& worldPoint);
    void dragTo(const Vec2& worldPoint);
    void endDrag();

    // Takes touches directly at this priority (see above).
    void setTouchPriority(int priority);
    bool hasOwnTouch() const { return ownTouch_; }
    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

protected:
    ScrollView();
    // The offset that shows the top of the content.
    float getMinOffsetY() const;
    Panel* inner_ = nullptr;  // child
    bool dragging_ = false;
    Vec2 lastPoint_;
    float velocity_ = 0;  // points per frame, for the glide after release
    bool ownTouch_ = false;
    bool registered_ = false;
    int priority_ = 0;
    bool tracking_ = false;
    Vec2 touchStart_;
};

}  // namespace ui
}  // namespace engine
