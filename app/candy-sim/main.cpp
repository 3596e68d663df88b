// candy-sim: plays levels headless with bot players, many runs at once, and reports how hard
// each level is (win rate with its interval, moves or seconds to spare, scores, stars) as a
// table, JSON and a chart; tunes levels' limits and stars; runs as shards of a cluster job.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SimCurve.h"
#include "SimMeter.h"
#include "SimOptions.h"
#include "SimPool.h"
#include "SimReport.h"
#include "SimRun.h"
#include "SimShard.h"
#include "SimTune.h"
#include "data/CandyLevelData.h"
#include "engine/storage/ReadWholeFile.h"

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

// The numbers of the level files (gameLevel/N.json) of the asset tree, ascending; the names of
// the other .json files there (02.json), which the game never opens, in `others`.
std::vector<int> levelFiles(const std::string& assets, std::vector<std::string>& others) {
    std::vector<int> levels;
    std::error_code ec;
    // With the error code a missing folder yields an empty list instead of an exception. main
    // checks for the folder first and reports it.
    for (const auto& entry : fs::directory_iterator(assets + "/gameLevel", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().filename().string();
        // Zero stands for a name that is no level number, so such a file goes to the others.
        if (const int n = CandyLevelData::levelOfFileName(name))
            levels.push_back(n);
        else
            others.push_back("gameLevel/" + name);
    }
    // main looks levels up in this list with a binary search, which needs the ascending order.
    std::sort(levels.begin(), levels.end());
    std::sort(others.begin(), others.end());
    return levels;
}

// A file that looks like a level but is none, so a designer does not wonder why it never played.
void sayNotALevel(const std::string& file, bool json) {
    const char* why = "not a level number: the game only opens gameLevel/<number>.json; not played";
    if (!json) {
        std::fprintf(stderr, "candy-sim: %s: %s\n", file.c_str(), why);
        return;
    }
    // The JSON writer escapes quotes and backslashes in the file name, so the line stays one valid
    // object.
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("event");
    w.String("skipped");
    w.Key("file");
    w.String(file.c_str());
    w.Key("why");
    w.String(why);
    w.EndObject();
    std::fprintf(stderr, "%s\n", sb.GetString());
}

// Writes through a temporary file and a rename, so a level file is never left half written.
bool replaceFile(const std::string& path, const std::string& text, std::string& error) {
    // The temporary file sits in the same folder as the target, because a rename cannot cross file
    // systems.
    const std::string tmp = path + ".candy-sim-tmp";
    if (!SimReport::writeFile(tmp, text, error)) return false;
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        // This reuses ec and so overwrites the reason of the failed rename; test ec before this
        // call, not after it.
        fs::remove(tmp, ec);
        error = path + ": cannot replace the file";
        return false;
    }
    return true;
}

// Returns 2 so that main can stop with one statement. Status 2 means the command was given up,
// while Outputs and the tuning loops use 1 for a failure after which the rest still goes on.
int fail(const std::string& message) {
    std::fprintf(stderr, "candy-sim: %s\n", message.c_str());
    return 2;
}

// CPU seconds of this process and of every run it has waited for.
double cpuSoFar() {
    struct rusage self {
    }, runs{};
    // Both figures only grow, so main takes the difference of two calls to get the cost of the
    // work between them.
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &runs);
    auto secs = [](const timeval& t) { return (double)t.tv_sec + t.tv_usec * 1e-6; };
    return secs(self.ru_utime) + secs(self.ru_stime) + secs(runs.ru_utime) + secs(runs.ru_stime);
}

// So a designer sees what a bigger job will take: runs per CPU second is what one core delivers.
// With JSON progress every line on stderr is one JSON object, and so is this one.
void printThroughput(const std::vector<SimRunResult>& results, double cpu, double wall, int jobs, bool json) {
    // All three are divisors below, and a very short job can show no CPU time at all.
    if (results.empty() || cpu <= 0 || wall <= 0) return;
    long moves = 0;
    for (const SimRunResult& r : results) moves += r.moves;
    if (json) {
        std::fprintf(
            stderr,
            "{\"event\":\"throughput\",\"runs\":%zu,\"seconds\":%.3f,\"jobs\":%d,\"runsPerSecond\":%.2f,"
            "\"runsPerCoreSecond\":%.2f,\"movesPerCoreSecond\":%.1f,\"cpuMsPerRun\":%.2f}\n",
            results.size(), wall, jobs, results.size() / wall, results.size() / cpu, moves / cpu,
            cpu * 1e3 / results.size());
        return;
    }
    // For example, 200 runs in 10 s of real time and 40 s of CPU time show as 20 runs/s, 5 runs/s
    // per core and 200 ms CPU per run.
    std::fprintf(stderr,
                 "candy-sim: %zu runs in %.2f s (%d jobs, %.1f runs/s); per core: %.1f runs/s, %.0f moves/s, "
                 "%.1f ms CPU per run\n",
                 results.size(), wall, jobs, results.size() / wall, results.size() / cpu, moves / cpu,
                 cpu * 1e3 / results.size());
}

