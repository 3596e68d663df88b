/*
 * Copies the C library's process-wide 48-bit state into a value and back, and draws a bounded
 * index from the value alone.
 */
#include "rules/CandyRulesRandom.h"

#include <cmath>
#include <cstdlib>

CandyRulesRandom CandyRulesRandom::ofProcess() {
    // seed48 hands back the previous state; put it straight back.
    unsigned short probe[3] = {0, 0, 0};
    unsigned short* old = seed48(probe);
    // Copied out first, because the next seed48 call overwrites the buffer old points to.
    unsigned short now[3] = {old[0], old[1], old[2]};
    seed48(now);
    CandyRulesRandom r;
    r.state = (uint64_t)now[0] | (uint64_t)now[1] << 16 | (uint64_t)now[2] << 32;
    return r;
}

void CandyRulesRandom::toProcess() const {
    unsigned short s[3] = {(unsigned short)(state & 0xFFFF), (unsigned short)(state >> 16 & 0xFFFF),
                           (unsigned short)(state >> 32 & 0xFFFF)};
    seed48(s);
}

int CandyRulesRandom::randomIndex(int n) {
    if (n <= 0) return 0;
    // random01 stays below 1, so for n = 5 a draw of 0.5 gives 2 and the highest result is 4.
    return (int)std::floor(random01() * n);
}
