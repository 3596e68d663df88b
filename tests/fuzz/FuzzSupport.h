#pragma once
// Shared set-up of the fuzz targets: a quiet log, the hand-written tables as content (so kind
// keys resolve), a scratch folder for readers that take a file, and the pool drained after
// every input so nothing one input made lives on into the next.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: quiet log, asset root at the source content, a 720 x 1280 design size.
void setUp();
// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
// A scratch folder of this process (under /dev/shm when there is one), created on first use.
const std::string& scratch();
// Writes `bytes` to scratch()/relative (folders created); the full path.
std::string put(const std::string& relative, const std::string& bytes);
// Drops what the input's objects left to the autorelease pool.
void drain();

}  // namespace fuzz
