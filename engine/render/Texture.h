#pragma once
// Pictures in memory. A Texture keeps the decoded pixels (RGBA); back ends upload them on first
// draw. A picture loaded from a file keeps its file bytes and takes its size from the file's
// header, and is decoded only when something first asks for its pixels: a headless run that
// never draws it never pays for the decode.
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;

namespace engine {

class Texture : public Ref {
public:
    // Takes ownership of the surface, converted on creation to bytes R, G, B, A
    // (SDL_PIXELFORMAT_RGBA32), the layout the renderer reads. Null for a null surface.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& key);
    // A picture decoded on first use from `bytes` (a PNG or PPM file whose header says w x h).
    static Texture* createDeferred(std::string bytes, int w, int h, const std::string& key);
    ~Texture() override;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size((float)width_, (float)height_); }
    const std::string& getKey() const { return key_; }
    // The pixels, decoded now if they were deferred; null when they cannot be decoded (logged once).
    // Call from the thread that builds the frame, not from raster threads.
    SDL_Surface* getSurface() const;
    // The pixels as bytes R, G, B, A, row 0 at the top; pitch in bytes. Null without a surface.
    const uint8_t* getPixels() const;
    int getPitch() const;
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
    mutable SDL_Surface* surface_ = nullptr;
    mutable std::string pending_;  // file bytes not yet decoded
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
    size_t count() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

}  // namespace engine
