#pragma once
// The screen of a tap step: a dark veil with clear holes over the areas being explained, bobbing
// arrows under them and a text panel whose pages the player taps through. It takes every touch
// while it is on screen; the tap on its last page removes it and lets the tutorial go on.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

namespace engine {
class LabelTTF;
class RenderTexture;
}  // namespace engine

class CandyOverlayLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -1000;

    static CandyOverlayLayer* create();

    // Builds the overlay from a tap step (its "tapLayer" object).
    void InitTutorialData(const rapidjson::Value& step);
    void setHightLightRect(const std::vector<engine::Rect>& rects);
    void showArrow(const engine::Rect& rect);
    void updateText();

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch) override;

    const std::vector<std::string>& getPages() const { return pages; }
    int getPageCount() const { return pageCount; }
    int getPagesLeft() const { return pagesLeft; }
    bool isLastPage() const { return lastPage; }
    engine::LabelTTF* getTextLabel() const { return textLabel; }
    engine::RenderTexture* getVeil() const { return veil; }
    // The rectangles the veil was last cut open over.
    const std::vector<engine::Rect>& getHighlightRects() const { return highlights; }
    int getArrowCount() const { return arrows; }

private:
    CandyOverlayLayer() = default;
    std::vector<std::string> pages;
    int pageCount = 0;
    int pagesLeft = 0;
    bool lastPage = true;
    engine::LabelTTF* textLabel = nullptr;
    engine::RenderTexture* veil = nullptr;
    std::vector<engine::Rect> highlights;
    int arrows = 0;
};
