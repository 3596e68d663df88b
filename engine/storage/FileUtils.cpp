/*
 * Turns asset names into paths under one root folder and reads them, refusing names or links that
 * lead outside it. A read looks first at the in-memory overrides, then at content kept from
 * earlier reads, then at the disk, and it stores what it read only while keeping is on. Overrides
 * are keyed by the normalised relative name, while kept content and resolved links are keyed by
 * the full path, root included. The caches are filled from const methods, so a plain read may
 * change them. The save folder is handled apart from all this and is created when its path is
 * asked for.
 */
#include "engine/storage/FileUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/storage/ReadWholeFile.h"

namespace engine {

namespace {

// Folds "." and ".." out of a relative path. False when the path is absolute or climbs above
// its start, which is what would take it out of the asset root.
bool normalizeRelative(const std::string& path, std::string* out) {
    // An empty path is refused like an absolute one, whereas "." succeeds with an empty result,
    // which callers take as the root itself.
    if (path.empty() || path[0] == '/') return false;
    std::vector<std::string> parts;
    size_t pos = 0;
    // The bound is inclusive so that a path ending in a slash yields one last empty part, which is
    // skipped. "a/./b/../c/" comes out as "a/c".
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    out->clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) *out += '/';
        *out += parts[i];
    }
    return true;
}

// Creates each missing level in turn: for "/a/b" it makes "/a", then "/a/b". Searching from pos +
// 1 steps over a leading slash.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        size_t slash = dir.find('/', pos + 1);
        partial = dir.substr(0, slash);
        pos = slash;
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result is
    // checked to be a directory.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    // Without trailing slashes, joining root and name gives one spelling per file, which the
    // caches use as key. A lone "/" is kept.
    root_ = dir.empty() ? "." : dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    realRoot_.clear();
}

bool FileUtils::realPath(const std::string& full, std::string& out) const {
    if (keep_) {
        auto it = resolved_.find(full);
        if (it != resolved_.end()) {
            out = it->second;
            return true;
        }
    }
    // With a null buffer realpath allocates the result, which must be freed here. It fails for a
    // path that does not exist.
    char* real = realpath(full.c_str(), nullptr);
    if (!real) return false;
    out = real;
    std::free(real);
    // Kept content does not change, and neither do its links: each path is resolved once (what
    // does not exist yet is asked again).
    if (keep_) resolved_[full] = out;
    return true;
}

std::string FileUtils::resolvedRoot() const {
    // Resolved on first need and remembered until setAssetRoot clears it; after a failure it stays
    // empty and is tried again next time.
    if (realRoot_.empty() && !realPath(root_, realRoot_)) realRoot_.clear();
    return realRoot_;
}

namespace {
bool within(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    // The character after the prefix must be a slash: with root "/a/b", "/a/b/c" is inside but
    // "/a/bc" is not. Root "/" is answered earlier because it already ends in that slash.
    return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}
}  // namespace

// Returns an empty string only on refusal. A missing file still gets its joined path, so callers
// must test for existence themselves.
std::string FileUtils::fullPathForFilename(const std::string& path) const {
    std::string rel;
    if (!normalizeRelative(path, &rel)) {
        log("FileUtils: refused \"%s\": the path leaves the asset root", path.c_str());
        return "";
    }
    if (rel.empty()) return root_;
    std::string full = root_ == "/" ? "/" + rel : root_ + "/" + rel;
    // The name stays inside; a link on the way may still lead out. Only what exists can be
    // resolved, and only what exists can be read.
    std::string resolved;
    if (realPath(full, resolved)) {
        const std::string root = resolvedRoot();
        if (!root.empty() && !within(resolved, root)) {
            log("FileUtils: refused \"%s\": it links to %s, outside the asset root", path.c_str(),
                resolved.c_str());
            return "";
        }
    }
    return full;
}

// Takes the same decision as fullPathForFilename without logging; a name that merely does not
// exist is not refused.
bool FileUtils::isRefused(const std::string& path) const {
    std::string rel;
    if (!normalizeRelative(path, &rel)) return true;
    if (rel.empty()) return false;
    std::string resolved;
    if (!realPath(root_ + "/" + rel, resolved)) return false;
    const std::string root = resolvedRoot();
    return !root.empty() && !within(resolved, root);
}

void FileUtils::setOverride(const std::string& path, const std::string& data) {
    std::string rel;
    if (!normalizeRelative(path, &rel) || rel.empty()) {
        log("FileUtils: refused the override \"%s\": the path leaves the asset root", path.c_str());
        return;
    }
    // Stored under the normalised name, so "a/./b" and "a/b" share one override and a later call
    // replaces the earlier data.
    overrides_[rel] = data;
}

