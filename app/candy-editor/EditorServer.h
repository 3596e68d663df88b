#pragma once
// The editor's local HTTP server: the page, the content tree's pictures, the browser build for
// Play, and the JSON API the page calls (levels: list, load, check, save; simulations: start,
// follow, stop). It listens on 127.0.0.1 only and answers only requests addressed to it by that
// name (a page of another site cannot drive it); level files are written by this program alone.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Catalogue.h"
#include "EditorOptions.h"
#include "LevelStore.h"
#include "SimJob.h"

namespace httplib {
class Server;
}

class EditorServer {
public:
    explicit EditorServer(const EditorOptions& options);
    // False when the content tree's tables could not be read (nothing to paint with).
    bool ready(std::string& error) const;
    ~EditorServer();

    // Binds to 127.0.0.1 and the port (any free one for 0); false with `error` when it cannot.
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop() (from another thread or a signal handler's helper).
    void run();
    void stop();

private:
    void routes();
    std::string checkLevelText(const std::string& text, int number, bool* clean);
    std::shared_ptr<SimJob> job(const std::string& id);
    // The game's "max_level" as the edited content has it, and the hint for a level above it.
    int maxLevel() const;
    std::string offerHint(int number) const;
    // The command line that plays a play-test again, run from the repository root.
    std::string replayCommand(int number, int seed, const std::string& file) const;

    EditorOptions opt_;
    std::unique_ptr<httplib::Server> http_;
    LevelStore store_;
    std::unique_ptr<Catalogue> catalogue_;  // after store_: it works on its files
    std::string palette_;
    int port_ = 0;
    std::mutex lintMu_;  // the checks use the game's level model, one at a time
    std::mutex jobsMu_;
    std::map<int, std::shared_ptr<SimJob>> jobs_;
    int nextJob_ = 1;
    struct Play {
        std::string level, script;
    };
    std::mutex playsMu_;
    std::map<int, Play> plays_;  // what the Play frame fetches: the last few runs started
    int nextPlay_ = 1;
};
