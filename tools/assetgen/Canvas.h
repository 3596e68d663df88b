#pragma once
// A small anti-aliased rasteriser for the generated art. Shapes are signed distance functions
// (negative inside, in pixels), so edges, outlines, glows and rounded corners all come from the
// same distance value. Pixels are premultiplied RGBA floats; y grows downwards as in the PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Vec {
    float x = 0, y = 0;
    Vec() = default;
    Vec(float ax, float ay) : x(ax), y(ay) {}
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(float s) const { return {x * s, y * s}; }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
    Color() = default;
    Color(float ar, float ag, float ab, float aa = 1) : r(ar), g(ag), b(ab), a(aa) {}
    static Color hex(uint32_t rgb, float a = 1);
    Color lighter(float t) const;  // towards white
    Color darker(float t) const;   // towards black
    Color withAlpha(float na) const { return {r, g, b, na}; }
};
Color mix(const Color& a, const Color& b, float t);

// Distance field and paint used by the drawing calls.
using Sdf = std::function<float(Vec)>;
using Paint = std::function<Color(Vec)>;

Paint solid(Color c);
// Linear gradient from c0 at point p0 to c1 at point p1.
Paint linear(Vec p0, Color c0, Vec p1, Color c1);
// Radial gradient from c0 at the centre to c1 at radius r.
Paint radial(Vec centre, float r, Color c0, Color c1);

// Shapes.
Sdf circle(Vec c, float r);
Sdf ellipse(Vec c, float rx, float ry);
Sdf roundRect(Vec c, Vec half, float radius);
Sdf polygon(std::vector<Vec> pts);
Sdf star(Vec c, float rOuter, float rInner, int points, float rotationDeg = -90);
Sdf regular(Vec c, float r, int sides, float rotationDeg = -90);
Sdf heart(Vec c, float size);
Sdf segment(Vec a, Vec b, float radius);
Sdf ring(Vec c, float r, float width);
Sdf rounded(Sdf s, float r);  // grows a shape by r (rounds its corners)
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf translate(Sdf s, Vec by);
Sdf rotate(Sdf s, Vec about, float degrees);

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    // Fills the shape; softness > 1 widens the edge into a soft falloff (glows, shadows).
    void fill(const Sdf& s, const Paint& p, float softness = 1.0f, float opacity = 1.0f);
    void fill(const Sdf& s, Color c, float softness = 1.0f) { fill(s, solid(c), softness); }
    // A stroke of the given width centred on the shape's edge.
    void stroke(const Sdf& s, Color c, float width, float softness = 1.0f);
    // A typical glossy body: drop shadow, dark outline, gradient fill, top highlight.
    void glossy(const Sdf& s, Color base, Vec top, Vec bottom, float outline = 3.0f);
    // Alpha mask (0..255 per pixel) composited at (x, y) with the paint.
    void blitMask(const std::vector<uint8_t>& mask, int mw, int mh, int x, int y, const Paint& p);
    // Another canvas drawn on top at integer offset.
    void draw(const Canvas& src, int x, int y, float opacity = 1.0f);
    // Background-style fill of every pixel.
    void paintAll(const Paint& p);

    // Bounding box limit for the next fill calls (speeds up small shapes on large canvases).
    void setClip(int x0, int y0, int x1, int y1);
    void clearClip();

    // Greys the picture (disabled buttons): amount 1 removes all colour.
    void desaturate(float amount, float darken);

    std::vector<uint8_t> rgba() const;  // straight alpha, 8 bits per channel
    bool savePng(const std::string& path) const;

    const std::vector<float>& pixels() const { return px_; }

private:
    void blend(int x, int y, const Color& c, float cover);
    int w_, h_;
    int cx0_, cy0_, cx1_, cy1_;
    std::vector<float> px_;  // premultiplied rgba
};

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
// Creates every missing folder on the way to the file.
void makeParentDirs(const std::string& path);
// Files that could not be written so far (the generator then fails the build step).
int writeFailures();
void noteWriteFailure(const std::string& path);
// Writes a whole text file (folders made on the way); a failure is noted and returns false.
bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace assetgen
