/*
 * Plans a renumbering of levels entirely in memory, then applies it to disk through a journal so
 * that it can be finished or rolled back. plan() reads each file involved into a "before" map and
 * derives an "after" map; commit() stages the differences, publishes the journal and lets
 * runJournal() rename files into place. undo() is the same commit with the two maps swapped, and
 * recover() reruns a journal found on disk. The public calls that change files or read the undo
 * list take mu_, which is not recursive, so the private helpers expect it to be held and do not
 * lock.
 */
#include "Catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr const char* kStage = ".catalogue-change";
constexpr const char* kJournalHead = "candy-editor catalogue journal 1";

// Uses lstat, so it judges the path itself and not what a link points to. A missing path counts as
// no link.
bool isLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The file's bytes, or nothing when there is no regular file there.
std::optional<std::string> readRegular(const std::string& path) {
    // stat follows links, so a linked regular file would be read here; plan() therefore tests
    // isLink() before it reads. An empty file gives an empty string, which stays distinct from
    // nothing: the first is written back as a file, the second means removal.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// A rename or unlink survives a power loss only once its folder is synced as well. This is best
// effort: a folder that cannot be opened is passed over and the change goes on.
void syncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Returns true only when every byte is written and fsync succeeded, because the journal may name a
// staged file only if its content is really on disk.
bool writeSynced(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    // write() may take only part of the text, so the loop goes on from `done`. An interrupted call
    // is retried, while any other error or a zero count ends the loop as a failure.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeTree(const std::string& dir) {
    // The stage folder holds plain files written by this program; a link there is not followed.
    if (isLink(dir)) return;
    // Errors are swallowed here: if a stage folder could not be cleared, the mkdir that follows in
    // commit() fails and reports it.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string numberList(const std::vector<int>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out;
}

// The CandyTutorialLevelID array of tutorial.json: where it is in the text and what it holds.
struct TutorialList {
    size_t open = std::string::npos, close = std::string::npos;  // '[' and ']'
    std::vector<int> ids;
    bool valid = false;
};

// A plain text search rather than a JSON parse, so that withTutorialList() can splice in new
// numbers and leave every other byte of the file alone. Commas become spaces and the rest is split
// on whitespace: "3,\n 7" gives 3 and 7.
TutorialList findTutorialList(const std::string& text) {
    TutorialList t;
    const size_t key = text.find("\"CandyTutorialLevelID\"");
    if (key == std::string::npos) return t;
    t.open = text.find('[', key);
    if (t.open == std::string::npos) return t;
    t.close = text.find(']', t.open);
    if (t.close == std::string::npos) return t;
    std::string inner = text.substr(t.open + 1, t.close - t.open - 1);
    std::replace(inner.begin(), inner.end(), ',', ' ');
    std::istringstream in(inner);
    std::string word;
    while (in >> word) {
        if (word.find_first_not_of("0123456789") != std::string::npos) return t;  // not ours to rewrite
        t.ids.push_back(std::atoi(word.c_str()));
    }
    t.valid = true;
    return t;
}

// The list written back in the file's own layout (what comes before the first entry, between
// entries and after the last).
std::string withTutorialList(const std::string& text, const TutorialList& t, const std::vector<int>& ids) {
    const std::string inner = text.substr(t.open + 1, t.close - t.open - 1);
    const size_t first = inner.find_first_of("0123456789");
    // Layout used when the old list held no number to copy the spacing from.
    std::string lead = "\n  ", tail = "\n ";
    if (first != std::string::npos) {
        lead = inner.substr(0, first);
        const size_t last = inner.find_last_of("0123456789");
        tail = inner.substr(last + 1);
    }
    std::string out = text.substr(0, t.open + 1);
    if (!ids.empty()) {
        out += lead;
        for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," + lead : "") + std::to_string(ids[i]);
        out += tail;
    }
    // t.close is the offset of ']' itself, so the bracket comes back with the remainder of the
    // text.
    return out + text.substr(t.close);
}

// Candyconfig.csv with its max_level line set to `max` (the rest of the line as it was).
std::string withMaxLevel(const std::string& csv, int max) {
    // The name has to stand at the start of a line, so a longer name that merely ends in max_level
    // is not taken for it.
    size_t at = csv.compare(0, 10, "max_level,") == 0 ? 0 : csv.find("\nmax_level,");
    if (at == std::string::npos) {
        // Without such a line one is appended, after a newline if the last line lacks it. plan()
        // passes "" for a missing file, which then becomes just this one line.
        std::string out = csv;
        if (!out.empty() && out.back() != '\n') out += '\n';
        return out + "max_level," + std::to_string(max) + ",\n";
    }
    if (at != 0) ++at;
    // "max_level," is 10 characters long, so `num` is where the digits start. Only the digits are
    // replaced: "max_level,50,x" with 51 becomes "max_level,51,x".
    const size_t num = at + 10;
    size_t end = num;
    while (end < csv.size() && std::isdigit(static_cast<unsigned char>(csv[end]))) ++end;
    return csv.substr(0, num) + std::to_string(max) + csv.substr(end);
}

}  // namespace

