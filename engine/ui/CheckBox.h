#pragma once
// CheckBox: a background with a cross drawn over it while selected. A touch that begins and ends
// on it toggles the selection before its touch listener hears Ended.
#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class CheckBox : public Widget {
public:
    using SelectListener = std::function<void(CheckBox* sender, bool selected)>;
    static CheckBox* create();
    ~CheckBox() override;

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled);
    // Setting the state from code reports nothing.
    void setSelectedState(bool selected) { selected_ = selected; }
    bool getSelectedState() const { return selected_; }
    bool isSelected() const { return selected_; }
    // Hears the toggles made by touches.
    void addEventListener(SelectListener l) { selectListener_ = std::move(l); }

    void onTouchEnded(const Vec2& worldPoint) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    CheckBox();
    RefPtr<Texture> bg_, bgSelected_, cross_, bgDisabled_, crossDisabled_;
    bool selected_ = false;
    SelectListener selectListener_;
};

}  // namespace ui
}  // namespace engine
