#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) {
            log("texture %s: cannot convert the picture (%s)", key.c_str(), SDL_GetError());
            return nullptr;
        }
        surface = converted;
    }
    // The renderer reads pixels directly.
    if (SDL_MUSTLOCK(surface)) SDL_SetSurfaceRLE(surface, 0);
    Texture* t = new Texture();
    t->surface_ = surface;
    t->width_ = surface->w;
    t->height_ = surface->h;
    t->key_ = key;
    t->autorelease();
    return t;
}

namespace {
std::vector<Texture::Observer*>& observers() {
    static std::vector<Texture::Observer*> list;
    return list;
}
}  // namespace

Texture::~Texture() {
    for (Observer* o : observers()) o->textureDestroyed(this);
    if (surface_) SDL_FreeSurface(surface_);
}

const uint8_t* Texture::getPixels() const {
    SDL_Surface* s = getSurface();
    return s ? static_cast<const uint8_t*>(s->pixels) : nullptr;
}

int Texture::getPitch() const {
    SDL_Surface* s = getSurface();
    return s ? s->pitch : 0;
}

void Texture::addObserver(Observer* o) {
    if (o && std::find(observers().begin(), observers().end(), o) == observers().end()) observers().push_back(o);
}

void Texture::removeObserver(Observer* o) {
    auto& list = observers();
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

Texture* TextureCache::addImage(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    if (path.empty()) {
        log("texture: empty picture name");
        return nullptr;
    }
    bool ok = false;
    std::string data = FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok || data.empty()) {
        log("texture %s: cannot read the picture", path.c_str());
        return nullptr;
    }
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), (int)data.size()), 1);
    if (!s) {
        log("texture %s: cannot decode the picture (%s)", path.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture* t = Texture::createWithSurface(s, path);
    if (!t) return nullptr;
    textures_[path] = t;
    return t;
}

Texture* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace engine
