#pragma once
// One button of the props bar: a tool's picture with the count the player owns, or a plus sign
// when none is left. The count lives in the settings store under "PRO_%d_CONT" with the button's
// stock id; the button keeps no copy.
#include <string>

#include "engine/scene/Node.h"
#include "screens/CandyBuyToolLayer.h"

namespace engine {
class LabelAtlas;
class Sprite;
}  // namespace engine

class CandyPropsSprite : public engine::Node, public CandyBuyToolLayer::ToolButton {
public:
    static CandyPropsSprite* create(int kind);

    bool Init(int kind);
    // Adds delta to the stored count (never below 0) and refreshes the button.
    void updatePropCnt(int delta) override;
    void SelectMe();
    void UnSelectMe();
    bool canSelect() const { return true; }

    int getPropsSpriteType() const override { return PropsSpriteType; }
    // 1 to 4; kinds 2 and 3 store under each other's number.
    int getStockId() const { return stockId; }
    // The settings key of the count, "" for a button of no known kind.
    std::string stockKey() const;
    int getCount() const;

    engine::Sprite* getIcon() const { return icon; }
    engine::Sprite* getBadge() const { return badge; }
    engine::Sprite* getPlus() const { return plus; }
    engine::LabelAtlas* getCountLabel() const { return countLabel; }

private:
    void refresh();

    int PropsSpriteType = 0;
    int stockId = 0;
    engine::Sprite* panel = nullptr;
    engine::Sprite* icon = nullptr;
    engine::Sprite* badge = nullptr;
    engine::Sprite* plus = nullptr;
    engine::LabelAtlas* countLabel = nullptr;
};