// Collects the exit status over several writes: a failed one sets it to 1 and nothing sets it
// back, so later files are still tried and the failure is not lost. An empty path means the output
// was not asked for.
struct Outputs {
    int status = 0;
    void write(const std::string& path, const std::string& text) {
        std::string error;
        if (!path.empty() && !SimReport::writeFile(path, text, error)) {
            std::fprintf(stderr, "candy-sim: %s\n", error.c_str());
            status = 1;
        }
    }
};

void writeReport(const SimOptions& opt, const std::vector<SimRunResult>& results, const SimCurve& curve,
                 Outputs& out) {
    SimReport report(opt, results, curve);
    report.writeTable(stdout);
    // Flushed before the files are written, so an error message on stderr comes after the table
    // and not in the middle of it.
    std::fflush(stdout);
    out.write(opt.json, report.json());
    out.write(opt.plot, report.svg());
}

}  // namespace

// Goes from options to a merge, or to playing and then to a shard's partial report or the full
// report with optional tuning. Input that would spoil the job is checked before the first run is
// played, because a job can take long.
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
    SimCurve curve;
    if (!opt.curve.empty() && !curve.load(opt.curve, error)) return fail(error);

    if (!opt.merge.empty()) {
        // The report of the whole run from its shards' partial reports.
        std::vector<SimRunResult> results;
        // Overwrites the run options with those of the shards, while the output paths in opt still
        // come from this command line. Nothing is played, so no assets are needed.
        if (!simMergePartials(opt.merge, opt, results, error)) return fail(error);
        Outputs out;
        writeReport(opt, results, curve, out);
        return out.status;
    }
    if (opt.shards && opt.json.empty())
        return fail("--shard writes its partial report to --json FILE: add it");

    if (opt.assets.empty()) opt.assets = defaultAssetDir(argv[0]);
    std::error_code ec;
    if (!fs::is_directory(opt.assets + "/gameLevel", ec))
        return fail(opt.assets + ": no gameLevel folder (is --assets the content folder?)");

    // The level file played at each level number, and its text when it is not the tree's own.
    std::string levelText;
    if (!opt.levelFile.empty()) {
        // An empty file is refused because an empty levelText later means that the level comes
        // from the asset tree.
        if (!engine::readWholeFile(opt.levelFile, levelText) || levelText.empty())
            return fail(opt.levelFile + ": cannot read the level file");
        if (opt.levels.empty()) {
            const int named = CandyLevelData::levelOfFileName(opt.levelFile);
            if (!named)
                return fail(opt.levelFile +
                            ": say which level it is with --levels N (its name is no level number)");
            opt.levels = {named};
        }
        if (opt.levels.size() != 1)
            return fail("--level-file plays one level: give one number with --levels");
    } else {
        std::vector<std::string> others;
        const std::vector<int> available = levelFiles(opt.assets, others);
        for (const std::string& file : others) sayNotALevel(file, opt.progress == SimProgress::Json);
        if (opt.levels.empty()) opt.levels = available;
        // Every level is checked before any is played, so a wrong number does not surface halfway
        // through the job.
        for (int level : opt.levels)
            if (!std::binary_search(available.begin(), available.end(), level))
                return fail("level " + std::to_string(level) + ": no file gameLevel/" +
                            std::to_string(level) + ".json under " + opt.assets);
        if (opt.levels.empty()) return fail(opt.assets + ": no level files to play");
    }
    auto levelPath = [&](int level) {
        return fs::path(opt.levelFile.empty() ? opt.assets + "/gameLevel/" + std::to_string(level) + ".json"
                                              : opt.levelFile)
            .lexically_normal()
            .string();
    };

    if (opt.replaysAll && opt.replays.empty()) {
        std::fprintf(stderr, "candy-sim: --replays-all needs --replays DIR\n");
        return 2;
    }
    if (!opt.replays.empty()) {
        fs::create_directories(opt.replays, ec);
        // The check of the folder decides, not the result of creating it, since a folder that
        // already exists is fine too.
        if (!fs::is_directory(opt.replays, ec)) return fail(opt.replays + ": cannot make the replay folder");
    }
    if (!opt.applyTo.empty()) {
        fs::create_directories(opt.applyTo, ec);
        if (!fs::is_directory(opt.applyTo, ec)) return fail(opt.applyTo + ": cannot make the folder");
    }

    const std::vector<SimMember> members = opt.members();
    // Builds the runs of one level in run order. The seed and the member depend on the run index
    // alone, so run 7 with a base seed of 1000 has seed 1007 on each level and in each tuning
    // step. That makes tuning steps comparable and lets earlier results be used again.
    auto configsFor = [&](int level, const std::string& text, int runs) {
        std::vector<SimRunConfig> out;
        for (int i = 0; i < runs; ++i) {
            SimRunConfig c;
            c.level = level;
            c.run = i;
            c.seed = opt.seed + i;
            c.member = opt.memberOfRun(i);
            const SimMember& m = members[(size_t)c.member];
            c.bot = m.bot;
            // The pointer is used unchecked, so a lookahead member must carry a name that
            // findPersona knows.
            if (m.bot == SimBotKind::Lookahead) c.persona = *findPersona(m.name());
            c.depth = opt.depth;
            c.width = opt.width;
            c.assets = opt.assets;
            c.levelText = text;
            c.maxSeconds = opt.maxSeconds;
            c.think = opt.think;
            c.verbose = opt.verbose;
            c.play = opt.play;
            c.replayAlways = opt.replaysAll;
            if (!opt.replays.empty())
                c.replayFile = opt.replays + "/level-" + std::to_string(level) + "-seed-" +
                               std::to_string(c.seed) + ".replay";
            out.push_back(c);
        }
        return out;
    };

    std::vector<SimRunConfig> runs;
    {
        // The index counts the runs of all shards, not just the ones kept. With 2 levels of 3 runs
        // and 4 shards, shard 1 gets index 1 (first level, run 1) and index 5 (second level, run
        // 2). The shards must therefore all walk the same levels in the same order.
        size_t index = 0;
        for (int level : opt.levels)
            for (SimRunConfig& c : configsFor(level, levelText, opt.runs))
                if (simInShard(index++, opt.shard, opt.shards)) runs.push_back(c);
    }
    // hardware_concurrency may return 0 when the number is unknown, so at least one job is used.
    const int jobs = opt.jobs > 0 ? opt.jobs : (int)std::max(1u, std::thread::hardware_concurrency());
    // A run that is not done after this much real time is taken for a hang in the game; a
    // lookahead run plays every candidate of every move besides.
    const bool ahead = std::any_of(members.begin(), members.end(),
                                   [](const SimMember& m) { return m.bot == SimBotKind::Lookahead; });
    // With maxSeconds at 600 this gives 720 s, or 14400 s if there is a lookahead player. One such
    // member stretches the limit for the whole batch, as a pool has a single limit.
    const double wall = (120 + opt.maxSeconds) * (ahead ? 20 : 1);
    SimMeter meter(opt.progress, opt.quiet);
    // Used for the first play and for the tuning steps, each with a pool of its own. There are no
    // more workers than runs, and at least one even for an empty batch, which a shard can have
    // when there are more shards than runs.
    auto play = [&](const std::vector<SimRunConfig>& batch, const std::string& phase) {
        SimPool pool(std::max(1, std::min<int>(jobs, (int)batch.size())), wall);
        meter.start(batch.size(), phase);
        std::vector<SimRunResult> results = pool.run(
            batch, [&](const SimRunResult& r, size_t done, size_t total) { meter.run(r, done, total); });
        meter.finish();
        return results;
    };
    // Taken before the shared content is loaded, so the throughput line includes the loading.
    const double cpuBefore = cpuSoFar();
    const auto started = std::chrono::steady_clock::now();
    // The content every run reads the same way, loaded once here and shared by the forked runs.
    simLoadSharedContent(opt.assets);
    const std::vector<SimRunResult> results = play(runs, "play");
    printThroughput(results, cpuSoFar() - cpuBefore,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                    std::max(1, std::min<int>(jobs, (int)runs.size())), opt.progress == SimProgress::Json);

    Outputs out;
    // A shard stops here with its partial report, without a table or tuning, since it holds only a
    // part of the runs.
    if (opt.shards) {
        out.write(opt.json, simPartialReport(opt, results));
        if (!opt.quiet)
            std::fprintf(stderr, "candy-sim: shard %d/%d: %zu runs written to %s\n", opt.shard, opt.shards,
                         results.size(), opt.json.c_str());
        return out.status;
    }
    writeReport(opt, results, curve, out);
    if (!opt.tune) return out.status;

    // Tuning: per level, the limit for the target win rate and the star thresholds.
    const int stepRuns = opt.tuneRuns > 0 ? opt.tuneRuns : opt.runs;
    // The tuner calls back into play for each limit it tries and gets all the runs of the step,
    // not a shard's part. The callbacks hold references to locals of main, so the tuner must not
    // outlive them.
    SimTune tuner(
        [&](int level, const std::string& text) {
            return play(configsFor(level, text, stepRuns), "tune level " + std::to_string(level));
        },
        [&](int level, const SimTuneStep& s) { meter.tuneStep(level, s.limit, s.winRate, s.runs); });
    std::vector<SimTuneLevel> tuned;
    std::vector<std::string> texts;
    for (int level : opt.levels) {
        std::string text = levelText;
        if (text.empty() && !engine::readWholeFile(levelPath(level), text)) {
            std::fprintf(stderr, "candy-sim: %s: cannot read the level file\n", levelPath(level).c_str());
            // A level that fails is left out and the others are still tuned; the exit status keeps
            // the failure.
            out.status = 1;
            continue;
        }
        // The runs already played reach the present limit with the same seeds when their number matches.
        std::vector<SimRunResult> base;
        // Seeds follow from the run index, so with equal counts the first play is exactly the step
        // at the present limit. If the first play had 100 runs and a step has 50, the step is
        // played anew.
        if (stepRuns == opt.runs) {
            for (const SimRunResult& r : results)
                if (r.level == level) base.push_back(r);
        } else {
            base = play(configsFor(level, text, stepRuns), "tune level " + std::to_string(level));
        }
        // A rate from the curve goes before the general target; a negative value from the curve
        // means it has none for this level.
        const double target = curve.at(level) >= 0 ? curve.at(level) : opt.target;
        SimTuneLevel t;
        if (!tuner.tune(level, levelPath(level), text, target, base, t, error)) {
            std::fprintf(stderr, "candy-sim: %s\n", error.c_str());
            out.status = 1;
            continue;
        }
        // texts[i] must stay the text of tuned[i], so both grow together and only after the level
        // has succeeded.
        tuned.push_back(t);
        texts.push_back(text);
    }
    const std::string suggest = opt.suggest.empty() ? "tune.json" : opt.suggest;
    out.write(suggest, SimTune::suggestionJson(opt.playerText(), stepRuns, opt.seed, tuned));

    std::printf("\ntuning (%s, %d runs per step):\n", opt.playerText().c_str(), stepRuns);
    for (const SimTuneLevel& t : tuned) {
        const char* unit = t.levelType == LEVEL_TIME ? "seconds" : "moves";
        // The target is rounded because 0.29 * 100 is slightly below 29 as a double and a plain
        // cast would show 28%. The temporary string behind c_str lives until the printf call is
        // over.
        std::printf(
            "  level %d: %d %s -> %d (wins %.1f%% -> %.1f%%%s), stars %d/%d/%d -> %d/%d/%d%s%s\n", t.level,
            t.limit, unit, t.suggestedLimit, t.current.winRate * 100, t.suggested.winRate * 100,
            t.target < 0 ? ""
                         : (", target " + std::to_string((int)std::lround(t.target * 100)) + "%").c_str(),
            t.stars[0], t.stars[1], t.stars[2], t.suggestedStars[0], t.suggestedStars[1], t.suggestedStars[2],
            t.note.empty() ? "" : "; ", t.note.c_str());
    }
    std::printf("suggestions written to %s\n", suggest.c_str());

    if (opt.apply || !opt.applyTo.empty()) {
        for (size_t i = 0; i < tuned.size(); ++i) {
            const SimTuneLevel& t = tuned[i];
            std::string changed;
            // Edits the text read before tuning, not the file as it is now on disk, so the diff
            // and the suggestion refer to the same text.
            if (!SimTune::edit(texts[i], t.suggestedLimit, t.suggestedStars, changed, error)) {
                std::fprintf(stderr, "candy-sim: %s: %s\n", t.file.c_str(), error.c_str());
                out.status = 1;
                continue;
            }
            // Writing to the level's own file wins if both ways are set. Otherwise only the file
            // name is kept, so the result lands directly in the applyTo folder.
            const std::string dest =
                opt.apply ? t.file : opt.applyTo + "/" + fs::path(t.file).filename().string();
            const std::string d = SimTune::diff(dest, texts[i], changed);
            std::printf("\n%s", d.empty() ? (dest + ": nothing to change\n").c_str() : d.c_str());
            std::fflush(stdout);
            // Written even when the diff is empty, so the applyTo folder also receives the levels
            // that did not change.
            if (!replaceFile(dest, changed, error)) {
                std::fprintf(stderr, "candy-sim: %s\n", error.c_str());
                out.status = 1;
            } else {
                std::printf("written: %s\n", dest.c_str());
            }
        }
    }
    return out.status;
}
