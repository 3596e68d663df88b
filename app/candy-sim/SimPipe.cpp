/*
 * Loops around read and write, since one call may be interrupted by a signal or move just part of
 * the data; a read error ends the text early with what has arrived.
 */
#include "SimPipe.h"

#include <unistd.h>

#include <cerrno>

std::string simReadPipe(int fd) {
    std::string out;
    char buf[4096];
    while (true) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, (size_t)n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return out;
}

void simWritePipe(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += (size_t)n;
    }
}
