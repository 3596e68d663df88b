#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& key) {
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
    Texture* t = Texture::createWithFileData(data, path);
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
