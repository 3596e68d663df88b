// candy in the browser: the same game on the page's canvas, with Web Audio and the progress kept
// in the browser's storage. The page's loader (web/candy-loader.js) turns the page's address into
// the options below and prepares the file system: the content at /assets, the save folder at
// /save (loaded from IndexedDB), scripts and level files from the address at /input.
//
// Options are candy's (--level, --seed, --script, --dump-state, --frames, --seconds, --replay,
// --record, --gallery, --demo, --renderer), plus --fast: a run with an end (a script or a frame count) steps
// as fast as the page allows instead of in real time; and --speed N (1 to 8): the game runs N times
// faster than real time, input included (quick trials of a level). When a run with an end is over, the game
// stops and the page's Module.onCandyRunEnd(status, dumpText) is called.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "FirstScene.h"
#include "LevelStateDump.h"
#include "Options.h"
#include "Replay.h"
#include "ScriptRunner.h"
#include "StateDump.h"
#include "board/CandyMapLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/ReadWholeFile.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "level/CandyGameHud.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "match/CanyGameObj.h"
#include "shell/CandyApplication.h"

using namespace engine;

// clang-format off
EM_JS(void, candy_web_run_end, (int status, const char* dump), {
    var text = dump ? UTF8ToString(dump) : null;
    if (Module.onCandyRunEnd) Module.onCandyRunEnd(status, text);
});
EM_JS(void, candy_web_fail, (const char* message), {
    if (Module.onCandyFail) Module.onCandyFail(UTF8ToString(message));
});
EM_JS(void, candy_web_first_frame, (), {
    if (Module.onCandyFirstFrame) Module.onCandyFirstFrame();
});
EM_JS(void, candy_web_game_ended, (), {
    if (Module.onCandyQuit) Module.onCandyQuit();
});
// clang-format on

namespace {

std::string sceneDescription();

}  // namespace

// For the page's tests and embedding pages: the running scene's class and its children's, as
// "Scene > Child Child" (compiler type names); a level's own children (its windows) follow it in
// parentheses.
extern "C" EMSCRIPTEN_KEEPALIVE const char* candy_web_scene() {
    static std::string text;
    text = sceneDescription();
    return text.c_str();
}

namespace {

std::string sceneDescription() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "";
    std::string out = typeid(*s).name();
    out += " >";
    for (Node* child : s->getChildren()) {
        out += ' ';
        out += typeid(*child).name();
        // The windows open over a level are the level's children.
        if (auto* level = dynamic_cast<CandyGameScene*>(child)) {
            out += " (";
            for (Node* w : level->getChildren()) {
                out += ' ';
                out += typeid(*w).name();
            }
            out += " )";
        }
    }
    return out;
}

struct WebRun {
    CandyOptions opt;
    bool fast = false;
    int speed = 1;
    long seed = 1;
    std::unique_ptr<WebBackend> backend;
    std::unique_ptr<CandyApplication> app;
    ScriptRunner script;
    bool scripted = false;
    ReplayPlayer replay;
    bool replaying = false;
    ReplayRecorder recorder;
    long frameLimit = -1;
    bool untilRest = false;
    bool over = false;
    double last = 0, owed = 0;  // wall clock of the last frame; frame time not yet stepped (ms)
    bool drawn = false;
    // Time spent in this page's frames since the last look (ms): stepping the game, drawing.
    double stepMs = 0, drawMs = 0;
    long frames = 0;
    long drawnBefore = 0;  // frames drawn before the last look
};

WebRun* g_run = nullptr;

}  // namespace

