#pragma once
// ScrollView: a vertical window onto a taller inner container. Children added to the scroll view
// go into the container and are cut to the window. The container's offset (its position) runs
// from (0, height - innerHeight), the top of the content, to (0, 0), the bottom.
//
// Inside a TouchGroup: a touch that begins on a widget in the container goes to that widget; once
// it has moved more than kDragThreshold points the scroll view takes it over (the widget hears
// Cancelled) and the content follows the finger, then glides to a stop after release.
#include "engine/ui/Panel.h"

namespace engine {
namespace ui {

class ScrollView : public Panel {
public:
    static constexpr float kDragThreshold = 10;
    static ScrollView* create();
    ~ScrollView() override;

    Panel* getInnerContainer() const { return inner_; }
    void setInnerContainerSize(const Size& s);
    const Size& getInnerContainerSize() const;
    // The window size (same as setSize).
    void setContentSize(const Size& s) override;

    // Clamped to the range above; stops any glide.
    void setContentOffset(const Vec2& offset);
    Vec2 getContentOffset() const;
    float getMinOffsetY() const;
    void scrollToTop() { setContentOffset(Vec2(0, getMinOffsetY())); }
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

    void update(float dt) override;
    void onEnter() override;

protected:
    ScrollView();
    Panel* inner_ = nullptr;  // child
    bool dragging_ = false;
    Vec2 lastPoint_;
    float velocity_ = 0;      // points per frame, for the glide after release
};

}  // namespace ui
}  // namespace engine
