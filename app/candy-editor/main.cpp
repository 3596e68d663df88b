// candy-editor: the level editor, a page served on 127.0.0.1 by this program, which reads and
// writes the content tree's level files, checks them with candy-lint's checks and estimates
// their difficulty with candy-sim.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "EditorOptions.h"
#include "EditorServer.h"
#include "LevelStore.h"
#include "SimJob.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

// Follows the /proc/self/exe link, so the neighbour is found whatever the working directory is:
// for /opt/candy/candy-editor, "candy-sim" becomes /opt/candy/candy-sim. If the link cannot be
// read, the bare name is returned.
std::string besideExe(const char* name) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(name) : (exe.parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    EditorOptions opt;
    std::string error;
    if (!parseEditorOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "candy-editor: %s\n%s", error.c_str(), editorUsage());
        return 2;
    }
    if (opt.help) {
        std::fputs(editorUsage(), stdout);
        return 0;
    }
    std::error_code ec;
    if (opt.assets.empty()) {
        opt.assets = CANDY_DEFAULT_ASSET_DIR;
        // The build's copy of the levels is overwritten by the next build: edit the originals.
        if (opt.levels.empty() && fs::is_directory(CANDY_SOURCE_LEVEL_DIR, ec))
            opt.levels = CANDY_SOURCE_LEVEL_DIR;
    }
    if (opt.levels.empty()) opt.levels = opt.assets + "/gameLevel";
    if (opt.page.empty()) opt.page = CANDY_EDITOR_PAGE_DIR;
    if (opt.sim.empty()) opt.sim = besideExe("candy-sim");
    opt.game = besideExe("candy");
    if (opt.web.empty()) opt.web = CANDY_DEFAULT_WEB_DIR;
    if (!fs::is_directory(opt.levels, ec)) {
        std::fprintf(stderr, "candy-editor: %s: no such level folder\n", opt.levels.c_str());
        return 2;
    }
    if (!fs::is_directory(opt.assets + "/gameLevel", ec) || !fs::is_directory(opt.assets + "/FileCSV", ec)) {
        std::fprintf(stderr,
                     "candy-editor: %s: no gameLevel and FileCSV folders (is --assets the content folder?)\n",
                     opt.assets.c_str());
        return 2;
    }
    opt.assets = fs::absolute(opt.assets, ec).lexically_normal().string();
    if (!opt.assets.empty() && opt.assets.back() == '/') opt.assets.pop_back();
    opt.levels = fs::absolute(opt.levels, ec).lexically_normal().string();
    if (!opt.levels.empty() && opt.levels.back() == '/') opt.levels.pop_back();

    // The signals that end the editor are taken by one thread of its own (blocked in all the
    // others, which inherit this mask): a signal that comes before the server has started
    // listening still stops it once it has.
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    signal(SIGPIPE, SIG_IGN);
    engine::setLogQuiet(true);
    // What an editor killed outright left behind: the temporary files of a save it was in the
    // middle of, the scratch folders of its simulations.
    {
        LevelStore leftovers(opt.levels);
        const int files = leftovers.removeLeftovers(), folders = SimJob::removeLeftovers();
        if (files + folders > 0)
            std::fprintf(
                stderr,
                "candy-editor: removed %d temporary file(s) of interrupted saves and %d scratch folder(s)\n",
                files, folders);
    }
    EditorServer server(opt);
    if (!server.ready(error)) {
        std::fprintf(stderr, "candy-editor: %s\n", error.c_str());
        return 2;
    }
    if (!server.bind(error)) {
        std::fprintf(stderr, "candy-editor: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> done{false};
    // Every signal that ends a program from its terminal ends the editor the orderly way, which
    // stops the simulations and removes their scratch folders (SIGKILL: see SimJob).
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&ending, &sig);
        while (!done) {
            server.stop();  // no-op until the server listens; so again until it has stopped
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::printf("candy-editor: editing %s at http://127.0.0.1:%d/\n", opt.levels.c_str(), server.port());
    std::fflush(stdout);
    server.run();
    done = true;
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes it when run() ended on its own
    stopper.join();
    std::fprintf(stderr, "candy-editor: stopped\n");
    return 0;
}