// Mean time per page frame spent stepping the game and drawing it since the last call, as JSON
// {"frames": N, "drawn": K, "stepMs": S, "drawMs": D} (K: frames that changed the picture and
// were drawn), for the tests' frame-time report.
extern "C" EMSCRIPTEN_KEEPALIVE const char* candy_web_frame_stats() {
    static std::string text;
    long n = g_run ? g_run->frames : 0;
    char buf[128];
    const long drawn = g_run && g_run->backend ? g_run->backend->drawnFrames() - g_run->drawnBefore : 0;
    std::snprintf(buf, sizeof buf, "{\"frames\": %ld, \"drawn\": %ld, \"stepMs\": %.2f, \"drawMs\": %.2f}", n,
                  drawn, n ? g_run->stepMs / n : 0.0, n ? g_run->drawMs / n : 0.0);
    if (g_run) {
        g_run->stepMs = g_run->drawMs = 0, g_run->frames = 0;
        if (g_run->backend) g_run->drawnBefore = g_run->backend->drawnFrames();
    }
    text = buf;
    return text.c_str();
}

// The state dump of the run as it is now (as --dump-state writes it at the end), for tests and
// embedding pages.
extern "C" EMSCRIPTEN_KEEPALIVE const char* candy_web_state() {
    static std::string text;
    registerLevelStateDump();
    StateDumpOptions o;
    o.seed = g_run ? g_run->seed : 0;
    text = stateDumpJson(o);
    return text.c_str();
}

// Where a board position is on the screen, as "x y cell idle" in design points (origin bottom-left;
// cell: the distance between two positions), and whether the board takes a touch now: "" when
// no board is on the screen. What a player's finger (or a test's mouse) needs to swap pieces.
extern "C" EMSCRIPTEN_KEEPALIVE const char* candy_web_board(int row, int col) {
    static std::string text;
    text.clear();
    if (CandyMapLayer* board = ScriptRunner::findBoard()) {
        Vec2 p = board->positionOfItem(row, col);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f %d", p.x, p.y, board->getCellSize(),
                      ScriptRunner::boardIdle() ? 1 : 0);
        text = buf;
    }
    return text.c_str();
}

namespace {

// Whether a node draws pictures or text of its own (panels, layers and groups only hold others).
bool drawsItself(Node* n) {
    return dynamic_cast<Sprite*>(n) || dynamic_cast<LabelAtlas*>(n) || dynamic_cast<LabelTTF*>(n) ||
           dynamic_cast<ProgressTimer*>(n) || dynamic_cast<Scale9Sprite*>(n) ||
           dynamic_cast<ui::ImageView*>(n) || dynamic_cast<ui::Button*>(n) ||
           dynamic_cast<ui::CheckBox*>(n) || dynamic_cast<ui::LabelAtlas*>(n) || dynamic_cast<ui::Label*>(n);
}

// The design-space box around everything visible that `n` and its children draw.
void addDrawnBounds(Node* n, Rect& box, bool& any) {
    if (!n || !n->isVisible()) return;
    const Size s = n->getContentSize();
    if (drawsItself(n) && s.width > 0 && s.height > 0) {
        const AffineTransform t = n->nodeToWorldTransform();
        for (Vec2 corner : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
            const Vec2 p = t.apply(corner);
            if (!any) {
                box = Rect(p.x, p.y, 0, 0);
                any = true;
                continue;
            }
            const float x0 = std::min(box.getMinX(), p.x), y0 = std::min(box.getMinY(), p.y);
            const float x1 = std::max(box.getMaxX(), p.x), y1 = std::max(box.getMaxY(), p.y);
            box = Rect(x0, y0, x1 - x0, y1 - y0);
        }
    }
    for (Node* child : n->getChildren()) addDrawnBounds(child, box, any);
}

void appendBox(std::string& out, const char* name, const std::vector<Node*>& nodes) {
    Rect box;
    bool any = false;
    for (Node* n : nodes) addDrawnBounds(n, box, any);
    char buf[160];
    if (any)
        std::snprintf(buf, sizeof buf, "\"%s\": [%.1f, %.1f, %.1f, %.1f]", name, box.getMinX(), box.getMinY(),
                      box.getMaxX(), box.getMaxY());
    else
        std::snprintf(buf, sizeof buf, "\"%s\": null", name);
    out += buf;
}

}  // namespace

