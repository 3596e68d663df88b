#pragma once
// Whole-file reading by a plain path (files named on a command line, the editor's level folder,
// system fonts, the asset root's files once FileUtils has resolved them).
#include <cstddef>
#include <string>

namespace engine {

// Larger than any file the game or its tools read; a bigger one is a fault, not worth the memory.
constexpr size_t kMaxWholeFileBytes = size_t(256) << 20;

// The bytes of a regular file into `out`. False, with `error` (when given) saying why, for a file
// that is missing or unreadable, that is no regular file (a folder, a FIFO, a device: reading one
// could block or never end) or that holds more than `maxBytes`; `out` is then empty.
bool readWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                   size_t maxBytes = kMaxWholeFileBytes);

}  // namespace engine
