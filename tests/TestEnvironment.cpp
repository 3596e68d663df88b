// Linked into every test program: no display, no sound card, and save data kept inside the build
// tree rather than in the user's own folder. Values already set by the caller win.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("XDG_DATA_HOME", CANDY_TEST_HOME, 0);
    }
} environment;
}  // namespace
