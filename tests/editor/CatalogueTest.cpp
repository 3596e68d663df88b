// The catalogue's changes on a small content tree: what they move, and that a failing step, a
// crash half way (a real SIGKILL of a real process) or a stale undo leave the old catalogue or the
// new one whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "Catalogue.h"
#include "LevelStore.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Five levels; 2 and 4 have tutorials; the map offers all five.
struct Tree {
    fixture::TempDir dir{"catalogue"};
    std::string root = dir.path();
    Tree() {
        for (const char* f : {"gameLevel/drafts", "FileCSV", "FileJSON"})
            fs::create_directories(root + "/" + f);
        for (int n = 1; n <= 5; ++n)
            write("gameLevel/" + std::to_string(n) + ".json", "{\"was\": " + std::to_string(n) + "}\n");
        write("gameLevel/drafts/3.json", "{\"draft of\": 3}\n");
        write("FileCSV/Candyconfig.csv", "key,value,\nmax_level,5,\nother,1,\n");
        write("FileJSON/tutorial.json",
              "{\n \"CandyTutorialLevelID\": [\n  2,\n  4\n ],\n \"sprite\": {}\n}\n");
        write("FileJSON/tutorial_0002.json", "{\"steps\": \"of 2\"}\n");
        write("FileJSON/tutorial_0004.json", "{\"steps\": \"of 4\"}\n");
    }
    void write(const std::string& rel, const std::string& text) const {
        fixture::writeFile(root + "/" + rel, text);
    }
    // Every file of the tree, by path: the whole state a change may touch.
    std::map<std::string, std::string> state() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                out[fs::relative(e.path(), root).string()] = fixture::readFile(e.path().string());
        return out;
    }
};

Catalogue::Request moveToFront() {  // levels 4 and 2, in that order, before level 1
    Catalogue::Request r;
    r.op = "move";
    r.numbers = {4, 2};
    r.before = 1;
    return r;
}

}  // namespace

