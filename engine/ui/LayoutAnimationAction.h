#pragma once
// The action that plays one layout animation on a widget tree (run on the tree's root).
#include <vector>

#include "engine/action/Action.h"
#include "engine/ui/LayoutAnimationData.h"

namespace engine {
namespace ui {

class Widget;

class LayoutAnimationAction : public ActionInterval {
public:
    static LayoutAnimationAction* create(const LayoutAnimationData& data);
    LayoutAnimationAction* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    explicit LayoutAnimationAction(const LayoutAnimationData& data);
    struct Bound {
        RefPtr<Widget> widget;
        std::vector<LayoutKeyFrame> keys;  // values filled from the widget's start values
        unsigned mask = 0;                 // the values this track drives
    };
    LayoutAnimationData data_;
    std::vector<Bound> bound_;
};

}  // namespace ui
}  // namespace engine
