#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

SDL_Surface* toRgba(SDL_Surface* surface, const std::string& key) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!converted) log("texture %s: cannot convert the picture (%s)", key.c_str(), SDL_GetError());
    return converted;
}

// Reads a PPM header number, skipping white space and comments.
bool ppmNumber(const std::string& d, size_t& i, long& out) {
    while (i < d.size()) {
        if (d[i] == '#') {
            while (i < d.size() && d[i] != '\n') ++i;
        } else if (d[i] == ' ' || d[i] == '\t' || d[i] == '\n' || d[i] == '\r') {
            ++i;
        } else {
            break;
        }
    }
    if (i >= d.size() || d[i] < '0' || d[i] > '9') return false;
    out = 0;
    while (i < d.size() && d[i] >= '0' && d[i] <= '9' && out < (1L << 24)) out = out * 10 + (d[i++] - '0');
    return true;
}

// The size a PNG (IHDR) or binary PPM header states; false for anything else, which is then
// decoded at once.
bool headerSize(const std::string& d, int& w, int& h) {
    long lw = 0, lh = 0;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (d.size() >= 24 && std::memcmp(d.data(), kPng, 8) == 0 && std::memcmp(d.data() + 12, "IHDR", 4) == 0) {
        auto be = [&](size_t at) {
            const auto* u = reinterpret_cast<const unsigned char*>(d.data() + at);
            return ((long)u[0] << 24) | ((long)u[1] << 16) | ((long)u[2] << 8) | (long)u[3];
        };
        lw = be(16);
        lh = be(20);
    } else if (d.size() > 2 && d[0] == 'P' && d[1] == '6') {
        size_t i = 2;
        if (!ppmNumber(d, i, lw) || !ppmNumber(d, i, lh)) return false;
    } else {
        return false;
    }
    if (lw <= 0 || lh <= 0 || lw > 16384 || lh > 16384) return false;
    w = (int)lw;
    h = (int)lh;
    return true;
}

}  // namespace

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) return nullptr;
    surface = toRgba(surface, key);
    if (!surface) return nullptr;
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

Texture* Texture::createDeferred(std::string bytes, int w, int h, const std::string& key) {
    Texture* t = new Texture();
    t->pending_ = std::move(bytes);
    t->width_ = w;
    t->height_ = h;
    t->key_ = key;
    t->autorelease();
    return t;
}

SDL_Surface* Texture::getSurface() const {
    if (surface_ || pending_.empty()) return surface_;
    std::string data;
    data.swap(pending_);
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), (int)data.size()), 1);
    if (!s) {
        log("texture %s: cannot decode the picture (%s)", key_.c_str(), IMG_GetError());
        return nullptr;
    }
    s = toRgba(s, key_);
    if (!s) return nullptr;
    if (s->w != width_ || s->h != height_) {
        log("texture %s: the picture is %d x %d, its header said %d x %d", key_.c_str(), s->w, s->h, width_,
            height_);
        SDL_FreeSurface(s);
        return nullptr;
    }
    if (SDL_MUSTLOCK(s)) SDL_SetSurfaceRLE(s, 0);
    surface_ = s;
    return surface_;
}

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
    int w = 0, h = 0;
    Texture* t = nullptr;
    if (headerSize(data, w, h)) {
        t = Texture::createDeferred(std::move(data), w, h, path);
    } else {
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), (int)data.size()), 1);
        if (!s) {
            log("texture %s: cannot decode the picture (%s)", path.c_str(), IMG_GetError());
            return nullptr;
        }
        t = Texture::createWithSurface(s, path);
    }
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