// The list of file steps of one change and the direction they run in. Each step carries both its
// new and its old content, so the same list serves to finish the change or to put it back.
struct Catalogue::Journal {
    bool forward = true;
    struct Entry {
        // An empty `staged` means the change removes the target; an empty `backup` means there was
        // no file before, so putting back removes it.
        std::string target, staged, backup;  // "" when there is none
    };
    std::vector<Entry> steps;

    // Layout: the head line, the direction, then one line a step with target, staged and backup
    // parted by tabs. "-" stands for an empty path, so that each line has three non-empty fields
    // for parse().
    std::string text() const {
        std::string out = std::string(kJournalHead) + "\n" + (forward ? "forward" : "back") + "\n";
        for (const Entry& e : steps)
            out += e.target + "\t" + (e.staged.empty() ? "-" : e.staged) + "\t" +
                   (e.backup.empty() ? "-" : e.backup) + "\n";
        return out;
    }
    // Strict on purpose: a wrong head, an unknown direction or a line with fewer than three fields
    // gives false, and recover() then runs none of the steps.
    bool parse(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        if (!std::getline(in, line) || line != kJournalHead || !std::getline(in, line)) return false;
        if (line != "forward" && line != "back") return false;
        forward = line == "forward";
        while (std::getline(in, line)) {
            std::istringstream l(line);
            Entry e;
            if (!std::getline(l, e.target, '\t') || !std::getline(l, e.staged, '\t') ||
                !std::getline(l, e.backup))
                return false;
            if (e.staged == "-") e.staged.clear();
            if (e.backup == "-") e.backup.clear();
            steps.push_back(e);
        }
        return true;
    }
};

// Keeps a reference to `store`, which therefore has to outlive this object.
Catalogue::Catalogue(LevelStore& store, std::string contentDir)
    : store_(store), content_(std::move(contentDir)), levels_(store.levelDir()) {}

std::string Catalogue::journalPath() const {
    return levels_ + "/.catalogue-journal";
}

// The number is padded to four digits: level 7 has tutorial_0007.json.
std::string Catalogue::tutorialPath(int level) const {
    char name[40];
    std::snprintf(name, sizeof name, "/FileJSON/tutorial_%04d.json", level);
    return content_ + name;
}

// Shortens paths for messages and step lists. The comparison includes the slash, so a sibling
// folder whose name merely begins the same way does not match. The level folder is tried first,
// which decides the form when it lies inside the content tree.
std::string Catalogue::rel(const std::string& path) const {
    if (path.compare(0, levels_.size() + 1, levels_ + "/") == 0)
        return "gameLevel" + path.substr(levels_.size());
    if (path.compare(0, content_.size() + 1, content_ + "/") == 0) return path.substr(content_.size() + 1);
    return path;
}

