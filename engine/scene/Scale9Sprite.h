#pragma once
// A picture stretched in nine pieces: corners keep their size, edges and centre stretch.
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

class Scale9Sprite : public Node {
public:
    // capInsets: the stretchable centre rectangle in picture pixels; a zero rectangle means the
    // middle third of each side.
    static Scale9Sprite* create(const std::string& path, const Rect& capInsets = Rect());
    ~Scale9Sprite() override;
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    void setCapInsets(const Rect& r) { insets_ = r; }
    Texture* getTexture() const { return texture_; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    Scale9Sprite();
    RefPtr<Texture> texture_;
    Rect insets_;
};

}  // namespace engine
