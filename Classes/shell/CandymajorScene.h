#pragma once
// The main menu: play, the store page, share, and the sound and music switches.
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scene;
namespace ui {
class TouchGroup;
}
}  // namespace engine

class CandymajorScene : public engine::Layer {
public:
    static constexpr int kTag = 963858;
    enum ButtonTag { kPlay = 50001, kLike = 50002, kShare = 50003, kSound = 50004, kMusic = 50005 };

    // flag: 1 at application start, 0 when coming back from the level select.
    static engine::Scene* scene(int flag);
    static CandymajorScene* create(int flag);

    void onEnter() override;
    void keyBackClicked() override;

    bool isBusy() const { return m_isBusy; }
    int getFlag() const { return m_flag; }
    engine::ui::TouchGroup* getTouchGroup() const { return m_touchGroup; }

private:
    CandymajorScene() = default;
    bool init(int flag);
    void onButton(engine::ui::Widget* sender, engine::ui::TouchEventType type);
    void doAction(int tag);
    void syncSwitches();

    int m_flag = 0;
    bool m_isBusy = false;
    engine::ui::TouchGroup* m_touchGroup = nullptr;
};