// Takes no lock, since plan() calls it while change() already holds mu_.
int Catalogue::maxLevel() const {
    const std::optional<std::string> csv = readRegular(content_ + "/FileCSV/Candyconfig.csv");
    if (!csv) return 99;
    size_t at = csv->compare(0, 10, "max_level,") == 0 ? 0 : csv->find("\nmax_level,");
    if (at == std::string::npos) return 99;
    // Skips the 10 characters of "max_level,", or 11 when the match began at the preceding
    // newline. atol stops at the first character that is no digit, such as the next comma.
    const long n = std::atol(csv->c_str() + at + (at ? 11 : 10));
    return n > 0 && n <= LevelStore::kMaxLevel ? static_cast<int>(n) : 99;  // the game's own fallback
}

std::vector<int> Catalogue::tutorialLevels() const {
    const std::optional<std::string> text = readRegular(content_ + "/FileJSON/tutorial.json");
    return text ? findTutorialList(*text).ids : std::vector<int>();
}

// Reports only, changes nothing. Drafts do not count as levels here: a number that has just a
// draft is reported as missing.
std::vector<std::string> Catalogue::consistency() const {
    std::vector<std::string> out;
    std::set<int> saved;
    for (const LevelStore::Entry& e : store_.list())
        if (e.saved) saved.insert(e.number);
    const int max = maxLevel();
    std::vector<int> missing;
    for (int n = 1; n <= max; ++n)
        if (!saved.count(n)) missing.push_back(n);
    if (!missing.empty())
        out.push_back("max_level is " + std::to_string(max) + " but " +
                      (missing.size() > 5
                           ? std::to_string(missing.size()) + " levels are"
                           : "level " + numberList(missing) + (missing.size() > 1 ? " are" : " is")) +
                      " missing: the map stops before them");
    for (int id : tutorialLevels()) {
        if (!saved.count(id))
            out.push_back("level " + std::to_string(id) + " is in the tutorial list but has no level file");
        if (!readRegular(tutorialPath(id)))
            out.push_back("level " + std::to_string(id) + " is in the tutorial list but " +
                          rel(tutorialPath(id)) + " is missing");
    }
    return out;
}

