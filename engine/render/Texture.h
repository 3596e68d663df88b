#pragma once
// Pictures in memory. A Texture keeps the decoded pixels (RGBA) so sizes are known without any
// window; back ends upload them on first draw.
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
    ~Texture() override;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size((float)width_, (float)height_); }
    const std::string& getKey() const { return key_; }
    SDL_Surface* getSurface() const { return surface_; }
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
    SDL_Surface* surface_ = nullptr;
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
