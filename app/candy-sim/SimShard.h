#pragma once
// Runs spread over many machines: shard I of N plays the runs whose place in the whole run list
// (levels ascending, then run index) leaves I when divided by N, and writes a partial report:
// the options that shape the report and every run's result. Merging the partial reports of all
// N shards gives back the run list of one whole run, so the report is the same, byte for byte.
//
// A partial report is JSON:
//   {"tool": "candy-sim", "partial": 1, "shard": I, "shards": N,
//    "options": {"bot", "persona", "cohort", "depth", "width", "runs", "seed", "maxSeconds",
//                "think", "levels"}, "results": ["one line per run", ...]}
#include <string>
#include <vector>

#include "SimOptions.h"
#include "SimRun.h"

// Whether run `index` of the whole list belongs to shard `shard` of `shards`.
inline bool simInShard(size_t index, int shard, int shards) {
    return shards <= 0 || (int)(index % (size_t)shards) == shard;
}

std::string simPartialReport(const SimOptions& options, const std::vector<SimRunResult>& results);

// Reads the partial reports; on success `options` holds the shards' options (over the report
// options already in it) and `results` every run once. False with `error` when a file is
// unreadable, the shards disagree, a shard is missing or given twice, or runs are missing.
bool simMergePartials(const std::vector<std::string>& files, SimOptions& options,
                      std::vector<SimRunResult>& results, std::string& error);
