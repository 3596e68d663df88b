#pragma once
// ImageView: one picture. Its size follows the picture unless a size was given.
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& path);
    ~ImageView() override;
    void loadTexture(const std::string& path);
    const std::string& getTexturePath() const { return path_; }
    Texture* getTexture() const { return texture_; }
    // Keeps the given size when the picture changes (the picture is stretched).
    void setFixedSize(const Size& s);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    ImageView();
    RefPtr<Texture> texture_;
    std::string path_;
    bool fixedSize_ = false;
};

}  // namespace ui
}  // namespace engine
