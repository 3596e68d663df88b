#pragma once
// Pictures in memory. A Texture keeps the decoded pixels (RGBA) so sizes are known without any
// window; back ends upload them on first draw.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture : public Ref {
public:
    // Takes the pixels: bytes R, G, B, A, rows top to bottom, width * 4 bytes a row, straight
    // (not premultiplied) alpha. Null (with a log line) when the size and the bytes disagree.
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& key);
    // A transparent picture of that size; null for a size below 1 or above 16384.
    static Texture* createBlank(int width, int height, const std::string& key);
    // Decodes a picture file's bytes (PNG, JPEG, BMP, ...); null (with a log line naming `key`)
    // when they are not a picture.
    static Texture* createWithFileData(const std::string& bytes, const std::string& key);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size((float)width_, (float)height_); }
    const std::string& getKey() const { return key_; }
    const uint8_t* getPixels() const { return pixels_.data(); }
    // For drawing into the picture (render textures); call markChanged() after.
    uint8_t* getMutablePixels() { return pixels_.data(); }
    int getPitch() const { return width_ * 4; }
    // Bumped when the pixels change (render textures), so back ends re-upload.
    unsigned getVersion() const { return version_; }
    void markChanged() { ++version_; }

private:
    Texture() = default;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    std::string key_;
    unsigned version_ = 0;
};

// Pictures by asset path, loaded once.
class TextureCache {
public:
    static TextureCache* getInstance();
    // Null (with a log line) when the picture cannot be read.
    Texture* addImage(const std::string& path);
    Texture* textureForKey(const std::string& key) const;
    void removeAllTextures();

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
