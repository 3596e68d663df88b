/*
 * Builds throwaway asset and save folders and points the engine at them. makeTree fills a folder,
 * useTree makes it the asset root and loads the data tables, and SaveFolder replaces only the
 * writable path. As useTree sets the writable path too, a SaveFolder meant to hold the saves has
 * to be made after it.
 */
#include "support/FixtureTree.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyUserData.h"

namespace fs = std::filesystem;

namespace fixture {

void paintPicture(const std::string& path, int w, int h, int r, int g, int b) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    std::string row;
    // One row is built once and written h times; a width of 2 gives 6 bytes, three for each pixel.
    for (int x = 0; x < w; ++x) row += {(char)r, (char)g, (char)b};
    for (int y = 0; y < h; ++y) out << row;
}

TempDir makeTree(const std::string& prefix, std::initializer_list<const char*> fixtureFolders,
                 std::initializer_list<const char*> pictureLists) {
    TempDir tree(prefix);
    const std::string& root = tree.path();
    const auto opts = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder : fixtureFolders) fs::copy(fs::path(CANDY_FIXTURE_DIR) / folder, root, opts);
    // The lists are read from the new tree, so the folders holding them must be copied first.
    // Reading stops at the first entry that does not parse.
    for (const char* list : pictureLists) {
        std::ifstream in(root + "/" + list);
        std::string path;
        int w, h, r, g, b;
        while (in >> path >> w >> h >> r >> g >> b) paintPicture(root + "/" + path, w, h, r, g, b);
    }
    return tree;
}

TempDir makeLevelTree(const std::string& prefix) {
    TempDir tree = makeTree(prefix, {"board"}, {"pictures.txt"});
    // copy_file does not create missing parent folders.
    fs::create_directories(tree / "UI");
    fs::copy_file(fs::path(CANDY_FIXTURE_DIR) / "level" / "Game_UI.ExportJson",
                  tree / "UI/Game_UI.ExportJson");
    return tree;
}

namespace {
void dropStores() {
    CandyUserData::destroyInstance();
    engine::UserDefault::destroyInstance();
}
}  // namespace

SaveFolder::SaveFolder(const std::string& prefix) : dir_(prefix) {
    dropStores();
    engine::FileUtils::getInstance()->setWritablePath(dir_.path());
}

SaveFolder::~SaveFolder() {
    release();
}

// In an assignment from a new SaveFolder, the right side has already set the writable path, so
// releasing the old folder leaves that path alone.
SaveFolder& SaveFolder::operator=(SaveFolder&& other) noexcept {
    if (this != &other) {
        release();
        dir_ = std::move(other.dir_);
    }
    return *this;
}

void SaveFolder::release() {
    // An empty path marks an object that was default-made or moved from; it owns no folder and
    // must not drop stores another one is using.
    if (dir_.path().empty()) return;
    dropStores();
    dir_ = TempDir();
}

void useTree(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
    engine::FileUtils::getInstance()->setWritablePath(root + "/save");
    CandyGridData::SharedGridData()->initData();
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
}

}  // namespace fixture
