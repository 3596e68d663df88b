/*
 * Shows one tutorial step as a dark veil with holes over the areas to look at, arrows pointing at
 * them, and a text panel that is paged by tapping. InitTutorialData reads the step's JSON, builds
 * the panel, asks the tutorial manager for the rectangles and hands them to setHightLightRect,
 * which cuts the holes. Each tap then goes through ccTouchBegan: it turns a page, or on the last
 * page removes the layer and lets the manager continue. When a driver is set, it receives the taps
 * instead.
 */
#include "tutorial/CandyOverlayLayer.h"

#include <algorithm>
#include <sstream>

#include "engine/action/Actions.h"
#include "engine/base/JsonRead.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/UINameUtil.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {
// Returns null for a missing member and also for a value that is not an object, so malformed data
// ends in a fallback and not in a failed lookup.
const rapidjson::Value* member(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

// Sizes and positions stay finite and within reach of an int whatever the file says.
float number(const rapidjson::Value* v, const char* name, float fallback = 0) {
    const rapidjson::Value* m = v ? member(*v, name) : nullptr;
    if (!m || !m->IsNumber()) return fallback;
    return engine::json::toFloat(m->GetDouble(), -engine::json::kMaxCoordinate, engine::json::kMaxCoordinate,
                                 fallback);
}

// A missing colour or channel counts as 255, so a step without "textColor" gets white text. The
// cast relies on the 0 to 255 range passed to intOf.
uint8_t channel(const rapidjson::Value* c, const char* name) {
    const rapidjson::Value* m = c ? member(*c, name) : nullptr;
    return static_cast<uint8_t>(m ? engine::json::intOf(*m, 0, 255, 255) : 255);
}
}  // namespace

CandyOverlayLayer* CandyOverlayLayer::create() {
    CandyOverlayLayer* layer = new CandyOverlayLayer();
    layer->autorelease();
    layer->setTouchEnabled(true);
    return layer;
}

void CandyOverlayLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    touchRegistered_ = true;
}

