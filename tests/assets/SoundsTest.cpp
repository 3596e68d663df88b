// Every sound of the sound table is a playable WAV file; the music loops are short loops.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>

#include "AssetTree.h"

using namespace assettest;

namespace {
// The other fields can be partly filled when parsing stops early, so they count only when ok is
// true.
struct Wav {
    bool ok = false;
    int rate = 0, bits = 0, channels = 0;
    double seconds = 0;
};

// Walks the chunks of the file instead of assuming a fixed header, so extra chunks before the
// samples do no harm. Every early return leaves ok false.
Wav readWav(const std::string& rel) {
    Wav w;
    std::string d;
    if (!readText(rel, d) || d.size() < 44 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) return w;
    // WAV numbers are little-endian. The cast to unsigned char keeps bytes of 0x80 and above from
    // turning negative.
    auto u16 = [&](size_t o) { return (int)(unsigned char)d[o] | ((int)(unsigned char)d[o + 1] << 8); };
    auto u32 = [&](size_t o) { return (unsigned)u16(o) | ((unsigned)u16(o + 2) << 16); };
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE"; each chunk starts with a
    // 4-byte id and a 4-byte length.
    size_t p = 12;
    unsigned bytes = 0;
    while (p + 8 <= d.size()) {
        std::string id = d.substr(p, 4);
        unsigned len = u32(p + 4);
        if (id == "fmt ") {
            if (u16(p + 8) != 1) return w;  // PCM only
            w.channels = u16(p + 10);
            w.rate = (int)u32(p + 12);
            w.bits = u16(p + 22);
        } else if (id == "data") {
            bytes = len;
            // A data chunk that claims more bytes than the file holds means a truncated file.
            if (p + 8 + len > d.size()) return w;
        }
        // Chunks are padded to an even length: one of 7 bytes moves the position by 8 + 7 + 1 =
        // 16.
        p += 8 + len + (len & 1);
    }
    if (!w.rate || !bytes || !w.channels) return w;
    // For example, 88200 bytes at 22050 Hz, mono, 16 bits give 88200 / 44100 = 2 s.
    w.seconds = bytes / double(w.rate * w.channels * (w.bits / 8));
    w.ok = true;
    return w;
}
}  // namespace

TEST(Sounds, EverySoundOfTheTableIsA16BitPcmWav) {
    std::string text;
    ASSERT_TRUE(readText("FileJSON/audio.json", text)) << "no sound table in the asset tree";
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("soundUrl") && doc["soundUrl"].IsArray());
    int seen = 0;
    for (auto& e : doc["soundUrl"].GetArray()) {
        // Each entry is an object whose first member maps the sound key to its path; an empty
        // object would have no member to read.
        ASSERT_TRUE(e.IsObject() && e.MemberBegin() != e.MemberEnd());
        std::string key = e.MemberBegin()->name.GetString();
        std::string path = e.MemberBegin()->value.GetString();
        Wav w = readWav(path);
        ASSERT_TRUE(w.ok) << key << " -> " << path;
        EXPECT_EQ(w.bits, 16) << path;
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << path;
        // The two music keys have their own length range; all other sounds are held to the effect
        // limit.
        if (key == "bgm1" || key == "bgm2") {
            EXPECT_GE(w.seconds, 6.0) << path;
            EXPECT_LE(w.seconds, 20.0) << path;
        } else {
            EXPECT_LE(w.seconds, 4.0) << key << " is an effect and should be short";
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST(Sounds, TheMixerDecodesEffectsAndMusic) {
    // The window build plays effects as chunks and music as a stream; both must accept the files.
    // No sound card is needed: without a chosen driver, decode through the silent one.
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // The device must be open before any loading, because Mix_LoadWAV converts samples to its
    // format.
    ASSERT_EQ(Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    std::string text;
    ASSERT_TRUE(readText("FileJSON/audio.json", text));
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("soundUrl"));
    for (auto& e : doc["soundUrl"].GetArray()) {
        std::string key = e.MemberBegin()->name.GetString();
        std::string path = assetPath(e.MemberBegin()->value.GetString());
        if (key == "bgm1" || key == "bgm2") {
            Mix_Music* m = Mix_LoadMUS(path.c_str());
            EXPECT_NE(m, nullptr) << path << ": " << Mix_GetError();
            if (m) Mix_FreeMusic(m);
        } else {
            Mix_Chunk* c = Mix_LoadWAV(path.c_str());
            EXPECT_NE(c, nullptr) << path << ": " << Mix_GetError();
            if (c) Mix_FreeChunk(c);
        }
    }
    // Every chunk and music object has been freed by now, which has to happen before the mixer
    // closes.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
