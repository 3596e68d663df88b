/*
 * Reports the progress of a batch of runs on stderr as a bar, plain lines or JSON. The constructor
 * settles the style, start resets the counters and the clock, run is given the result and the
 * count so far, and finish closes the batch. barShown_ records that the cursor stands on an
 * unfinished bar line, which must be wiped or ended before other text is printed.
 */
#include "SimMeter.h"

#include <unistd.h>

#include <cmath>

namespace {
std::string clock(double seconds) {
    // The -1 that run passes for an unknown time ends up here as dashes. Otherwise 65 seconds read
    // 1:05 and 3725 read 1:02:05.
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    const long s = std::lround(seconds);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}
}  // namespace

SimMeter::SimMeter(SimProgress kind, bool quiet) : kind_(kind) {
    // quiet replaces only the automatic choice; a style that was asked for by name stays. This
    // must come before the terminal test, which leaves no Auto behind.
    if (quiet && kind_ == SimProgress::Auto) kind_ = SimProgress::None;
    if (kind_ == SimProgress::Auto) kind_ = isatty(2) ? SimProgress::Bar : SimProgress::Lines;
}

void SimMeter::start(size_t total, const std::string& phase) {
    total_ = total;
    reported_ = 0;
    phase_ = phase;
    started_ = lastDraw_ = std::chrono::steady_clock::now();
    if (kind_ == SimProgress::Json)
        std::fprintf(stderr, "{\"event\":\"start\",\"phase\":\"%s\",\"total\":%zu}\n", phase_.c_str(), total);
    std::fflush(stderr);
}

void SimMeter::clearBar() {
    if (!barShown_) return;
    // Goes back to the first column and erases to the end of the line, so the next text starts on
    // an empty line.
    std::fprintf(stderr, "\r\033[K");
    barShown_ = false;
}

void SimMeter::run(const SimRunResult& r, size_t done, size_t total) {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double rate = elapsed > 0 ? (double)done / elapsed : 0;
    // 30 of 120 runs done in 10 seconds make 3 runs per second and 30 seconds left.
    const double left = rate > 0 ? (double)(total - done) / rate : -1;
    if (!r.finished() && kind_ != SimProgress::None) {
        clearBar();
        std::fprintf(stderr, "candy-sim: level %d run %d (seed %ld): %s%s%s\n", r.level, r.run, r.seed,
                     r.outcome.c_str(), r.note.empty() ? "" : ": ", r.note.c_str());
    }
    switch (kind_) {
        case SimProgress::Json:
            std::fprintf(
                stderr,
                "{\"event\":\"run\",\"phase\":\"%s\",\"done\":%zu,\"total\":%zu,\"level\":%d,\"run\":%d,"
                "\"seed\":%ld,\"outcome\":\"%s\",\"runsPerSecond\":%.2f,\"secondsLeft\":%.1f}\n",
                phase_.c_str(), done, total, r.level, r.run, r.seed, r.outcome.c_str(), rate,
                left < 0 ? 0.0 : left);
            break;
        case SimProgress::Lines:
            // Whole-number division gives the tenth reached: with 50 runs, 4 done is tenth 0 and 5
            // done is tenth 1, which prints. Testing done == total first also avoids dividing by a
            // total of 0.
            if (done == total || done * 10 / total > reported_ * 10 / total) {
                std::fprintf(stderr, "candy-sim: %s%zu of %zu runs done, %.1f runs/s, %s left\n",
                             phase_ == "play" ? "" : (phase_ + ": ").c_str(), done, total, rate,
                             clock(left).c_str());
                reported_ = done;
            }
            break;
        case SimProgress::Bar: {
            // Redrawn at most ten times a second, and at the end.
            if (done != total && std::chrono::duration<double>(now - lastDraw_).count() < 0.1) break;
            lastDraw_ = now;
            const int width = 30;
            // 45 of 120 runs fill 11 of the 30 places. done must not exceed total, or the count of
            // dots below would turn negative.
            const int full = (int)(width * done / (total ? total : 1));
            std::string bar(full, '#');
            bar += std::string(width - full, '.');
            std::fprintf(stderr, "\r%s[%s] %zu/%zu runs  %.1f runs/s  %s left\033[K",
                         phase_ == "play" ? "" : (phase_ + " ").c_str(), bar.c_str(), done, total, rate,
                         clock(left).c_str());
            barShown_ = true;
            break;
        }
        default:
            break;
    }
    std::fflush(stderr);
}

void SimMeter::finish() {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (kind_ == SimProgress::Bar && barShown_) {
        // Ends the bar's line instead of wiping it, so the final state stays on the screen.
        std::fprintf(stderr, "\n");
        barShown_ = false;
    }
    if (kind_ == SimProgress::Json)
        std::fprintf(stderr, "{\"event\":\"done\",\"phase\":\"%s\",\"total\":%zu,\"seconds\":%.2f}\n",
                     phase_.c_str(), total_, elapsed);
    std::fflush(stderr);
}

void SimMeter::tuneStep(int level, int limit, double winRate, int runs) {
    if (kind_ == SimProgress::None) return;
    clearBar();
    if (kind_ == SimProgress::Json)
        std::fprintf(stderr, "{\"event\":\"tune\",\"level\":%d,\"limit\":%d,\"winRate\":%.4f,\"runs\":%d}\n",
                     level, limit, winRate, runs);
    else
        std::fprintf(stderr, "candy-sim: tune level %d: limit %d wins %.1f%% of %d runs\n", level, limit,
                     winRate * 100, runs);
    std::fflush(stderr);
}
