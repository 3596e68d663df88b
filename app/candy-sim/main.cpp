// candy-sim: plays levels headless with bot players, many runs at once, and reports how hard
// each level is (win rate, moves or seconds to spare, scores, stars) as a table, JSON and a chart.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SimOptions.h"
#include "SimPool.h"
#include "SimReport.h"
#include "SimRun.h"

namespace fs = std::filesystem;

namespace {

std::string defaultAssetDir(const char* argv0) {
    std::string exe = argv0 ? argv0 : "";
    const size_t slash = exe.rfind('/');
    const std::string nearExe =
        (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/../assets";
    std::error_code ec;
    if (fs::exists(nearExe + "/README.md", ec)) return nearExe;
    return CANDY_DEFAULT_ASSET_DIR;
}

// The numbers of the level files (gameLevel/N.json) of the asset tree, ascending.
std::vector<int> levelFiles(const std::string& assets) {
    std::vector<int> levels;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assets + "/gameLevel", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 6)
            continue;
        const int n = std::atoi(stem.c_str());
        if (n >= 1) levels.push_back(n);
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions opt;
    std::string error;
    if (!parseSimOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "candy-sim: %s\n%s", error.c_str(), simUsage());
        return 2;
    }
    if (opt.help) {
        std::fputs(simUsage(), stdout);
        return 0;
    }
    if (opt.assets.empty()) opt.assets = defaultAssetDir(argv[0]);
    std::error_code ec;
    if (!fs::is_directory(opt.assets + "/gameLevel", ec)) {
        std::fprintf(stderr, "candy-sim: %s: no gameLevel folder (is --assets the content folder?)\n",
                     opt.assets.c_str());
        return 2;
    }
    const std::vector<int> available = levelFiles(opt.assets);
    if (opt.levels.empty()) opt.levels = available;
    for (int level : opt.levels) {
        if (!std::binary_search(available.begin(), available.end(), level)) {
            std::fprintf(stderr, "candy-sim: level %d: no file gameLevel/%d.json under %s\n", level, level,
                         opt.assets.c_str());
            return 2;
        }
    }
    if (opt.levels.empty()) {
        std::fprintf(stderr, "candy-sim: %s: no level files to play\n", opt.assets.c_str());
        return 2;
    }

    if (opt.replaysAll && opt.replays.empty()) {
        std::fprintf(stderr, "candy-sim: --replays-all needs --replays DIR\n");
        return 2;
    }
    if (!opt.replays.empty()) {
        fs::create_directories(opt.replays, ec);
        if (!fs::is_directory(opt.replays, ec)) {
            std::fprintf(stderr, "candy-sim: %s: cannot make the replay folder\n", opt.replays.c_str());
            return 2;
        }
    }

    std::vector<SimRunConfig> runs;
    for (int level : opt.levels) {
        for (int i = 0; i < opt.runs; ++i) {
            SimRunConfig c;
            c.level = level;
            c.run = i;
            c.seed = opt.seed + i;
            c.bot = opt.bot;
            c.assets = opt.assets;
            c.maxSeconds = opt.maxSeconds;
            c.think = opt.think;
            c.verbose = opt.verbose;
            c.replayAlways = opt.replaysAll;
            if (!opt.replays.empty())
                c.replayFile = opt.replays + "/level-" + std::to_string(level) + "-seed-" +
                               std::to_string(c.seed) + ".replay";
            runs.push_back(c);
        }
    }
    int jobs = opt.jobs > 0 ? opt.jobs : (int)std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min<int>(jobs, (int)runs.size());

    const auto started = std::chrono::steady_clock::now();
    simLoadSharedContent(opt.assets);
    // A run that is not done after this much real time is taken for a hang in the game.
    SimPool pool(jobs, 120 + opt.maxSeconds);
    size_t reported = 0;
    const std::vector<SimRunResult> results =
        pool.run(runs, [&](const SimRunResult& r, size_t done, size_t total) {
            if (opt.quiet) return;
            if (!r.finished())
                std::fprintf(stderr, "candy-sim: level %d run %d (seed %ld): %s%s%s\n", r.level, r.run,
                             r.seed, r.outcome.c_str(), r.note.empty() ? "" : ": ", r.note.c_str());
            if (done == total || done * 10 / total > reported * 10 / total) {
                std::fprintf(stderr, "candy-sim: %zu of %zu runs done\n", done, total);
                reported = done;
            }
        });

    // Throughput, so a designer sees what a bigger job will take: CPU of this process and of every
    // run, so runs per CPU second is what one core delivers.
    {
        struct rusage self {}, runsUsage {};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &runsUsage);
        auto secs = [](const timeval& t) { return (double)t.tv_sec + t.tv_usec * 1e-6; };
        const double cpu = secs(self.ru_utime) + secs(self.ru_stime) + secs(runsUsage.ru_utime) +
                           secs(runsUsage.ru_stime);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        long moves = 0;
        for (const SimRunResult& r : results) moves += r.moves;
        if (cpu > 0 && wall > 0)
            std::fprintf(stderr,
                         "candy-sim: %zu runs in %.2f s (%d jobs, %.1f runs/s); per core: %.1f runs/s, "
                         "%.0f moves/s, %.1f ms CPU per run\n",
                         results.size(), wall, jobs, results.size() / wall, results.size() / cpu, moves / cpu,
                         cpu * 1e3 / std::max<size_t>(1, results.size()));
    }

    SimReport report(opt, results);
    report.writeTable(stdout);
    std::fflush(stdout);
    int status = 0;
    if (!opt.json.empty() && !SimReport::writeFile(opt.json, report.json(), error)) {
        std::fprintf(stderr, "candy-sim: %s\n", error.c_str());
        status = 1;
    }
    if (!opt.plot.empty() && !SimReport::writeFile(opt.plot, report.svg(), error)) {
        std::fprintf(stderr, "candy-sim: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