// Works out the whole change without writing anything, which is what makes a dry run possible. It
// first turns the operation into `moves` (old number to new), `removed` and `added`, and then
// applies those three to file contents, so the second half is the same for every operation.
Catalogue::Result Catalogue::plan(const Request& r, Files& before, Files& after,
                                  const std::function<bool(const std::string&)>& check) const {
    Result res;
    // `saved` holds numbers with a level file, `any` also those with only a draft. Operations act
    // on saved levels, but shifting and the test for a free number use `any`, so that a draft is
    // not overwritten.
    std::set<int> saved, any;
    for (const LevelStore::Entry& e : store_.list()) {
        if (e.saved) saved.insert(e.number);
        any.insert(e.number);
    }
    // Leaves res.ok false, so change() returns before it commits.
    auto refuse = [&](int status, const std::string& why) {
        res.status = status;
        res.error = why;
        return res;
    };
    auto level = [&](int n) { return "level " + std::to_string(n); };
    std::map<int, int> moves;
    std::vector<int> removed;
    int added = 0;
    const int max = maxLevel();
    int newMax = max;

    if (r.op == "delete") {
        if (!saved.count(r.number)) return refuse(404, "there is no " + level(r.number));
        // With levels 1 to 5, deleting 3 gives the moves 4 to 3 and 5 to 4, and max_level goes
        // from 5 to 4. Deleting a level beyond max_level leaves max_level as it is.
        removed.push_back(r.number);
        for (int m : any)
            if (m > r.number) moves[m] = m - 1;
        if (r.number <= max) newMax = max - 1;
        res.summary = "delete " + level(r.number);
    } else if (r.op == "rename") {
        if (!saved.count(r.number)) return refuse(404, "there is no " + level(r.number));
        if (!LevelStore::validNumber(r.to))
            return refuse(400, "\"to\": the new number, 1 to " + std::to_string(LevelStore::kMaxLevel));
        if (r.to == r.number) return refuse(400, level(r.number) + " already has that number");
        if (any.count(r.to))
            return refuse(409, level(r.to) +
                                   " (or its draft) exists: rename to a free number, or move the level "
                                   "before it");
        moves[r.number] = r.to;
        res.summary = "rename " + level(r.number) + " to " + std::to_string(r.to);
    } else if (r.op == "move") {
        if (r.numbers.empty()) return refuse(400, "\"numbers\": the levels to move");
        std::set<int> chosen;
        for (int n : r.numbers) {
            if (!saved.count(n)) return refuse(404, "there is no " + level(n));
            if (!chosen.insert(n).second) return refuse(400, level(n) + " is named twice");
        }
        // `before` has to be in the list of unmoved levels, otherwise the find below would return
        // the end and the levels would silently land there.
        if (r.before != 0 && (!saved.count(r.before) || chosen.count(r.before)))
            return refuse(400, "\"before\": a level that is not moved itself (0: at the end)");
        // The set of used numbers stays the same; the levels are only dealt out to them in a new
        // order. With 1 to 5, moving 5 before 2 gives the order 1, 5, 2, 3, 4 and so the moves 5
        // to 2, 2 to 3, 3 to 4 and 4 to 5. Gaps stay where they are, as do numbers with only a
        // draft.
        const std::vector<int> slots(saved.begin(), saved.end());
        std::vector<int> order;
        for (int n : slots)
            if (!chosen.count(n)) order.push_back(n);
        auto at = r.before == 0 ? order.end() : std::find(order.begin(), order.end(), r.before);
        order.insert(at, r.numbers.begin(), r.numbers.end());
        for (size_t i = 0; i < slots.size(); ++i)
            if (order[i] != slots[i]) moves[order[i]] = slots[i];
        res.summary = std::string("move ") + (r.numbers.size() > 1 ? "levels " : "level ") +
                      numberList(r.numbers) +
                      (r.before ? " before " + level(r.before) : std::string(" to the end"));
    } else if (r.op == "insert") {
        if (!LevelStore::validNumber(r.before))
            return refuse(
                400, "\"before\": where the new level goes, 1 to " + std::to_string(LevelStore::kMaxLevel));
        if (r.levelText.empty()) return refuse(400, "\"level\": the new level's content");
        if (check && !check(r.levelText))
            return refuse(422, "the new level has problems: fix them first; nothing was changed");
        // Levels are shifted up only when the number is taken; a free number is simply filled.
        if (any.count(r.before))
            for (int m : any)
                if (m >= r.before) moves[m] = m + 1;
        added = r.before;
        // With max_level 50, a new level 51 extends it to 51, while a new level 60 leaves it at
        // 50.
        if (r.before <= max + 1) newMax = max + 1;
        res.summary = "insert a new level before " + level(r.before);
    } else {
        return refuse(400, "\"op\": delete, rename, move or insert");
    }
    // An insert shifts everything above it by one, so a level already at the highest number
    // allowed makes the whole change fail here, before any file is read.
    for (const auto& kv : moves)
        if (!LevelStore::validNumber(kv.second))
            return refuse(
                400, level(kv.first) + " would be numbered past " + std::to_string(LevelStore::kMaxLevel));
    // Reached, for example, by moving the last level to the end.
    if (moves.empty() && removed.empty() && !added) return refuse(400, "nothing would change");

    // Every file of every number involved, as it is now.
    std::set<int> touched(removed.begin(), removed.end());
    if (added) touched.insert(added);
    for (const auto& kv : moves) touched.insert({kv.first, kv.second});
    // The order level, draft, tutorial is relied on below, where the paths of two numbers are
    // paired by index.
    auto pathsOf = [&](int n) {
        return std::vector<std::string>{store_.pathOf(n, false), store_.pathOf(n, true), tutorialPath(n)};
    };
    const std::string config = content_ + "/FileCSV/Candyconfig.csv";
    const std::string tutorials = content_ + "/FileJSON/tutorial.json";
    std::vector<std::string> all = {config, tutorials};
    for (int n : touched)
        for (const std::string& p : pathsOf(n)) all.push_back(p);
    for (const std::string& p : all) {
        if (isLink(p) || (folderOf(p) == levels_ + "/drafts" && isLink(folderOf(p))))
            return refuse(403, rel(p) + " is a link: the catalogue is not changed through links");
        before[p] = readRegular(p);
    }
    // `after` starts as a full copy, so both maps have the same keys and undo() can later check
    // every file that was involved.
    after = before;
    for (int n : removed)
        for (const std::string& p : pathsOf(n)) after[p] = std::nullopt;
    // All old places are cleared before any new one is filled. In a single pass over 3 to 4 and 4
    // to 5, clearing 4 would wipe the level 3 just put there.
    for (const auto& kv : moves)
        for (const std::string& p : pathsOf(kv.first)) after[p] = std::nullopt;
    for (const auto& kv : moves) {
        const std::vector<std::string> from = pathsOf(kv.first), to = pathsOf(kv.second);
        // Content comes from `before`, so the order of the moves does not matter. Absence moves
        // too: a level without a draft or tutorial leaves none at its new number.
        for (size_t i = 0; i < from.size(); ++i) after[to[i]] = before[from[i]];
    }
    if (added) after[store_.pathOf(added, false)] = r.levelText;

    // The tutorial list follows its levels; max_level follows the count.
    if (before[tutorials]) {
        const TutorialList t = findTutorialList(*before[tutorials]);
        if (t.valid) {
            std::vector<int> ids;
            for (int id : t.ids) {
                if (std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
                auto m = moves.find(id);
                ids.push_back(m == moves.end() ? id : m->second);
            }
            // Renaming can break the order: 2, 5 with 2 renamed to 9 gives 9, 5, which is sorted
            // to 5, 9. A list that was not sorted to begin with keeps its own order.
            if (std::is_sorted(t.ids.begin(), t.ids.end())) std::sort(ids.begin(), ids.end());
            if (ids != t.ids) after[tutorials] = withTutorialList(*before[tutorials], t, ids);
        }
    }
    if (newMax != max) after[config] = withMaxLevel(before[config].value_or(""), newMax);

    res.ok = true;
    res.renumbered = moves;
    res.removed = removed;
    if (added) res.added.push_back(added);
    res.maxBefore = max;
    res.maxAfter = newMax;
    // Only files whose content differs count as steps; commit() applies the same comparison.
    for (const auto& kv : after)
        if (kv.second != before[kv.first])
            res.steps.push_back({rel(kv.first), kv.second ? "write" : "remove"});
    res.summary += ": " + std::to_string(moves.size()) +
                   (moves.size() == 1 ? " level renumbered" : " levels renumbered") + ", max_level " +
                   (newMax == max ? std::to_string(max) + " stays"
                                  : std::to_string(max) + " -> " + std::to_string(newMax)) +
                   ", " + std::to_string(res.steps.size()) + " files changed";
    return res;
}

// Runs the steps in the journal's direction and stops at the first failure, leaving it to the
// caller to turn back. The order of the steps is free: each has its own target, and all content
// was staged beforehand.
bool Catalogue::runJournal(Journal& j, std::string& error) {
    std::set<std::string> folders;
    for (size_t i = 0; i < j.steps.size(); ++i) {
        const Journal::Entry& e = j.steps[i];
        folders.insert(folderOf(e.target));
        if (beforeStep && !beforeStep(static_cast<int>(i))) {
            error = "cannot write " + rel(e.target);
            return false;
        }
        // Each step can run again after a crash: a staged file that is gone is already in place.
        const std::string& from = j.forward ? e.staged : e.backup;
        // An empty source means that the target should not exist in this direction, so it is
        // removed; one already gone is fine, which lets a removal be repeated.
        if (!from.empty()) {
            if (access(from.c_str(), F_OK) != 0) continue;
            if (::rename(from.c_str(), e.target.c_str()) != 0) {
                error = "cannot write " + rel(e.target) + ": " + std::strerror(errno);
                return false;
            }
        } else if (::unlink(e.target.c_str()) != 0 && errno != ENOENT && errno != EISDIR) {
            // (a folder standing there was never one of the catalogue's files)
            error = "cannot remove " + rel(e.target) + ": " + std::strerror(errno);
            return false;
        }
    }
    // The renames are made durable before the caller deletes the journal, which until then is the
    // only way to complete them after a crash.
    for (const std::string& f : folders) syncDir(f);
    return true;
}

// Stages each difference between the two maps, publishes the journal and runs it. A failure up to
// the journal's rename only has stage folders to clean up, since the targets have not been
// touched.
bool Catalogue::commit(const Files& before, const Files& after, std::string& error) {
    Journal j;
    std::set<std::string> stages;
    for (const auto& kv : after) {
        auto b = before.find(kv.first);
        const std::optional<std::string> old = b == before.end() ? std::nullopt : b->second;
        if (kv.second == old) continue;
        // The stage sits in the target's own folder because rename() cannot cross file systems.
        const std::string stage = folderOf(kv.first) + "/" + kStage;
        if (!stages.count(stage)) {
            removeTree(stage);  // what a change interrupted while staging left
            if (::mkdir(stage.c_str(), 0755) != 0) {
                error = "cannot make " + rel(stage) + ": " + std::strerror(errno);
                for (const std::string& s : stages) removeTree(s);
                return false;
            }
            stages.insert(stage);
        }
        Journal::Entry e;
        e.target = kv.first;
        // The step's number makes the names unique within a stage: step 0 has 0.new and 0.old, or
        // just one of them when the file is created or removed.
        const std::string n = std::to_string(j.steps.size());
        if (kv.second) e.staged = stage + "/" + n + ".new";
        if (old) e.backup = stage + "/" + n + ".old";
        if ((kv.second && !writeSynced(e.staged, *kv.second)) || (old && !writeSynced(e.backup, *old))) {
            error = "cannot stage " + rel(kv.first) + ": " + std::strerror(errno);
            for (const std::string& s : stages) removeTree(s);
            return false;
        }
        j.steps.push_back(e);
    }
    // The journal goes first: a crash right after it leaves only stage folders, which recover()
    // sweeps away.
    auto finish = [&] {
        ::unlink(journalPath().c_str());
        syncDir(levels_);
        for (const std::string& s : stages) removeTree(s);
    };
    // The journal's rename is the moment the change happens: before it nothing was touched.
    const std::string tmp = journalPath() + ".tmp";
    // The staged files' names have to be on disk before a journal that refers to them.
    for (const std::string& s : stages) syncDir(s);
    // Written under another name and then renamed, so a reader finds either the whole journal or
    // none.
    if (!writeSynced(tmp, j.text()) || ::rename(tmp.c_str(), journalPath().c_str()) != 0) {
        error = "cannot write the catalogue's journal in " + levels_ + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        for (const std::string& s : stages) removeTree(s);
        return false;
    }
    syncDir(levels_);
    if (runJournal(j, error)) {
        finish();
        return true;
    }
    // Put back what was done: the journal says so first, so a crash now goes on putting back.
    j.forward = false;
    std::string ignored;
    if (writeSynced(tmp, j.text()) && ::rename(tmp.c_str(), journalPath().c_str()) == 0 &&
        runJournal(j, ignored)) {
        finish();
        error += "; nothing was changed";
    } else {
        error += "; the change is put back at the editor's next start";
    }
    return false;
}

// Settles the journal first and sweeps the stage folders last, since the journal's steps take
// their files from those folders.
std::string Catalogue::recover() {
    std::lock_guard<std::mutex> lock(mu_);
    std::string done;
    ::unlink((journalPath() + ".tmp").c_str());
    if (const std::optional<std::string> text = readRegular(journalPath())) {
        Journal j;
        std::string error;
        // Returns before the sweep, so the stage folders stay beside the journal that could not be
        // read.
        if (!j.parse(*text)) {
            done = "an unreadable catalogue journal " + rel(journalPath()) + " was left as it is";
            return done;
        }
        const bool forward = j.forward;
        bool ok = runJournal(j, error);
        // When the change cannot be finished, the same steps are run the other way from the
        // backups.
        if (!ok && forward) {
            j.forward = false;
            ok = runJournal(j, error);
        }
        // The journal and stages are kept, so the next start can try again.
        if (!ok) return "an interrupted catalogue change could not be finished: " + error;
        done = forward && j.forward ? "an interrupted catalogue change was finished"
                                    : "an interrupted catalogue change was put back";
        ::unlink(journalPath().c_str());
        syncDir(levels_);
    }
    // Also clears the stages of a change that was cut off before its journal existed.
    for (const std::string& f : {levels_, levels_ + "/drafts", content_ + "/FileJSON", content_ + "/FileCSV"})
        if (access((f + "/" + kStage).c_str(), F_OK) == 0) removeTree(f + "/" + kStage);
    return done;
}

// The lock covers planning and committing together, so no other change can come between reading
// the files and replacing them. `check` runs under the lock too and must not call back into a
// method that takes it.
Catalogue::Result Catalogue::change(const Request& r, bool dryRun,
                                    const std::function<bool(const std::string&)>& check) {
    std::lock_guard<std::mutex> lock(mu_);
    Files before, after;
    Result res = plan(r, before, after, check);
    if (!res.ok || dryRun) return res;
    if (!commit(before, after, res.error)) {
        res.ok = false;
        res.status = 500;
        return res;
    }
    Undo u;
    // Ids start at 1, which leaves 0 free to mean "no undo".
    u.id = res.undoId = nextUndo_++;
    u.summary = res.summary;
    u.before = std::move(before);
    u.after = std::move(after);
    undo_.push_back(std::move(u));
    // Each entry holds the full contents of its files in memory, so only the latest 20 are kept.
    if (undo_.size() > 20) undo_.erase(undo_.begin());
    return res;
}

Catalogue::Result Catalogue::undo(int id) {
    std::lock_guard<std::mutex> lock(mu_);
    Result res;
    // Only the newest change can be taken back, as an older one's contents may since have been
    // renumbered. Once it is popped, the one before it becomes the newest.
    if (undo_.empty() || undo_.back().id != id) {
        res.status = 409;
        res.error = "that is not the last catalogue change";
        return res;
    }
    const Undo& u = undo_.back();
    // Compares every file the plan looked at, even those it left alone, so an edit of
    // Candyconfig.csv blocks the undo although the change did not write it.
    for (const auto& kv : u.after) {
        if (readRegular(kv.first) != kv.second) {
            res.status = 409;
            res.error = rel(kv.first) + " changed since; the catalogue change is not taken back";
            return res;
        }
    }
    if (!commit(u.after, u.before, res.error)) {
        res.status = 500;
        return res;
    }
    res.ok = true;
    // `u` refers into undo_, so the summary has to be built before pop_back().
    res.summary = "took back: " + u.summary;
    undo_.pop_back();
    return res;
}

int Catalogue::lastUndo() const {
    std::lock_guard<std::mutex> lock(mu_);
    return undo_.empty() ? 0 : undo_.back().id;
}

std::string Catalogue::lastUndoSummary() const {
    std::lock_guard<std::mutex> lock(mu_);
    return undo_.empty() ? "" : undo_.back().summary;
}
