#pragma once
// The application object: the launch sequence, going to the background and coming back, and
// the teardown of the shared singletons when it is destroyed. It keeps no state of its own:
// what it decides lives in the director and in the settings store.
#include <functional>

#include "engine/core/Director.h"

namespace engine {
class Scene;
}

class CandyApplication {
public:
    using SceneFactory = std::function<engine::Scene*()>;

    CandyApplication() = default;
    // Deletes the shared singletons.
    ~CandyApplication();

    // The scene the launch ends in. Without one the launch shows an empty scene.
    static void setFirstSceneFactory(SceneFactory factory);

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
};
