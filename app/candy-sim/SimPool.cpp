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

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "SimPipe.h"

namespace {

struct Child {
    size_t index;
    int fd;
    std::string saveDir;
    std::chrono::steady_clock::time_point started;
    bool killed = false;
};

std::string tempRoot() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// The sanitizer's summary line, or else the last line of the run's error output.
std::string lastWords(const std::string& saveDir) {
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

[[noreturn]] void childMain(const SimRunConfig& config, int fd) {
    // The game writes chatter to stdout; the report owns it.
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    if (!config.verbose) {
        const int err = open((config.saveDir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
    }
    const SimRunResult result = simulateRun(config);
    simWritePipe(fd, result.serialize() + "\n");
    close(fd);
    // No teardown: the singletons die with the process, and exit handlers of the parent must
    // not run twice.
    _exit(0);
}

}  // namespace

std::vector<SimRunResult> SimPool::run(const std::vector<SimRunConfig>& runs, const Progress& progress) {
    std::vector<SimRunResult> results(runs.size());
    std::map<pid_t, Child> active;
    size_t next = 0, done = 0;
    const int jobs = jobs_ < 1 ? 1 : jobs_;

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

    while (next < runs.size() || !active.empty()) {
        while (next < runs.size() && (int)active.size() < jobs) {
            const size_t i = next++;
            SimRunConfig config = runs[i];
            std::string tmpl = tempRoot() + "/candy-sim-XXXXXX";
            std::vector<char> buf(tmpl.begin(), tmpl.end());
            buf.push_back('\0');
            if (!mkdtemp(buf.data())) {
                fail(i, "error", std::string("cannot make a temporary save folder: ") + strerror(errno));
                settle(i);
                continue;
            }
            config.saveDir = buf.data();
            int fds[2];
            if (pipe(fds) != 0) {
                fail(i, "error", std::string("cannot make a pipe: ") + strerror(errno));
                std::error_code ec;
                std::filesystem::remove_all(config.saveDir, ec);
                settle(i);
                continue;
            }
            std::fflush(nullptr);
            const pid_t sim = getpid();
            const pid_t pid = fork();
            if (pid == 0) {
                // A run never outlives the simulator (killed, its runs would play on unseen).
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != sim) _exit(1);
                close(fds[0]);
                for (auto& kv : active) close(kv.second.fd);
                childMain(config, fds[1]);
            }
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                fail(i, "error", std::string("cannot start a run: ") + strerror(errno));
                std::error_code ec;
                std::filesystem::remove_all(config.saveDir, ec);
                settle(i);
                continue;
            }
            active[pid] = Child{i, fds[0], config.saveDir, std::chrono::steady_clock::now()};
        }
        if (active.empty()) continue;

        int status = 0;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            const auto now = std::chrono::steady_clock::now();
            for (auto& kv : active) {
                const double wall = std::chrono::duration<double>(now - kv.second.started).count();
                if (!kv.second.killed && wall > wallSeconds_) {
                    kill(kv.first, SIGKILL);
                    kv.second.killed = true;
                }
            }
            // Wake when a run writes its result or ends (its end of the pipe closes), not on a
            // fixed tick, and wait for that run to end: a short run then costs no idle time.
            std::vector<pollfd> fds;
            std::vector<pid_t> pids;
            for (const auto& kv : active) {
                fds.push_back(pollfd{kv.second.fd, POLLIN, 0});
                pids.push_back(kv.first);
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            pid_t ready = 0;
            for (size_t k = 0; k < fds.size() && !ready; ++k)
                if (fds[k].revents) ready = pids[k];
            // Its result is written (or it died): it ends at once.
            if (!ready || (pid = waitpid(ready, &status, 0)) <= 0) continue;
        }
        auto it = active.find(pid);
        if (it == active.end()) continue;
        Child child = it->second;
        active.erase(it);
        const std::string text = simReadPipe(child.fd);
        close(child.fd);
        const size_t i = child.index;
        SimRunResult r;
        const std::string line = text.substr(0, text.find('\n'));
        if (child.killed) {
            fail(i, "hang", "no result after " + std::to_string((long)wallSeconds_) + " s of real time");
        } else if (WIFSIGNALED(status)) {
            const int sig = WTERMSIG(status);
            const std::string words = lastWords(child.saveDir);
            fail(i, "crash",
                 std::string("signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")" +
                     (words.empty() ? "" : ": " + words));
        } else if (!SimRunResult::parse(line, r)) {
            const std::string words = lastWords(child.saveDir);
            fail(i, "error",
                 "the run ended (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                     ") without a result" + (words.empty() ? "" : ": " + words));
        } else {
            results[i] = r;
        }
        std::error_code ec;
        std::filesystem::remove_all(child.saveDir, ec);
        settle(i);
    }
    return results;
}
