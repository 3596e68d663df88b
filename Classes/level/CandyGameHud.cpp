/*
 * Draws a level's status over the board: moves or time, score, star meter, objective icons with
 * their counts, and the flights and notices that go with them. InitTOP comes first, since it makes
 * the box InitTarget fills and the shifts that place both on a larger screen. A collected piece or
 * cell travels as a copy through flyCopy to its icon, where arrive lowers the count and tells the
 * game layer. Nodes are placed by the real screen, but these flights and addTimeAnim's bubble are
 * timed by design-screen points, so what a landing changes does not depend on the screen's shape.
 */
#include "level/CandyGameHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TouchGroup.h"
#include "engine/ui/Widget.h"
#include "level/CandyGameLayer.h"
#include "match/CandyMeteorFlight.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "ui/CandyDesignScreen.h"
#include "ui/CandySoundController.h"

namespace {
constexpr int kFlightTag = 732;
// Equal numbers here do not clash: 200 is an action tag for the pulse and a child tag for the
// tick, and 100 marks a child of an icon for the count but a child of the game layer for a score
// popup.
constexpr int kPulseTag = 200;
constexpr int kCountLabelTag = 100;
constexpr int kFinishedTag = 200;
constexpr int kPopupTag = 100;

// Sixteen bytes hold any 32-bit value: "-2147483648" is 11 characters and the terminator.
std::string number(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// What a counter shows: the digit fonts have no minus sign, and a counter below zero must never
// draw a wrong number, so it stops at 0.
std::string counter(int v) {
    return number(v < 0 ? 0 : v);
}

// Glyph cell of the item digit font and the widest a HUD number may be.
constexpr float kItemGlyphW = 32, kItemGlyphH = 48;
// The score stands inside the star meter's ring, between the three-star mark on the ring's left
// (its right edge 30 points left of the centre) and the ring's inner edge (about 42 points right
// of it): wider, the mark hides the first digit. Objective counts stand under their icons, as
// wide as the gap between two icons allows.
constexpr float kScoreWidth = 84, kScoreScale = 0.9f, kScoreShiftX = 8;
constexpr float kCountWidth = 66, kCountScale = 1.0f, kCountGap = 18;

// Scales a number label to fill `maxWidth` (at most `maxScale`), so short and long numbers both
// stay as large as their place allows.
void fitNumber(engine::Node* label, size_t digits, float maxWidth, float maxScale) {
    // For the score (84 wide, at most 0.9) one digit would give 84 / 32 = 2.6 and is held at 0.9,
    // three digits give 84 / 96 = 0.875 and four 84 / 128 = 0.66. Zero digits would divide by
    // zero, so they leave the scale alone.
    if (!label || digits == 0) return;
    label->setScale(std::min(maxScale, maxWidth / (kItemGlyphW * static_cast<float>(digits))));
}

// The 32 by 48 cell must stay equal to kItemGlyphW and kItemGlyphH, because fitNumber and the
// place of the tick are worked out from those constants.
engine::LabelAtlas* numberLabel(int v) {
    return engine::LabelAtlas::create(number(v), "UI/Candyfont/item_number.png", 32, 48, '0');
}

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

// A widget the layout does not have counts as standing at the origin, so the sums of positions
// below need no check of their own.
engine::Vec2 widgetPos(engine::ui::Widget* w) {
    return w ? w->getPosition() : engine::Vec2();
}
}  // namespace

// The layer is used without a null check, also inside callbacks that run after a delay, so it has
// to be there as long as the HUD's actions can run.
CandyGameHud::CandyGameHud(CandyGameLayer* owner) : layer(owner) {}

// ---- top bar ----------------------------------------------------------------------------------

void CandyGameHud::InitTOP(int level, int levelType, int levelCondition) {
    levelId = level;
    const engine::Size win = visibleSize();
    const float W = win.width, H = win.height;
    // The side that limits the layout decides: 720 / W when the screen is at least as tall as
    // 720:1280, otherwise 1280 / H. A 1080 by 1920 screen gives 0.667, a 720 by 1560 one gives 1.
    // InitTarget uses it for the height of a lone goal.
    layoutScale = (H * 720 - W * 1280 >= 0) ? 720 / W : 1280 / H;
    // The two shifts turn a design-screen point into a layer point: up by the whole extra height,
    // right by half the extra width. Both are 0 on a screen of the design size.
    topShift = H - CandyDesignScreen::kHeight;
    sideShift = (W - CandyDesignScreen::kWidth) * 0.5f;
    // Made before the layout is loaded, so InitTarget has a box for its icons even when the layout
    // is missing. With its anchor at the corner and the shifts as its position, children can be
    // placed in design-screen points.
    targetBox = engine::Node::create();
    targetBox->setContentSize(win);
    targetBox->setAnchorPoint(engine::Vec2(0, 0));
    targetBox->setPosition(sideShift, topShift);
    // Over the top bar, under its labels.
    layer->addChild(targetBox, 100);

    engine::ui::Widget* root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("Game_UI.ExportJson");
    // Without the layout the counter, the meter and the stars are not made either, which is why
    // the methods that update them test for null. hasSlots is not set then, and InitTarget lines
    // the icons up by screen size.
    if (!root) return;
    topBar = engine::ui::TouchGroup::create();
    topBar->setTouchPriority(-1280);
    topBar->addWidget(root);
    layer->addChild(topBar);
    // The bar keeps to the top of a taller screen, never over the board's top rows.
    topBar->setPosition(sideShift, topShift);
    engine::ui::Widget* P = topBar->getWidgetByName("Panel_game_UI");
    topPanel = P;
    // Widget positions are relative to their parent, so the panel's own position is added wherever
    // one of its children is matched by a node outside the bar.
    const engine::Vec2 pp = widgetPos(P);

    engine::ui::Widget* moveCaption = topBar->getWidgetByName("game_move");
    engine::ui::Widget* timeCaption = topBar->getWidgetByName("game_time");
    // For a level type that is neither of the two, both captions stay as the layout has them.
    if (levelType == LEVEL_MOVES || levelType == LEVEL_TIME) {
        if (moveCaption) moveCaption->setVisible(levelType == LEVEL_MOVES);
        if (timeCaption) timeCaption->setVisible(levelType == LEVEL_TIME);
    }
    if (engine::ui::Widget* I = topBar->getWidgetByName("Image_21")) {
        const float x = I->getPositionX() - (720 - W) * 0.5f;
        const float y = pp.y + topShift + I->getPositionY();
        // The badge with its caption above it, and nothing of the board below.
        const engine::Size s = I->getContentSize();
        engine::ui::Widget* caption = levelType == LEVEL_TIME ? timeCaption : moveCaption;
        float top = y + s.height * 0.5f;
        // Raises the top edge to the caption's when that is higher. With a badge 100 high at y
        // 1000 and a caption 40 high standing 80 above it, the top goes from 1050 to 1100, and the
        // padded area runs from 942 to 1108.
        if (caption)
            top = std::max(top, y + caption->getPositionY() - I->getPositionY() +
                                    caption->getContentSize().height * 0.5f);
        const float pad = 8;
        const engine::Rect rect(x - s.width * 0.5f - pad, y - s.height * 0.5f - pad, s.width + 2 * pad,
                                top - (y - s.height * 0.5f) + 2 * pad);
        if (levelType == LEVEL_MOVES) {
            layer->getTutorial().setMoveAreaRect(rect);
            CandyUserData::sharedUserData()->SetLevelMode(LEVEL_MOVES);
        } else if (levelType == LEVEL_TIME) {
            layer->getTutorial().setTimeAreaRect(rect);
        }
    }
    if (engine::ui::Widget* pause = topBar->getWidgetByName("btn_paused")) {
        pause->setTouchEnabled(true);
        // No event type is filtered out here: menuCallback gets press, move and release alike, as
        // an integer.
        pause->addTouchEventListener([this](engine::ui::Widget* sender, engine::ui::TouchEventType type) {
            layer->menuCallback(sender, static_cast<int>(type));
        });
    }
    if (auto* lv = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_gameLevel"))
        lv->setStringValue(number(levelId));
    scoreLabel = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_score");
    if (scoreLabel) {
        scoreLabel->setStringValue("0");
        scoreLabel->setPosition(scoreLabel->getPosition() + engine::Vec2(kScoreShiftX, 0));
        fitNumber(scoreLabel, 1, kScoreWidth, kScoreScale);
    }

    // The counter is a child of the game layer and not of the bar, so the bar's shift does not
    // reach it and its place is worked out by hand below.
    turnLabel =
        engine::LabelAtlas::create(number(levelCondition), "UI/Candyfont/play_moves_time.png", 52, 80, '0');
    turnLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 a = widgetPos(topBar->getWidgetByName("AtlasLabel_move"));
    // Keeps the counter's distance to the top edge and to the middle of the screen. A point at
    // (100, 1150) on 720 by 1280 becomes (100, 1430) on 720 by 1560, and (140, 1150) on 800 by
    // 1280.
    const auto turnAt = [&](float w, float h) {
        return engine::Vec2(a.x + pp.x - (720 - w) * 0.5f, a.y + pp.y + (h - 1280));
    };
    turnLabel->setPosition(turnAt(W, H));
    turnLabel->setScale(0.9f);
    layer->addChild(turnLabel, 101);

    const engine::Vec2 f = widgetPos(topBar->getWidgetByName("game_Fraction_2"));
    // The centre of the ring in layer points. The back, the meter and the star marks are all
    // placed from it, so they move together.
    const engine::Vec2 m((W - 720) * 0.5f + pp.x + f.x, pp.y + f.y + topShift);
    engine::Sprite* meterBack = engine::Sprite::create("UI/Candygame/Candy_Fraction_1.png");
    meterBack->setPosition(m);
    meterBack->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layer->addChild(meterBack, 2);
    starMeter = engine::ProgressTimer::create(engine::Sprite::create("UI/Candygame/Candy_Fraction_2.png"));
    starMeter->setType(engine::ProgressTimerType::Radial);
    starMeter->setRotation(-87);
    starMeter->setReverseDirection(true);
    starMeter->setPercentage(0);
    starMeter->setPosition(m);
    layer->addChild(starMeter, 2);

    static const char* dimNames[3] = {"game_1star_2", "game_2star_2", "game_3star_2"};
    static const char* hiddenNames[3] = {"game_1star", "game_2star", "game_3star"};
    for (int i = 0; i < 3; ++i) {
        // The layout gives star places relative to the ring's centre, hence the added m. A lit
        // star lies hidden over its dim one, one z-order higher, until showStarMark or lightStar
        // shows it; index 0 is star 1.
        const engine::Vec2 at = widgetPos(topBar->getWidgetByName(dimNames[i])) + m;
        dimStars[i] = engine::Sprite::create("UI/Candygame/Candy_star2.png");
        dimStars[i]->setPosition(at);
        dimStars[i]->setRotation(20);
        layer->addChild(dimStars[i], 101);
        litStars[i] = engine::Sprite::create("UI/Candygame/Candy_star.png");
        litStars[i]->setPosition(at);
        litStars[i]->setRotation(20);
        litStars[i]->setVisible(false);
        layer->addChild(litStars[i], 102);
        // The layout's own star widgets would show beside the sprites that take their place.
        if (engine::ui::Widget* w = topBar->getWidgetByName(hiddenNames[i])) w->setVisible(false);
    }
    scoreTargetLabel = topBar->getWidget<engine::ui::LabelAtlas>("AtlasLabel_28");
    if (scoreTargetLabel) {
        scoreTargetLabel->setScale(0.45f);
        // Stays hidden unless InitTarget finds a score objective, which gives it a place and a
        // text.
        scoreTargetLabel->setVisible(false);
    }
    static const char* slotNames[4] = {"it1", "it2", "it3", "it4"};
    // An entry is added even for a missing name, so the list has four places and the index in
    // InitTarget's slot stays within it.
    for (const char* name : slotNames) iconSlots.push_back(widgetPos(topBar->getWidgetByName(name)));
    singleSlot = widgetPos(topBar->getWidgetByName("muban"));
    hasSlots = true;
    // The design screen's places come from these numbers (as the rules model's content takes them).
    designLayout.loaded = true;
    designLayout.hasPanel = P != nullptr;
    designLayout.panel = pp;
    designLayout.panelTop = P ? P->getContentSize().height * P->getScaleY() : 0;
    designLayout.counter = a;
    for (int i = 0; i < 4; ++i) designLayout.slots[i] = iconSlots[i];
    designLayout.single = singleSlot;
    // Only the counter's place is read from the result, so the target type and the two entry
    // counts can be passed as 0. addTimeAnim measures its flight to this point.
    designTurnPoint = CandyHudPlaces::onDesignScreen(designLayout, 0, 0, 0).counter;
}

// ---- objective icons --------------------------------------------------------------------------

void CandyGameHud::InitTarget(int targetType, int scoreTarget,
                              std::vector<engine::RefPtr<CanyGameObj>>& pieceIcons,
                              std::vector<engine::RefPtr<CandyGrid>>& cellIcons) {
    // Needs InitTOP to have run, for targetBox, the slots and the shifts. The icons go both into
    // targetBox as children and into the caller's list, in the order of the level's entries.
    const float k = layoutScale;
    const engine::Vec2 pp = widgetPos(topPanel);
    // Without the layout the icons line up under the top of the screen.
    // n icons stand centred in the box, a slot's width apart.
    auto slot = [&](int i, int n, float w, float h) {
        const float offset = i - (n - 1) * 0.5f;
        if (hasSlots && iconSlots.size() >= 4) {
            // With slots at x 100, 200, 300 and 400 the middle is 250 and the step 100: two icons
            // have offsets -0.5 and 0.5 and stand at 200 and 300, three stand at 150, 250 and 350.
            const float mid = (iconSlots[0].x + iconSlots[3].x) * 0.5f,
                        step = iconSlots[1].x - iconSlots[0].x;
            return engine::Vec2(mid + offset * step, iconSlots[i].y) + pp;
        }
        // On a width of 720 two icons stand at 305 and 415, both 90 below the top.
        return engine::Vec2(w * 0.5f + offset * 110, h - 90);
    };
    const float DW = CandyDesignScreen::kWidth, DH = CandyDesignScreen::kHeight;
    auto setTargetRect = [this](const engine::Rect& r) { layer->getTutorial().setTargetAreaRect(r); };
    // Each objective icon carries its count under it (readable, never over the picture) and,
    // hidden until the count is met, a tick in the count's place.
    // Two counts side by side keep a clear gap, so "18" and "18" never read as "1818".
    const float countWidth = hasSlots && iconSlots.size() >= 2
                                 ? std::min(kCountWidth, iconSlots[1].x - iconSlots[0].x - kCountGap)
                                 : kCountWidth;
    auto addCountAndMark = [countWidth](engine::Node* icon, int num, float iconScale, bool alone) {
        const engine::Size s = icon->getContentSize();
        engine::LabelAtlas* count = numberLabel(num);
        // Replaces the raw number numberLabel wrote, so that a negative count shows as 0.
        count->setString(counter(num));
        // Pieces and cells draw centred on their origin.
        count->setAnchorPoint(engine::Vec2(0.5f, 1));
        // Hung by its top edge, the count grows downward from 4 points inside the icon's lower
        // edge, whatever its scale.
        count->setPosition(0, -s.height * 0.5f + 4);
        fitNumber(count, counter(num).size(), alone ? kCountWidth : countWidth, kCountScale);
        // The count inherits the icon's scale, so that is divided out. Three digits on a lone icon
        // fit at 66 / 96 = 0.69; on an icon at 0.7 the label is set to 0.98 and is drawn at 0.69
        // again.
        count->setScale(count->getScale() / iconScale);
        icon->addChild(count, 22, kCountLabelTag);
        engine::Sprite* done = engine::Sprite::create("UI/Candygame/Candy_finish.png");
        // Centres the tick where a count of full size has its middle, 24 drawn points below its
        // top; the division undoes the icon's scale as above.
        done->setPosition(0, -s.height * 0.5f + 4 - kItemGlyphH * 0.5f / iconScale);
        done->setVisible(false);
        icon->addChild(done, 22, kFinishedTag);
    };
    // The tutorial's "Target" area: every icon with its count, or the score target.
    auto boundsOf = [](engine::Node* n) {
        // Works for any anchor and for different scales on the two axes; the result is in the
        // parent's coordinates.
        const engine::Size s = n->getContentSize();
        const float sx = n->getScaleX(), sy = n->getScaleY();
        const engine::Vec2 a = n->getAnchorPoint();
        return engine::Rect(n->getPositionX() - a.x * s.width * sx, n->getPositionY() - a.y * s.height * sy,
                            s.width * sx, s.height * sy);
    };
    auto merge = [](const engine::Rect& a, const engine::Rect& b) {
        // An empty first rectangle means nothing has been gathered yet. Joining it as it is would
        // stretch the area to the origin.
        if (a.size.width <= 0 || a.size.height <= 0) return b;
        const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
        const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    };
    auto iconsRect = [&](const auto& icons, float countDrop) {
        engine::Rect all;
        for (const auto& icon : icons) {
            const engine::Size is(icon->getContentSize().width * icon->getScale(),
                                  icon->getContentSize().height * icon->getScale());
            engine::Rect r(icon->getPositionX() - is.width * 0.5f, icon->getPositionY() - is.height * 0.5f,
                           is.width, is.height);
            // Extends the rectangle downward only, to take in the count that hangs below the icon.
            r.origin.y -= countDrop;
            r.size.height += countDrop;
            all = merge(all, r);
        }
        const float pad = 6;
        return engine::Rect(all.origin.x - pad, all.origin.y - pad, all.size.width + 2 * pad,
                            all.size.height + 2 * pad);
    };
    // Pieces and cells stand alike. The box has four slots; entries past them still count
    // towards the win, unseen.
    const CandyLevelData* model = CandyLevelData::getInstance();
    // The full numbers of entries go in, not just the visible ones, because placeIcons reads a
    // design goal for each entry.
    const CandyHudPlaces::Places design = CandyHudPlaces::onDesignScreen(
        designLayout, targetType, (int)model->pieceTargets.size(), (int)model->cellTargets.size());
    auto placeIcons = [&](const std::vector<targetNum>& entries, auto& icons, auto make, float manyScale,
                          const engine::Vec2& single, const std::vector<engine::Vec2>& designGoals) {
        const int all = static_cast<int>(entries.size());
        const int n = std::min<int>(kObjectiveSlots, all);
        if (all > kObjectiveSlots) {
            engine::log("level %d: more than four objective entries; the rest count but are not shown",
                        levelId);
        }
        // A lone icon is shown at 0.7 whatever its kind; manyScale applies from two icons on.
        const float scale = n == 1 ? 0.7f : manyScale;
        for (int i = 0; i < all; ++i) {
            const targetNum& entry = entries[i];
            auto* icon = make(entry.key);
            icon->setScale(scale);
            // The amount needed stays on the icon itself; arrive subtracts the landings from it.
            icon->settargetNum(entry.num);
            targetBox->addChild(icon);
            addCountAndMark(icon, entry.num, scale, n == 1);
            // Entries past the last slot share its place, so the slot index stays in range and the
            // hidden icons stand behind the last one shown.
            const int at = std::min(i, kObjectiveSlots - 1);
            icon->setPosition(n == 1 && hasSlots ? single : slot(at, n, DW, DH) + engine::Vec2(0, 12));
            // Keeps the icon's design-screen goal beside it, for designIconGoal to time flights
            // by.
            designIcons.emplace_back(icon, designGoals[i]);
            icon->setVisible(i < kObjectiveSlots);
            icons.emplace_back(icon);
        }
        if (!icons.empty()) {
            // The count's 48 points and 30 more go below the icon. A 100 point icon at scale 0.7
            // and y 500 spans 465 to 535, and with the count and the padding 381 to 541.
            engine::Rect r = iconsRect(icons, kItemGlyphH + 30);
            // The icons are placed inside targetBox, while the tutorial's area is in layer points,
            // so the box's shifts are added.
            r.origin.x += sideShift;
            r.origin.y += topShift;
            setTargetRect(r);
        }
    };
    if (targetType == TARGET_SCORE) {
        // The box shows the score to reach; the progress "score:target" stands under it.
        const engine::Vec2 q(singleSlot.x, singleSlot.y + DH - k * 258);
        scoreGoalLabel =
            engine::LabelAtlas::create(counter(scoreTarget), "UI/Candyfont/play_moves_time.png", 52, 80, '0');
        scoreGoalLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        scoreGoalLabel->setPosition(q);
        // Six digits would be 312 wide and are scaled to 230 / 312 = 0.74; up to five digits the
        // limit of 0.8 holds.
        scoreGoalLabel->setScale(
            std::min(0.8f, 230.0f / (52.0f * static_cast<float>(counter(scoreTarget).size()))));
        targetBox->addChild(scoreGoalLabel);
        engine::Rect area = boundsOf(scoreGoalLabel);
        if (scoreTargetLabel) {
            scoreTargetLabel->setPosition(DW * 0.5f, pp.y);
            scoreTargetLabel->setTag(100);
            scoreTargetLabel->setVisible(true);
            scoreTargetLabel->setStringValue("0:" + counter(scoreTarget));
            const engine::Size ls = scoreTargetLabel->getContentSize();
            const float sc = scoreTargetLabel->getScale();
            // The rectangle is built around the label's position as its centre, then joined with
            // that of the large number, so the tutorial's area covers both.
            area = merge(area, engine::Rect(DW * 0.5f - ls.width * sc * 0.5f, pp.y - ls.height * sc * 0.5f,
                                            ls.width * sc, ls.height * sc));
        }
        setTargetRect(engine::Rect(area.origin.x - 8 + sideShift, area.origin.y - 6 + topShift,
                                   area.size.width + 16, area.size.height + 12));
    } else if (targetType == TARGET_PIECES) {
        // A lone piece takes the point used for the score number above, 12 points higher. A lone
        // cell is placed from the panel's position instead.
        placeIcons(
            model->pieceTargets, pieceIcons,
            [](const std::string& key) { return CanyGameObj::create(0, 0, key, false); }, 0.7f,
            engine::Vec2(singleSlot.x, singleSlot.y + DH - k * 258 + 12), design.pieceGoals);
    } else if (targetType == TARGET_CELLS) {
        placeIcons(
            model->cellTargets, cellIcons,
            [](const std::string& key) {
                return CandyGrid::create(-1, -1, CandyGridData::SharedGridData()->GetGridByKey(key));
            },
            0.6f, singleSlot + pp + engine::Vec2(0, 12), design.cellGoals);
    }
}

// ---- objective panel --------------------------------------------------------------------------

void CandyGameHud::showTarget(int targetType, int scoreTarget) {
    // Builds a panel with icons of its own, so InitTarget's icons and their counts are left
    // untouched. The panel slides in, waits and slides out, and then the game layer is told
    // through showTargetCallBack.
    const engine::Size win = visibleSize();
    const float W = win.width, H = win.height;
    engine::Sprite* panel = engine::Sprite::create("UI/Candygame/Candy_target_panel.png");
    panel->setScale(W / 720);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size ps = panel->getContentSize();
    panel->setPosition(W * 0.5f, H * 0.65f + ps.height * 0.5f);
    engine::Node* content = engine::Node::create();
    content->setAnchorPoint(engine::Vec2(0, 0));
    content->setPosition(0, 0);
    content->setContentSize(engine::Size(ps.width, ps.height * 0.55f));
    panel->addChild(content, 0, 100);
    const engine::Size cs = content->getContentSize();
    const CandyLevelData* model = CandyLevelData::getInstance();

    if (targetType == TARGET_SCORE) {
        engine::Sprite* label = engine::Sprite::create("UI/Candygame/Candy_score.png");
        const engine::Size ls = label->getContentSize();
        label->setPosition(cs.width * 0.5f - ls.width * 0.5f, cs.height * 0.6f);
        label->setScale(0.6f);
        content->addChild(label, 22);
        engine::LabelAtlas* value = numberLabel(scoreTarget);
        value->setAnchorPoint(engine::Vec2(0, 0.5f));
        // Hung by its left edge, so the number grows to the right, away from the word, however
        // many digits it has.
        value->setPosition(label->getPositionX() + ls.width * 0.5f + 10, label->getPositionY() + 5);
        // Starts with no width and opens after 0.7 seconds, when the panel has come to rest at
        // 0.6.
        value->setScaleX(0);
        content->addChild(value, 22);
        value->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.7f), engine::ScaleTo::create(0.2f, 1.5f)}));
    } else if (targetType == TARGET_PIECES || targetType == TARGET_CELLS) {
        const bool cells = targetType == TARGET_CELLS;
        const auto& entries = cells ? model->cellTargets : model->pieceTargets;
        const int n = std::min<int>(4, static_cast<int>(entries.size()));
        // Centres icons that stand 120 apart. With a width of 600 and three icons the first is at
        // 300 - 120 = 180, the others at 300 and 420.
        const int firstX = static_cast<int>(cs.width * 0.5f - (120.0f * n - 120) / 2);
        for (int i = 0; i < n; ++i) {
            engine::Node* icon;
            if (cells) {
                icon =
                    CandyGrid::create(-1, -1, CandyGridData::SharedGridData()->GetGridByKey(entries[i].key));
            } else {
                icon = CanyGameObj::create(0, 0, entries[i].key, false);
            }
            const engine::Size s = icon->getContentSize();
            engine::LabelAtlas* count = numberLabel(entries[i].num);
            // Hung by its right edge, so a longer number grows to the left across the icon instead
            // of out of it.
            count->setAnchorPoint(engine::Vec2(1, 0.5f));
            count->setPosition(cells ? s.width * 0.45f : s.width * 0.95f,
                               cells ? -s.height * 0.3f : -s.height * 0.2f);
            count->setScale(0.7f);
            icon->addChild(count, 22);
            icon->setPosition(firstX + 120.0f * i, cs.height - s.height * 0.5f - (cells ? 10 : 0));
            icon->setScale(0);
            content->addChild(icon);
            // The icons open one after another, at 0.6, 0.8, 1.0 and 1.2 seconds. The fourth is
            // full size at 1.4, before the panel starts to leave at 1.8.
            icon->runAction(engine::Sequence::create(
                {engine::DelayTime::create(0.6f + 0.2f * i), engine::ScaleTo::create(0.2f, 1.0f)}));
        }
    }
    panel->setVisible(false);
    layer->addChild(panel, 0, CandyGameLayer::kIntroPanelTag);
    // Timeline: 0.6 seconds down, 1.2 at rest, 0.1 for a nudge to the right and 0.3 out to the
    // left, so showTargetCallBack comes after 2.2 seconds. The music step is passed on the way,
    // when the panel arrives.
    panel->runAction(engine::Sequence::create(
        {engine::Show::create(), engine::MoveBy::create(0.6f, engine::Vec2(0, -300)),
         engine::CallFunc::create([this] { playTargetMusic(); }), engine::DelayTime::create(1.2f),
         engine::MoveBy::create(0.1f, engine::Vec2(30, 0)),
         engine::MoveBy::create(0.3f, engine::Vec2(-800, 0)),
         engine::CallFunc::create([this] { layer->showTargetCallBack(); })}));
}