const std::string* FileUtils::overrideFor(const std::string& path) const {
    if (overrides_.empty()) return nullptr;
    std::string rel;
    if (!normalizeRelative(path, &rel)) return nullptr;
    auto it = overrides_.find(rel);
    return it == overrides_.end() ? nullptr : &it->second;
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (overrideFor(path)) return true;
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    struct stat st;
    // Directories do not count as files, but an override counts even with nothing on disk.
    return stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::getFileData(const std::string& path, bool* ok) const {
    // Cleared first so that each early return reports failure; the flag is what tells an empty
    // file from a failed read.
    if (ok) *ok = false;
    if (const std::string* data = overrideFor(path)) {
        if (ok) *ok = true;
        return *data;
    }
    std::string full = fullPathForFilename(path);
    if (full.empty()) return "";
    if (const std::shared_ptr<const std::string>* kept = keptFor(full)) {
        if (ok) *ok = true;
        return **kept;
    }
    std::string data;
    if (!readFile(path, full, data)) return "";
    if (keep_) kept_[full] = std::make_shared<const std::string>(data);
    if (ok) *ok = true;
    return data;
}

// Follows the same order as getFileData but hands out the kept buffer itself instead of a copy.
// The pointer is never null: failure gives an empty string with ok false.
std::shared_ptr<const std::string> FileUtils::getFileShared(const std::string& path, bool* ok) const {
    if (ok) *ok = false;
    if (const std::string* data = overrideFor(path)) {
        if (ok) *ok = true;
        // Copied because setOverride may later replace the stored text while the caller still
        // holds the result.
        return std::make_shared<const std::string>(*data);
    }
    std::string full = fullPathForFilename(path);
    if (full.empty()) return std::make_shared<const std::string>();
    if (const std::shared_ptr<const std::string>* kept = keptFor(full)) {
        if (ok) *ok = true;
        return *kept;
    }
    std::string data;
    if (!readFile(path, full, data)) return std::make_shared<const std::string>();
    auto shared = std::make_shared<const std::string>(std::move(data));
    if (keep_) kept_[full] = shared;
    if (ok) *ok = true;
    return shared;
}

// The result points into the cache itself, so it must not be held across setKeepContent(false),
// which empties it.
const std::shared_ptr<const std::string>* FileUtils::keptFor(const std::string& full) const {
    if (!keep_) return nullptr;
    auto it = kept_.find(full);
    return it == kept_.end() ? nullptr : &it->second;
}

bool FileUtils::readFile(const std::string& path, const std::string& full, std::string& data) const {
    struct stat st;
    // Checked before opening so that a directory or missing file gets a log line naming the root;
    // `path` serves only for messages.
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        log("FileUtils: cannot read \"%s\": no such file under %s", path.c_str(), root_.c_str());
        return false;
    }
    std::string error;
    if (!readWholeFile(full, data, &error)) {
        log("FileUtils: cannot read \"%s\": %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void FileUtils::setKeepContent(bool keep) {
    keep_ = keep;
    // Once keeping is off, files and links may change on disk, so both caches are dropped. Buffers
    // already handed out by getFileShared live on with their holders.
    if (!keep) {
        kept_.clear();
        resolved_.clear();
    }
}

size_t FileUtils::keepAllContent(const std::function<bool(const std::string& path)>& want) {
    if (!keep_) return 0;
    size_t count = 0;
    // Folders still to be listed, relative to the root, with "" for the root. Using a list instead
    // of recursion keeps only one directory open at a time.
    std::vector<std::string> dirs{""};
    while (!dirs.empty()) {
        const std::string rel = dirs.back();
        dirs.pop_back();
        const std::string dir = rel.empty() ? root_ : root_ + "/" + rel;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = rel.empty() ? name : rel + "/" + name;
            struct stat st;
            if (stat((root_ + "/" + child).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                dirs.push_back(child);
            } else if (S_ISREG(st.st_mode) && st.st_size <= (16 << 20) && (!want || want(child))) {
                bool ok = false;
                // Called for its side effect of filling the cache. Files above 16 * 1048576 =
                // 16777216 bytes never get here, and refused or unreadable ones are not counted.
                getFileData(child, &ok);
                count += ok ? 1 : 0;
            }
        }
        closedir(d);
    }
    return count;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir;
    while (writable_.size() > 1 && writable_.back() == '/') writable_.pop_back();
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is ignored, falling through to HOME. With "/data" the result is
        // "/data/candy/".
        if (xdg && *xdg == '/') {
            dir = std::string(xdg) + "/candy";
        } else if (home && *home) {
            dir = std::string(home) + "/.local/share/candy";
        } else {
            dir = "./candy-save";
        }
    }
    // Tried on every call; failure is only logged and the path is still returned, so writers must
    // handle their own errors.
    if (!makeDirs(dir))
        log("FileUtils: cannot create the save folder %s: %s", dir.c_str(), std::strerror(errno));
    return dir.back() == '/' ? dir : dir + "/";
}

}  // namespace engine
