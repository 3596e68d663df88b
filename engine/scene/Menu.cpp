#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace engine {

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;
    cb(this);
}

Rect MenuItem::rect() const {
    return boundingBox();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& cb) {
    return create(normal, selected, nullptr, cb);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
    auto* item = makeAutoreleased<MenuItemSprite>();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->callback_ = cb;
    Node* images[3] = {normal, selected, disabled};
    Node** slots[3] = {&item->normal_, &item->selected_image_, &item->disabled_};
    for (int i = 0; i < 3; ++i) {
        if (!images[i]) continue;
        images[i]->setAnchorPoint(Vec2(0, 0));
        item->addChild(images[i]);
        *slots[i] = images[i];
    }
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

void MenuItemSprite::setEnabledState(bool e) {
    setEnabled(e);
    updateImages();
}

void MenuItemSprite::updateImages() {
    bool showDisabled = !enabled_ && disabled_;
    bool showSelected = !showDisabled && selected_ && selected_image_;
    if (normal_) normal_->setVisible(!showDisabled && !showSelected);
    if (selected_image_) selected_image_->setVisible(showSelected);
    if (disabled_) disabled_->setVisible(showDisabled);
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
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
    touchEnabled_ = true;
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, true);
    touchRegistered_ = true;
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const auto& kids = getChildren();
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
    if (tracking_ || !enabled_) return false;
    for (Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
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
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::ccTouchEnded(Touch*) {
    if (!tracking_) return;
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
    if (tracking_ && selectedItem_) selectedItem_->unselected();
    tracking_ = false;
    selectedItem_ = nullptr;
    Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace engine
