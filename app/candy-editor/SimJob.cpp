/*
 * Runs one simulator process for a job and turns its output into a state that other threads can
 * read. start() writes the level into a scratch folder and launches the watcher thread, which
 * forks the child and then stays in watch() until the child has ended. Events read from the
 * child's stderr move st_ forward; at the end finish() sets the final state, with the text that
 * summarize() builds from the report. mu_ guards st_ and stopRequested_, and changed_ wakes the
 * callers of waitChange(). A second start() while the watcher is joinable would end the program.
 */
#include "SimJob.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <vector>

#include "SimAdvice.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/ReadWholeFile.h"

extern char** environ;

namespace fs = std::filesystem;
using rapidjson::Value;

namespace {

// Shared by makeScratch, which names the folders, and removeLeftovers, which finds them by it. A
// name is this prefix, the process id, a dash and six generated characters, as in
// candy-editor-sim-4711-aB3xYz.
const char kScratchPrefix[] = "candy-editor-sim-";

bool makeScratch(int level, const std::string& text, std::string& dir, std::string& error) {
    // The editor's process id in the name: a later editor knows whose scratch is left over.
    std::error_code ec;
    std::string tmpl =
        (fs::temp_directory_path(ec) / (kScratchPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(&tmpl[0])) {
        error = std::string("cannot make a scratch folder: ") + std::strerror(errno);
        return false;
    }
    // Handed over before the level is written: when the write fails, the job already knows the
    // folder and its destructor removes it.
    dir = tmpl;
    std::ofstream out(fs::path(dir) / (std::to_string(level) + ".json"), std::ios::binary);
    out << text;
    // close() flushes, so a full disk shows in the stream state tested next and not after the
    // simulator has started.
    out.close();
    if (!out) {
        error = "cannot write the level into the scratch folder";
        return false;
    }
    return true;
}

}  // namespace

int SimJob::removeLeftovers() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return 0;
    int removed = 0;
    const std::string prefix = kScratchPrefix;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || !e.is_directory(ec) || e.is_symlink(ec)) continue;
        // atol stops at the dash after the id: 4711-aB3xYz gives 4711. A name without a number
        // gives 0, which is skipped below, since kill() takes 0 and negative ids for process
        // groups.
        const long owner = std::atol(name.c_str() + prefix.size());
        // Only an editor that is gone: kill(pid, 0) fails with ESRCH for no such process.
        if (owner <= 0 || owner == getpid() || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code rm;
        fs::remove_all(e.path(), rm);
        removed += rm ? 0 : 1;
    }
    return removed;
}

SimJob::SimJob(std::string simProgram, std::string assets, SimRequest request)
    : sim_(std::move(simProgram)), assets_(std::move(assets)), req_(std::move(request)) {
    st_.total = req_.runs;
}

