#pragma once
// Runs simulated attempts in parallel: every run in a process of its own, forked from this one
// before it has touched any game state (only shared content: simLoadSharedContent), at most
// `jobs` at a time. A run's process gets an empty
// temporary save folder (never the player's real profile), sends its result back through a pipe
// and ends; the folder is removed afterwards. A process that dies, or makes no result within
// its wall-clock allowance, is reported as a crash or a hang instead of stopping the rest.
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
