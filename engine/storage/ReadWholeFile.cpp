#include "engine/storage/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool readWholeFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes) {
    out.clear();
    // Non-blocking, so opening a FIFO does not wait for a writer; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    auto fail = [&](const std::string& why) {
        if (fd >= 0) ::close(fd);
        out.clear();
        if (error) *error = why;
        return false;
    };
    if (fd < 0) return fail(std::strerror(errno));
    // Asked of the open file, so what is read is what was checked.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail(std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes));
    // Straight into place for the size fstat gave, then on until the end in case the file grew.
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    char buf[4096];
    while (got <= maxBytes) {
        const bool inPlace = got < out.size();
        const ssize_t n = inPlace ? ::read(fd, &out[got], out.size() - got) : ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        if (!inPlace) out.append(buf, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    if (out.size() > maxBytes) return fail("more than " + std::to_string(maxBytes) + " bytes");
    ::close(fd);
    return true;
}

}  // namespace engine
