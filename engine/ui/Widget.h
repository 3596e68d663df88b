#pragma once
// Widget: the base of every element of a UI layout (see FORMAT.md next to this file).
//
// A widget takes touches when it is touch-enabled, visible and enabled, and so are all its
// widget ancestors; the TouchGroup that holds the tree finds the top-most such widget under a
// touch. The touch listener then hears Began, Moved, and Ended when the touch is released on the
// widget or Cancelled when it is released elsewhere (or the touch is taken away).
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

namespace ui {

enum class TouchEventType { Began, Moved, Ended, Cancelled };

class Widget : public Node {
public:
    using TouchListener = std::function<void(Widget* sender, TouchEventType type)>;

    static Widget* create();
    ~Widget() override;

    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    // A disabled widget refuses touches (so do its children) and shows its disabled look.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Not bright: shows the disabled look but still takes touches.
    void setBright(bool on) { bright_ = on; }
    // True while a touch that began on the widget is held on it.
    bool isHighlighted() const { return highlighted_; }

    void addTouchEventListener(TouchListener listener) { listener_ = std::move(listener); }

    // The content size, in the vocabulary of layouts.
    void setSize(const Size& s) { setContentSize(s); }
    // The widget's position in world (design) space, i.e. where its anchor point is.
    Vec2 getWorldPosition() const;

    // Whether a world point lies on the widget's rectangle (and inside any clipping ancestor).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether a world point lies on the content rectangle alone.
    bool containsWorldPoint(const Vec2& worldPoint) const;
    // Widgets that cut their children to their rectangle (clipping panels, scroll views).
    virtual bool clipsChildren() const { return false; }
    // Whether the widget can take a touch right now (touch enabled, visible, enabled, all the
    // way up through its widget ancestors).
    bool isInteractive() const;

    // Depth-first search of this widget's subtree (this widget included).
    Widget* seekByName(const std::string& name);
    Widget* seekByTag(int tag);

    // Touch protocol, driven by TouchGroup (or ScrollView for its content).
    virtual void onTouchBegan(const Vec2& worldPoint);
    virtual void onTouchMoved(const Vec2& worldPoint);
    virtual void onTouchEnded(const Vec2& worldPoint);
    virtual void onTouchCancelled();

    // The layout file this widget is the root of ("" for other widgets).
    const std::string& getLayoutFile() const { return layoutFile_; }
    void setLayoutFile(const std::string& f) { layoutFile_ = f; }

protected:
    Widget();
    // Draws a picture stretched over the content rectangle.
    void drawPicture(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state,
                     Texture* texture) const;
    // The picture of the widget's state: `disabled` while not enabled or not bright, `pressed`
    // while highlighted, `normal` otherwise and for a state without a picture.
    Texture* statePicture(Texture* normal, Texture* pressed, Texture* disabled) const;
    void notify(TouchEventType type);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    TouchListener listener_;
    std::string layoutFile_;
};

// Depth-first search under (and including) root; null when absent.
Widget* seekWidgetByName(Widget* root, const std::string& name);

// Loads a picture for a widget through the texture cache; null (and one log line per path)
// when it cannot be read.
Texture* loadWidgetTexture(const std::string& path);

}  // namespace ui
}  // namespace engine
