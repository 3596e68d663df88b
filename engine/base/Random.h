#pragma once
// The one random source of the game: the C library's 48-bit generator.
// r in [0, 1) is lrand48() * 2^-31; a random index below n is floor(r * n).
namespace engine {

void randomSeed(long seed);
double random01();
int randomIndex(int n);  // 0 when n <= 0

}  // namespace engine
