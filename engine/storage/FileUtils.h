#pragma once
// File access under the asset root. Every path is resolved under the root; a path that would
// leave it (absolute, climbing out with "..", or through a symbolic link that points out of the
// root) is refused with a log line.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return root_; }
    // The full path of an asset, or "" when the path is refused.
    std::string fullPathForFilename(const std::string& path) const;
    bool isFileExist(const std::string& path) const;
    // Whether the path is refused for leaving the asset root (by its name or through a link).
    bool isRefused(const std::string& path) const;
    // Whole-file contents; "" (with a log line) when missing or refused. `ok` tells which.
    std::string getFileData(const std::string& path, bool* ok = nullptr) const;
    // The same without a copy of kept content (large files such as pictures): never null.
    std::shared_ptr<const std::string> getFileShared(const std::string& path, bool* ok = nullptr) const;
    // Content that does not change while the process runs (a simulator's asset tree) may be kept
    // in memory once read: files read from then on are read from disk once. Off by default, so
    // a file written meanwhile (a test fixture, an editor's level) is read as it is now. Where
    // each path's links lead is then also found once.
    void setKeepContent(bool keep);
    // Reads every regular file under the asset root whose path `want` accepts (all when empty)
    // into the kept content (with setKeepContent), so processes forked afterwards share it.
    // Returns the number of files read.
    size_t keepAllContent(const std::function<bool(const std::string& path)>& want = {});
    // The save folder (created on demand) for the settings store and logs, ending with "/".
    // Unset, it is $XDG_DATA_HOME/candy, else ~/.local/share/candy.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;
    // Serves `data` for the asset `path` instead of the file there (which need not exist): the
    // simulator plays a level that is not saved, or one with changed numbers, this way.
    void setOverride(const std::string& path, const std::string& data);
    void clearOverrides() { overrides_.clear(); }

private:
    std::string resolvedRoot() const;
    const std::shared_ptr<const std::string>* keptFor(const std::string& full) const;
    // The file's bytes from disk; false (with a log line naming `path`) when it cannot be read.
    bool readFile(const std::string& path, const std::string& full, std::string& data) const;
    // realpath of `full`; false when it cannot be resolved (it does not exist).
    bool realPath(const std::string& full, std::string& out) const;
    const std::string* overrideFor(const std::string& path) const;
    std::map<std::string, std::string> overrides_;
    std::string root_ = ".";
    mutable std::string realRoot_;  // root_ with every link resolved, found on first use
    std::string writable_;
    bool keep_ = false;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::string>> kept_;  // by full path
    mutable std::unordered_map<std::string, std::string> resolved_;  // realpath by full path, when kept
};

}  // namespace engine
