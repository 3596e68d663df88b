/*
 * Keeps numbered level files, their drafts and play-test scripts under one folder, and guards each
 * replacement. A save passes through number, folder, link and revision checks before its text
 * reaches writeAtomically, and the first check that fails ends it with the disk's old file intact.
 * The revision handed out by load or save is what a later save compares with the bytes then on
 * disk. The listing, loading, saving and clean-up methods each hold one non-recursive mutex for
 * their whole run, so they must not call one another; the helpers they share take no lock and rely
 * on the caller's.
 */
#include "LevelStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "data/CandyLevelData.h"
#include "engine/storage/ReadWholeFile.h"

namespace {

// Level numbers of the files <n>.json in a folder, by the game's spelling of a level's file.
std::vector<int> numbersIn(const std::string& dir) {
    // A folder that cannot be opened gives an empty list, so a tree without drafts still lists. A
    // result of 0 marks a name that is not a level's. The order is the directory's own; list()
    // sorts.
    std::vector<int> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (const int n = CandyLevelData::levelOfFileName(e->d_name)) out.push_back(n);
    }
    closedir(d);
    return out;
}

bool writeAll(int fd, const std::string& text) {
    // write() may take only part of the text, so each round goes on from `done`; an empty text
    // succeeds without a write.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Flushes the directory entry, so that a rename survives a power cut. Best effort: by then the new
// file is in place, and a failure is not reported.
void syncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

LevelStore::LevelStore(std::string levelDir) : dir_(std::move(levelDir)) {}

std::string LevelStore::outside(const std::string& path) const {
    char* r = realpath(dir_.c_str(), nullptr);
    char* p = realpath(path.c_str(), nullptr);
    const std::string root = r ? r : "", real = p ? p : "";
    std::free(r);
    std::free(p);
    if (root.empty() || real.empty()) return "";  // not there: nothing is followed
    // Both sides are resolved, so a content tree that is itself reached by a link still works. The
    // '/' test keeps out siblings with the same prefix: with root /a/gameLevel,
    // /a/gameLevel2/5.json is refused because the next character is '2'.
    if (real == root ||
        (real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/'))
        return "";
    const std::string rel =
        path.compare(0, dir_.size(), dir_) == 0 ? "gameLevel" + path.substr(dir_.size()) : path;
    return rel + " is a link out of the level folder: refused";
}

int LevelStore::removeLeftovers() {
    std::lock_guard<std::mutex> lock(mu_);
    int removed = 0;
    for (const std::string& folder : {dir_, dir_ + "/drafts", dir_ + "/playtests"}) {
        if (!outside(folder).empty()) continue;
        DIR* d = opendir(folder.c_str());
        if (!d) continue;
        // Names are gathered first, so nothing is deleted while the directory is still being read.
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
        for (const std::string& name : names) {
            // writeAtomically's own names only: "." + target + "." + six characters of mkstemp.
            const size_t n = name.size();
            if (n < 9 || name[0] != '.' || name[n - 7] != '.') continue;
            // For ".12.json.a1B2c3", n is 15, the second dot sits at index 8 and the target is the
            // 7 characters "12.json".
            const std::string target = name.substr(1, n - 8);
            const bool ours = (target.size() > 5 && target.compare(target.size() - 5, 5, ".json") == 0) ||
                              (target.size() > 4 && target.compare(target.size() - 4, 4, ".txt") == 0);
            struct stat st;
            const std::string path = folder + "/" + name;
            if (ours && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
                ++removed;
        }
    }
    return removed;
}

std::string LevelStore::pathOf(int number, bool draft) const {
    return dir_ + (draft ? "/drafts/" : "/") + std::to_string(number) + ".json";
}

std::string LevelStore::revisionOf(const std::string& bytes) {
    // FNV-1a, 64 bits: enough to tell two versions of one file apart.
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Always 16 digits, even for an empty file, so no existing file shares the "" that stands for
    // not found.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", h);
    return buf;
}

std::vector<LevelStore::Entry> LevelStore::list() const {
    std::lock_guard<std::mutex> lock(mu_);
    // Keyed by number: a level with both a file and a draft becomes one entry with both flags, and
    // the result comes out in ascending order.
    std::map<int, Entry> all;
    for (int n : numbersIn(dir_)) {
        all[n].number = n;
        all[n].saved = true;
    }
    for (int n : numbersIn(dir_ + "/drafts")) {
        all[n].number = n;
        all[n].draft = true;
    }
    std::vector<Entry> out;
    for (auto& kv : all) out.push_back(kv.second);
    return out;
}

LevelStore::File LevelStore::load(int number, bool draft) const {
    std::lock_guard<std::mutex> lock(mu_);
    File f;
    if (!validNumber(number)) return f;
    if (!outside(pathOf(number, draft)).empty()) {
        // `found` is set too, so a refused link is not mistaken for a missing level; text and
        // revision stay empty.
        f.found = f.refused = true;
        return f;
    }
    if (engine::readWholeFile(pathOf(number, draft), f.text)) {
        f.found = true;
        f.revision = revisionOf(f.text);
    }
    return f;
}

LevelStore::SaveResult LevelStore::save(int number, bool draft, const std::string& text,
                                        const std::string& baseRevision, bool overwrite) {
    std::lock_guard<std::mutex> lock(mu_);
    // Starts as Failed, so the early returns below need only set the error.
    SaveResult r;
    if (!validNumber(number)) {
        r.error = "level numbers run from 1 to " + std::to_string(kMaxLevel);
        return r;
    }
    struct stat st;
    if (stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        r.error = "the content tree has no level folder " + dir_;
        return r;
    }
    const std::string folder = draft ? dir_ + "/drafts" : dir_;
    if (draft && mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        r.error = "cannot make " + folder + ": " + std::strerror(errno);
        return r;
    }
    const std::string target = pathOf(number, draft);
    // The folder is checked as well because a new level's target does not exist yet, and outside()
    // passes a missing path.
    for (const std::string& p : {folder, target}) {
        r.error = outside(p);
        if (!r.error.empty()) return r;
    }
    std::string current;
    const bool exists = engine::readWholeFile(target, current);
    if (!exists && !baseRevision.empty() && !overwrite) {
        // The page opened a file that has gone since: re-creating it is the designer's call.
        r.status = Status::Conflict;
        r.error = "level " + std::to_string(number) + (draft ? "'s draft" : "") +
                  " was deleted on disk since it was opened";
        return r;
    }
    if (exists) {
        const std::string onDisk = revisionOf(current);
        // An empty baseRevision matches no fingerprint, so a level believed new conflicts with a
        // file already there.
        if (onDisk != baseRevision && !overwrite) {
            r.status = Status::Conflict;
            r.revision = onDisk;
            r.error = baseRevision.empty()
                          ? "level " + std::to_string(number) + " already exists"
                          : "level " + std::to_string(number) + " changed on disk since it was loaded";
            return r;
        }
    }

    if (!writeAtomically(folder, std::to_string(number) + ".json", text, r.error)) return r;
    // Only after the level is in place, so a failed write keeps the draft. A drafts folder that
    // links elsewhere is left alone.
    if (!draft && outside(dir_ + "/drafts").empty()) ::unlink(pathOf(number, true).c_str());
    r.status = Status::Saved;
    r.revision = revisionOf(text);
    return r;
}

bool LevelStore::writeAtomically(const std::string& folder, const std::string& name, const std::string& text,
                                 std::string& error) {
    const std::string target = folder + "/" + name;
    // In the target's own folder, since rename() cannot cross file systems.
    std::string tmp = folder + "/." + name + ".XXXXXX";
    const int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file readable by its owner only.
    fchmod(fd, 0644);
    // The bytes must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // close() may change errno, so the write's reason is kept for the message.
    const int saved = errno;
    ::close(fd);
    if (!written || ::rename(tmp.c_str(), target.c_str()) != 0) {
        error = "cannot write " + target + ": " + std::strerror(written ? errno : saved);
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(folder);
    return true;
}

std::string LevelStore::savePlaytest(int number, long seed, const std::string& text, std::string& error) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!validNumber(number) || seed < 1) {
        error = "a play-test needs a level number (1 to " + std::to_string(kMaxLevel) +
                ") and a seed of 1 or more";
        return "";
    }
    const std::string folder = dir_ + "/playtests";
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return "";
    }
    // Level 12 with seed 7 gives "12-seed-7.txt"; saving the same pair again replaces the earlier
    // script, with no revision check.
    const std::string name = std::to_string(number) + "-seed-" + std::to_string(seed) + ".txt";
    for (const std::string& p : {folder, folder + "/" + name}) {
        error = outside(p);
        if (!error.empty()) return "";
    }
    if (!writeAtomically(folder, name, text, error)) return "";
    return "gameLevel/playtests/" + name;
}
