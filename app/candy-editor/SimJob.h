#pragma once
// One simulation started from the page: candy-sim runs as a child process on the unsaved level,
// written into a scratch folder of its own (the content tree is never written). Its progress
// (JSON lines) is read as it goes; its report, and with tuning its suggestion file, become the
// summary the page shows. Stopping ends the child's whole process group, and the child dies
// with the editor whatever ends it.
#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct SimRequest {
    int level = 1;
    std::string levelText;  // the level file as the page has it
    int runs = 100;
    std::string bot = "greedy";
    long seed = 1;
    int jobs = 0;  // 0: one per core
    double targetWinRate = 0.6;
    bool tune = false;  // candy-sim --tune: bisects the limit, several more rounds of runs
};

struct SimState {
    std::string state = "starting";  // starting, running, done, failed, stopped
    std::string phase = "play";      // "play", then "tune" rounds
    int round = 0;                   // rounds finished
    int done = 0, total = 0;         // runs of the current round
    std::string error;
    std::string summary;  // JSON object when done
    int version = 0;      // grows with every change
    bool finished() const { return state == "done" || state == "failed" || state == "stopped"; }
};

class SimJob {
public:
    SimJob(std::string simProgram, std::string assets, SimRequest request);
    ~SimJob();
    SimJob(const SimJob&) = delete;
    SimJob& operator=(const SimJob&) = delete;

    bool start(std::string& error);
    // Removes the scratch folders of editors that died without cleaning up (SIGKILL); returns
    // how many went.
    static int removeLeftovers();
    void stop();
    SimState snapshot() const;
    // Waits until the state's version is past `seen` (or `timeoutMs` passes).
    SimState waitChange(int seen, int timeoutMs) const;

private:
    void watch(int errFd);
    void finish(const std::string& state, const std::string& error, const std::string& summary);
    std::string summarize(const std::string& reportText, std::string& error) const;

    std::string sim_, assets_, scratch_;
    SimRequest req_;
    pid_t child_ = -1;
    bool stopRequested_ = false;
    std::thread watcher_;
    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    SimState st_;
};
