#pragma once
// Temporary asset trees for tests: text fixtures copied from tests/fixtures, and the pictures they
// name painted at test time (the repository keeps no binary files).
#include <initializer_list>
#include <string>

#include "support/TempDir.h"

namespace fixture {

// A plain binary PPM of one colour; the picture loader recognises it by its content.
void paintPicture(const std::string& path, int w, int h, int r, int g, int b);

// Makes a fresh temporary folder "<prefix>-XXXXXX", copies the given fixture folders into it (later
// ones overwrite earlier ones) and paints every picture listed in the given list files (lines of
// "path width height red green blue", relative to the new folder). The folder goes with the result.
TempDir makeTree(const std::string& prefix, std::initializer_list<const char*> fixtureFolders,
                 std::initializer_list<const char*> pictureLists);

// makeTree of the board fixture with the level scene's top-bar layout (UI/Game_UI.ExportJson).
TempDir makeLevelTree(const std::string& prefix);

// A fresh temporary save folder made the writable path. The profile and the settings store are
// dropped when it is made and when it goes, so they read and write this folder alone.
class SaveFolder {
public:
    SaveFolder() = default;
    explicit SaveFolder(const std::string& prefix);
    ~SaveFolder();
    SaveFolder(SaveFolder&& other) noexcept = default;
    SaveFolder& operator=(SaveFolder&& other) noexcept;

    const std::string& path() const { return dir_.path(); }

private:
    void release();
    TempDir dir_;
};

// Makes `root` the asset root (save data in root/save) and loads the four record tables from it.
void useTree(const std::string& root);

}  // namespace fixture
