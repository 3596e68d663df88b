// candy: the game in a desktop window, or headless for tests, pictures, replays and bots.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "FirstScene.h"
#include "LevelStateDump.h"
#include "LevelTrace.h"
#include "Options.h"
#include "Replay.h"
#include "ScriptRunner.h"
#include "StateDump.h"
#include "data/CandyLevelData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/egl/HeadlessGlContext.h"
#include "engine/render/Backend.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameScene.h"
#include "level/CandyModelPlay.h"
#include "shell/CandyApplication.h"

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
    std::string nearExe =
        (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/../assets";
    FILE* f = std::fopen((nearExe + "/README.md").c_str(), "r");
    if (f) {
        std::fclose(f);
        return nearExe;
    }
    return CANDY_DEFAULT_ASSET_DIR;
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

    if (opt.verbose) setLogLevel(LogLevel::Debug);
    // Every fault in what was asked for is reported before a window or sound opens.
    if (!opt.assets.empty()) {
        struct stat st {};
        if (stat(opt.assets.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "candy: --assets: no such folder: %s\n", opt.assets.c_str());
            return 2;
        }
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
        usePrivateReplayProfile();
        if (opt.seed < 0) opt.seed = replay.seed();
        if (opt.level == 0) opt.level = replay.level();
        if (opt.frames < 0 && opt.seconds < 0) opt.frames = (long)replay.endFrame();
        if (!opt.script.empty()) {
            std::fprintf(stderr, "candy: --replay and --script cannot be used together\n");
            return 2;
        }
    }
    ScriptRunner script;
    bool scripted = !opt.script.empty();
    if (scripted && !script.load(opt.script, &error)) {
        std::fprintf(stderr, "candy: %s\n", error.c_str());
        return 2;
    }
    if (opt.level > 0 && !opt.demo && !opt.gallery && !CandyLevelData::isPlayable(opt.level, &error)) {
        std::fprintf(stderr, "candy: level %d cannot be played: %s: %s\n", opt.level,
                     CandyLevelData::levelPath(opt.level).c_str(), error.c_str());
        return 2;
    }
    // The model's play records no replay and writes no trace yet: those runs play the scene.
    if (opt.modelScene && (!opt.record.empty() || !opt.trace.empty())) {
        logAt(LogLevel::Warning, "--model-scene: recordings and traces are played by the scene");
        opt.modelScene = false;
    }
    // A replay's drags on a board the model plays become the model's swaps, at the frame the
    // finger went down.
    if (opt.modelScene && replaying)
        replay.setDragTaker([](const Vec2& from, const Vec2& to) {
            CandyModelPlay* play = CandyModelPlay::running();
            return play &&
                   play->drag(CandyGameScene::designToScreen(from), CandyGameScene::designToScreen(to));
        });
    LevelTrace trace;
    if (!opt.trace.empty() && !trace.open(opt.trace, &error)) {
        std::fprintf(stderr, "candy: %s\n", error.c_str());
        return 2;
    }
    long seed = opt.seed >= 0 ? opt.seed : (opt.headless ? 1 : (long)std::time(nullptr));
    randomSeed(seed);

    Director* director = Director::getInstance();
    // A headless run without a snapshot never draws a frame.
    Director::setFramesNeverDrawn(opt.headless && opt.snapshot.empty());
    std::unique_ptr<WindowBackend> window;
    std::chrono::steady_clock::time_point startClock;
    std::unique_ptr<OffscreenBackend> offscreen;
    // The screen: headless it is the frame the game lays itself out on; the window opens in its shape.
    const bool frameGiven = opt.frameWidth > 0 && opt.frameHeight > 0;
    Size frame = frameGiven ? Size((float)opt.frameWidth, (float)opt.frameHeight) : Size(720, 1280);
    RendererKind rendererKind = RendererKind::Gl;
    if (!opt.renderer.empty()) parseRendererKind(opt.renderer, rendererKind);
    if (!opt.headless) {
        const auto opened = std::chrono::steady_clock::now();
        window = WindowBackend::create("Candy", frameGiven ? opt.frameWidth : 405,
                                       frameGiven ? opt.frameHeight : 720, rendererKind);
        if (!window) {
            std::fprintf(stderr,
                         "candy: cannot open a window (no display?); use --headless to run without one\n");
            return 1;
        }
        frame = window->pixelSize();
        startClock = opened;
        // Sound only with a window; headless runs stay silent.
        if (auto mixer = makeSdlMixerAudioBackend()) AudioEngine::getInstance()->setBackend(std::move(mixer));
    }

    // The application object runs the launch (screen policy, first-launch profile, sound table)
    // and ends it in the first scene of this run.
    // A replay plays on the profile values it was recorded with, set once the (private) profile
    // is loaded and before the first scene builds a board.
    CandyApplication app([&opt, &replay, replaying] {
        if (replaying) applyReplaySettings(replay.settings(), opt.level);
        return candyFirstScene(opt);
    });
    app.onSurfaceCreated(frame.width, frame.height);
    if (window) {
        window->setLifecycleHandler([&app](bool foreground) {
            if (foreground)
                app.applicationWillEnterForeground();
            else
                app.applicationDidEnterBackground();
        });
    }

    ReplayRecorder recorder;
    if (!opt.record.empty()) recorder.start(opt.record, seed, opt.level);

    long frameLimit = opt.frames >= 0 ? opt.frames : (opt.seconds >= 0 ? (long)(opt.seconds * 60 + 0.5) : -1);
    // A headless run without a limit: one second, or with a script until the script has run and
    // the board rests (at most ten simulated minutes).
    bool untilRest = opt.headless && frameLimit < 0 && scripted;
    if (opt.headless && frameLimit < 0) frameLimit = scripted ? 60L * 600 : 60;

    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    const auto frameTime = std::chrono::microseconds(16667);
    // A replay in the window stays on its last frame until the window is closed.
    const bool holdAtEnd = window && replaying;
    bool snapshotFailed = false;
    while (!director->hasEnded()) {
        if (frameLimit >= 0 && (long)director->getTotalFrames() >= frameLimit) {
            if (!holdAtEnd) break;
            if (!window->pollEvents()) break;
            director->clearQueuedInput();
            window->renderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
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
        trace.afterStep((long)director->getTotalFrames());
        if (!opt.snapshotAt.empty() && std::find(opt.snapshotAt.begin(), opt.snapshotAt.end(),
                                                 (long)director->getTotalFrames()) != opt.snapshotAt.end()) {
            // The frame as the last one would be pictured, under FILE-N.png.
            std::string path = opt.snapshot;
            const size_t dot = path.rfind(".png");
            const std::string suffix = "-" + std::to_string(director->getTotalFrames());
            path = dot == std::string::npos ? path + suffix : path.insert(dot, suffix);
            const int w = (int)director->getWinSize().width, h = (int)director->getWinSize().height;
            std::unique_ptr<OffscreenBackend> picture = OffscreenBackend::create(w, h);
            if (!picture || (picture->renderFrame(), !picture->savePng(path))) {
                std::fprintf(stderr, "candy: could not write %s\n", path.c_str());
                snapshotFailed = true;
            }
        }
        if (window) {
            // Fixed steps at 60 per second; draw after each, wait for the next slot.
            window->renderFrame();
            if (director->getTotalFrames() == 1) {
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startClock)
                        .count();
                logAt(LogLevel::Info,
                      "window: first frame %.0f ms after the window was asked for (%s renderer)", ms,
                      rendererKindName(window->rendererKind()));
            }
            next += frameTime;
            auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_for(next - now);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;
        }
    }

    int status = snapshotFailed ? 1 : 0;
    if (!opt.record.empty() && !recorder.finish(director->getTotalFrames(), &error)) {
        std::fprintf(stderr, "candy: %s\n", error.c_str());
        status = 1;
    }
    if (!trace.close(&error)) {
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
        // One pixel a design point over the whole visible area (720 x 1280 on the design shape).
        const int w = (int)director->getWinSize().width, h = (int)director->getWinSize().height;
        if (window) {
            // The window's own renderer: pictures it keeps on the GPU are only there.
            director->setFrameSize((float)w, (float)h);
            if (!window->saveSnapshot(opt.snapshot, w, h)) status = 1;
        } else if (opt.renderer == "gl") {
            // The same frame through the GPU renderer, off-screen (no display needed). The context
            // lives until the process ends: unloading the driver earlier gains nothing.
            static HeadlessGlContext* context = HeadlessGlContext::create().release();
            auto gl = context ? GlesOffscreenBackend::create(w, h) : nullptr;
            if (!gl) {
                std::fprintf(stderr, "candy: no off-screen OpenGL ES 2 context for --renderer gl\n");
                status = 1;
            } else {
                gl->renderFrame();
                if (!gl->savePng(opt.snapshot)) status = 1;
            }
        } else {
            offscreen = OffscreenBackend::create(w, h);
            if (!offscreen) {
                status = 1;
            } else {
                offscreen->renderFrame();
                if (!offscreen->savePng(opt.snapshot)) status = 1;
            }
        }
    }
    AudioEngine::getInstance()->end();
    director->reset();
    return status;
}
