/*
 * Draws from the C library's process-wide lrand48 state, so reseeding with the same value repeats
 * the sequence.
 */
#include "engine/base/Random.h"

#include <cmath>
#include <cstdlib>

namespace engine {

void randomSeed(long seed) {
    srand48(seed);
}

double random01() {
    return (double)lrand48() * (1.0 / 2147483648.0);
}

int randomIndex(int n) {
    if (n <= 0) return 0;
    return (int)std::floor(random01() * n);
}

}  // namespace engine
