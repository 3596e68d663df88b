#pragma once
// The level catalogue as a whole: delete, rename, move (renumber) and insert levels, with the
// levels after them shifted, their drafts and tutorial scripts moving with them, and the game's
// "max_level" and tutorial list kept in step.
//
// A change touches many files, so it is made in two phases. Every new file (and a copy of every
// file it replaces) is first written into a stage folder beside its target, and a journal naming
// each step is written and renamed into place: until then the catalogue is untouched. Then the
// staged files are renamed over their targets one by one. A failing step puts back the copies; an
// editor killed half way finds the journal at its next start and finishes the change (or, when the
// journal says it was being put back, finishes putting it back). So the catalogue is always the old
// one or the new one, never half shifted.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LevelStore.h"

class Catalogue {
public:
    // `contentDir`: the tree whose FileCSV/Candyconfig.csv and FileJSON/tutorial*.json belong to
    // the levels of `store`.
    Catalogue(LevelStore& store, std::string contentDir);

    struct Request {
        std::string op;            // "delete", "rename", "move" or "insert"
        int number = 0;            // delete, rename: the level
        int to = 0;                // rename: its new, free number
        std::vector<int> numbers;  // move: the levels to move, in their new order
        int before = 0;            // move, insert: the level they go before (move: 0 = at the end)
        std::string levelText;     // insert: the new level's file
    };
    struct Step {
        std::string path;  // relative to the content tree (or the level folder's parent)
        std::string what;  // "write", "remove"
    };
    struct Result {
        bool ok = false;
        int status = 400;  // HTTP status of a refusal
        std::string error;
        std::string summary;            // one line, for the confirmation and the status
        std::map<int, int> renumbered;  // old number -> new number, of the levels that moved
        std::vector<int> removed, added;
        int maxBefore = 0, maxAfter = 0;
        std::vector<Step> steps;
        int undoId = 0;  // 0 on a dry run
    };
    // Plans the change; unless `dryRun`, makes it. Only clean level texts may be inserted: `check`
    // answers whether one is (nullptr: not checked).
    Result change(const Request& r, bool dryRun, const std::function<bool(const std::string&)>& check = {});
    // Takes back the last change made through this object, if `id` is its undo id and none of its
    // files changed since.
    Result undo(int id);
    int lastUndo() const;
    std::string lastUndoSummary() const;

    // Finishes what a change interrupted by a crash left; "" when there was nothing to do, otherwise
    // what was done. Run at start, before any change.
    std::string recover();

    // The game's max_level (99, the game's fallback, when the line is missing).
    int maxLevel() const;
    // Levels that have a tutorial script, as FileJSON/tutorial.json lists them.
    std::vector<int> tutorialLevels() const;
    // What is out of step between the level files, max_level and the tutorial list.
    std::vector<std::string> consistency() const;

    // For tests: called before each file step of a change or of its putting back (its index from
    // 0); returning false makes that step fail as a failed rename would.
    std::function<bool(int)> beforeStep;

private:
    using Files = std::map<std::string, std::optional<std::string>>;  // absolute path -> content or absent
    struct Journal;
    Result plan(const Request& r, Files& before, Files& after,
                const std::function<bool(const std::string&)>& check) const;
    // Writes `after` over the files of `before`; false with `error` (then nothing changed).
    bool commit(const Files& before, const Files& after, std::string& error);
    std::string rel(const std::string& path) const;
    std::string tutorialPath(int level) const;
    std::string journalPath() const;
    bool runJournal(Journal& j, std::string& error);

    LevelStore& store_;
    std::string content_;  // holds FileCSV and FileJSON
    std::string levels_;   // the level folder
    mutable std::mutex mu_;
    struct Undo {
        int id = 0;
        std::string summary;
        Files before, after;
    };
    std::vector<Undo> undo_;
    int nextUndo_ = 1;
};