// Where the level's parts are drawn, in design points (origin bottom-left), for the page's layout
// tests: {"visible": [w, h], "hud": [x0, y0, x1, y1], "bar": [...], "touched": [row, col],
// "frame": F}: the HUD's and the tool bar's drawn boxes (null without a level), the piece the last
// touch started on ([-1, -1] for none) and the game's frame count.
extern "C" EMSCRIPTEN_KEEPALIVE const char* candy_web_layout() {
    static std::string text;
    const Size v = Director::getInstance()->getVisibleSize();
    char buf[96];
    std::snprintf(buf, sizeof buf, "{\"visible\": [%.1f, %.1f], ", v.width, v.height);
    text = buf;
    CandyGameScene* scene = nullptr;
    if (Scene* running = Director::getInstance()->getRunningScene())
        for (Node* child : running->getChildren())
            if ((scene = dynamic_cast<CandyGameScene*>(child))) break;
    CandyGameLayer* layer = scene ? scene->getGameLayer() : nullptr;
    CandyMapLayer* board = scene ? scene->getMapLayer() : nullptr;
    appendBox(text, "hud", layer ? layer->getHud().drawnNodes() : std::vector<Node*>());
    text += ", ";
    appendBox(
        text, "bar",
        board && board->getPropsBar() ? std::vector<Node*>{board->getPropsBar()} : std::vector<Node*>());
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    CanyGameObj* touched = mode ? mode->getFirstObj() : nullptr;
    std::snprintf(buf, sizeof buf, ", \"touched\": [%d, %d], \"frame\": %ld}",
                  touched ? touched->getRow() : -1, touched ? touched->getCol() : -1,
                  (long)Director::getInstance()->getTotalFrames());
    text += buf;
    return text.c_str();
}

