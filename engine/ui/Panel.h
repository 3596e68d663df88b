#pragma once
// Panel: a container widget with an optional background picture or colour, optionally clipping
// its children to its rectangle.
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Panel : public Widget {
public:
    static Panel* create();
    ~Panel() override;
    void setBackGroundImage(const std::string& path);
    // Solid colour drawn under the children; opacity 0 draws nothing.
    void setBackGroundColor(const Color3B& c, uint8_t opacity = 255);
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, const DrawState& parent) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    Panel();
    RefPtr<Texture> background_;
    bool hasColor_ = false;
    Color3B bgColor_;
    uint8_t bgOpacity_ = 255;
    bool clipping_ = false;
};

}  // namespace ui
}  // namespace engine
