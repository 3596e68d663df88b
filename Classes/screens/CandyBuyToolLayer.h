#pragma once
// The window that sells one more of a tool the player has run out of, opened by the board when
// an empty props-bar button is tapped (the game paused, the window on the game scene layer with
// tag 5566 at z 10000). When the balance does not cover the price it sends the player to the
// video and offer prompt instead.
//
// The window shows the picture and text of the tool on the pressed button and charges the price
// of that tool's stock id: for the shovel (button kind 2, stock "PRO_3_CONT") the shovel's
// picture and text and price slot 2; for the missile (kind 3, stock "PRO_2_CONT") slot 1.
#include "screens/CandyUIWindow.h"

class CandyBuyToolLayer : public CandyUIWindow {
public:
    // What the window needs of the props-bar button it sells for (CandyPropsSprite).
    class ToolButton {
    public:
        virtual ~ToolButton() = default;
        // The tool kind, 1 to 4.
        virtual int getPropsSpriteType() const = 0;
        virtual void updatePropCnt(int delta) = 0;
    };

    // Records the props-bar button and returns a new window (no scene is made).
    static CandyBuyToolLayer* scene(engine::Node* button);

    // The game scene layer the window sits over (the window pattern's game scene).
    void setGameScene(engine::Node* scene) { setCandyGameScene(scene); }
    engine::Node* getGameScene() const { return getCandyGameScene(); }
    // Shows the plain integer "USER_GOLD".
    void refreshGold();

    int getKind() const { return kind_; }
    // The price charged for a kind: its stock id's slot of CandyConfigData::gold, 10 when that is 0.
    static int listedPrice(int kind);
    static int chargedPrice(int kind);

    void onEnter() override;

    // The button of the latest scene(button) call; each window keeps its own reference.
    static engine::Node* m_propSprite;
    engine::Node* getPropSprite() const { return button_.get(); }

    static constexpr int kTag = 5566;
    static constexpr int kZOrder = 10000;

private:
    CandyBuyToolLayer();
    bool canEarnCoins() const;
    void buy();
    void openCoinPrompt();
    void closeWindow();

    engine::RefPtr<engine::Node> button_;
    int kind_ = 0;
};
