#pragma once
// The one reader of the input files named on candy's command line (scripts, replays): only a
// regular file, of at most kMaxInputFileBytes. What is not a file is refused before a byte is read:
// a device such as /dev/zero never ends, and a FIFO without a writer would hold the start for ever.
#include <cstddef>
#include <string>

// Far more than any script or replay needs (a replay of a day of constant touches is smaller).
constexpr size_t kMaxInputFileBytes = 16u << 20;

// The whole file into `text`. False with `err` ("PATH: fault") when it is missing, unreadable, not
// a regular file ("not a WHAT file") or larger than the cap. `what` names the kind ("script").
bool readInputFile(const std::string& path, const std::string& what, std::string* text, std::string* err);

// How many bytes a UTF-8 byte-order mark takes at the start of `text` (3 or 0): some editors
// write one in front of plain text, and it is no part of the first line.
size_t byteOrderMarkLength(const std::string& text);