void CandyOverlayLayer::InitTutorialData(const rapidjson::Value& step) {
    // Stands in for a missing or malformed "tapLayer". T is a reference to it, so it has to
    // outlive the statement; every lookup below then finds nothing and takes its default.
    static const rapidjson::Value empty(rapidjson::kObjectType);
    const rapidjson::Value* found = member(step, "tapLayer");
    const rapidjson::Value& T = found && found->IsObject() ? *found : empty;
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;

    UINameUtil::sharedUINameUtil()->initData();
    pages.clear();
    if (const rapidjson::Value* texts = member(T, "tutorialText"); texts && texts->IsArray())
        for (const auto& key : texts->GetArray())
            pages.push_back(UINameUtil::sharedUINameUtil()->getUIName(key.IsString() ? key.GetString() : ""));
    // pagesLeft includes the page on screen, so 3 pages start at 3 and the last one shows at 1.
    // With no page or a single one, the first tap already closes the layer.
    pageCount = pagesLeft = static_cast<int>(pages.size());
    lastPage = pageCount <= 1;

    const rapidjson::Value* size = member(T, "panelSize");
    const rapidjson::Value* pos = member(T, "panelPos");
    engine::Scale9Sprite* panel = engine::Scale9Sprite::create("UI/CandyTutorial/picture_panel.png");
    // Sizes and positions in the file are for a 720 by 1280 screen. On a visible area 960 wide, a
    // panel width of 600 becomes 600 * 960 / 720 = 800. The two axes scale separately.
    panel->setPreferredSize(Size(number(size, "width") * W / 720, number(size, "height") * H / 1280));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(number(pos, "posX") * W / 720, number(pos, "posY") * H / 1280);
    addChild(panel, 200);

    // The text stays inside the panel's border with a margin, wraps and shrinks to fit.
    const Size ps = panel->getContentSize();
    // A 600 by 200 panel leaves 540 by 160 for the text, a margin of 30 at the sides and 20 above
    // and below. The minimum of 1 keeps a tiny or missing panel size from giving a zero or
    // negative text box.
    textLabel =
        engine::LabelTTF::create(pages.empty() ? std::string() : pages[0], CandyTutorialManager::kFont,
                                 std::clamp(number(&T, "fontSize", 24), 1.0f, 256.0f),
                                 Size(std::max(1.0f, ps.width - 60), std::max(1.0f, ps.height - 40)),
                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    textLabel->setShrinkToFit(true);
    textLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The label is a child of the panel, so this is the middle in the panel's own coordinates.
    textLabel->setPosition(ps.width * 0.5f, ps.height * 0.5f);
    const rapidjson::Value* c = member(T, "textColor");
    textLabel->setColor(engine::Color3B(channel(c, "R"), channel(c, "G"), channel(c, "B")));
    panel->addChild(textLabel);

    // The veil is a screen-sized picture painted by the rasteriser: only worth it when drawn.
    if (!engine::Director::framesNeverDrawn())
        veil = engine::RenderTexture::create(static_cast<int>(W), static_cast<int>(H));
    // The veil stays null when frames are never drawn, and the code after this allows for that. At
    // z 100 it lies below the panel and the arrows, which are at 200.
    if (veil) {
        veil->setPosition(W * 0.5f, H * 0.5f);
        addChild(veil, 100);
    }

    CandyTutorialManager* manager = CandyTutorialManager::getInstance();
    Rect current;
    std::vector<Rect> rects;
    const rapidjson::Value* areas = member(T, "tutorialAreaType");
    // The list is split at commas and nothing is trimmed: "Move,Grid" names two areas, but in
    // "Move, Grid" the second name keeps its space and matches none of the cases.
    std::stringstream list(areas && areas->IsString() ? areas->GetString() : "");
    std::string name;
    while (std::getline(list, name, ',')) {
        if (name == "Move") {
            current = manager->getMoveAreaRect();
            showArrow(current);
        } else if (name == "Time") {
            current = manager->getTimeAreaRect();
            rects.push_back(current);
            showArrow(current);
        } else if (name == "Target") {
            current = manager->getTargetAreaRect();
            showArrow(current);
        } else if (name == "Bomb" || name == "Clock") {
            current = name == "Bomb" ? manager->getTutorialBombPos() : manager->getTutorialClockPos();
            // A rectangle without width means there is nothing to point at, so no arrow is added;
            // setHightLightRect skips such a rectangle too.
            if (current.getMaxX() != current.getMinX()) showArrow(current);
        } else if (name == "Grid") {
            const rapidjson::Value* coord = member(T, "GridCoord");
            // Both coordinates must be integers before they are read, since GetInt on another type
            // is not allowed.
            if (coord && coord->IsArray() && coord->Size() >= 2 && (*coord)[0].IsInt() &&
                (*coord)[1].IsInt()) {
                current = manager->getTutorialGridPos((*coord)[0].GetInt(), (*coord)[1].GetInt());
                showArrow(current);
            }
        }
        rects.push_back(current);
    }
    setHightLightRect(rects);
}

// Clearing first repaints the whole veil black at 0.8 opacity, so holes from an earlier call
// vanish. The rectangles are remembered even when there is no veil.
void CandyOverlayLayer::setHightLightRect(const std::vector<Rect>& rects) {
    highlights = rects;
    if (!veil) return;
    veil->clear(0, 0, 0, 0.8f);
    // Adds nothing from the cover and multiplies what is there by 1 minus the cover's alpha. Where
    // the cover is opaque the veil drops to 0, and at half alpha 0.8 becomes 0.4, which gives soft
    // edges.
    const engine::BlendFunc erase{engine::BlendFactor::Zero, engine::BlendFactor::OneMinusSrcAlpha};
    for (const Rect& r : rects) {
        engine::Sprite* cover = engine::Sprite::create("UI/CandyTutorial/cover.png");
        const Size cs = cover->getContentSize();
        // An empty picture would mean dividing by zero below, and an empty area has nothing to
        // uncover.
        if (cs.width <= 0 || cs.height <= 0 || r.size.width <= 0 || r.size.height <= 0) continue;
        cover->setAnchorPoint(Vec2(0, 0));
        cover->setPosition(r.origin);
        // The cover is stretched to the area from its lower left corner: a picture 100 wide over
        // an area 250 wide gets a scale of 2.5.
        cover->setScaleX(r.size.width / cs.width);
        cover->setScaleY(r.size.height / cs.height);
        cover->setBlendFunc(erase);
        veil->render(cover, erase);
    }
}

void CandyOverlayLayer::showArrow(const Rect& rect) {
    engine::Sprite* arrow = engine::Sprite::create("UI/CandyTutorial/arrow.png");
    arrow->setRotation(-90);
    arrow->setAnchorPoint(Vec2(0.5f, 1));
    // Centred under the area, 30 below its lower edge: an area at (100, 500) sized 200 by 80 puts
    // the arrow at (200, 470). The two moves below cancel out, so it bobs without drifting.
    arrow->setPosition(rect.origin.x + rect.size.width * 0.5f, rect.origin.y - 30);
    addChild(arrow, 200);
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, Vec2(0, 10)), engine::MoveBy::create(0.5f, Vec2(0, -10))})));
    ++arrows;
}

// Called only while another page follows. With 3 pages the first call leaves 2 and shows index 1;
// the second leaves 1, shows index 2 and marks the last page, so the next tap closes the layer.
void CandyOverlayLayer::updateText() {
    pagesLeft -= 1;
    if (pagesLeft == 1) lastPage = true;
    const int page = pageCount - pagesLeft;
    if (textLabel && page >= 0 && page < static_cast<int>(pages.size())) textLabel->setString(pages[page]);
}

bool CandyOverlayLayer::ccTouchBegan(engine::Touch*) {
    // A model plays the tap: the page turns or closes when it says so.
    if (CandyTutorialDriver* driver = CandyTutorialManager::getInstance()->getDriver()) {
        // The driver takes over the whole tap, so neither the page nor the layer changes here. The
        // touch is still claimed, as on every path through this method.
        driver->tapPage();
        return true;
    }
    if (!lastPage) {
        updateText();
        return true;
    }
    CandyTutorialManager* manager = CandyTutorialManager::getInstance();
    manager->setOverlayShowing(false);
    // Removal from the parent may drop the last reference, and the touch registration still has to
    // be undone afterwards. This reference keeps the layer alive until the method returns.
    engine::RefPtr<CandyOverlayLayer> keep(this);
    removeFromParentAndCleanup(true);
    unregisterWithTouchDispatcher();
    // Comes last, so the manager continues with the showing flag cleared and this layer already
    // off the scene and out of the touch dispatcher.
    manager->doTutorial();
    return true;
}
