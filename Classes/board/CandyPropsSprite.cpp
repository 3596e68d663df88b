#include "board/CandyPropsSprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/CandyConfigData.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"

CandyPropsSprite* CandyPropsSprite::create(int kind) {
    auto* b = new CandyPropsSprite();
    b->Init(kind);
    b->autorelease();
    return b;
}

std::string CandyPropsSprite::stockKey() const {
    return CandyConfigData::stockKeyOf(stockId);
}

int CandyPropsSprite::getCount() const {
    const std::string key = stockKey();
    return key.empty() ? 0 : engine::UserDefault::getInstance()->getIntegerForKey(key, 0);
}

bool CandyPropsSprite::Init(int kind) {
    PropsSpriteType = kind;
    stockId = CandyConfigData::stockIdOfTool(kind);
    if (stockId == 0) engine::log("CandyPropsSprite: unknown tool kind %d", kind);

    icon = engine::Sprite::create(CandyConfigData::pictureOfTool(kind));
    icon->setScale(1.0f);
    const engine::Size is = icon->getContentSize();

    badge = engine::Sprite::create("UI/Candyitem/Candy_item_number.png");
    const engine::Size bs = badge->getContentSize();
    badge->setPosition(is.width - bs.width * 0.25f, bs.height / 3);
    // Large enough that the stock stays readable in the desktop's default window.
    badge->setScale(1.3f);
    icon->addChild(badge);

    countLabel = engine::LabelAtlas::create("0", "UI/Candyfont/item_number.png", 32, 48, '0');
    countLabel->setScale(0.7f);
    countLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    countLabel->setPosition(bs.width / 2, bs.height / 2);
    badge->addChild(countLabel);

    plus = engine::Sprite::create("UI/Candyitem/Candy_item_add.png");
    const engine::Size ps = plus->getContentSize();
    plus->setPosition(is.width - ps.width * 0.25f, bs.height / 3);
    plus->setScale(0.9f);
    icon->addChild(plus);

    panel = engine::Sprite::create("UI/Candyitem/Candy_ui_panel3.png");
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(0, 0);
    panel->setScale(0.9f);
    addChild(panel);
    const engine::Size pan = panel->getContentSize();
    // Scaled to 0.9, the panel sits centred in the button's box, around the point the board aims at.
    panel->setPosition(pan.width * 0.05f, pan.height * 0.05f);
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    icon->setPosition(pan.width / 2, pan.height / 2);
    panel->addChild(icon);
    setContentSize(pan);
    // The bar places buttons by their centres and the board hit-tests them around those centres.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    refresh();
    return stockId != 0;
}

void CandyPropsSprite::refresh() {
    const int count = getCount();
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    countLabel->setString(text);
    // The count fills the badge, narrower for more digits.
    const float room = badge->getContentSize().width * 0.8f;
    countLabel->setScale(std::min(0.8f, room / (32.0f * static_cast<float>(std::strlen(text)))));
    badge->setVisible(count >= 1);
    plus->setVisible(count < 1);
}

void CandyPropsSprite::updatePropCnt(int delta) {
    if (stockId < 1 || stockId > 4) return;
    int count = getCount() + delta;
    // A tool used twice by a doubled drop must not leave a negative stock behind.
    if (count < 0) count = 0;
    engine::UserDefault::getInstance()->setIntegerForKey(stockKey(), count);
    refresh();
}

void CandyPropsSprite::SelectMe() {
    icon->setOpacity(100);
}
void CandyPropsSprite::UnSelectMe() {
    icon->setOpacity(255);
}
