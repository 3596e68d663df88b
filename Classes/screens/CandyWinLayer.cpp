/*
 * Builds the window from its layout, wires the three buttons, then runs a chain of animations.
 * "Add" must finish before the stars are shown, and "star" must finish before "on" and the delayed
 * interstitial start. A button press stores its number through chooseAndLeave, and runChoice turns
 * that number into a way of leaving the level. The music paused in the constructor is resumed in
 * onExit, so the two belong together.
 */
#include "screens/CandyWinLayer.h"

#include <cstdlib>
#include <string>

#include "data/CandyLevelData.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/ui/Widget.h"
#include "host/CandyAnalytics.h"
#include "host/OpJni.h"
#include "profile/CandyUserData.h"
#include "screens/CandyLevelBridge.h"
#include "ui/CandySoundController.h"

namespace {
const char* const kLayout = "Win_UI.ExportJson";
const char* const kStars[3] = {"win_1star", "win_2star", "win_3star"};
const char* const kStarAnchors[3] = {"win_1star_2", "win_2star_2", "win_3star_2"};
const char* const kStarSounds[3] = {"ui_winstar1", "ui_winstar2", "ui_winstar3"};
// Half a second apart, so the stars and their sounds come one after another. The index is the star
// number minus 1, as in the other star tables.
const float kStarDelays[3] = {0.01f, 0.51f, 1.01f};
const float kStarRotations[3] = {-15, 0, 15};

// The levels that exist: "next" after the last one replays it rather than opening a missing level.
int maxLevel() {
    return CandyLevelData::availableLevelCount();
}
}  // namespace

CandyWinLayer* CandyWinLayer::create() {
    auto* w = new CandyWinLayer();
    w->autorelease();
    return w;
}

CandyWinLayer::CandyWinLayer() : CandyUIWindow(kLayout) {
    pressStyle_.keepScale = true;
    pauseMusicWhileOpen();
    CandySoundController::playEffect("win");
}

// The level is reported as finished before the layout is built, so a layout that fails to build
// still counts the win. After such a failure no button is wired and no label is filled.
void CandyWinLayer::onEnter() {
    CandyUIWindow::onEnter();
    CandyUserData* user = CandyUserData::sharedUserData();
    const int level = user->currentLevel;
    CandyAnalytics::finishLevel(std::to_string(level));
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "Effects/fx_win_star/fx_win_star.ExportJson");
    if (!buildWindow()) return;
    const struct {
        const char* name;
        int tag;
        int choice;
    } buttons[] = {{"btn_restart", 50014, 2}, {"btn_next", 50013, 1}, {"btn_menu", 50015, 3}};
    setBackButton("btn_menu");
    for (const auto& b : buttons) {
        // The press handler runs long after this loop has ended, so it captures its own copy of
        // the number and not the loop variable.
        const int c = b.choice;
        wirePress(b.name, b.tag, [this, c] { chooseAndLeave(c, [this] { runChoice(); }); });
    }
    showNativeAdUnder("win_panel", "Panel_btn_next", "btn_next");
    setLabelText("score", std::to_string(user->GetLevelScore(level)));
    setLabelText("best_score", std::to_string(user->GetLevelHighScore(level)));
}

void CandyWinLayer::onEnterTransitionDidFinish() {
    CandyUIWindow::onEnterTransitionDidFinish();
    playLayout("Add", [this] { showStars(); });
}

void CandyWinLayer::showStars() {
    CandyUserData* user = CandyUserData::sharedUserData();
    int stars = user->GetLevelStarNum(user->currentLevel);
    // A negative count is treated as no stars, which hides all three pictures.
    if (stars < 0) stars = 0;
    for (int n = 1; n <= 3; ++n) {
        // With 2 stars, sparkles 1 and 2 are scheduled at 0.01 s and 0.51 s and the third picture
        // is hidden. Each timer has its own key, made from the star number.
        if (n <= stars) {
            scheduleOnce([this, n](float) { starSparkle(n); }, kStarDelays[n - 1],
                         "CandyWinLayer.star" + std::to_string(n));
        } else {
            setWidgetVisible(kStars[n - 1], false);
        }
    }
    playLayout("star", [this] {
        playLayout("on");
        scheduleOnce([](float) { OpJni::mustbeShowInterstitial(); }, 0.5f, "CandyWinLayer.interstitial");
    });
}

// Takes n from 1 to 3. The sound plays even when the star widget or the armature is absent; only
// the sparkle is then left out.
void CandyWinLayer::starSparkle(int n) {
    CandySoundController::playEffect(kStarSounds[n - 1]);
    engine::ui::Widget* star = getWidget(kStars[n - 1]);
    engine::ui::Widget* anchor = getWidget(kStarAnchors[n - 1]);
    engine::Armature* light = engine::Armature::create("fx_win_star");
    if (!star || !light) return;
    // The star's position is given in its anchor widget's space; the sparkle goes on screen.
    engine::Node* space = anchor ? static_cast<engine::Node*>(anchor) : star->getParent();
    engine::Vec2 world = space ? space->convertToWorldSpace(star->getPosition()) : star->getPosition();
    light->setPosition(convertToNodeSpace(world));
    light->setRotation(kStarRotations[n - 1]);
    addChild(light, 500);
    // The sparkle takes itself off the window when its movement completes, so nothing has to keep
    // a pointer to it.
    light->getAnimation()->setMovementEventCallFunc(
        [](engine::Armature* a, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::Complete) a->removeFromParent();
        });
    light->getAnimation()->play("fx_win_star_Light");
}

void CandyWinLayer::runChoice() {
    if (choice == 1) {
        leaveLevel(false, 101, [] {
            CandyUserData* user = CandyUserData::sharedUserData();
            // With 50 levels, winning level 49 moves on to 50, while winning level 50 leaves the
            // number as it is.
            if (user->currentLevel + 1 <= maxLevel()) user->currentLevel += 1;
        });
    } else if (choice == 2) {
        leaveLevel(false, 102);
    } else if (choice == 3) {
        leaveLevel(true, 101);
    }
}

void CandyWinLayer::onExit() {
    resumeMusic();
    CandySoundController::shareSoundController()->backgroundSound(101, true);
    CandyUIWindow::onExit();
}
