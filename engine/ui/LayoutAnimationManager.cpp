/*
 * Finds layout animations by name and runs them on widget trees. Trees are registered through
 * rootBuilt and rootGone, so a caller can name just the layout file and get its newest tree. The
 * animation data comes from LayoutReader on first use and is cached in anims_, and each play
 * copies it into a new action that the root runs. If nothing can be played, the done call-back
 * still comes, but later.
 */
#include "engine/ui/LayoutAnimationManager.h"

#include <algorithm>
#include <functional>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/ui/LayoutAnimationAction.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

namespace {
// Actions of one animation share a tag so they can be found and stopped by name.
int tagFor(const std::string& name) {
    // Keeps 30 bits of the hash and sets the next one, so tags are positive and lie between
    // 0x40000000 and 0x7fffffff. Different names can still get the same tag.
    return (int)((std::hash<std::string>()(name) & 0x3fffffff) | 0x40000000);
}

// Runs a call-back in the next step, for animations that cannot be played.
void callSoon(std::function<void()> done) {
    if (!done) return;
    // The counter gives each waiting call-back its own key, as they all share the null target.
    static unsigned long serial = 0;
    std::string key = "engine.ui.anim." + std::to_string(++serial);
    Director::getInstance()->getScheduler()->schedule(
        nullptr, key, [done](float) { done(); }, 0, 0, 0);
}
}  // namespace

LayoutAnimationManager* LayoutAnimationManager::getInstance() {
    // Not deleted, so it can still be used while static objects are destroyed at exit.
    static LayoutAnimationManager* m = new LayoutAnimationManager();
    return m;
}

void LayoutAnimationManager::rootBuilt(const std::string& fileName, Widget* root) {
    roots_[fileName].push_back(root);
}

void LayoutAnimationManager::rootGone(Widget* root) {
    // The caller does not say which file the root belongs to, so all lists are searched. A list
    // may be left empty in the map, which latestRoot checks for.
    for (auto& kv : roots_) {
        auto& v = kv.second;
        v.erase(std::remove(v.begin(), v.end(), root), v.end());
    }
}

Widget* LayoutAnimationManager::latestRoot(const std::string& fileName) const {
    auto it = roots_.find(fileName);
    return it == roots_.end() || it->second.empty() ? nullptr : it->second.back();
}

// The result points into anims_ and is valid only until releaseActions. A file for which the
// reader returns null is not cached, so the reader is asked again next time.
const LayoutAnimationData* LayoutAnimationManager::find(const std::string& fileName,
                                                        const std::string& name) {
    auto it = anims_.find(fileName);
    if (it == anims_.end()) {
        const std::vector<LayoutAnimationData>* a = LayoutReader::getInstance()->getAnimations(fileName);
        if (!a) return nullptr;
        it = anims_.emplace(fileName, *a).first;
    }
    for (const LayoutAnimationData& d : it->second)
        if (d.name == name) return &d;
    return nullptr;
}

bool LayoutAnimationManager::playActionByName(const std::string& fileName, const std::string& name,
                                              std::function<void()> done) {
    Widget* root = latestRoot(fileName);
    if (!root) {
        log("Layout animation '%s' of %s: no tree of that layout exists", name.c_str(), fileName.c_str());
        callSoon(std::move(done));
        return false;
    }
    return playActionByName(root, name, std::move(done));
}

bool LayoutAnimationManager::playActionByName(Widget* root, const std::string& name,
                                              std::function<void()> done) {
    const LayoutAnimationData* data = root ? find(root->getLayoutFile(), name) : nullptr;
    if (!data) {
        log("Layout animation '%s' of %s does not exist", name.c_str(),
            root ? root->getLayoutFile().c_str() : "(no layout)");
        callSoon(std::move(done));
        return false;
    }
    LayoutAnimationAction* anim = LayoutAnimationAction::create(*data);
    Action* action;
    // A loop has no end, so done is dropped here and will not be called.
    if (data->loop) {
        action = RepeatForever::create(anim);
    } else if (done) {
        // done is the last step of the sequence, so it runs after the animation has finished.
        action = Sequence::create({anim, CallFunc::create(done)});
    } else {
        action = anim;
    }
    // The tag goes on the outer action, since that is the one the root runs; anim itself may be
    // wrapped inside it.
    action->setTag(tagFor(name));
    root->runAction(action);
    return true;
}

// Running actions hold their own copy of the data, so clearing the cache does not disturb them.
void LayoutAnimationManager::releaseActions() {
    // Only the data goes: trees that still exist keep playing (their file is read again).
    anims_.clear();
}

}  // namespace ui
}  // namespace engine
