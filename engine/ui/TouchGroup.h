#pragma once
// TouchGroup: a layer that holds UI widget trees and routes the single touch to them.
//
// It registers with the touch dispatcher at its own priority (setTouchPriority; 0 by default)
// when it enters a running scene. A touch that begins on an interactive widget (the top-most
// one: later siblings and higher z first, children before their parent) is claimed, and then
// swallowed so lower handlers never see it (setSwallowsTouches(false) lets them see it too, e.g.
// for a scroll view over menus); a touch that meets no interactive widget is declined and goes on
// to lower handlers.
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class ScrollView;

class TouchGroup : public Layer {
public:
    static TouchGroup* create();
    ~TouchGroup() override;

    void addWidget(Widget* widget);
    void clear();
    // Searches every widget tree of the group, depth-first in order of addition.
    Widget* getWidgetByName(const std::string& name) const;
    Widget* getWidgetByTag(int tag) const;
    template <class T>
    T* getWidget(const std::string& name) const {
        return dynamic_cast<T*>(getWidgetByName(name));
    }

    // The widget a world point would touch now, or null.
    Widget* widgetAt(const Vec2& worldPoint) const;

    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    TouchGroup();
    void releaseTouch();
    RefPtr<Widget> target_;      // the widget holding the touch
    RefPtr<ScrollView> scroll_;  // the scroll view that may take the touch over
    Vec2 start_;
};

}  // namespace ui
}  // namespace engine
