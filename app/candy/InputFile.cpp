#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

bool readInputFile(const std::string& path, const std::string& what, std::string* text, std::string* err) {
    auto fail = [&](const std::string& why) {
        if (err) *err = path + ": " + why;
        return false;
    };
    // Opened without waiting (a FIFO opens at once this way) and checked on what was opened, so
    // nothing can be swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot read the " + what + " (" + std::strerror(errno) + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail("cannot read the " + what + " (" + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return fail("not a " + what + " file");
    const std::string tooLarge =
        "more than " + std::to_string(kMaxInputFileBytes) + " bytes, larger than any " + what + " can be";
    if (st.st_size > static_cast<off_t>(kMaxInputFileBytes)) return fail(tooLarge);
    // Read to the end, not to the size seen: the file may grow meanwhile, but never past the cap.
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read the " + what + " (" + std::strerror(errno) + ")");
        if (n == 0) break;
        if (data.size() + static_cast<size_t>(n) > kMaxInputFileBytes) return fail(tooLarge);
        data.append(buf, static_cast<size_t>(n));
    }
    *text = std::move(data);
    return true;
}

size_t byteOrderMarkLength(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}
