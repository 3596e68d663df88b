#include "SimPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SimPipe.h"

namespace {

constexpr size_t kNoRun = (size_t)-1;

// A process of the pool: one run's (forked for it, it ends with it) or a worker's (it plays run
// after run sent over its job pipe, each result a line back).
struct Child {
    size_t index = kNoRun;  // the run it plays; kNoRun: a worker waiting for a job
    int fd = -1;            // results
    int jobs = -1;          // a worker's job pipe; -1 for a process of one run
    std::string saveDir;
    std::string text;  // read from `fd`, not yet taken
    std::chrono::steady_clock::time_point started;
    bool killed = false;
};

std::string tempRoot() {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return t && *t ? t : "/tmp";
}

// The sanitizer's summary line, or else the last line of the run's error output.
std::string lastWords(const std::string& saveDir) {
    // A verbose run gets no such file; the loop then reads nothing and the text stays empty, which
    // the callers leave out of their note.
    std::ifstream in(saveDir + "/stderr.txt");
    std::string line, last, summary;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        last = line;
        if (line.find("SUMMARY:") != std::string::npos && summary.empty()) summary = line;
    }
    std::string s = summary.empty() ? last : summary;
    if (s.size() > 300) s = s.substr(0, 300);
    return s;
}

void quietOutput(const std::string& saveDir, bool verbose) {
    // The game writes chatter to stdout; the report owns it.
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    if (!verbose) {
        const int err = open((saveDir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
    }
}

[[noreturn]] void childMain(const SimRunConfig& config, int fd) {
    quietOutput(config.saveDir, config.verbose);
    const SimRunResult result = simulateRun(config);
    simWritePipe(fd, result.serialize() + "\n");
    close(fd);
    // No teardown: the singletons die with the process, and exit handlers of the parent must
    // not run twice.
    _exit(0);
}

// A worker plays the runs whose indexes come over `jobFd` one after another, each in the same
// save folder (the rules model keeps its profile in memory), until the pipe closes.
[[noreturn]] void workerMain(const std::vector<SimRunConfig>& runs, const std::string& saveDir, int jobFd,
                             int fd) {
    quietOutput(saveDir, !runs.empty() && runs.front().verbose);
    std::string pending;
    char buf[256];
    while (true) {
        const size_t eol = pending.find('\n');
        if (eol == std::string::npos) {
            const ssize_t n = read(jobFd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(buf, (size_t)n);
            continue;
        }
        const size_t i = std::strtoul(pending.substr(0, eol).c_str(), nullptr, 10);
        pending.erase(0, eol + 1);
        if (i >= runs.size()) break;
        SimRunConfig config = runs[i];
        config.saveDir = saveDir;
        simWritePipe(fd, simulateRun(config).serialize() + "\n");
    }
    close(fd);
    _exit(0);
}

}  // namespace

std::vector<SimRunResult> SimPool::run(const std::vector<SimRunConfig>& runs, const Progress& progress) {
    std::vector<SimRunResult> results(runs.size());
    std::map<pid_t, Child> active;
    size_t next = 0, done = 0;
    const int jobs = jobs_ < 1 ? 1 : jobs_;
    // A worker that died between two jobs must not take the simulator with it.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);

    auto fail = [&](size_t i, const char* outcome, const std::string& note) {
        SimRunResult& r = results[i];
        r = SimRunResult();
        r.outcome = outcome;
        r.level = runs[i].level;
        r.run = runs[i].run;
        r.seed = runs[i].seed;
        r.note = note;
    };
    auto settle = [&](size_t i) {
        ++done;
        if (progress) progress(results[i], done, runs.size());
    };
    auto removeFolder = [](const std::string& dir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    };

    // A new process with a fresh save folder: a worker (the pool's own configs in its memory) or
    // the process of run `i`. 0 when it could not be started (run `i` then failed).
    auto spawn = [&](size_t i, bool worker) -> pid_t {
        std::string tmpl = tempRoot() + "/candy-sim-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            fail(i, "error", std::string("cannot make a temporary save folder: ") + strerror(errno));
            return 0;
        }
        const std::string saveDir = buf.data();
        int fds[2], jobFds[2] = {-1, -1};
        if (pipe(fds) != 0 || (worker && pipe(jobFds) != 0)) {
            fail(i, "error", std::string("cannot make a pipe: ") + strerror(errno));
            removeFolder(saveDir);
            return 0;
        }
        std::fflush(nullptr);
        const pid_t sim = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // A run never outlives the simulator (killed, its runs would play on unseen).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != sim) _exit(1);
            close(fds[0]);
            if (worker) close(jobFds[1]);
            for (auto& kv : active) {
                close(kv.second.fd);
                if (kv.second.jobs >= 0) close(kv.second.jobs);
            }
            if (worker) workerMain(runs, saveDir, jobFds[0], fds[1]);
            SimRunConfig config = runs[i];
            config.saveDir = saveDir;
            childMain(config, fds[1]);
        }
        close(fds[1]);
        if (worker) close(jobFds[0]);
        if (pid < 0) {
            close(fds[0]);
            if (worker) close(jobFds[1]);
            fail(i, "error", std::string("cannot start a run: ") + strerror(errno));
            removeFolder(saveDir);
            return 0;
        }
        Child child;
        child.fd = fds[0];
        child.jobs = worker ? jobFds[1] : -1;
        child.saveDir = saveDir;
        child.index = worker ? kNoRun : i;
        child.started = std::chrono::steady_clock::now();
        active[pid] = child;
        return pid;
    };
    // An idle worker is let go: it ends once its job pipe closes.
    auto retire = [&](Child& c) {
        if (c.jobs < 0) return;
        close(c.jobs);
        c.jobs = -1;
    };

    while (next < runs.size() || !active.empty()) {
        while (next < runs.size()) {
            const size_t i = next;
            if (simRunsOnModel(runs[i])) {
                Child* idle = nullptr;
                for (auto& kv : active)
                    if (kv.second.jobs >= 0 && kv.second.index == kNoRun) idle = &kv.second;
                if (!idle) {
                    if ((int)active.size() >= jobs) break;
                    const pid_t pid = spawn(i, true);
                    if (!pid) {
                        ++next;
                        settle(i);
                        continue;
                    }
                    idle = &active[pid];
                }
                idle->index = i;
                idle->started = std::chrono::steady_clock::now();
                simWritePipe(idle->jobs, std::to_string(i) + "\n");
            } else {
                if ((int)active.size() >= jobs) {
                    for (auto& kv : active)
                        if (kv.second.jobs >= 0 && kv.second.index == kNoRun) retire(kv.second);
                    break;
                }
                if (!spawn(i, false)) {
                    ++next;
                    settle(i);
                    continue;
                }
            }
            ++next;
        }
        // Nothing left to hand out: the idle workers may go.
        if (next >= runs.size())
            for (auto& kv : active)
                if (kv.second.index == kNoRun) retire(kv.second);
        if (active.empty()) continue;

        const auto now = std::chrono::steady_clock::now();
        for (auto& kv : active) {
            const double wall = std::chrono::duration<double>(now - kv.second.started).count();
            if (kv.second.index != kNoRun && !kv.second.killed && wall > wallSeconds_) {
                kill(kv.first, SIGKILL);
                kv.second.killed = true;
            }
        }
        // Wake when a process writes a result or ends (its end of the pipe closes), not on a
        // fixed tick: a short run then costs no idle time.
        std::vector<pollfd> fds;
        std::vector<pid_t> pids;
        for (const auto& kv : active) {
            fds.push_back(pollfd{kv.second.fd, POLLIN, 0});
            pids.push_back(kv.first);
        }
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            const pid_t pid = pids[k];
            Child& child = active[pid];
            char buf[4096];
            const ssize_t n = read(child.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                child.text.append(buf, (size_t)n);
                // A worker's results, a line a run; it is ready for the next job after each.
                size_t eol;
                while (child.jobs >= 0 && (eol = child.text.find('\n')) != std::string::npos) {
                    const std::string line = child.text.substr(0, eol);
                    child.text.erase(0, eol + 1);
                    if (child.index == kNoRun) continue;
                    const size_t i = child.index;
                    child.index = kNoRun;
                    SimRunResult r;
                    if (SimRunResult::parse(line, r))
                        results[i] = r;
                    else
                        fail(i, "error", "the run sent a result that could not be read");
                    settle(i);
                }
                continue;
            }
            // The process ended (or closed its end): reap it, and the run it was on ends with it.
            int status = 0;
            waitpid(pid, &status, 0);
            Child c = child;
            active.erase(pid);
            close(c.fd);
            if (c.jobs >= 0) close(c.jobs);
            if (c.index != kNoRun) {
                const size_t i = c.index;
                SimRunResult r;
                const std::string line = c.text.substr(0, c.text.find('\n'));
                if (c.killed) {
                    fail(i, "hang",
                         "no result after " + std::to_string((long)wallSeconds_) + " s of real time");
                } else if (WIFSIGNALED(status)) {
                    const int sig = WTERMSIG(status);
                    const std::string words = lastWords(c.saveDir);
                    fail(i, "crash",
                         std::string("signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")" +
                             (words.empty() ? "" : ": " + words));
                } else if (!SimRunResult::parse(line, r)) {
                    const std::string words = lastWords(c.saveDir);
                    fail(i, "error",
                         "the run ended (status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                             ") without a result" + (words.empty() ? "" : ": " + words));
                } else {
                    results[i] = r;
                }
                settle(i);
            }
            removeFolder(c.saveDir);
        }
    }
    sigaction(SIGPIPE, &before, nullptr);
    return results;
}
