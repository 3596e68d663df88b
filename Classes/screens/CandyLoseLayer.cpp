/*
 * Reports a lost level, shows how far the attempt got and lets the player replay or return to the
 * map. openOn attaches the window and tells the level the attempt is lost; onEnter builds the
 * layout, wires both buttons and adds the summary. A press records the choice, plays "Remove" and
 * ends in runChoice, which leaves the level.
 */
#include "screens/CandyLoseLayer.h"

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "ui/CandySoundController.h"

CandyLoseLayer* CandyLoseLayer::create() {
    auto* w = new CandyLoseLayer();
    w->autorelease();
    return w;
}

CandyLoseLayer* CandyLoseLayer::openOn(engine::Node* gameScene) {
    if (!gameScene) return nullptr;
    CandyLoseLayer* lose = create();
    lose->setCandyGameScene(gameScene);
    // The game scene is set before the window is attached, so onEnter can already read the level
    // through it.
    gameScene->addChild(lose, kZOrder, kTag);
    if (CandyLevelBridge* level = CandyLevelBridge::of(gameScene)) level->attemptLost();
    return lose;
}

CandyLoseLayer::CandyLoseLayer() : CandyUIWindow("Lose_UI.ExportJson") {
    pauseMusicWhileOpen();
    CandySoundController::playEffect("lose");
}

void CandyLoseLayer::onEnter() {
    CandyUIWindow::onEnter();
    // Reported before the layout is built, so the failure counts even when the layout cannot be
    // loaded.
    CandyAnalytics::failLevel(std::to_string(CandyUserData::sharedUserData()->currentLevel));
    if (!buildWindow()) return;
    const struct {
        const char* name;
        int tag;
        int choice;
    } buttons[] = {{"btn_restart", 50021, 2}, {"btn_menu", 50022, 1}};
    setBackButton("btn_menu");
    for (const auto& b : buttons) {
        const int c = b.choice;
        // The choice is captured by value: the button array is local to onEnter and gone by the
        // time of a press.
        wirePress(b.name, b.tag, [this, c] { chooseAndLeave(c, [this] { runChoice(); }); });
    }
    showNativeAdUnder("lose_panel", "Panel_btn_restart", "btn_restart");
    showSummary();
}

void CandyLoseLayer::showSummary() {
    // "So close!" only when the attempt came close; every loss says what the score was and what
    // the objective still needed.
    std::string summary, ranOut;
    float progress = 0;
    engine::ui::Widget* panel = getWidget("lose_panel");
    CandyLevelBridge* level = gameScene_ ? CandyLevelBridge::of(gameScene_) : CandyLevelBridge::running();
    // Without a panel, a level or a summary the layout keeps its own texts.
    if (!panel || !level || !level->attemptSummary(summary, ranOut, progress)) return;
    const engine::Size ps = panel->getContentSize();
    const char* kFont = "fonts/VAG Rounded LT Pro Thin.ttf";
    engine::LabelTTF* line =
        engine::LabelTTF::create(summary, kFont, 30, engine::Size(ps.width - 80, 80),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    line->setShrinkToFit(true);
    line->setColor(engine::Color3B(92, 46, 16));
    line->setPosition(ps.width * 0.5f, 218);
    panel->addChild(line, 5, kSummaryTag);
    // At 0.79 the text gives way to what ran out; at 0.8 it stays.
    if (progress < kCloseProgress) {
        if (engine::ui::Widget* closeText = getWidget("lose_text")) {
            closeText->setVisible(false);
            engine::LabelTTF* head = engine::LabelTTF::create(ranOut, kFont, 46);
            head->setColor(engine::Color3B(92, 46, 16));
            head->setPosition(closeText->getPosition());
            panel->addChild(head, 5, kHeadlineTag);
        }
    }
}

void CandyLoseLayer::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add", [this] {
        // The delay counts from the end of "Add", so the entrance is not interrupted.
        scheduleOnce([](float) { OpJni::mustbeShowInterstitial(); }, 0.5f, "CandyLoseLayer.interstitial");
    });
}

void CandyLoseLayer::runChoice() {
    // Choice 1 passes toMap true, choice 2 false; the window may be freed by this call.
    if (choice == 1 || choice == 2) leaveLevel(choice == 1, 101);
}
