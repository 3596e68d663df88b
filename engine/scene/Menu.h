#pragma once
// Menu: a layer of tappable items. A touch that begins on an enabled item selects it; moving off
// the item unselects it, moving back selects it again; ending on the selected item activates it
// (runs its call-back). The menu registers at priority -128 and swallows the touches it claims.
#include <functional>
#include <initializer_list>

#include "engine/scene/Layer.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space.
    Rect rect() const;

protected:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows `normal`, and `selected` while pressed (normal stays visible when there is no selected
// image). The item's size is the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& cb);
    void selected() override;
    void unselected() override;

protected:
    void updateImages();
    Node* normal_ = nullptr;          // child
    Node* selected_image_ = nullptr;  // child
};

class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = -128;
    static Menu* create(std::initializer_list<MenuItem*> items = {});
    Menu();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    MenuItem* itemForTouch(Touch* touch);
    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;
    bool tracking_ = false;
};

}  // namespace engine
