// Every sound of the sound table is an MP3 the mixer decodes; effects are short, the music loops
// are short loops that play without a gap.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>

#include "AssetTree.h"

using namespace assettest;

namespace {
// What the encoder's info frame (the first frame, "Xing" or "Info" with LAME's extension) says:
// the sample rate and the number of samples once the encoder's delay and padding are dropped.
struct Mp3Info {
    bool ok = false;
    int rate = 0;
    long samples = 0;
};

Mp3Info readMp3Info(const std::string& rel) {
    Mp3Info m;
    std::string d;
    if (!readText(rel, d) || d.size() < 200) return m;
    auto b = [&](size_t o) { return (unsigned)(unsigned char)d[o]; };
    if (b(0) != 0xff || (b(1) & 0xe6) != 0xe2) return m;  // a layer III frame first, no ID3 before it
    int version = (b(1) >> 3) & 3;                        // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    static const int rates[3] = {44100, 48000, 32000};
    int ri = (b(2) >> 2) & 3;
    if (ri == 3 || version == 1) return m;
    m.rate = rates[ri] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    int perFrame = version == 3 ? 1152 : 576;
    size_t tag = std::string::npos;
    for (const char* id : {"Xing", "Info"}) tag = std::min(tag, d.find(id, 4));
    if (tag == std::string::npos || tag > 64) return m;
    auto u32 = [&](size_t o) { return b(o) << 24 | b(o + 1) << 16 | b(o + 2) << 8 | b(o + 3); };
    unsigned flags = u32(tag + 4);
    if (!(flags & 1)) return m;  // no frame count
    size_t p = tag + 8;
    long frames = u32(p);
    p += 4 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (d.compare(p, 4, "LAME") != 0) return m;
    long delay = (long)(b(p + 21) << 4 | b(p + 22) >> 4), padding = (long)((b(p + 22) & 15) << 8 | b(p + 23));
    m.samples = frames * perFrame - delay - padding;
    m.ok = m.samples > 0;
    return m;
}
}  // namespace

TEST(Sounds, EverySoundOfTheTableIsAnMp3TheMixerDecodesWhole) {
    // The window build plays effects as chunks and music as a stream; both must accept the files.
    // No sound card is needed: without a chosen driver, decode through the silent one. Decoded at
    // the files' own rate in mono, a chunk holds exactly the encoded samples when the decoder
    // honours the encoder's delay and padding, which keeps the music loops seamless.
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    std::string text;
    ASSERT_TRUE(readText("FileJSON/audio.json", text)) << "no sound table in the asset tree";
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("soundUrl") && doc["soundUrl"].IsArray());
    int seen = 0;
    for (auto& e : doc["soundUrl"].GetArray()) {
        ASSERT_TRUE(e.IsObject() && e.MemberBegin() != e.MemberEnd());
        std::string key = e.MemberBegin()->name.GetString();
        std::string rel = e.MemberBegin()->value.GetString();
        SCOPED_TRACE(key + " -> " + rel);
        Mp3Info info = readMp3Info(rel);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.rate, 22050);
        double seconds = info.samples / 22050.0;
        std::string path = assetPath(rel);
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        EXPECT_EQ((long)c->alen / 2, info.samples);
        Mix_FreeChunk(c);
        if (key == "bgm1" || key == "bgm2") {
            EXPECT_GE(seconds, 6.0);
            EXPECT_LE(seconds, 20.0);
            Mix_Music* m = Mix_LoadMUS(path.c_str());
            EXPECT_NE(m, nullptr) << Mix_GetError();
            if (m) Mix_FreeMusic(m);
        } else {
            EXPECT_LE(seconds, 4.0) << key << " is an effect and should be short";
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