void CandyGameHud::playTargetMusic() {
    if (soundsOn) CandySoundController::playEffect("showTarget");
}

// No action of the panel's own sequence removes it; this does, and as long as the panel is a child
// of the layer isShowingTarget answers true.
void CandyGameHud::closeTarget() {
    layer->removeChildByTag(CandyGameLayer::kIntroPanelTag, true);
    if (soundsOn) CandySoundController::playEffect("showTargetClose");
}

bool CandyGameHud::isShowingTarget() const {
    return layer->getChildByTag(CandyGameLayer::kIntroPanelTag) != nullptr;
}

// ---- counters, score and stars ----------------------------------------------------------------

void CandyGameHud::showTurn(int value) {
    if (turnLabel) turnLabel->setString(counter(value));
}

void CandyGameHud::pulseTurn(bool quick) {
    if (!turnLabel) return;
    // Quick pulses can follow each other closely; stopping the old one keeps two scalings from
    // pulling at the label at once. A pulse ends at 0.8, so from the first one on the counter
    // rests a little smaller than the 0.9 InitTOP gave it.
    if (quick) turnLabel->stopAllActions();
    const float t = quick ? 0.1f : 0.2f;
    turnLabel->runAction(
        engine::Sequence::create({engine::ScaleTo::create(t, 1.0f), engine::ScaleTo::create(t, 0.8f)}));
}

