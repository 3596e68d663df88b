// Headless play on the shipped content. First a table, the scene's figure and the rules model's
// side by side (candy-sim --scene and --model, one job each) with the goal:
//   cpu_per_run            CPU per simulated run of levels 1-20 (greedy bot)
//   moves_per_cpu_s        greedy moves per CPU second in those runs (one core)
//   frames_per_cpu_s       simulated frames per CPU second in those runs
//   peak_rss               the largest candy-sim process (parent or run) in those runs
//   lookahead_run_11       CPU of one lookahead run of level 11 (seed 1, every candidate)
//   lookahead_playout      that CPU over the swaps it played out: what one playout costs
//   ..._untaught, ..._12   the same on the levels of 1-20 without a tutorial (12, 14-20) and a
//                          lookahead run of level 12
// then one figure per line ("name value unit"):
//   frame_step_rest        one frame step of a 9 x 9 board waiting for a swap (scene)
//   frame_step_cascade     one frame step of a 9 x 9 board while a swap's removals cascade (scene)
//   start_to_first_frame   `candy --headless --level 1 --frames 1`, whole process (CPU and wall)
//   kernel_moves_per_s     with --kernel BIN: the bare rules kernel beside it, and the ratios
// CPU is the processes' own (user + system), so the figures hold on a busy machine too.
//
//   bench_headless [--bin DIR] [--runs N] [--kernel BIN]
// --bin: where candy and candy-sim are (default: this build's), so another build can be
// measured with the same program.
#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimSceneBoard.h"
#include "board/CandyMapLayer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "match/CandyMoveMode.h"
#include "shell/CandyApplication.h"
#include "support/BoardPicture.h"
#include "support/Program.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Usage {
    double cpu = 0;   // seconds, user + system
    double wall = 0;  // seconds
    long maxRssKb = 0;
    int status = -1;
};

// Runs argv to its end; CPU and peak RSS of it and every process it waited for.
Usage runChild(const std::vector<std::string>& args) {
    Usage u;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
    u.maxRssKb = ru.ru_maxrss;
    // wait4 reports the child alone; its own children (the runs) are in RUSAGE_CHILDREN.
    u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return u;
}

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%-24s %12.3f %s\n", name, value, unit);
}

struct SimFigures {
    double cpuPerRun = 0, framesPerCpu = 0, movesPerCpu = 0, runs = 0, peakRssMb = 0;
    double lookaheadRun = 0, playouts = 0, playoutCost = 0;
    bool ok = false;
};

// candy-sim to its end, one job: CPU of it and all its runs, and the report's results.
bool simulate(const std::vector<std::string>& args, double& cpu, double& peakRssMb,
              rapidjson::Document& report) {
    const fixture::TempDir out("bench-headless");
    const std::string json = out / "report.json";
    struct rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    std::vector<std::string> argv = args;
    argv.insert(argv.end(), {"--jobs", "1", "--quiet", "--json", json});
    const Usage u = runChild(argv);
    struct rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
    peakRssMb = after.ru_maxrss / 1024.0;
    const std::string text = fixture::readFile(json);
    report.Parse(text.c_str());
    if (u.status != 0 || !report.IsObject() || !report.HasMember("levels")) {
        std::fprintf(stderr, "bench_headless: %s failed (status %d)\n", args[0].c_str(), u.status);
        return false;
    }
    return true;
}

// The greedy bot on levels 1-20, and the lookahead bot on level 11, played one way (`mode`:
// the simulator's option that picks it, or none for its default).
SimFigures simFigures(const std::string& bin, int runs, const std::string& mode,
                      const std::string& levels = "1-20", const std::string& aheadLevel = "11") {
    SimFigures f;
    std::vector<std::string> base{bin + "/candy-sim"};
    if (!mode.empty()) base.push_back(mode);
    double cpu = 0;
    rapidjson::Document d;
    std::vector<std::string> greedy = base;
    greedy.insert(greedy.end(), {"--levels", levels, "--runs", std::to_string(runs)});
    if (!simulate(greedy, cpu, f.peakRssMb, d)) return f;
    long frames = 0, moves = 0, count = 0;
    for (const auto& level : d["levels"].GetArray())
        for (const auto& r : level["results"].GetArray()) {
            frames += r["frames"].GetInt64();
            moves += r["moves"].GetInt64();
            ++count;
        }
    if (count == 0 || cpu <= 0) return f;
    f.cpuPerRun = cpu / count * 1e3;
    f.framesPerCpu = frames / cpu;
    f.movesPerCpu = moves / cpu;
    f.runs = (double)count;

    // One lookahead run of level 11: its CPU, and that CPU over the swaps it played out.
    std::vector<std::string> ahead = base;
    ahead.insert(ahead.end(), {"--levels", aheadLevel, "--runs", "1", "--bot", "lookahead"});
    double peak = 0;
    rapidjson::Document a;
    if (!simulate(ahead, cpu, peak, a)) return f;
    long playouts = 0;
    for (const auto& level : a["levels"].GetArray())
        for (const auto& r : level["results"].GetArray()) playouts += r["playouts"].GetInt64();
    f.lookaheadRun = cpu * 1e3;
    f.playouts = (double)playouts;
    f.playoutCost = playouts ? cpu / playouts * 1e3 : 0;
    f.ok = true;
    return f;
}

