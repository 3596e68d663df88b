#pragma once
// Text labels: LabelTTF draws text with a TrueType font, LabelAtlas draws characters from a strip
// of equally wide glyph pictures.
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class LabelTTF : public Node {
public:
    // fontName: an asset path to a .ttf file or a font name; unknown fonts fall back to the
    // default font. dimensions (0, 0) sizes the label to its text; otherwise the text wraps at
    // the given width and is aligned in the box.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::Center,
                            TextVAlignment v = TextVAlignment::Top);
    ~LabelTTF() override;
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void setFontSize(float s);
    float getFontSize() const { return fontSize_; }
    void setFontName(const std::string& f);
    const std::string& getFontName() const { return fontName_; }
    void setDimensions(const Size& d);
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    // With a box set (both dimensions), text that does not fit it even wrapped is drawn at a
    // smaller font size, down to `minimumSize`, instead of running out of the box.
    void setShrinkToFit(bool on, float minimumSize = 12);
    // The size the text is drawn at (the font size unless shrunk to fit).
    float getDrawnFontSize() const { return drawnSize_; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    LabelTTF();
    // Measures and lays out the text; the picture waits for paint(), called at the first draw.
    void rebuild();
    void paint();
    std::string text_, fontName_;
    float fontSize_ = 24;
    float drawnSize_ = 24;
    bool shrink_ = false;
    float minimumSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Center;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    RefPtr<Texture> texture_;         // rendered text
    std::vector<std::string> lines_;  // laid out by rebuild(), painted by paint()
    Size pictureSize_;
    bool picturePending_ = false;
};

class LabelAtlas : public Node {
public:
    // Glyph i of the picture (left to right) draws the character startChar + i.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, char startChar);
    ~LabelAtlas() override;
    void setString(const std::string& s);
    const std::string& getString() const { return text_; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    LabelAtlas();
    std::string text_;
    RefPtr<Texture> texture_;
    int itemWidth_ = 0, itemHeight_ = 0;
    char startChar_ = '0';
};

}  // namespace engine
