/*
 * Decodes picture bytes held in memory to four-channel pixels and writes such pixels out as a PNG,
 * with stb doing the format work. Both functions check their input first and report failure by
 * returning false plus an optional message.
 */
#include "engine/render/ImageCodec.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {

bool decodeImage(const std::string& bytes, DecodedImage& out, std::string* error) {
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > (size_t)std::numeric_limits<int>::max()) {
        if (error) *error = bytes.empty() ? "no data" : "file too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), (int)bytes.size(), &w,
                                        &h, &channels, 4);
    if (!px) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return false;
    }
    out.width = w;
    out.height = h;
    // Widening w first keeps the product out of int arithmetic; a 2 x 3 picture copies 24 bytes.
    out.rgba.assign(px, px + (size_t)w * h * 4);
    stbi_image_free(px);
    return true;
}

namespace {
void appendToFile(void* context, void* data, int size) {
    // A short write sets the stream's error flag, which writePng checks at the end.
    std::fwrite(data, 1, (size_t)size, static_cast<FILE*>(context));
}
}  // namespace

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch,
              std::string* error) {
    if (!rgba || width < 1 || height < 1) {
        if (error) *error = "nothing to write";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    int ok = stbi_write_png_to_func(appendToFile, f, width, height, 4, rgba, pitch);
    bool failed = std::ferror(f) != 0;
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(f) != 0) failed = true;
    if (!ok || failed) {
        if (error) *error = "cannot write the file";
        // Removes the partial file; whatever stood at this path was already truncated by the open.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
