#pragma once
// Plays the layout animations of layout files on their widget trees (see FORMAT.md).
//
// An animation runs as an action on the tree's root widget, so it advances with the actions of
// each frame step, stops when the tree is cleaned up, and its end call-back runs in the step at
// which it has run frames / 60 seconds.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/LayoutAnimationData.h"

namespace engine {
namespace ui {

class Widget;

class LayoutAnimationManager {
public:
    static LayoutAnimationManager* getInstance();

    // Plays `name` of `fileName` on the most recently built tree of that file that still exists.
    // False when there is no such tree or animation (with a log line); the call-back then still
    // runs in the next step, so nothing waits for ever.
    bool playActionByName(const std::string& fileName, const std::string& name,
                          std::function<void()> done = nullptr);
    // Plays on a given tree root (built from a layout file).
    bool playActionByName(Widget* root, const std::string& name, std::function<void()> done = nullptr);
    // Drops the cached animation data (read again when next played). Running animations and
    // the trees already built are not affected.
    void releaseActions();

    // Bookkeeping of built trees, used by the reader and by Widget.
    void rootBuilt(const std::string& fileName, Widget* root);
    void rootGone(Widget* root);
    Widget* latestRoot(const std::string& fileName) const;

private:
    const LayoutAnimationData* find(const std::string& fileName, const std::string& name);
    std::map<std::string, std::vector<Widget*>> roots_;  // weak: cleared by rootGone
    std::map<std::string, std::vector<LayoutAnimationData>> anims_;
};

}  // namespace ui
}  // namespace engine
