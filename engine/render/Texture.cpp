/*
 * Builds textures from raw pixels or picture files and puts off decoding when a file's header
 * already gives the size. TextureCache::addImage looks up the path, then reads the bytes;
 * headerSize decides between createDeferred and an immediate decode. A deferred texture answers
 * size queries at once, and its first getPixels call does the decode and checks it against that
 * size. New textures are handed to autorelease, so whoever wants to keep one must hold a
 * reference, as the cache map does.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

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
    // The bound in the loop keeps the value from overflowing. Digits left unread would be taken as
    // the next number, but by then this one is far above 16384 and headerSize rejects it.
    out = 0;
    while (i < d.size() && d[i] >= '0' && d[i] <= '9' && out < (1L << 24)) out = out * 10 + (d[i++] - '0');
    return true;
}

// The size a PNG (IHDR) or binary PPM header states; false for anything else, which is then
// decoded at once.
bool headerSize(const std::string& d, int& w, int& h) {
    long lw = 0, lh = 0;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the 8-byte signature, chunk length, "IHDR" at 12, width at 16 and height at
    // 20.
    if (d.size() >= 24 && std::memcmp(d.data(), kPng, 8) == 0 && std::memcmp(d.data() + 12, "IHDR", 4) == 0) {
        // Big-endian: bytes 0, 0, 1, 0 give 256. Reading through unsigned char keeps bytes above
        // 127 from turning negative.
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
    // The same limits as createWithPixels, since createDeferred does not check sizes itself.
    if (lw <= 0 || lh <= 0 || lw > 16384 || lh > 16384) return false;
    w = (int)lw;
    h = (int)lh;
    return true;
}

std::vector<Texture::Observer*>& observers() {
    static std::vector<Texture::Observer*> list;
    return list;
}

}  // namespace

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& key) {
    // Four bytes a pixel: a 2 x 3 picture must bring exactly 24.
    if (width < 1 || height < 1 || width > 16384 || height > 16384 ||
        rgba.size() != (size_t)width * (size_t)height * 4) {
        log("texture %s: bad picture size %d x %d for %zu bytes", key.c_str(), width, height, rgba.size());
        return nullptr;
    }
    Texture* t = new Texture();
    t->pixels_ = std::move(rgba);
    t->width_ = width;
    t->height_ = height;
    t->key_ = key;
    t->autorelease();
    return t;
}

Texture* Texture::createBlank(int width, int height, const std::string& key) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        log("texture %s: bad picture size %d x %d", key.c_str(), width, height);
        return nullptr;
    }
    return createWithPixels(width, height, std::vector<uint8_t>((size_t)width * height * 4, 0), key);
}

Texture* Texture::createWithFileData(const std::string& bytes, const std::string& key) {
    DecodedImage img;
    std::string error;
    if (!decodeImage(bytes, img, &error)) {
        log("texture %s: cannot decode the picture (%s)", key.c_str(), error.c_str());
        return nullptr;
    }
    return createWithPixels(img.width, img.height, std::move(img.rgba), key);
}

Texture* Texture::createDeferred(std::shared_ptr<const std::string> bytes, int w, int h,
                                 const std::string& key) {
    Texture* t = new Texture();
    t->pending_ = std::move(bytes);
    t->width_ = w;
    t->height_ = h;
    t->key_ = key;
    t->autorelease();
    return t;
}

Texture::~Texture() {
    // Observers must not add or remove observers in this call, as that would invalidate the loop's
    // iterators.
    for (Observer* o : observers()) o->textureDestroyed(this);
}

const uint8_t* Texture::getPixels() const {
    if (!pixels_.empty() || !pending_) return pixels_.empty() ? nullptr : pixels_.data();
    // Taking the bytes out first means a failed decode is not retried: later calls find neither
    // pixels nor pending bytes and return null.
    const std::shared_ptr<const std::string> data = std::move(pending_);
    pending_.reset();
    DecodedImage img;
    std::string error;
    if (!decodeImage(*data, img, &error)) {
        log("texture %s: cannot decode the picture (%s)", key_.c_str(), error.c_str());
        return nullptr;
    }
    // Callers may already have laid things out by the header's size, and getPitch derives from
    // width_, so a differing picture is refused rather than adopted.
    if (img.width != width_ || img.height != height_) {
        log("texture %s: the picture is %d x %d, its header said %d x %d", key_.c_str(), img.width,
            img.height, width_, height_);
        return nullptr;
    }
    pixels_ = std::move(img.rgba);
    return pixels_.data();
}

uint8_t* Texture::getMutablePixels() {
    return const_cast<uint8_t*>(getPixels());
}

void Texture::addObserver(Observer* o) {
    // Null and repeated registrations are ignored, so each observer is told once per texture.
    if (o && std::find(observers().begin(), observers().end(), o) == observers().end())
        observers().push_back(o);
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
    // Only successes are stored, so a path that failed is tried again on the next call.
    if (it != textures_.end()) return it->second.get();
    if (path.empty()) {
        log("texture: empty picture name");
        return nullptr;
    }
    bool ok = false;
    // Shared with the kept content, not copied: a process that never draws never decodes them.
    std::shared_ptr<const std::string> data = FileUtils::getInstance()->getFileShared(path, &ok);
    if (!ok || data->empty()) {
        log("texture %s: cannot read the picture", path.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    // The bytes are moved only in the deferred branch; the other still reads them through data.
    Texture* t = headerSize(*data, w, h) ? Texture::createDeferred(std::move(data), w, h, path)
                                         : Texture::createWithFileData(*data, path);
    if (!t) return nullptr;
    textures_[path] = t;
    return t;
}

void TextureCache::removeAllTextures() {
    // Textures referenced elsewhere live on, but adding their path again loads a separate one.
    textures_.clear();
}

}  // namespace engine
