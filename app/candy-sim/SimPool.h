#pragma once
// Runs simulated attempts in parallel, at most `jobs` processes at a time, each forked from this
// one before it has touched any game state (only shared content: simLoadSharedContent). A run
// the rules model plays goes to a worker, which plays run after run sent over its job pipe and
// loads each level's content once; a run on the scene (whose engine and game are process-wide)
// gets a process of its own that ends with it. Every process gets an empty temporary save folder
// (never the player's real profile), removed afterwards, and sends its results back through a
// pipe. A process that dies, or makes no result within a run's wall-clock allowance, is reported
// as a crash or a hang of the run it was on instead of stopping the rest.
#include <functional>
#include <vector>

#include "SimRun.h"

class SimPool {
public:
    using Progress = std::function<void(const SimRunResult& result, size_t done, size_t total)>;

    // `wallSeconds`: real seconds one run may take before it is stopped.
    SimPool(int jobs, double wallSeconds) : jobs_(jobs), wallSeconds_(wallSeconds) {}

    // Results in the order of `runs`; the save folder of each config is filled in here.
    std::vector<SimRunResult> run(const std::vector<SimRunConfig>& runs, const Progress& progress = {});

private:
    int jobs_;
    double wallSeconds_;
};
