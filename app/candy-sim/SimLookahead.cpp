/*
 * Chooses a swap by playing each candidate out in a forked copy of the process. decide returns in
 * the parent with the best swap, and also in every child with playout set; the child's caller
 * plays that swap and ends the copy through report, reportValue or reportRefused, which answer
 * over the pipe in fd_. A playout may call decide again while depth remains. Values come from
 * simUtility, which compares simMeasure readings taken before and after.
 */
#include "SimLookahead.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "SimPipe.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "match/CanyGameObj.h"
#include "rules/CandyLevelRules.h"

namespace {

using State = CandyLevelRules::State;

double specialValue(int skill) {
    switch (skill) {
        case SKILL_H:
        case SKILL_V:
            return 1;
        case SKILL_HV:
            return 1.5;
        case SKILL_BOMB:
        case SKILL_X:
            return 2;
        case SKILL_HOMOCHROMY:
            return 3;
        default:
            return 0;
    }
}

// Winning outweighs every other measure, and a win with more to spare is the better one.
constexpr double kWin = 10000, kWinPerLeft = 100, kLoss = -10000;

}  // namespace

SimMeasure simMeasure(const SimBoardView& board) {
    SimMeasure m;
    const CandyLevelRules* rules = board.rules();
    if (!rules) return m;
    m.score = rules->score;
    m.left = rules->limitLeft();
    int done = 0, need = 0;
    rules->objectiveCount(done, need);
    // An objective count of zero gives 0 here instead of a division by zero.
    m.objective = need > 0 ? (double)done / need : 0;
    const State s = rules->state;
    m.won = rules->isTargetMet() || s == State::Bonus || s == State::Won;
    // A win is settled first, so meeting the target with nothing left does not count as a loss.
    m.lost = !m.won && (s == State::Lost || s == State::OfferedRevival || rules->limitReached || m.left <= 0);
    std::vector<uint64_t> ids;
    for (int r = 0; r < board.rows(); ++r)
        for (int c = 0; c < board.cols(); ++c) {
            const SimPiece p = board.piece(r, c);
            if (p.id && p.skill != SKILL_NONE) {
                m.specials.emplace_back(p.id, p.skill);
                ids.push_back(p.id);
            }
        }
    // Specials are later recognised by id, so the measure holds their pieces; an id given to a new
    // piece would make that piece look like an old one.
    m.held = board.hold(ids);
    return m;
}

double simUtility(const SimPersona& persona, const SimMeasure& from, const SimMeasure& to) {
    double made = 0;
    for (const auto& s : to.specials) {
        // Id and skill must both match, so a piece that has since gained a different skill counts
        // as newly made. Specials that were used up cost nothing, as only those in `to` are looked
        // at.
        const bool old = std::any_of(from.specials.begin(), from.specials.end(), [&](const auto& f) {
            return f.first == s.first && f.second == s.second;
        });
        if (!old) made += specialValue(s.second);
    }
    // Progress is a share from 0 to 1 scaled by 100: going from 0.25 to 0.5 adds 25 times the
    // persona's objective weight. The score counts per thousand points.
    double u = persona.objective * 100 * (to.objective - from.objective) + persona.specials * made +
               persona.left * (to.left - from.left) + persona.score * (to.score - from.score) / 1000.0;
    if (to.won) u += kWin + kWinPerLeft * to.left;
    if (to.lost) u += kLoss;
    return u;
}

std::vector<SimSwap> SimLookahead::ranked(const std::vector<SimSwap>& swaps, int width) {
    std::vector<SimSwap> out = swaps;
    // The stable sort leaves equal swaps in board order. The cut comes after it, so a positive
    // width drops the weakest candidates; a width of 0 or less keeps them all.
    std::stable_sort(out.begin(), out.end(), [](const SimSwap& x, const SimSwap& y) {
        return x.special != y.special ? x.special > y.special : x.removes > y.removes;
    });
    if (width > 0 && (int)out.size() > width) out.resize((size_t)width);
    return out;
}

SimLookahead::Decision SimLookahead::decide(const std::vector<SimSwap>& swaps, const SimBoardView& board,
                                            int moveIndex) {
    Decision d;
    // A playout keeps the root_ it inherited through the fork, so report values the whole line of
    // swaps from the outermost decision, not just the last step.
    if (!inPlayout()) root_ = simMeasure(board);
    const int childDepth = (inPlayout() ? depthLeft_ : depth_) - 1;
    // One seed per decision: every candidate meets the same unknown refill.
    const long reseed = (long)(((uint64_t)seed_ * 0x9E3779B97F4A7C15ull +
                                (uint64_t)moveIndex * 0xBF58476D1CE4E5B9ull + (uint64_t)childDepth) >>
                               17);
    double best = -std::numeric_limits<double>::infinity();
    const pid_t self = getpid();
    for (const SimSwap& cand : ranked(swaps, width_)) {
        int fds[2];
        if (pipe(fds) != 0) {
            engine::log("candy-sim: lookahead: no pipe: %s", std::strerror(errno));
            break;
        }
        // Text still in the stdio buffers would be copied into the child and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // A copy never outlives the process that waits for it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died before prctl took effect, no signal will come; a changed parent
            // id reveals that.
            if (getppid() != self) _exit(1);
            // This is the pipe to the playout one level up. Held open here, it would keep that
            // pipe's reader from seeing the end of file.
            if (fd_ >= 0) close(fd_);
            fd_ = fds[1];
            depthLeft_ = childDepth;
            // The copy counts only playouts below itself. The parent adds 1 for the copy and then
            // its reported count, so three candidates with two playouts each make 9.
            playouts_ = 0;
            engine::randomSeed(reseed);
            engine::setLogQuiet(true);
            d.playout = true;
            d.swap = cand;
            return d;
        }
        // The parent's own write end must go before reading, or the pipe would not reach its end
        // when the child exits.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            engine::log("candy-sim: lookahead: cannot fork: %s", std::strerror(errno));
            break;
        }
        const std::string text = simReadPipe(fds[0]);
        close(fds[0]);
        int status = 0;
        // Collects the finished child so that no zombie stays behind; a signal that interrupts the
        // wait only repeats it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ++playouts_;
        if (text.rfind("refused", 0) == 0) {
            d.refused.push_back(cand);
            continue;
        }
        double value = 0;
        long below = 0;
        if (std::sscanf(text.c_str(), "%lf %ld", &value, &below) != 2 || !std::isfinite(value)) {
            // The copy died: that swap is not worth the risk here; the real run finds the fault
            // if every other swap leads there too.
            engine::log("candy-sim: lookahead: the playout of swap %d %d %s ended without a value", cand.row,
                        cand.col, cand.dCol ? "right" : "down");
            continue;
        }
        playouts_ += below;
        // Strictly greater, so on a tie the candidate ranked earlier stays. If no playout gives a
        // value, any remains false and value is minus infinity.
        if (value > best) {
            best = value;
            d.swap = cand;
            d.any = true;
        }
    }
    d.value = best;
    return d;
}

void SimLookahead::report(const SimBoardView& board) {
    reportValue(simUtility(persona_, root_, simMeasure(board)));
}

void SimLookahead::reportValue(double value) {
    char buf[64];
    // Seventeen significant digits bring the double back unchanged on the reading side.
    std::snprintf(buf, sizeof buf, "%.17g %ld\n", value, playouts_);
    simWritePipe(fd_, buf);
    close(fd_);
    // _exit skips the exit handlers and stdio flushing that belong to the original process.
    _exit(0);
}

void SimLookahead::reportRefused() {
    simWritePipe(fd_, "refused\n");
    close(fd_);
    _exit(0);
}
