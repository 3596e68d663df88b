#pragma once
// What a forked child sends back through a pipe: the run pool's results and the lookahead's
// playouts.
#include <string>

// Everything written to the pipe `fd` until its writer closes it (retrying on signals).
std::string simReadPipe(int fd);
// Writes all of `text` to `fd` (retrying on signals); stops early only when the reader is gone.
void simWritePipe(int fd, const std::string& text);
