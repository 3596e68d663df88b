// candy: the game in a desktop window, or headless for tests, pictures, replays and bots.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "DemoScene.h"
#include "Gallery.h"
#include "LevelStateDump.h"
#include "Replay.h"
#include "Options.h"
#include "ScriptRunner.h"
#include "StateDump.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/render/Backend.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "profile/CandyUserData.h"
#include "shell/CandyApplication.h"
#include "shell/CandyScreens.h"
#include "shell/CandymajorScene.h"

using namespace engine;

namespace {

std::string defaultProfileDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/candy";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/candy";
    return "candy-save";
}

std::string defaultAssetDir(const char* argv0) {
    std::string exe = argv0 ? argv0 : "";
    size_t slash = exe.rfind('/');
    std::string nearExe = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/../assets";
    FILE* f = std::fopen((nearExe + "/README.md").c_str(), "r");
    if (f) {
        std::fclose(f);
        return nearExe;
    }
    return CANDY_DEFAULT_ASSET_DIR;
}

// The first scene of the run.
Scene* firstScene(const CandyOptions& opt) {
    if (opt.demo) return createDemoScene();
    if (opt.gallery) return createGalleryScene();
    if (opt.level > 0) {
        CandyUserData::sharedUserData()->currentLevel = opt.level;
        return CandyScreens::gameScene();
    }
    return CandymajorScene::scene(1);
}

}  // namespace

int main(int argc, char** argv) {
    CandyOptions opt;
    std::string error;
    if (!parseCandyOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "candy: %s\n%s", error.c_str(), candyUsage());
        return 2;
    }
    if (opt.help) {
        std::fputs(candyUsage(), stdout);
        return 0;
    }

    FileUtils::getInstance()->setAssetRoot(opt.assets.empty() ? defaultAssetDir(argv[0]) : opt.assets);
    FileUtils::getInstance()->setWritablePath(opt.profile.empty() ? defaultProfileDir() : opt.profile);
    ReplayPlayer replay;
    bool replaying = !opt.replay.empty();
    if (replaying) {
        if (!replay.load(opt.replay, &error)) {
            std::fprintf(stderr, "candy: %s\n", error.c_str());
            return 2;
        }
        if (opt.seed < 0) opt.seed = replay.seed();
        if (opt.level == 0) opt.level = replay.level();
        if (opt.frames < 0 && opt.seconds < 0) opt.frames = (long)replay.endFrame();
        if (!opt.script.empty()) {
            std::fprintf(stderr, "candy: --replay and --script cannot be used together\n");
            return 2;
        }
    }
    long seed = opt.seed >= 0 ? opt.seed : (opt.headless ? 1 : (long)std::time(nullptr));
    randomSeed(seed);

    Director* director = Director::getInstance();
    // A headless run without a snapshot never draws a frame.
    Director::setFramesNeverDrawn(opt.headless && opt.snapshot.empty());
    std::unique_ptr<WindowBackend> window;
    std::unique_ptr<OffscreenBackend> offscreen;
    Size frame(720, 1280);
    if (!opt.headless) {
        window = WindowBackend::create("Candy", 405, 720);
        if (!window) {
            std::fprintf(stderr, "candy: cannot open a window (try --headless)\n");
            return 1;
        }
        frame = window->pixelSize();
        // Sound only with a window; headless runs stay silent.
        if (auto mixer = makeSdlMixerAudioBackend()) AudioEngine::getInstance()->setBackend(std::move(mixer));
    }

    // The application object runs the launch (screen policy, first-launch profile, sound table)
    // and ends it in the first scene of this run.
    CandyApplication app;
    CandyApplication::setFirstSceneFactory([&opt] { return firstScene(opt); });
    app.onSurfaceCreated(frame.width, frame.height);
    if (window) {
        window->setLifecycleHandler([&app](bool foreground) {
            if (foreground) app.applicationWillEnterForeground();
            else app.applicationDidEnterBackground();
        });
    }

    ReplayRecorder recorder;
    if (!opt.record.empty()) recorder.start(opt.record, seed, opt.level);

    ScriptRunner script;
    bool scripted = !opt.script.empty();
    if (scripted && !script.load(opt.script, &error)) {
        std::fprintf(stderr, "candy: %s\n", error.c_str());
        director->reset();
        return 2;
    }

    long frameLimit = opt.frames >= 0 ? opt.frames : (opt.seconds >= 0 ? (long)(opt.seconds * 60 + 0.5) : -1);
    // A headless run without a limit: one second, or with a script until the script has run and
    // the board rests (at most ten simulated minutes).
    bool untilRest = opt.headless && frameLimit < 0 && scripted;
    if (opt.headless && frameLimit < 0) frameLimit = scripted ? 60L * 600 : 60;

    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    const auto frameTime = std::chrono::microseconds(16667);
    while (!director->hasEnded()) {
        if (frameLimit >= 0 && (long)director->getTotalFrames() >= frameLimit) break;
        if (window) {
            // A replay owns the input: window touches are drained but not fed.
            if (!window->pollEvents()) break;
            if (!director->isAnimating()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                next = Clock::now();
                continue;
            }
        }
        if (replaying) {
            director->clearQueuedInput();
            replay.onFrame();
        }
        if (scripted) {
            script.onFrame();
            if (untilRest && script.finished() && ScriptRunner::boardIdle()) break;
        }
        director->step();
        if (window) {
            // Fixed steps at 60 per second; draw after each, wait for the next slot.
            window->renderFrame();
            next += frameTime;
            auto now = Clock::now();
            if (next > now) std::this_thread::sleep_for(next - now);
            else if (now - next > std::chrono::milliseconds(250)) next = now;
        }
    }

    int status = 0;
    if (!opt.record.empty() && !recorder.finish(director->getTotalFrames(), &error)) {
        std::fprintf(stderr, "candy: %s\n", error.c_str());
        status = 1;
    }
    if (!opt.dumpState.empty()) {
        registerLevelStateDump();
        StateDumpOptions dump;
        dump.seed = seed;
        if (!writeStateDump(opt.dumpState, dump, &error)) {
            std::fprintf(stderr, "candy: %s\n", error.c_str());
            status = 1;
        }
    }
    if (!opt.snapshot.empty()) {
        offscreen = OffscreenBackend::create(720, (int)director->getWinSize().height);
        if (!offscreen) {
            status = 1;
        } else {
            offscreen->renderFrame();
            if (!offscreen->savePng(opt.snapshot)) status = 1;
        }
    }
    AudioEngine::getInstance()->end();
    director->reset();
    return status;
}