SimJob::~SimJob() {
    // The order matters: stop() asks the child to end, the join waits until the watcher no longer
    // reads the scratch folder, and then the folder can go. Destroying a joinable std::thread
    // would call std::terminate.
    stop();
    if (watcher_.joinable()) watcher_.join();
    if (!scratch_.empty()) {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
}

// Returns true once the child has been forked. A simulator that then cannot be executed is no
// error here: the child exits with 127 and the job turns to "failed" later.
bool SimJob::start(std::string& error) {
    if (access(sim_.c_str(), X_OK) != 0) {
        error = "the simulator " + sim_ + " is not there (build candy-sim)";
        return false;
    }
    if (!makeScratch(req_.level, req_.levelText, scratch_, error)) return false;

    std::vector<std::string> args = {sim_,
                                     "--assets",
                                     assets_,
                                     "--level-file",
                                     scratch_ + "/" + std::to_string(req_.level) + ".json",
                                     "--levels",
                                     std::to_string(req_.level),
                                     "--progress",
                                     "json",
                                     "--runs",
                                     std::to_string(req_.runs),
                                     "--bot",
                                     req_.bot,
                                     "--seed",
                                     std::to_string(req_.seed),
                                     "--json",
                                     scratch_ + "/report.json"};
    if (req_.tune) {
        char target[32];
        std::snprintf(target, sizeof target, "%.4f", req_.targetWinRate);
        for (const char* a : {"--tune", "--target"}) args.push_back(a);
        args.push_back(target);
        args.push_back("--suggest");
        args.push_back(scratch_ + "/tune.json");
    }
    if (req_.jobs > 0) {
        args.push_back("--jobs");
        args.push_back(std::to_string(req_.jobs));
    }
    // The runs' temporary save folders go inside the scratch tree, so a stopped simulation
    // leaves nothing behind when the tree is removed.
    std::vector<std::string> envText;
    // The inherited TMPDIR is dropped first, so the child sees one entry and not two with the same
    // name.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) envText.push_back(*e);
    envText.push_back("TMPDIR=" + scratch_);

    // The child's parent-death signal fires when the thread that forked it ends, so the watcher,
    // which lives as long as the child, forks it.
    std::promise<std::string> started;
    // start() blocks on this until the watcher reports the outcome of the fork: an empty string
    // for success, else the message to show. Each way through the thread sets it once.
    std::future<std::string> result = started.get_future();
    watcher_ = std::thread(
        [this, args = std::move(args), envText = std::move(envText), started = std::move(started)]() mutable {
            // Both pointer arrays are built before the fork: the child of a program with several
            // threads must not allocate, as another thread may have held the heap's lock. They
            // point into strings the lambda owns and end with the null that execve expects.
            std::vector<char*> env;
            for (std::string& e : envText) env.push_back(&e[0]);
            env.push_back(nullptr);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            int pipeFds[2];
            // Close-on-exec keeps the write end out of other programs started meanwhile, which
            // would delay the end of file that watch() waits for. The copy dup2 puts on descriptor
            // 2 does not carry the flag, so the simulator keeps its stderr.
            if (pipe2(pipeFds, O_CLOEXEC) != 0) {
                started.set_value(std::string("cannot start the simulator: ") + std::strerror(errno));
                return;
            }
            const pid_t editor = getpid();
            const pid_t pid = fork();
            if (pid == 0) {
                // Only async-signal-safe calls from here to exec. Its own process group, so that
                // stopping reaches the runs it forks as well; killed when the editor dies, however.
                setpgid(0, 0);
                sigset_t none;  // the editor blocks its ending signals in every thread; the child takes them
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != editor) _exit(127);  // the editor died before the line above
                const int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
                if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(pipeFds[1], 2) < 0)
                    _exit(127);
                execve(argv[0], argv.data(), env.data());
                _exit(127);
            }
            const int forkErr = errno;
            // The editor's own write end has to go, or read() would never report end of file after
            // the child is gone.
            close(pipeFds[1]);
            if (pid < 0) {
                close(pipeFds[0]);
                started.set_value(std::string("cannot start the simulator: ") + std::strerror(forkErr));
                return;
            }
            setpgid(pid, pid);  // also from this side: a stop right after the start finds the group
            {
                std::lock_guard<std::mutex> lock(mu_);
                // Recorded before start() is released, so a stop() right after it finds a process
                // to signal.
                child_ = pid;
                st_.state = "running";
                ++st_.version;
            }
            changed_.notify_all();
            started.set_value("");
            watch(pipeFds[0]);
        });
    error = result.get();
    if (!error.empty()) {
        watcher_.join();
        return false;
    }
    return true;
}

void SimJob::stop() {
    std::lock_guard<std::mutex> lock(mu_);
    // child_ is -1 until the fork, and -child_ would then name process 1, so nothing is sent. The
    // flag makes a second call a no-op and lets the watcher tell a stop from a failure; the state
    // turns to "stopped" later, when the watcher has reaped the child.
    if (child_ > 0 && !st_.finished() && !stopRequested_) {
        stopRequested_ = true;
        kill(-child_, SIGTERM);
    }
}

