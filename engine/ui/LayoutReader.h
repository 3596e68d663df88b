#pragma once
// Builds widget trees from layout files (see FORMAT.md). A file is read and parsed once and kept
// in a cache (purge() releases it); every call builds a new tree.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/LayoutAnimationData.h"

namespace engine {
namespace ui {

class Widget;

class LayoutReader {
public:
    static LayoutReader* getInstance();

    // The root of a new tree (autoreleased), or null with a log line naming the file and the
    // fault. The file is looked for at `fileName`, then at "UI/" + fileName.
    Widget* widgetFromJsonFile(const std::string& fileName);
    // Registers layout text under a file name as if it had been read (tests, tools).
    bool addLayoutText(const std::string& fileName, const std::string& text);
    // The animations of a file (read when not cached yet); null when the file cannot be read.
    const std::vector<LayoutAnimationData>* getAnimations(const std::string& fileName);
    // Releases every parsed file.
    void purge();
    size_t cachedFileCount() const;

private:
    struct Parsed;
    std::shared_ptr<Parsed> load(const std::string& fileName);
    std::map<std::string, std::shared_ptr<Parsed>> cache_;
};

}  // namespace ui
}  // namespace engine
