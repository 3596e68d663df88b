/*
 * Turns a touch into a press on one of the menu's items. ccTouchBegan selects the item under the
 * finger, moves shift the selection, and the end of the touch activates whatever is still
 * selected, so sliding off an item calls it off. tracking_ admits one touch at a time; ending,
 * cancelling and onExit must clear it, or later touches would be refused.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace engine {

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item or replace callback_, so a reference and a copy keep both
    // alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;
    cb(this);
}

Rect MenuItem::rect() const {
    return boundingBox();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& cb) {
    auto* item = makeAutoreleased<MenuItemSprite>();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->callback_ = cb;
    Node* images[2] = {normal, selected};
    Node** slots[2] = {&item->normal_, &item->selected_image_};
    for (int i = 0; i < 2; ++i) {
        // A missing image leaves its slot null. The slots are plain pointers; it is the child list
        // that owns the images.
        if (!images[i]) continue;
        images[i]->setAnchorPoint(Vec2(0, 0));
        item->addChild(images[i]);
        *slots[i] = images[i];
    }
    // The normal image alone sets the size, and with it the area that itemForTouch tests.
    if (normal) item->setContentSize(normal->getContentSize());
    item->updateImages();
    return item;
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::updateImages() {
    // Without a selected image the normal one stays visible during a press.
    bool showSelected = selected_ && selected_image_;
    if (normal_) normal_->setVisible(!showSelected);
    if (selected_image_) selected_image_->setVisible(showSelected);
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    auto* m = makeAutoreleased<Menu>();
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    return m;
}

Menu::Menu() {
    Size s = Director::getInstance()->getWinSize();
    setContentSize(s);
    setPosition(s.width / 2, s.height / 2);
    touchPriority_ = kDefaultPriority;
    swallows_ = true;
    // Setting the field is enough here: the menu is not running yet, and Layer::onEnter registers
    // it.
    touchEnabled_ = true;
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const auto& kids = getChildren();
    // Walked backwards so that, where items overlap, the later child gets the touch.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertTouchToNodeSpace(touch);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch) {
    if (tracking_ || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    tracking_ = true;
    return true;
}

void Menu::ccTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    // item is null when the finger is off the items; tracking goes on, so sliding back selects
    // again.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::ccTouchEnded(Touch*) {
    if (!tracking_) return;
    // State is cleared before activate, because the callback may take the menu out of the scene
    // and so run onExit; the local reference keeps the item alive.
    tracking_ = false;
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_ = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::ccTouchCancelled(Touch*) {
    if (!tracking_) return;
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    // Leaving in mid-touch unregisters the menu, so the touch's end would not arrive to clear the
    // selection.
    if (tracking_ && selectedItem_) selectedItem_->unselected();
    tracking_ = false;
    selectedItem_ = nullptr;
    Layer::onExit();
}

}  // namespace engine
