#pragma once
// Pictures in memory. A Texture keeps the decoded pixels (RGBA); back ends upload them on first
// draw. A picture loaded from a file keeps its file bytes and takes its size from the file's
// header, and is decoded only when something first asks for its pixels: a headless run that
// never draws it never pays for the decode. Decoding needs no display library (stb_image), so
// every platform reads pictures the same way.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture : public Ref {
public:
    // Takes the pixels: bytes R, G, B, A, rows top to bottom, width * 4 bytes a row, straight
    // (not premultiplied) alpha. Null (with a log line) when the size and the bytes disagree.
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                     const std::string& key);
    // A transparent picture of that size; null for a size below 1 or above 16384.
    static Texture* createBlank(int width, int height, const std::string& key);
    // Decodes a picture file's bytes now (PNG, JPEG, BMP, PPM, ...); null (with a log line naming
    // `key`) when they are not a picture.
    static Texture* createWithFileData(const std::string& bytes, const std::string& key);
    // A picture decoded on first use from `bytes` (a file whose header says w x h).
    static Texture* createDeferred(std::shared_ptr<const std::string> bytes, int w, int h,
                                   const std::string& key);
    ~Texture() override;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size((float)width_, (float)height_); }
    const std::string& getKey() const { return key_; }
    // The pixels as bytes R, G, B, A, row 0 at the top, decoded now if they were deferred; null
    // when they cannot be decoded (logged once). Call from the thread that builds the frame, not
    // from raster threads.
    const uint8_t* getPixels() const;
    // For drawing into the picture (render textures); call markChanged() after.
    uint8_t* getMutablePixels();
    // Bytes from one row to the next; 0 without pixels.
    int getPitch() const { return getPixels() ? width_ * 4 : 0; }
    // Bumped when the pixels change (render textures), so back ends re-upload.
    unsigned getVersion() const { return version_; }
    void markChanged() { ++version_; }

    // Told when any texture is destroyed, so back ends that keep copies of pictures (a GPU
    // back end's atlas) can drop them.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void textureDestroyed(Texture* texture) = 0;
    };
    static void addObserver(Observer* o);
    static void removeObserver(Observer* o);

private:
    Texture() = default;
    mutable std::vector<uint8_t> pixels_;
    mutable std::shared_ptr<const std::string> pending_;  // file bytes not yet decoded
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
    void removeAllTextures();
    size_t count() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