TEST(EditorCatalogue, ChangesMoveLevelsDraftsTutorialsAndMaxLevelTogether) {
    struct Case {
        const char* name;
        Catalogue::Request request;
        std::map<std::string, std::string> expect;  // files that must hold this afterwards ("" = gone)
    };
    Catalogue::Request del, ins, ren;
    del.op = "delete";
    del.number = 2;
    ins.op = "insert";
    ins.before = 3;
    ins.levelText = "{\"new\": true}\n";
    ren.op = "rename";
    ren.number = 4;
    ren.to = 9;
    const Case cases[] = {
        {"move",
         moveToFront(),
         {{"gameLevel/1.json", "{\"was\": 4}\n"},
          {"gameLevel/2.json", "{\"was\": 2}\n"},
          {"gameLevel/3.json", "{\"was\": 1}\n"},
          {"gameLevel/4.json", "{\"was\": 3}\n"},
          {"gameLevel/drafts/4.json", "{\"draft of\": 3}\n"},
          {"gameLevel/drafts/3.json", ""},
          {"FileJSON/tutorial_0001.json", "{\"steps\": \"of 4\"}\n"},
          {"FileJSON/tutorial_0004.json", ""},
          {"FileJSON/tutorial.json", "{\n \"CandyTutorialLevelID\": [\n  1,\n  2\n ],\n \"sprite\": {}\n}\n"},
          {"FileCSV/Candyconfig.csv", "key,value,\nmax_level,5,\nother,1,\n"}}},
        {"delete",
         del,
         {{"gameLevel/2.json", "{\"was\": 3}\n"},
          {"gameLevel/4.json", "{\"was\": 5}\n"},
          {"gameLevel/5.json", ""},
          {"gameLevel/drafts/2.json", "{\"draft of\": 3}\n"},
          {"FileJSON/tutorial_0002.json", ""},
          {"FileJSON/tutorial_0003.json", "{\"steps\": \"of 4\"}\n"},
          {"FileJSON/tutorial.json", "{\n \"CandyTutorialLevelID\": [\n  3\n ],\n \"sprite\": {}\n}\n"},
          {"FileCSV/Candyconfig.csv", "key,value,\nmax_level,4,\nother,1,\n"}}},
        {"insert",
         ins,
         {{"gameLevel/3.json", "{\"new\": true}\n"},
          {"gameLevel/4.json", "{\"was\": 3}\n"},
          {"gameLevel/6.json", "{\"was\": 5}\n"},
          {"FileJSON/tutorial_0005.json", "{\"steps\": \"of 4\"}\n"},
          {"FileCSV/Candyconfig.csv", "key,value,\nmax_level,6,\nother,1,\n"}}},
        {"rename",
         ren,
         {{"gameLevel/4.json", ""},
          {"gameLevel/9.json", "{\"was\": 4}\n"},
          {"FileJSON/tutorial_0009.json", "{\"steps\": \"of 4\"}\n"},
          {"FileCSV/Candyconfig.csv", "key,value,\nmax_level,5,\nother,1,\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        LevelStore store(t.root + "/gameLevel");
        Catalogue cat(store, t.root);
        const auto old = t.state();
        // A dry run says what would happen and touches nothing.
        ASSERT_TRUE(cat.change(c.request, true).ok);
        EXPECT_EQ(t.state(), old);
        const Catalogue::Result r = cat.change(c.request, false);
        ASSERT_TRUE(r.ok) << r.error;
        const auto now = t.state();
        for (const auto& kv : c.expect) {
            auto it = now.find(kv.first);
            EXPECT_EQ(it == now.end() ? "" : it->second, kv.second) << kv.first;
        }
        if (std::string(c.name) != "rename") {
            EXPECT_TRUE(cat.consistency().empty());
        }
        // One undo step takes the whole change back.
        ASSERT_TRUE(cat.undo(r.undoId).ok);
        EXPECT_EQ(t.state(), old);
    }
}

TEST(EditorCatalogue, RefusesWhatWouldLoseOrEscape) {
    Tree t;
    LevelStore store(t.root + "/gameLevel");
    Catalogue cat(store, t.root);
    const auto old = t.state();
    Catalogue::Request taken;
    taken.op = "rename";
    taken.number = 1;
    taken.to = 3;  // level 3 exists
    EXPECT_EQ(cat.change(taken, false).status, 409);
    Catalogue::Request twice = moveToFront();
    twice.numbers = {2, 2};
    EXPECT_EQ(cat.change(twice, false).status, 400);
    Catalogue::Request dirty;
    dirty.op = "insert";
    dirty.before = 1;
    dirty.levelText = "{}";
    EXPECT_EQ(cat.change(dirty, false, [](const std::string&) { return false; }).status, 422);
    // A level file that is a link out of the tree is neither moved nor written through.
    fixture::TempDir outside{"catalogue-outside"};
    fixture::writeFile(outside.path() + "/secret", "keep");
    fs::create_symlink(outside.path() + "/secret", t.root + "/gameLevel/6.json");
    Catalogue::Request del;
    del.op = "delete";
    del.number = 1;
    EXPECT_EQ(cat.change(del, false).status, 403);
    EXPECT_EQ(fixture::readFile(outside.path() + "/secret"), "keep");
    fs::remove(t.root + "/gameLevel/6.json");
    EXPECT_EQ(t.state(), old);

    // An undo over a file edited since is refused rather than losing the edit.
    const Catalogue::Result r = cat.change(moveToFront(), false);
    ASSERT_TRUE(r.ok);
    t.write("gameLevel/1.json", "{\"edited\": 1}\n");
    EXPECT_EQ(cat.undo(r.undoId).status, 409);
    EXPECT_EQ(fixture::readFile(t.root + "/gameLevel/1.json"), "{\"edited\": 1}\n");
}

TEST(EditorCatalogue, AFailingStepPutsEverythingBack) {
    // A real failure: a folder stands where the moved tutorial script must go.
    Tree t;
    fs::create_directories(t.root + "/FileJSON/tutorial_0001.json/in-the-way");
    LevelStore store(t.root + "/gameLevel");
    Catalogue cat(store, t.root);
    const auto old = t.state();
    const Catalogue::Result r = cat.change(moveToFront(), false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nothing was changed"), std::string::npos) << r.error;
    EXPECT_EQ(t.state(), old);
    for (const char* f :
         {"gameLevel/.catalogue-change", "FileJSON/.catalogue-change", "gameLevel/.catalogue-journal"})
        EXPECT_FALSE(fs::exists(t.root + "/" + f)) << f;
}

TEST(EditorCatalogue, AKillAtAnyStepLeavesTheOldOrTheNewCatalogueAfterRestart) {
    Tree probe;
    std::map<std::string, std::string> before = probe.state(), after;
    int steps = 0;
    {
        LevelStore store(probe.root + "/gameLevel");
        Catalogue cat(store, probe.root);
        cat.beforeStep = [&](int i) {
            steps = std::max(steps, i + 1);
            return true;
        };
        ASSERT_TRUE(cat.change(moveToFront(), false).ok);
        after = probe.state();
    }
    ASSERT_GT(steps, 5);
    // failAt: the step that fails (-1: none); killAt: the hook call at which the process dies,
    // counted over the change and its putting back.
    struct Case {
        int failAt, killAt;
        bool expectNew;
    };
    std::vector<Case> cases;
    for (int k = 0; k < steps; ++k) cases.push_back({-1, k, true});   // died moving: finished at restart
    for (int k = 1; k <= 4; ++k) cases.push_back({3, 3 + k, false});  // died putting back: put back
    for (const Case& c : cases) {
        SCOPED_TRACE("fail at " + std::to_string(c.failAt) + ", kill at " + std::to_string(c.killAt));
        Tree t;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LevelStore store(t.root + "/gameLevel");
            Catalogue cat(store, t.root);
            int calls = 0;
            cat.beforeStep = [&](int) {
                const int n = calls++;
                if (n == c.killAt) raise(SIGKILL);
                return n != c.failAt;
            };
            cat.change(moveToFront(), false);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        LevelStore store(t.root + "/gameLevel");
        Catalogue cat(store, t.root);
        EXPECT_FALSE(cat.recover().empty());
        EXPECT_EQ(t.state(), c.expectNew ? after : before);
        EXPECT_TRUE(cat.recover().empty());  // nothing left for a second start
    }
}
