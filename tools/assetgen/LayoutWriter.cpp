/*
 * Turns a widget tree and its animations into JSON text and writes it as one file. The Widget
 * setters convert each value to JSON text at once, the free functions use them to build common
 * widgets, and writeLayoutFile later joins the stored pieces, recursing through the children with
 * writeWidget. Properties are appended and never replaced, so setting the same key twice puts it
 * into the file twice.
 */
#include "LayoutWriter.h"

#include <cstdio>
#include <sstream>

#include "Canvas.h"

namespace assetgen {

namespace {
// Six significant digits without trailing zeros: 1022 gives 1022 and 0.60 gives 0.6, but 1234567
// would give 1.23457e+06.
std::string numText(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}
// Escapes quotes, backslashes and newlines; every other character is copied as it is, so other
// control characters must not occur in the text.
std::string quote(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        if (c == '\n') {
            o += "\\n";
            continue;
        }
        o += c;
    }
    return o + "\"";
}

void writeWidget(std::ostringstream& o, const Widget& w, int depth) {
    std::string ind(depth * 2, ' ');
    o << ind << "{\"type\": " << quote(w.type) << ", \"name\": " << quote(w.name);
    // Only the key is quoted here. The value is already JSON text, and quoting it again would turn
    // numbers and flags into strings.
    for (auto& p : w.props) o << ", " << quote(p.first) << ": " << p.second;
    if (!w.children.empty()) {
        o << ", \"children\": [\n";
        for (size_t i = 0; i < w.children.size(); ++i) {
            writeWidget(o, w.children[i], depth + 1);
            // JSON allows no comma after the last element, hence the test against the child count.
            o << (i + 1 < w.children.size() ? ",\n" : "\n");
        }
        o << ind << "]";
    }
    o << "}";
}
}  // namespace

Widget& Widget::num(const std::string& k, double v) {
    props.emplace_back(k, numText(v));
    return *this;
}
Widget& Widget::str(const std::string& k, const std::string& v) {
    props.emplace_back(k, quote(v));
    return *this;
}
Widget& Widget::flag(const std::string& k, bool v) {
    props.emplace_back(k, v ? "true" : "false");
    return *this;
}
Widget& Widget::rgb(const std::string& k, int r, int g, int b) {
    props.emplace_back(k,
                       "[" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + "]");
    return *this;
}

Widget panel(const std::string& name, double x, double y, double w, double h) {
    Widget p("Panel", name);
    p.at(x, y).size(w, h);
    return p;
}
Widget image(const std::string& name, double x, double y, const std::string& picture) {
    Widget p("ImageView", name);
    p.at(x, y).str("image", picture);
    return p;
}
Widget button(const std::string& name, int tag, double x, double y, const std::string& base) {
    Widget p("Button", name);
    // A negative tag means that the widget gets no tag entry at all.
    if (tag >= 0) p.tag(tag);
    // The three suffixes must match those of the pictures drawn for the button; a base of a/btn
    // refers to a/btn.png, a/btn_down.png and a/btn_off.png.
    p.at(x, y)
        .str("normal", base + ".png")
        .str("pressed", base + "_down.png")
        .str("disabled", base + "_off.png");
    return p;
}
Widget checkBox(const std::string& name, double x, double y, const std::string& background,
                const std::string& cross) {
    Widget p("CheckBox", name);
    p.at(x, y).str("background", background).str("cross", cross).flag("selected", false);
    return p;
}
Widget atlas(const std::string& name, double x, double y, const std::string& text, const std::string& font,
             int w, int h) {
    Widget p("LabelAtlas", name);
    p.at(x, y)
        .str("text", text)
        .str("charMap", font)
        .num("itemWidth", w)
        .num("itemHeight", h)
        .str("startChar", "0");
    return p;
}
Widget label(const std::string& name, double x, double y, const std::string& text, int size) {
    Widget p("Label", name);
    p.at(x, y).str("text", text).num("fontSize", size);
    return p;
}

// Track names are written without checking that the tree has such a widget. The result is that of
// writeTextFile.
bool writeLayoutFile(const std::string& path, const Widget& root, const std::vector<LayoutAnim>& anims) {
    std::ostringstream o;
    o << "{\n\"version\": 1,\n\"root\":\n";
    writeWidget(o, root, 1);
    o << ",\n\"animations\": [";
    for (size_t ai = 0; ai < anims.size(); ++ai) {
        const LayoutAnim& a = anims[ai];
        o << (ai ? "," : "") << "\n  {\"name\": " << quote(a.name) << ", \"frames\": " << a.frames
          << ", \"loop\": " << (a.loop ? "true" : "false") << ", \"tracks\": [";
        for (size_t ti = 0; ti < a.tracks.size(); ++ti) {
            o << (ti ? "," : "") << "\n    {\"widget\": " << quote(a.tracks[ti].first)
              << ", \"keyframes\": [";
            const auto& ks = a.tracks[ti].second;
            for (size_t ki = 0; ki < ks.size(); ++ki) {
                const Key& k = ks[ki];
                o << (ki ? ", " : "") << "{\"frame\": " << k.frame;
                for (auto& v : k.values) o << ", " << quote(v.first) << ": " << numText(v.second);
                // visible and tween have three states: a negative value leaves the entry out, zero
                // writes false and a positive value writes true.
                if (k.visible >= 0) o << ", \"visible\": " << (k.visible ? "true" : "false");
                if (k.tween >= 0) o << ", \"tween\": " << (k.tween ? "true" : "false");
                o << "}";
            }
            o << "]}";
        }
        o << "]}";
    }
    o << "\n]\n}\n";
    return writeTextFile(path, o.str());
}

}  // namespace assetgen
