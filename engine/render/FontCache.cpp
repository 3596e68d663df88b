#include "engine/render/FontCache.h"

#include <fstream>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/ReadWholeFile.h"

namespace engine {

namespace {

const char* const kFallbacks[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

bool looksLikeFontFile(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot);
    for (auto& c : ext) c = (char)tolower((unsigned char)c);
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

}  // namespace

FontCache* FontCache::getInstance() {
    static FontCache cache;
    return &cache;
}

Font::~Font() = default;

const char* FontCache::fallbackPath() {
    for (const char* p : kFallbacks) {
        std::ifstream in(p, std::ios::binary);
        if (in) return p;
    }
    // When no candidate opens, the first path is still returned, so the result can be read and
    // logged without a null check.
    return kFallbacks[0];
}

Font* FontCache::font(const std::string& name, int pointSize) {
    if (pointSize < 1) pointSize = 1;
    auto key = std::make_pair(name, pointSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    auto data = std::make_shared<std::string>();
    FileUtils* fu = FileUtils::getInstance();
    bool fromAssets = looksLikeFontFile(name) && fu->isFileExist(name);
    if (!fromAssets) {
        // Every name that is not a shipped font draws with the fallback: they share one entry
        // per size, so names in content cannot grow the cache by a font file each.
        key = std::make_pair(std::string(), pointSize);
        it = fonts_.find(key);
        if (it != fonts_.end()) return it->second.get();
    }
    bool ok = false;
    if (fromAssets) *data = fu->getFileData(name, &ok);
    if (!ok || data->empty()) {
        // Not shipped: draw with the free system font so text still shows.
        ok = readWholeFile(fallbackPath(), *data) && !data->empty();
    }
    std::string error = "cannot read the file";
    std::unique_ptr<Font> opened;
    if (ok) opened = openFont(data, pointSize, &error);
    if (!opened && !warned_[name]) {
        warned_[name] = true;
        log("fonts: cannot open \"%s\" nor the fallback %s (%s)", name.c_str(), fallbackPath(),
            error.c_str());
    }
    Font* f = opened.get();
    fonts_[key] = std::move(opened);
    return f;
}

}  // namespace engine
