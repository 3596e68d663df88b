#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes: save data, written content, program output. Also the small file helpers tests
// write and read such folders with.
#include <string>

namespace fixture {

class TempDir {
public:
    // No folder yet (one can be moved in).
    TempDir() = default;
    // Makes "<tmp>/<prefix>-XXXXXX"; throws std::runtime_error when no folder can be made.
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    void remove();
    std::string path_;
};

// Writes text to a file, making the folders above it; throws std::runtime_error when it cannot.
void writeFile(const std::string& path, const std::string& text);
// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace fixture