SimState SimJob::snapshot() const {
    std::lock_guard<std::mutex> lock(mu_);
    return st_;
}

SimState SimJob::waitChange(int seen, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mu_);
    // Returns at once when the version is already past `seen`: with seen 3 and version 5 the
    // caller gets version 5, not the steps between. After a timeout the version may be unchanged,
    // so the caller has to compare it.
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return st_.version > seen; });
    return st_;
}

void SimJob::finish(const std::string& state, const std::string& error, const std::string& summary) {
    {
        // State, error and summary change under one lock, so no reader sees "done" without its
        // summary.
        std::lock_guard<std::mutex> lock(mu_);
        st_.state = state;
        st_.error = error;
        st_.summary = summary;
        ++st_.version;
    }
    changed_.notify_all();
}

void SimJob::watch(int errFd) {
    std::string pending, lastLines;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(errFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A read can end in the middle of a line; the rest stays in `pending` until a later read
        // brings its newline. One read can also bring several lines.
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            rapidjson::Document ev;
            ev.Parse(line.data(), line.size());
            // Anything else on the simulator's stderr (a warning, its last word) is kept as text.
            const bool isEvent =
                !ev.HasParseError() && ev.IsObject() && ev.HasMember("event") && ev["event"].IsString();
            if (!isEvent) {
                if (!line.empty()) lastLines = line;  // the last word of a failing simulator is its reason
                continue;
            }
            const std::string kind = ev["event"].GetString();
            // A missing or non-integer member yields the fallback, here the value the state
            // already has.
            auto integer = [&](const char* name, int fallback) {
                auto it = ev.FindMember(name);
                return it != ev.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
            };
            auto text = [&](const char* name) {
                auto it = ev.FindMember(name);
                return it != ev.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString())
                                                                    : std::string();
            };
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (kind == "start") {
                    // A prefix test: "tune 2" counts as "tune"; another phase, or none, counts as
                    // "play".
                    st_.phase = text("phase").rfind("tune", 0) == 0 ? "tune" : "play";
                    st_.done = 0;
                    st_.total = integer("total", st_.total);
                } else if (kind == "run") {
                    st_.done = integer("done", st_.done);
                    st_.total = integer("total", st_.total);
                } else if (kind == "done") {
                    st_.done = st_.total;
                    ++st_.round;
                } else {
                    // An unknown event leaves the version alone and wakes nobody; leaving the
                    // block also frees the lock.
                    continue;
                }
                ++st_.version;
            }
            changed_.notify_all();
        }
    }
    close(errFd);

    int status = 0;
    // The child may ignore the polite signal; it gets a few seconds before the hard one.
    for (int waited = 0;; ++waited) {
        // WNOHANG gives 0 while the child still runs, so the loop can look at stopRequested_
        // between polls. An interrupted call is tried again.
        const pid_t r = waitpid(child_, &status, WNOHANG);
        if (r == child_ || (r < 0 && errno != EINTR)) break;
        bool stopping;
        {
            std::lock_guard<std::mutex> lock(mu_);
            stopping = stopRequested_;
        }
        if (stopping && waited == 50) kill(-child_, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(stopping ? 100 : 20));
    }
    kill(-child_, SIGKILL);  // nothing of the group may outlive the job

    bool stopped;
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopped = stopRequested_;
    }
    // Tested before the exit status: a child ended by SIGTERM has not exited normally and would
    // otherwise be reported as failed.
    if (stopped) return finish("stopped", "", "");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return finish("failed",
                      "the simulator failed" + (lastLines.empty() ? std::string() : ": " + lastLines), "");
    }
    std::string report, error;
    // The result is not tested here: text that does not parse as a report makes summarize() set
    // the error and return an empty string. A good summary is never empty, being at least a JSON
    // object.
    engine::readWholeFile(scratch_ + "/report.json", report);
    const std::string summary = summarize(report, error);
    if (summary.empty()) return finish("failed", error, "");
    finish("done", "", summary);
}