// One figure for the scene and the model side by side, with its goal.
void pair(const char* name, double scene, double model, const char* unit, const char* goal) {
    std::printf("%-24s %12.3f %12.3f %-10s %s\n", name, scene, model, unit, goal);
}

void startFigures(const std::string& bin) {
    std::fflush(stdout);
    std::vector<double> cpu, wall;
    const fixture::TempDir save("bench-headless-save");
    for (int i = 0; i < 9; ++i) {
        const Usage u = runChild(
            {bin + "/candy", "--headless", "--level", "1", "--frames", "1", "--profile", save.path()});
        cpu.push_back(u.cpu);
        wall.push_back(u.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    figure("start_to_first_frame", cpu[cpu.size() / 2] * 1e3, "ms CPU (median of 9)");
    figure("start_to_first_frame_wall", wall[wall.size() / 2] * 1e3, "ms wall (median of 9)");
}

// A 9 x 9 board of six colours with moves to spare, on the shipped content otherwise.
std::string boardTree(const std::string& assets, const std::string& root) {
    // A copy: the game refuses links that lead out of its content folder.
    const std::string tree = root + "/assets";
    fs::copy(assets, tree, fs::copy_options::recursive);
    fixture::BoardPicture board(std::vector<std::string>(9, "@ @ @ @ @ @ @ @ @"));
    board.spawn = {{"A", 20}, {"B", 20}, {"C", 20}, {"D", 20}, {"E", 20}, {"F", 20}};
    board.objective.condition = 500;
    board.objective.score = 99999999;
    board.mastery = {99999997, 99999998, 99999999};
    fixture::writeFile(tree + "/gameLevel/1.json", fixture::levelJson(board) + "\n");
    return tree;
}

bool idle(CandyMapLayer* board) {
    CandyMoveMode* mode = board ? board->getMoveMode() : nullptr;
    return mode && mode->takesInput();
}

// In this process, as a simulator run: the start-up, then frames at rest and frames of cascades.
void stepFigures(const std::string& assets) {
    const fixture::TempDir root("bench-headless");
    const std::string tree = boardTree(assets, root.path());
    engine::setLogQuiet(true);
#ifdef CANDY_BENCH_UNDRAWN
    engine::Director::setFramesNeverDrawn(true);
#endif
    engine::FileUtils::getInstance()->setAssetRoot(tree);
    engine::FileUtils::getInstance()->setWritablePath(root / "save");
    engine::randomSeed(7);
    static CandyApplication app([] { return CandyGameScene::createScene(1); });
    app.onSurfaceCreated(720, 1280);
    engine::Director* d = engine::Director::getInstance();
    CandyGameScene* scene = nullptr;
    CandyMapLayer* board = nullptr;
    for (int i = 0; i < 60 * 30; ++i) {
        scene = CandyGameScene::running();
        board = scene ? scene->getMapLayer() : nullptr;
        if (scene && scene->isStarted() && idle(board) && !scene->getChildByTag(CandyGameScene::kTutorialTag))
            break;
        d->step();
    }
    if (!board || !idle(board)) {
        std::fprintf(stderr, "bench_headless: the 9 x 9 board never came to rest\n");
        return;
    }
    // At rest: the board waits for a swap.
    const int restFrames = 3000;
    double t0 = processCpu();
    for (int i = 0; i < restFrames; ++i) d->step();
    figure("frame_step_rest", (processCpu() - t0) / restFrames * 1e6, "us");

    // Cascades: greedy swaps, timing every frame until the board rests again.
    SimBot bot(SimBotKind::Greedy, 7);
    double busyCpu = 0;
    long busyFrames = 0;
    for (int move = 0; move < 40; ++move) {
        SimSceneBoard view(nullptr, board);
        std::vector<SimSwap> swaps = SimBot::legalSwaps(view);
        if (swaps.empty()) break;
        const SimSwap s = bot.choose(swaps);
        const engine::Vec2 from = board->positionOfItem(s.row, s.col);
        const float cell = board->getCellSize();
        const engine::Vec2 to(from.x + s.dCol * cell, from.y - s.dRow * cell);
        d->queueTouch(engine::TouchPhase::Began, from);
        d->step();
        d->queueTouch(engine::TouchPhase::Moved, to);
        d->step();
        d->queueTouch(engine::TouchPhase::Ended, to);
        for (int i = 0; i < 60 * 20; ++i) {
            const double t = processCpu();
            d->step();
            busyCpu += processCpu() - t;
            ++busyFrames;
            if (i > 3 && idle(board)) break;
        }
        for (int i = 0; i < 4; ++i) d->step();
    }
    if (busyFrames) figure("frame_step_cascade", busyCpu / busyFrames * 1e6, "us");
}

void kernelFigures(const std::string& kernel, double simMovesPerSecond, const char* way) {
    const fixture::TempDir dir("bench-headless-kernel");
    const std::string out = dir / "out.txt";
    if (fixture::runCommand("'" + kernel + "' > '" + out + "' 2>&1") != 0) {
        std::fprintf(stderr, "bench_headless: %s failed\n", kernel.c_str());
        return;
    }
    std::istringstream in(fixture::readFile(out));
    std::string line, all;
    while (std::getline(in, line)) all += line + " ";
    const size_t at = all.find(" moves/s");
    if (at == std::string::npos) return;
    const size_t start = all.rfind(' ', at - 1);
    const double kernelRate = std::atof(all.substr(start + 1, at - start - 1).c_str());
    figure("kernel_moves_per_s", kernelRate, "moves/s");
    if (simMovesPerSecond > 0)
        figure((std::string("kernel_ratio_") + way).c_str(), kernelRate / simMovesPerSecond,
               (std::string("x (kernel / candy-sim, ") + way + "; goal <= 7 for the model)").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = CANDY_BIN_DIR, kernel;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--bin")
            bin = argv[i + 1];
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--kernel")
            kernel = argv[i + 1];
    }
    // Before (the scene plays) and after (the rules model alone), in the same run.
    const SimFigures scene = simFigures(bin, runs, "--scene");
    const SimFigures model = simFigures(bin, runs, "--model");
    std::printf("%-24s %12s %12s %-10s %s\n", "figure", "scene", "model", "unit", "goal");
    pair("cpu_per_run", scene.cpuPerRun, model.cpuPerRun, "ms", "<= 3 (levels 1-20, greedy)");
    pair("moves_per_cpu_s", scene.movesPerCpu, model.movesPerCpu, "moves/s", ">= 10000 (one core)");
    pair("frames_per_cpu_s", scene.framesPerCpu, model.framesPerCpu, "frames/s", "");
    pair("runs_in_sim", scene.runs, model.runs, "runs", "");
    pair("peak_rss", scene.peakRssMb, model.peakRssMb, "MB", "");
    pair("lookahead_run_11", scene.lookaheadRun, model.lookaheadRun, "ms CPU", "<= 60");
    pair("lookahead_playouts", scene.playouts, model.playouts, "playouts", "");
    pair("lookahead_playout", scene.playoutCost, model.playoutCost, "ms CPU", "<= 0.2 (average)");
    // Levels whose attempt shows a tutorial (1-11 and 13 of those above) are played on the scene
    // either way: the same figures on the levels of 1-20 without one, and level 12 for the
    // lookahead, show what the model alone costs.
    const SimFigures sceneOwn = simFigures(bin, runs, "--scene", "12,14-20", "12");
    const SimFigures modelOwn = simFigures(bin, runs, "--model", "12,14-20", "12");
    pair("cpu_per_run_untaught", sceneOwn.cpuPerRun, modelOwn.cpuPerRun, "ms", "<= 3 (levels 12, 14-20)");
    pair("moves_per_cpu_s_untaught", sceneOwn.movesPerCpu, modelOwn.movesPerCpu, "moves/s", ">= 10000");
    pair("frames_per_cpu_s_untaught", sceneOwn.framesPerCpu, modelOwn.framesPerCpu, "frames/s", "");
    pair("lookahead_run_12", sceneOwn.lookaheadRun, modelOwn.lookaheadRun, "ms CPU", "<= 60 (as for 11)");
    pair("lookahead_playouts_12", sceneOwn.playouts, modelOwn.playouts, "playouts", "");
    pair("lookahead_playout_12", sceneOwn.playoutCost, modelOwn.playoutCost, "ms CPU", "<= 0.2 (average)");
    std::fflush(stdout);
    startFigures(bin);
    stepFigures(CANDY_ASSET_DIR);
    if (!kernel.empty()) {
        kernelFigures(kernel, scene.movesPerCpu, "scene");
        kernelFigures(kernel, model.movesPerCpu, "model");
        kernelFigures(kernel, modelOwn.movesPerCpu, "model_untaught");
    }
    return 0;
}
