#pragma once
// The level files the editor reads and writes: gameLevel/<n>.json of the content tree, and drafts
// (levels saved before they pass the checks) in gameLevel/drafts/<n>.json, where neither the game
// nor candy-lint looks. Files are named only by level number; nothing the page sends is ever
// used as a path, and no read or write follows a link out of the level folder. A save is written to a
// temporary file beside the target and renamed over it, so a reader sees the old file or the new one, never
// half of one, and it refuses to replace a file that changed since the page loaded it (its revision) unless
// told to overwrite.
#include <mutex>
#include <string>
#include <vector>

#include "data/CandyLevelData.h"

class LevelStore {
public:
    static constexpr int kMaxLevel = CandyLevelData::kMaxLevelNumber;

    // `levelDir`: the content tree's gameLevel folder.
    explicit LevelStore(std::string levelDir);

    struct Entry {
        int number = 0;
        bool saved = false;  // gameLevel/<n>.json exists
        bool draft = false;  // gameLevel/drafts/<n>.json exists
    };
    std::vector<Entry> list() const;

    struct File {
        bool found = false;
        bool refused = false;  // a link that leads out of the level folder: never read
        std::string text;
        std::string revision;  // "" when not found
    };
    File load(int number, bool draft) const;

    enum class Status { Saved, Conflict, Failed };
    struct SaveResult {
        Status status = Status::Failed;
        std::string revision;  // the new revision (Saved) or the one on disk (Conflict)
        std::string error;
    };
    // `baseRevision`: the revision the page started from ("" for a level it believes is new).
    // A clean save also removes the level's draft.
    SaveResult save(int number, bool draft, const std::string& text, const std::string& baseRevision,
                    bool overwrite);

    // A play-test (the seed and the script of moves of a run in the page) beside the level, as
    // gameLevel/playtests/<n>-seed-<seed>.txt, which candy --script plays again. Returns the
    // file's path under the content tree ("" with `error` on failure).
    std::string savePlaytest(int number, long seed, const std::string& text, std::string& error);

    // Removes what an interrupted save leaves behind (its temporary files beside the targets);
    // returns how many went. Run at start, before any save of this program.
    int removeLeftovers();

    // A short fingerprint of a file's bytes.
    static std::string revisionOf(const std::string& bytes);
    static bool validNumber(long n) { return n >= 1 && n <= kMaxLevel; }
    const std::string& levelDir() const { return dir_; }
    std::string pathOf(int number, bool draft) const;

private:
    // Empty when `path` (which must exist) stays inside the level folder once links are
    // followed, as the game's own file reader insists; otherwise why it is refused.
    std::string outside(const std::string& path) const;
    // Temporary file beside the target, then rename; false with `error`.
    static bool writeAtomically(const std::string& folder, const std::string& name, const std::string& text,
                                std::string& error);
    std::string dir_;  // <assets>/gameLevel
    mutable std::mutex mu_;
};