namespace {

constexpr double kStepMs = 1000.0 / 60.0;

// Ends a run that has an end: writes what was asked for and tells the page.
void finishRun(WebRun& r) {
    r.over = true;
    Director* director = Director::getInstance();
    int status = 0;
    std::string error;
    if (!r.opt.record.empty() && !r.recorder.finish(director->getTotalFrames(), &error)) {
        log("candy: %s", error.c_str());
        status = 1;
    }
    std::string dump;
    if (!r.opt.dumpState.empty()) {
        registerLevelStateDump();
        StateDumpOptions o;
        o.seed = r.seed;
        if (writeStateDump(r.opt.dumpState, o, &error)) {
            engine::readWholeFile(r.opt.dumpState, dump);
        } else {
            log("candy: %s", error.c_str());
            status = 1;
        }
    }
    UserDefault::getInstance()->flush();
    candy_web_run_end(status, r.opt.dumpState.empty() ? nullptr : dump.c_str());
}

// One step of the game's fixed frame; false once the run is over.
bool stepOnce(WebRun& r) {
    Director* director = Director::getInstance();
    if (r.frameLimit >= 0 && (long)director->getTotalFrames() >= r.frameLimit) return false;
    if (r.replaying) {
        director->clearQueuedInput();
        r.replay.onFrame();
    }
    if (r.scripted) {
        r.script.onFrame();
        if (r.untilRest && r.script.finished() && ScriptRunner::boardIdle()) return false;
    }
    director->step();
    return true;
}

void onAnimationFrame(void*) {
    WebRun& r = *g_run;
    Director* director = Director::getInstance();
    if (r.backend->fitCanvas()) {
        Size f = director->getFrameSize();
        r.app->onSurfaceCreated(f.width, f.height);
    }
    double now = emscripten_get_now();
    double elapsed = now - r.last;
    r.last = now;
    if (!r.over && director->hasEnded()) {
        // The game quit (the back key on the main menu): hand the page back to the browser.
        r.over = true;
        UserDefault::getInstance()->flush();
        candy_web_game_ended();
        emscripten_cancel_main_loop();
        return;
    }
    const double stepStart = emscripten_get_now();
    if (!r.over && director->isAnimating()) {
        bool ends = r.frameLimit >= 0 || r.untilRest;
        if (r.fast && ends) {
            // As many steps as fit in a share of a display frame, so the page still draws.
            while (emscripten_get_now() - now < 12 && !r.over)
                if (!stepOnce(r)) finishRun(r);
        } else {
            // Fixed steps at 60 per second; a long stall (a hidden tab) is not caught up.
            r.owed = std::min(r.owed + elapsed * r.speed, 250.0 * r.speed);
            while (r.owed >= kStepMs && !r.over) {
                r.owed -= kStepMs;
                if (!stepOnce(r)) finishRun(r);
            }
        }
    }
    const double drawStart = emscripten_get_now();
    r.backend->renderFrame();
    r.stepMs += drawStart - stepStart;
    r.drawMs += emscripten_get_now() - drawStart;
    ++r.frames;
    if (!r.drawn) {
        r.drawn = true;
        candy_web_first_frame();
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_run = new WebRun();  // lives as long as the page: the main loop outlives main()
    WebRun& r = *g_run;
    std::string error;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (i > 0 && a == "--fast") {
            r.fast = true;
        } else if (i > 0 && a == "--speed") {
            char* end = nullptr;
            long v = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || *end != '\0' || v < 1 || v > 8) {
                candy_web_fail("--speed: not a whole number from 1 to 8");
                return 2;
            }
            r.speed = (int)v;
            ++i;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!parseCandyOptions((int)args.size(), args.data(), r.opt, error)) {
        candy_web_fail(error.c_str());
        return 2;
    }
    CandyOptions& opt = r.opt;
    FileUtils::getInstance()->setAssetRoot(opt.assets.empty() ? "/assets" : opt.assets);
    FileUtils::getInstance()->setWritablePath(opt.profile.empty() ? "/save" : opt.profile);

    r.replaying = !opt.replay.empty();
    if (r.replaying) {
        if (!r.replay.load(opt.replay, &error)) {
            candy_web_fail(error.c_str());
            return 2;
        }
        usePrivateReplayProfile();
        if (opt.seed < 0) opt.seed = r.replay.seed();
        if (opt.level == 0) opt.level = r.replay.level();
        if (opt.frames < 0 && opt.seconds < 0) opt.frames = (long)r.replay.endFrame();
    }
    r.seed = opt.seed >= 0 ? opt.seed : (long)std::time(nullptr);
    randomSeed(r.seed);

    RendererKind kind = RendererKind::Gl;
    if (!opt.renderer.empty()) parseRendererKind(opt.renderer, kind);
    r.backend = WebBackend::create("#canvas", kind);
    if (!r.backend) {
        candy_web_fail("this browser cannot draw the game (no WebGL)");
        return 1;
    }
    AudioEngine::getInstance()->setBackend(makeWebAudioBackend());

    // The application object runs the launch (screen policy, first-launch profile, sound table)
    // and ends it in the first scene of this run.
    // A replay plays on the profile values it was recorded with (on its private profile).
    r.app = std::make_unique<CandyApplication>([] {
        if (g_run->replaying) applyReplaySettings(g_run->replay.settings(), g_run->opt.level);
        return candyFirstScene(g_run->opt);
    });
    Size frame = Director::getInstance()->getFrameSize();
    r.app->onSurfaceCreated(frame.width, frame.height);
    r.backend->setLifecycleHandler([](bool foreground) {
        if (foreground)
            g_run->app->applicationWillEnterForeground();
        else
            g_run->app->applicationDidEnterBackground();
    });

    if (!opt.record.empty()) r.recorder.start(opt.record, r.seed, opt.level);
    r.scripted = !opt.script.empty();
    if (r.scripted && !r.script.load(opt.script, &error)) {
        candy_web_fail(error.c_str());
        return 2;
    }
    r.frameLimit = opt.frames >= 0 ? opt.frames : (opt.seconds >= 0 ? (long)(opt.seconds * 60 + 0.5) : -1);
    // As headless: a scripted run without a limit ends when the script has run and the board
    // rests (at most ten simulated minutes).
    r.untilRest = r.frameLimit < 0 && r.scripted;
    if (r.untilRest) r.frameLimit = 60L * 600;
    r.last = emscripten_get_now();
    emscripten_set_main_loop_arg(onAnimationFrame, nullptr, 0, 0);
    return 0;
}
