#pragma once
// Menu: a layer of tappable items. A touch that begins on an enabled item selects it; moving off
// the item unselects it, moving back selects it again; ending on the selected item activates it
// (runs its call-back). The menu registers at priority -128 and swallows the touches it claims.
#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(const Callback& cb) { callback_ = cb; }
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
// image); `disabled` when disabled, if given. The item's size is the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& cb);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& cb);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_image_; }
    void selected() override;
    void unselected() override;
    void setEnabledState(bool e);

protected:
    void updateImages();
    Node* normal_ = nullptr;
    Node* selected_image_ = nullptr;
    Node* disabled_ = nullptr;
};

class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = -128;
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    Menu();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    void registerWithTouchDispatcher() override;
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
