#pragma once
// Progress of a simulation on stderr. On a terminal a bar redrawn in place (runs done, runs per
// second, time left); elsewhere a plain line at every tenth; with --progress json one JSON object
// per line for programs that drive candy-sim:
//   {"event":"start","total":N,"phase":"play"}
//   {"event":"run","phase":"play","done":D,"total":N,"level":L,"run":I,"seed":S,"outcome":"won",
//    "runsPerSecond":R,"secondsLeft":T}
//   {"event":"tune","level":L,"limit":M,"winRate":W,"runs":N}
//   {"event":"done","phase":"play","total":N,"seconds":T}
//   {"event":"throughput","runs":N,"seconds":T,"jobs":J,"runsPerSecond":R,...} (main run only)
//   {"event":"skipped","file":F,"why":"..."} (a .json file in gameLevel/ that is no level)
// Faults are always told, as a line of their own.
#include <chrono>
#include <cstdio>
#include <string>

#include "SimOptions.h"
#include "SimRun.h"

class SimMeter {
public:
    SimMeter(SimProgress kind, bool quiet);
    void start(size_t total, const std::string& phase);
    void run(const SimRunResult& r, size_t done, size_t total);
    void finish();
    void tuneStep(int level, int limit, double winRate, int runs);
    bool json() const { return kind_ == SimProgress::Json; }

private:
    void clearBar();
    SimProgress kind_;
    std::string phase_;
    size_t total_ = 0, reported_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point started_, lastDraw_;
};
