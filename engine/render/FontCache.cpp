#include "engine/render/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

const char* const kFallbacks[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !out.empty();
}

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

FontCache::~FontCache() {
    for (auto& f : fonts_)
        if (f.second.font) TTF_CloseFont(f.second.font);
    fonts_.clear();
    if (ready_) TTF_Quit();
}

const char* FontCache::fallbackPath() {
    for (const char* p : kFallbacks) {
        std::ifstream in(p, std::ios::binary);
        if (in) return p;
    }
    return kFallbacks[0];
}

TTF_Font* FontCache::font(const std::string& name, int pointSize) {
    if (pointSize < 1) pointSize = 1;
    auto key = std::make_pair(name, pointSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.font;
    if (!ready_) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            log("fonts: cannot start the font library (%s)", TTF_GetError());
            return nullptr;
        }
        ready_ = true;
    }
    Loaded loaded;
    loaded.data = std::make_shared<std::string>();
    FileUtils* fu = FileUtils::getInstance();
    bool fromAssets = looksLikeFontFile(name) && fu->isFileExist(name);
    bool ok = false;
    if (fromAssets) *loaded.data = fu->getFileData(name, &ok);
    if (!ok || loaded.data->empty()) {
        // Not shipped: draw with the free system font so text still shows.
        ok = readFile(fallbackPath(), *loaded.data);
    }
    if (ok) {
        SDL_RWops* rw = SDL_RWFromConstMem(loaded.data->data(), (int)loaded.data->size());
        loaded.font = TTF_OpenFontRW(rw, 1, pointSize);
    }
    if (!loaded.font && !warned_[name]) {
        warned_[name] = true;
        log("fonts: cannot open \"%s\" nor the fallback %s (%s)", name.c_str(), fallbackPath(), TTF_GetError());
    }
    fonts_[key] = loaded;
    return loaded.font;
}

}  // namespace engine