void CandyGameHud::scorePopup(int v, CanyGameObj* piece, bool bonus) {
    // Without a piece the popup is white and starts at the layer's origin.
    if (piece)
        scorePopupAt(v, layerPointOf(piece), piece->getScoreColor(), bonus);
    else
        scorePopupAt(v, engine::Vec2(), 0xFFFFFFu, bonus);
}

void CandyGameHud::scorePopupAt(int v, const engine::Vec2& point, unsigned c, bool bonus) {
    engine::LabelAtlas* pop = numberLabel(v);
    pop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pop->setPosition(point);
    pop->setScale(bonus ? 0.7f : 0.5f);
    // The colour is packed with red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
    pop->setColor(engine::Color3B(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    layer->addChild(pop, 22, kPopupTag);
    // The popup rises for 0.4 seconds, fades for 0.3 and removes itself, so nothing needs to keep
    // track of it.
    pop->runAction(engine::Sequence::create({engine::MoveBy::create(0.4f, engine::Vec2(0, 50)),
                                             engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
}

void CandyGameHud::showScore(int score, bool scoreObjective, int scoreTarget) {
    if (scoreLabel) {
        scoreLabel->setStringValue(counter(score));
        // The scale depends on the number of digits, so it is set anew with each text: from 999 to
        // 1000 it goes from 0.875 to 0.66.
        fitNumber(scoreLabel, counter(score).size(), kScoreWidth, kScoreScale);
    }
    if (scoreObjective && scoreTargetLabel) {
        char text[32];
        // Two integers of up to 11 characters, the colon and the terminator need 24 bytes, so 32
        // cannot overflow.
        std::snprintf(text, sizeof text, "%d:%d", score, scoreTarget);
        scoreTargetLabel->setStringValue(text);
    }
}

void CandyGameHud::showMeter(float percentage) {
    // Kept even when the meter was not made, so the value is there without the layout too.
    meterPercentage = percentage;
    if (starMeter) starMeter->setPercentage(percentage);
}

// Shows the mark at once, without the animation and sound of lightStar. Stars are numbered 1 to 3,
// and the number is used as an index unchecked.
void CandyGameHud::showStarMark(int star) {
    if (litStars[star - 1]) litStars[star - 1]->setVisible(true);
}

void CandyGameHud::lightStar(int star, float m, bool bonus) {
    engine::Sprite* mark = litStars[star - 1];
    // With no mark to animate the sound still comes, but at once instead of after the animation.
    if (!mark) {
        if (soundsOn) CandySoundController::playEffect("starLighten");
        return;
    }
    mark->setVisible(true);
    // A larger m shortens the wait. Star 3 waits 0.5 seconds at m = 49, 0.2 at 79 and nothing from
    // 99 on; stars 1 and 2 wait 0.5 at 16, 0.26 at 40 and nothing from 66 on, where the check
    // below stops it at 0.
    float wait = star == 3 ? 0.5f - (m - 49) * 0.01f : 0.5f - (m - 16) * 0.01f;
    if (wait < 0) wait = 0;
    mark->runAction(
        engine::Sequence::create({engine::DelayTime::create(wait), engine::ScaleTo::create(0.2f, 0.8f),
                                  engine::ScaleTo::create(bonus ? 0.2f : 0.1f, 0.6f),
                                  engine::ScaleTo::create(0.1f, 1.0f), engine::CallFunc::create([this] {
                                      if (soundsOn) CandySoundController::playEffect("starLighten");
                                  })}));
}

// ---- collection flights -----------------------------------------------------------------------

engine::Vec2 CandyGameHud::layerPointOf(engine::Node* node) const {
    if (!node) return engine::Vec2();
    engine::Node* parent = node->getParent();
    if (!parent) return node->getPosition();
    // The way through world space allows for a parent that is shifted or scaled differently from
    // the layer, as the board may be.
    return layer->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

engine::Vec2 CandyGameHud::designPointOf(engine::Node* node) const {
    CandyMapLayer* board = layer->getMapLayer();
    // The result serves for timing, not for drawing. When the design screen itself is shown, or
    // there is no board to convert with, the drawn point is used.
    if (CandyDesignScreen::isVisible() || !node || !board) return layerPointOf(node);
    engine::Node* parent = node->getParent();
    const engine::Vec2 p = !parent || parent == board
                               ? node->getPosition()
                               : board->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
    return board->toDesign(p);
}

engine::Vec2 CandyGameHud::iconGoal(engine::Node* icon) const {
    // Turns a place in targetBox into a layer point, which works because the box's anchor is its
    // corner: (100, 200) in an unscaled box at (40, 280) is (140, 480).
    return icon->getPosition() * targetBox->getScale() + targetBox->getPosition();
}

engine::Vec2 CandyGameHud::designIconGoal(engine::Node* icon) const {
    // The icons' box keeps to the top of the screen; on the design screen it stands at the corner.
    if (CandyDesignScreen::isVisible()) return iconGoal(icon);
    // Looks up the goal InitTarget stored with the icon; an icon that is not in the list falls
    // back to its drawn place.
    for (const auto& entry : designIcons)
        if (entry.first == icon) return entry.second * targetBox->getScale();
    return iconGoal(icon);
}

// The wait depends on the side the piece comes from. With a remove count of 5, piece 1 gets (5 -
// 1) * 0.2 = 0.8 seconds when it lies left of its goal and its remove type is not 0, and 1 * 0.2 =
// 0.2 otherwise.
void CandyGameHud::flyPiece(CanyGameObj* piece, CanyGameObj* icon) {
    const engine::Vec2 s = layerPointOf(piece), ds = designPointOf(piece);
    const engine::Vec2 g = iconGoal(icon), dg = designIconGoal(icon);
    // A piece leaves after the pieces before it in its chain, counted from the side it flies from.
    const float wait = ds.x < dg.x && piece->getRemoveNumType() != 0
                           ? (piece->getRemoveCount() - piece->getRemoveNum()) * 0.2f
                           : piece->getRemoveNum() * 0.2f;
    // The reference held by the callback keeps the icon alive until the copy lands, even if it
    // leaves the screen before that.
    engine::RefPtr<CanyGameObj> target(icon);
    flyCopy(CanyGameObj::create(0, 0, icon->getKey(), false), s, g, ds, dg, wait,
            [this, target](engine::Node* n) { moveCallback(n, target.get()); });
}

// Like flyPiece, but without a wait for a place in a chain, and the copy is made from the icon's
// kind.
void CandyGameHud::flyCell(CandyGrid* cell, CandyGrid* icon) {
    const engine::Vec2 s = layerPointOf(cell), ds = designPointOf(cell);
    const engine::Vec2 g = iconGoal(icon), dg = designIconGoal(icon);
    engine::RefPtr<CandyGrid> target(icon);
    flyCopy(CandyGrid::create(-1, -1, icon->getKind()), s, g, ds, dg, 0,
            [this, target](engine::Node* n) { gridMoveCallback(n, target.get()); });
}

void CandyGameHud::flyCopy(engine::Node* copy, const engine::Vec2& s, const engine::Vec2& g,
                           const engine::Vec2& ds, const engine::Vec2& dg, float wait,
                           std::function<void(engine::Node*)> landed) {
    copy->setPosition(s);
    layer->addChild(copy);
    engine::BezierConfig bez;
    // With the first control point on the start, the copy sets off straight towards the second,
    // 400 below the start. That one lies three quarters of the way across to the right, or one
    // quarter to the left: between x 100 and 500 it is at 400 in both directions.
    bez.controlPoint_1 = s;
    bez.controlPoint_2 = s.x < g.x ? engine::Vec2(s.x + (g.x - s.x) * 0.75f, s.y - 400)
                                   : engine::Vec2(s.x + (g.x - s.x) * 0.25f, s.y - 400);
    bez.endPosition = g;
    // The time is measured as a straight line from 400 below the start to the goal, at a speed
    // that covers the design height in 1.2 seconds. The wait is added to the duration, so a piece
    // late in its chain does not start later but flies more slowly.
    const float dx = ds.x - dg.x, dy = ds.y - 400 - dg.y;
    float t = std::sqrt(dx * dx + dy * dy) / (CandyDesignScreen::kHeight / 1.2f) + wait;
    // A negative wait can outweigh the distance, and a duration must not be below 0.
    if (t < 0) t = 0;
    // The sequence does not remove the copy; the landed callback has to do that.
    engine::Action* fly = engine::Sequence::create(
        {engine::EaseSineOut::create(engine::BezierTo::create(t, bez)), engine::CallFuncN::create(landed)});
    fly->setTag(kFlightTag);
    copy->runAction(fly);
}

// Follows flyCopy's curve, but the caller sets the time and the landing just removes the copy
// without touching a count; showLanded is there to show that. Without an icon the goal is the
// start, so the copy dips and comes back.
void CandyGameHud::flyCopyTo(engine::Node* copy, const engine::Vec2& s, engine::Node* icon, float seconds) {
    const engine::Vec2 g = icon ? iconGoal(icon) : s;
    copy->setPosition(s);
    layer->addChild(copy);
    engine::BezierConfig bez;
    bez.controlPoint_1 = s;
    bez.controlPoint_2 = s.x < g.x ? engine::Vec2(s.x + (g.x - s.x) * 0.75f, s.y - 400)
                                   : engine::Vec2(s.x + (g.x - s.x) * 0.25f, s.y - 400);
    bez.endPosition = g;
    engine::Action* fly =
        engine::Sequence::create({engine::EaseSineOut::create(engine::BezierTo::create(seconds, bez)),
                                  engine::CallFuncN::create([](engine::Node* n) {
                                      // A piece goes through its own RemoveGameObj, as in
                                      // moveCallback, other nodes are simply taken from their
                                      // parent.
                                      if (auto* flying = dynamic_cast<CanyGameObj*>(n))
                                          flying->RemoveGameObj();
                                      else
                                          n->removeFromParent();
                                  })});
    fly->setTag(kFlightTag);
    copy->runAction(fly);
}

// A landing: the icon pulses, and its count goes down until the finished mark replaces it.
template <class Icon>
void CandyGameHud::arrive(Icon* icon, float high, float low) {
    // Landings can come faster than a pulse lasts, so the old one is stopped before the new one
    // starts. The icon comes to rest at `low`, not at the scale InitTarget gave it.
    icon->stopAllActions();
    engine::Action* pulse =
        engine::Sequence::create({engine::ScaleTo::create(0.1f, high), engine::ScaleTo::create(0.1f, low)});
    pulse->setTag(kPulseTag);
    icon->runAction(pulse);
    auto* label = dynamic_cast<engine::LabelAtlas*>(icon->getChildByTag(kCountLabelTag));
    if (!label) return;
    const int arrived = icon->gettargetNowNum() + 1;
    // The new number is stored before the layer is told, so objectiveLanded finds this landing
    // already counted on the icon.
    icon->settargetNowNum(arrived);
    layer->objectiveLanded(icon);
    // With 3 needed, the first two landings show 2 and 1, and the third swaps the count for the
    // tick with the "complete" sound. A fourth leaves -1, which changes neither picture nor sound,
    // though the icon still pulses and the layer is still told.
    const int remaining = icon->gettargetNum() - arrived;
    if (remaining > 0) {
        label->setString(counter(remaining));
        if (soundsOn) CandySoundController::playEffect("collect");
    } else if (remaining == 0) {
        if (engine::Node* done = icon->getChildByTag(kFinishedTag)) done->setVisible(true);
        label->setVisible(false);
        if (soundsOn) CandySoundController::playEffect("complete");
    }
}

// Shows a number of landings the caller has counted: nothing is stored on the icon, the layer is
// not told and no sound plays. The pulse has the same sizes as those moveCallback and
// gridMoveCallback pass to arrive.
void CandyGameHud::showLanded(engine::Node* icon, int landed, int need, bool cell) {
    if (!icon) return;
    icon->stopAllActions();
    engine::Action* pulse = engine::Sequence::create({engine::ScaleTo::create(0.1f, cell ? 0.85f : 1.0f),
                                                      engine::ScaleTo::create(0.1f, cell ? 0.65f : 0.8f)});
    pulse->setTag(kPulseTag);
    icon->runAction(pulse);
    auto* label = dynamic_cast<engine::LabelAtlas*>(icon->getChildByTag(kCountLabelTag));
    if (!label) return;
    const int remaining = need - landed;
    if (remaining > 0) {
        label->setString(counter(remaining));
    } else if (remaining == 0) {
        if (engine::Node* done = icon->getChildByTag(kFinishedTag)) done->setVisible(true);
        label->setVisible(false);
    }
}

// Ends a piece's flight. The copy is removed even when there is no icon to count it on.
void CandyGameHud::moveCallback(engine::Node* node, CanyGameObj* icon) {
    if (icon) arrive(icon, 1.0f, 0.8f);
    if (auto* flying = dynamic_cast<CanyGameObj*>(node)) {
        flying->RemoveGameObj();
    } else if (node) {
        node->removeFromParent();
    }
}

void CandyGameHud::gridMoveCallback(engine::Node* node, CandyGrid* icon) {
    if (icon) arrive(icon, 0.85f, 0.65f);
    if (node) node->removeFromParent();
}

// ---- bonus meteors, time bubble, notices ------------------------------------------------------

engine::Vec2 CandyGameHud::bonusOrigin() const {
    const engine::Size win = visibleSize();
    // Meteors start above the counter, 30 points below the panel's upper edge, or 100 below the
    // top of the screen when there is no panel.
    const float x = turnLabel ? turnLabel->getPositionX() : win.width / 2;
    float y = win.height - 100;
    if (topPanel)
        y = topPanel->getPositionY() + topPanel->getContentSize().height * topPanel->getScaleY() - 30 +
            topShift;
    return engine::Vec2(x, y);
}

// Nodes that were not made are left out, so the result holds no null pointers. Popups, flying
// copies and bubbles are not part of it.
std::vector<engine::Node*> CandyGameHud::drawnNodes() const {
    std::vector<engine::Node*> out;
    for (engine::Node* n :
         {static_cast<engine::Node*>(topBar), targetBox, static_cast<engine::Node*>(turnLabel),
          static_cast<engine::Node*>(starMeter), static_cast<engine::Node*>(scoreGoalLabel)})
        if (n) out.push_back(n);
    for (int i = 0; i < 3; ++i) {
        if (dimStars[i]) out.push_back(dimStars[i]);
        if (litStars[i]) out.push_back(litStars[i]);
    }
    return out;
}

engine::Vec2 CandyGameHud::designBonusOrigin() const {
    if (CandyDesignScreen::isVisible()) return bonusOrigin();
    return CandyHudPlaces::onDesignScreen(designLayout, 0, 0, 0).bonusOrigin;
}

void CandyGameHud::bonusFlight(const engine::Vec2& origin, const engine::Vec2& goal, float delay,
                               float travel, std::function<void()> countdown,
                               std::function<void(engine::Node*)> landed) {
    engine::Node* flight = CandyMeteorFlight::holder(layer, origin, 3000, "fx_liuxing_01", 0);
    // The last callback needs the holder after its flight, so it owns a reference to it.
    // `countdown` runs just before `landed`, and removing the holder is left to `landed`, since
    // the sequence does not do it.
    engine::RefPtr<engine::Node> holder(flight);
    flight->runAction(
        engine::Sequence::create({engine::DelayTime::create(delay),
                                  engine::BezierTo::create(travel, CandyMeteorFlight::curve(origin, goal)),
                                  engine::CallFunc::create(countdown),
                                  engine::CallFunc::create([holder, landed] { landed(holder.get()); })}));
}

namespace {
// The time bubble with its sparkle, at `point` on the HUD layer.
engine::Sprite* makeBubble(engine::Node* layer, const engine::Vec2& point) {
    engine::Sprite* bubble = engine::Sprite::create("jiashiPP/jiashipaopao.png");
    bubble->setPosition(point);
    layer->addChild(bubble, 3000);
    // As a child of the bubble the sparkle travels and disappears with it; if the particle file
    // gives nothing, the bubble flies without it.
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create("jiashiPP/jiashipaopao.plist");
    if (sparkle) {
        const engine::Size bs = bubble->getContentSize();
        sparkle->setPosition(bs.width / 2, bs.height / 2);
        sparkle->setAutoRemoveOnFinish(true);
        bubble->addChild(sparkle);
    }
    return bubble;
}
}  // namespace

void CandyGameHud::addTimeAnim(const engine::Vec2& point) {
    engine::Sprite* bubble = makeBubble(layer, point);
    const engine::Vec2 goal = turnLabel ? turnLabel->getPosition() : point;
    // Seconds are added when the bubble lands: its flight is timed on the design screen.
    engine::Vec2 from = point, to = goal;
    if (CandyMapLayer* board = layer->getMapLayer(); board && !CandyDesignScreen::isVisible()) {
        from = board->toDesign(point);
        // Without a counter the goal equals the start on both screens, and the flight takes no
        // time.
        to = turnLabel ? designTurnPoint : from;
    }
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The bubble covers 60 points in 0.1 seconds, and 0.8 seconds is the most it takes: 300 points
    // need 0.5, and from 480 on the time stays the same.
    const float t = std::min(std::sqrt(dx * dx + dy * dy) / 60 * 0.1f, 0.8f);
    bubble->runAction(engine::Sequence::create({engine::MoveTo::create(t, goal),
                                                engine::CallFunc::create([this] { layer->addTime(); }),
                                                engine::RemoveSelf::create()}));
}

// Just the picture of addTimeAnim, with the caller's time: the callback at the end is empty, so no
// seconds are added to the game.
void CandyGameHud::timeBubble(const engine::Vec2& point, float seconds) {
    engine::Sprite* bubble = makeBubble(layer, point);
    const engine::Vec2 goal = turnLabel ? turnLabel->getPosition() : point;
    bubble->runAction(
        engine::Sequence::create({engine::MoveTo::create(seconds, goal), engine::CallFunc::create([] {}),
                                  engine::RemoveSelf::create()}));
}

void CandyGameHud::targetComplete() {
    if (soundsOn) CandySoundController::playEffect("targetComplete");
    // The armature's data has to be registered before create can find "complete" by name.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "Effects/fx_complete/fx_complete.ExportJson");
    if (engine::Armature* fx = engine::Armature::create("complete")) {
        const engine::Size win = visibleSize();
        fx->setPosition(win.width / 2, win.height / 2);
        fx->getAnimation()->play("Complete_light");
        layer->addChild(fx, 100002);
    }
}

void CandyGameHud::showNoMoves() {
    // A band already on the layer is kept, so repeated calls do not stack a second one.
    if (layer->getChildByTag(CandyGameLayer::kNoMoveTag)) return;
    const engine::Size v = visibleSize();
    // A dark band across the board keeps the words readable over any pieces.
    engine::LayerColor* band = engine::LayerColor::create(engine::Color4B(40, 20, 60, 200), v.width, 140);
    // Half of the band's height of 140 below the middle centres it on the screen; the text's y of
    // 70 is the middle of the band.
    band->setPosition(0, v.height / 2 - 70);
    layer->addChild(band, 30, CandyGameLayer::kNoMoveTag);
    engine::LabelTTF* reason =
        engine::LabelTTF::create("No more moves!", "fonts/VAG Rounded LT Pro Thin.ttf", 64);
    reason->setColor(engine::Color3B(255, 236, 140));
    reason->setPosition(v.width / 2, 70);
    band->addChild(reason);
}

// The words are a child of the band and go with it.
void CandyGameHud::hideNoMoves() {
    layer->removeChildByTag(CandyGameLayer::kNoMoveTag);
}
