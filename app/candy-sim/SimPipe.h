#pragma once
// Reading what a forked child sends back: the run pool's results and the lookahead's playouts.
#include <string>

// Everything written to the pipe `fd` until its writer closes it (retrying on signals).
std::string simReadPipe(int fd);
