#pragma once
// The game's random generator as a value: the C library's 48-bit linear congruential generator
// (the one srand48/lrand48 run), with r in [0, 1) = lrand48() * 2^-31 and an index below n as
// floor(r * n), exactly as the engine draws. A copy draws the same numbers as the original.
#include <cstdint>

struct CandyRulesRandom {
    uint64_t state = 0;  // the 48-bit state

    // As srand48(seed).
    static CandyRulesRandom seeded(long seed) {
        CandyRulesRandom r;
        r.state = ((uint64_t)(uint32_t)seed << 16 | 0x330Eu) & kMask;
        return r;
    }
    // The state the process-wide generator stands at now (it is left as it was).
    static CandyRulesRandom ofProcess();
    // Puts the process-wide generator at this state.
    void toProcess() const;

    // As lrand48(): the next 31-bit draw.
    long next() {
        state = (state * kMultiplier + kIncrement) & kMask;
        return (long)(state >> 17);
    }
    double random01() { return (double)next() * (1.0 / 2147483648.0); }
    int randomIndex(int n);  // 0 when n <= 0, and no draw

    bool operator==(const CandyRulesRandom& o) const { return state == o.state; }
    bool operator!=(const CandyRulesRandom& o) const { return state != o.state; }

    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kIncrement = 0xB;
    static constexpr uint64_t kMask = (1ull << 48) - 1;
};
