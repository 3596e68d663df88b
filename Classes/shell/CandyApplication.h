#pragma once
// The application object: the launch sequence, going to the background and coming back, and
// the teardown of the shared singletons when it is destroyed. It owns what lives longer than a
// scene: the scene the launch ends in and the receiver of the host's coin rewards; what it
// decides lives in the director and in the settings store.
#include <functional>
#include <memory>

#include "engine/core/Director.h"

namespace engine {
class Scene;
}
class CandyHostRewards;

class CandyApplication {
public:
    using SceneFactory = std::function<engine::Scene*()>;

    // `firstScene` makes the scene the launch ends in; without one the launch shows an empty scene.
    explicit CandyApplication(SceneFactory firstScene = {});
    // Deletes the shared singletons.
    ~CandyApplication();
    CandyApplication(const CandyApplication&) = delete;
    CandyApplication& operator=(const CandyApplication&) = delete;

    // The host's surface was created, `width` by `height` pixels. The first time (no scene runs
    // yet) this sets the frame size and runs the launch; later times (a recreated graphics
    // context) only take the new frame size, never launching again.
    void onSurfaceCreated(float width, float height);
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Fixed width when the screen is at least as tall, for its width, as 16:9; fixed height when
    // it is wider than that.
    static engine::ResolutionPolicy policyForFrame(float width, float height);

private:
    SceneFactory firstScene;
    std::unique_ptr<CandyHostRewards> hostRewards;
};
