/*
 * Describes a UI layout in memory: a tree of widgets with ready-made JSON properties, plus
 * animations that refer to widgets by name. Callers build widgets with the free functions, chain
 * setters on them, add children and pass the root with its animations to writeLayoutFile.
 */
#pragma once
// Builds UI layout files (a widget tree and its layout animations) as JSON in the engine's
// layout format.
#include <string>
#include <utility>
#include <vector>

#include "ArmatureWriter.h"

namespace assetgen {

// The setters return the widget itself so that calls can be chained.
struct Widget {
    std::string type, name;
    std::vector<std::pair<std::string, std::string>> props;  // key -> JSON text
    std::vector<Widget> children;

    Widget(std::string t, std::string n) : type(std::move(t)), name(std::move(n)) {}
    Widget& num(const std::string& k, double v);
    Widget& str(const std::string& k, const std::string& v);
    Widget& flag(const std::string& k, bool v);
    Widget& rgb(const std::string& k, int r, int g, int b);
    Widget& at(double x, double y) { return num("x", x).num("y", y); }
    Widget& size(double w, double h) { return num("width", w).num("height", h); }
    Widget& anchor(double ax, double ay) { return num("anchorX", ax).num("anchorY", ay); }
    Widget& tag(int t) { return num("tag", t); }
    Widget& hidden() { return flag("visible", false); }
    // Takes the child by value, so later changes to the caller's variable do not reach the tree;
    // finish a child before adding it, or change it through children.
    Widget& add(Widget w) {
        children.push_back(std::move(w));
        return *this;
    }
};

// frames is the length written to the file; it is not derived from the keys, so keep it in step
// with the last key.
struct LayoutAnim {
    std::string name;
    int frames = 0;
    bool loop = false;
    std::vector<std::pair<std::string, std::vector<Key>>> tracks;
    LayoutAnim& track(const std::string& widget, std::vector<Key> k) {
        tracks.emplace_back(widget, std::move(k));
        return *this;
    }
};

Widget panel(const std::string& name, double x, double y, double w, double h);
Widget image(const std::string& name, double x, double y, const std::string& picture);
Widget button(const std::string& name, int tag, double x, double y, const std::string& base);
Widget checkBox(const std::string& name, double x, double y, const std::string& background,
                const std::string& cross);
Widget atlas(const std::string& name, double x, double y, const std::string& text, const std::string& font,
             int w, int h);
Widget label(const std::string& name, double x, double y, const std::string& text, int size);

bool writeLayoutFile(const std::string& path, const Widget& root, const std::vector<LayoutAnim>& anims);

}  // namespace assetgen