std::string SimJob::summarize(const std::string& reportText, std::string& error) const {
    rapidjson::Document report;
    report.Parse(reportText.data(), reportText.size());
    if (report.HasParseError() || !report.IsObject() || !report.HasMember("levels") ||
        !report["levels"].IsArray() || report["levels"].Empty() || !report["levels"][0].IsObject()) {
        error = "the simulator's report cannot be read";
        return "";
    }
    Value& lv = report["levels"][0];
    rapidjson::Document level;
    // Level text that does not parse becomes an empty object, so the advice functions get an
    // object either way.
    if (!engine::json::parse(level, req_.levelText, nullptr) || !level.IsObject()) level.SetObject();

    rapidjson::Document out;
    out.SetObject();
    auto& a = out.GetAllocator();
    auto copy = [&](const char* name) {
        auto it = lv.FindMember(name);
        if (it != lv.MemberEnd()) out.AddMember(Value(name, a), Value(it->value, a), a);
    };
    for (const char* name :
         {"level", "limit", "runs", "wins", "losses", "faults", "winRate", "grade", "leftOnWins", "score",
          "stars", "faultKinds", "meanMoves", "attemptsToPass", "best5Left"})
        copy(name);
    auto num = [&](const char* name) {
        auto it = lv.FindMember(name);
        return it != lv.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
    };
    // candy-sim's own interval when its report has one; worked out here from wins and runs otherwise.
    Value interval(rapidjson::kObjectType);
    auto low = lv.FindMember("winRateLow"), high = lv.FindMember("winRateHigh");
    if (low != lv.MemberEnd() && high != lv.MemberEnd() && low->value.IsNumber() && high->value.IsNumber()) {
        interval.AddMember("low", low->value.GetDouble(), a);
        interval.AddMember("high", high->value.GetDouble(), a);
        interval.AddMember("source", "candy-sim", a);
    } else {
        // Faulted runs count neither way: 58 wins and 40 losses give 58 out of 98, whatever "runs"
        // says.
        const WilsonInterval w = wilsonInterval(num("wins"), num("wins") + num("losses"));
        interval.AddMember("low", w.low, a);
        interval.AddMember("high", w.high, a);
        interval.AddMember("source", "editor", a);
    }
    out.AddMember("interval", interval, a);
    out.AddMember("bot", Value(req_.bot.c_str(), a), a);
    out.AddMember("targetWinRate", req_.targetWinRate, a);

    Value suggestions(rapidjson::kArrayType);
    std::string tuneText;
    std::vector<Suggestion> advice;
    // Without a readable tune file the advice falls back to the one worked out from this run, and
    // "suggestionsFrom" tells the page which it was.
    const bool tuned = req_.tune && engine::readWholeFile(scratch_ + "/tune.json", tuneText);
    if (tuned) {
        rapidjson::Document tune;
        tune.Parse(tuneText.data(), tuneText.size());
        advice = suggestionsFromTune(tune, level);
    } else {
        advice = suggestTuning(lv, level, req_.targetWinRate);
    }
    out.AddMember("suggestionsFrom", rapidjson::StringRef(tuned ? "candy-sim --tune" : "this run"), a);
    for (const Suggestion& s : advice) {
        Value o(rapidjson::kObjectType);
        o.AddMember("field", Value(s.field.c_str(), a), a);
        o.AddMember("was", s.was, a);
        o.AddMember("value", s.value, a);
        o.AddMember("why", Value(s.why.c_str(), a), a);
        suggestions.PushBack(o, a);
    }
    out.AddMember("suggestions", suggestions, a);

    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    out.Accept(w);
    return sb.GetString();
}
