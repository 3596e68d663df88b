/*
 * Prepares the process for the fuzz targets and gives them scratch files and a way to empty the
 * autorelease pool. The first setUp() call sets the asset root, the save path and the screen size
 * before it loads the four shared data tables, and later calls return at once. The scratch folder
 * is named after the process id, so parallel runs keep apart.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"

namespace fuzz {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_FUZZ_ASSETS);
    engine::FileUtils::getInstance()->setWritablePath(scratch() + "/save");
    engine::Director* d = engine::Director::getInstance();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

const std::string& scratch() {
    // Constructed before the exit handler below is registered, so the handler runs first and still
    // finds the string alive.
    static std::string dir;
    if (dir.empty()) {
        struct stat st;
        const std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        dir = base + "/candy-fuzz-" + std::to_string(getpid());
        mkdir(dir.c_str(), 0755);
        // Removed at exit so long runs leave nothing behind.
        std::atexit([] { std::system(("rm -rf '" + dir + "'").c_str()); });
    }
    return dir;
}

std::string put(const std::string& relative, const std::string& bytes) {
    std::string path = scratch() + "/" + relative;
    // The search starts past the scratch folder: "content/FileJSON/audio.json" makes content, then
    // content/FileJSON.
    for (size_t slash = path.find('/', scratch().size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void drain() {
    engine::AutoreleasePool::instance().drain();
}

}  // namespace fuzz
