/*
 * Synthesizes the game's effects and music as mono float samples and writes them as WAV or MP3
 * files. generateSounds() walks the content's sound table, or a built-in list when that is empty,
 * and asks effect() or music() for a buffer. Those place tones, bells and noise at start times in
 * seconds, each one added onto what is already there, and finish with an echo. Only then does
 * writeSound() scale the sum to a chosen peak and encode it, so amplitudes inside one sound matter
 * just relative to each other.
 */
#include "Sounds.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "Canvas.h"

namespace assetgen {

namespace {
// Samples per second, for the synthesis and for both file formats. A pitch above half of it, 11025
// Hz, would fold back as a wrong, lower tone.
constexpr int kRate = 22050;
// LAME's VBR quality (0 best, 9 smallest).
constexpr int kMp3Quality = 4;
constexpr float kPi = 3.14159265358979f;

using Buffer = std::vector<float>;

// Deterministic noise, so the sounds are the same on every build.
struct Noise {
    // The state must not be zero: shifts and xors would then return zero forever.
    uint32_t s = 0x12345678u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Keeps 24 bits and maps them to -1 up to but not including 1.
        return (s & 0xffffff) / float(0x800000) - 1.0f;
    }
};

// 12 steps double the frequency: 0 is 440 Hz, 12 is 880, -12 is 220 and 3 is about 523.
float note(float semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// Only lengthens the buffer, and with silence, so a new layer can be added without disturbing
// earlier ones.
void ensure(Buffer& b, size_t n) {
    if (b.size() < n) b.resize(n, 0.0f);
}

enum Wave { Sine, Triangle, Square, Saw };

// The phase counts cycles, not radians, and just its fraction is used. The triangle starts at its
// peak of 1, so it relies on the caller's attack ramp to begin without a click.
float osc(Wave w, float phase) {
    float f = phase - std::floor(phase);
    switch (w) {
        case Sine:
            return std::sin(2 * kPi * f);
        case Triangle:
            return 4 * std::fabs(f - 0.5f) - 1;
        case Square:
            return f < 0.5f ? 0.6f : -0.6f;
        default:
            return 2 * f - 1;
    }
}

// A tone at `start` seconds: frequency glides from f0 to f1, attack and exponential decay.
void tone(Buffer& b, float start, float dur, float f0, float f1, float amp, Wave w = Sine,
          float attack = 0.005f, float decay = 0, float vibrato = 0) {
    size_t s0 = (size_t)(start * kRate), n = (size_t)(dur * kRate);
    ensure(b, s0 + n);
    double phase = 0;
    // With this default the level has dropped to e^-4, about 2%, when the tone ends.
    if (decay <= 0) decay = dur / 4;
    for (size_t i = 0; i < n; ++i) {
        float t = (float)i / kRate;
        float k = (float)i / n;
        // The glide is geometric, so equal times give equal musical steps: halfway from 1400 to
        // 900 Hz it is at about 1122, not 1150. Both frequencies must be above zero.
        float f = f0 * std::pow(f1 / f0, k);
        if (vibrato > 0) f *= 1 + 0.012f * std::sin(2 * kPi * vibrato * t);
        // Adding up small phase steps keeps the wave continuous while the pitch moves; multiplying
        // the current frequency by t would bend the pitch wrongly.
        phase += f / kRate;
        float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
        float tail = std::min(1.0f, (dur - t) / 0.01f);  // no click at the end
        // Layers are summed without a limit here and may pass 1; toPcm() brings the total back
        // into range.
        b[s0 + i] += osc(w, (float)phase) * amp * env * std::max(0.0f, tail);
    }
}

// A bell: a few inharmonic partials.
void bell(Buffer& b, float start, float f, float amp, float dur = 0.6f) {
    // The higher partials are quieter, shorter and fade sooner, so the strike is bright and the
    // ring is pure. With dur = 0.6 they last 0.6, 0.42 and 0.3 seconds.
    tone(b, start, dur, f, f, amp, Sine, 0.002f, dur / 3);
    tone(b, start, dur * 0.7f, f * 2.0f, f * 2.0f, amp * 0.35f, Sine, 0.002f, dur / 6);
    // This partial sets the upper limit for f. The highest bell in effect() is 3560 Hz, which puts
    // it at about 10716 Hz, just under half the sample rate.
    tone(b, start, dur * 0.5f, f * 3.01f, f * 3.01f, amp * 0.15f, Sine, 0.002f, dur / 10);
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
void noise(Buffer& b, float start, float dur, float c0, float c1, float amp, float attack = 0.005f,
           float decay = 0, uint32_t seed = 1) {
    size_t s0 = (size_t)(start * kRate), n = (size_t)(dur * kRate);
    ensure(b, s0 + n);
    Noise nz;
    // Different seeds give unrelated noise, so overlapping bursts don't simply double each other.
    // The same seed repeats the same burst.
    nz.s ^= seed * 2654435761u;
    float y = 0, hp = 0;
    if (decay <= 0) decay = dur / 3;
    for (size_t i = 0; i < n; ++i) {
        float t = (float)i / kRate, k = (float)i / n;
        float c = c0 + (c1 - c0) * k;
        float x = nz.next();
        // Moves y a fraction c of the way to the new sample: c = 1 passes the noise unchanged,
        // while a small c muffles it and also makes it quieter, which the amplitude has to make up
        // for.
        y += c * (x - y);
        hp = y;
        float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
        float tail = std::min(1.0f, (dur - t) / 0.01f);
        b[s0 + i] += hp * amp * env * std::max(0.0f, tail);
    }
}

// Running forward, the loop reads samples that already carry an echo, so one pass yields repeated
// echoes: a feedback of 0.18 gives 0.18, then 0.032, then 0.006. The buffer grows by three delays
// to hold them. Feedback has to stay below 1 or the repeats get louder.
void echo(Buffer& b, float delay, float feedback) {
    size_t d = (size_t)(delay * kRate);
    ensure(b, b.size() + d * 3);
    for (size_t i = d; i < b.size(); ++i) b[i] += b[i - d] * feedback;
}

// The samples scaled so the loudest reaches `gain` of full scale, as 16-bit PCM.
std::vector<int16_t> toPcm(const Buffer& b, float gain) {
    // The tiny starting value prevents a division by zero when the buffer is silent.
    float peak = 1e-6f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    // The 0.89 leaves headroom: a gain of 0.85 puts the loudest sample at 0.7565 of full scale,
    // about 24788.
    float scale = gain * 0.89f / peak;
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        float v = b[i] * scale;
        v = v > 1 ? 1 : (v < -1 ? -1 : v);
        pcm[i] = (int16_t)std::lround(v * 32767);
    }
    return pcm;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& pcm) {
    makeParentDirs(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        noteWriteFailure(path);
        return false;
    }
    uint32_t n = (uint32_t)pcm.size(), bytes = n * 2;
    // Both helpers write the bytes as they lie in memory, which matches RIFF's little-endian order
    // on a little-endian machine.
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data header, then the samples.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(pcm.data(), 2, n, f);
    bool ok = std::fclose(f) == 0;
    if (!ok) noteWriteFailure(path);
    return ok;
}

// MP3 is the compressed format every phone browser decodes and SDL_mixer plays. The file starts
// with LAME's info frame, which gives decoders the encoder's delay and padding so the music
// loops without a gap.
bool writeMp3(const std::string& path, const std::vector<int16_t>& pcm) {
    makeParentDirs(path);
    // Opened for reading as well as writing, because lame_mp3_tags_fid() goes back into the
    // finished file to fill in the first frame.
    FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) {
        noteWriteFailure(path);
        return false;
    }
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, kMp3Quality);
    lame_set_bWriteVbrTag(lame, 1);
    bool ok = lame_init_params(lame) >= 0;
    // Room for the worst case, as the whole sound is encoded in one call: one second, 22050
    // samples, gets 34762 bytes. The flush reuses the buffer once its contents are in the file.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200);
    if (ok) {
        int n = lame_encode_buffer(lame, pcm.data(), nullptr, (int)pcm.size(), out.data(), (int)out.size());
        ok = n >= 0 && std::fwrite(out.data(), 1, (size_t)n, f) == (size_t)n;
    }
    if (ok) {
        int n = lame_encode_flush(lame, out.data(), (int)out.size());
        ok = n >= 0 && std::fwrite(out.data(), 1, (size_t)n, f) == (size_t)n;
    }
    // The info frame needs the final totals, so this comes after the flush, and it needs the
    // encoder, so it comes before lame_close().
    if (ok) lame_mp3_tags_fid(lame, f);
    lame_close(lame);
    // fclose() stands first in the condition so that the file is closed even if encoding has
    // already failed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) noteWriteFailure(path);
    return ok;
}

bool endsWith(const std::string& s, const char* tail) {
    // The length is checked before the subtraction, which would wrap for a string shorter than the
    // tail. The match is case-sensitive, so ".WAV" counts as MP3.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The table's file name says the format: ".wav" stays plain PCM, anything else is MP3.
bool writeSound(const std::string& path, const Buffer& b, float gain) {
    std::vector<int16_t> pcm = toPcm(b, gain);
    return endsWith(path, ".wav") ? writeWav(path, pcm) : writeMp3(path, pcm);
}

// Builds the sound for a key by exact name first, then by a part of the name, and finally by a
// hash, so unknown keys still get a sound. The order of layers within a branch doesn't matter
// because they add up, but the echo must come last to cover them all.
Buffer effect(const std::string& key) {
    Buffer b;
    auto is = [&](const char* k) { return key == k; };
    auto has = [&](const char* k) { return key.find(k) != std::string::npos; };
    if (is("btnClick")) {
        tone(b, 0, 0.07f, 1400, 900, 0.8f, Sine, 0.001f, 0.02f);
        noise(b, 0, 0.02f, 0.6f, 0.3f, 0.3f, 0.001f, 0.005f);
    } else if (is("goldDeduction")) {
        bell(b, 0, note(19), 0.5f, 0.35f);
        bell(b, 0.08f, note(24), 0.5f, 0.5f);
        noise(b, 0, 0.2f, 0.9f, 0.9f, 0.08f, 0.001f, 0.05f, 3);
    } else if (is("addTime")) {
        for (int i = 0; i < 4; ++i) bell(b, i * 0.06f, note(12 + i * 4), 0.35f, 0.4f);
    } else if (is("timeWarning")) {
        tone(b, 0, 0.09f, 1100, 1100, 0.5f, Square, 0.002f, 0.05f);
        tone(b, 0.18f, 0.09f, 900, 900, 0.5f, Square, 0.002f, 0.05f);
    } else if (is("showTarget")) {
        noise(b, 0, 0.45f, 0.05f, 0.5f, 0.7f, 0.15f, 0.4f, 5);
        bell(b, 0.25f, note(15), 0.3f, 0.5f);
    } else if (is("showTargetClose")) {
        noise(b, 0, 0.35f, 0.5f, 0.04f, 0.7f, 0.02f, 0.2f, 6);
    } else if (is("collect")) {
        bell(b, 0, note(20), 0.5f, 0.3f);
    } else if (is("complete")) {
        bell(b, 0, note(15), 0.4f, 0.4f);
        bell(b, 0.08f, note(19), 0.4f, 0.4f);
        bell(b, 0.16f, note(22), 0.4f, 0.6f);
    } else if (is("targetComplete")) {
        static const int arp[5] = {0, 4, 7, 12, 16};
        for (int i = 0; i < 5; ++i) bell(b, i * 0.09f, note(3 + arp[i]), 0.4f, 0.7f);
        noise(b, 0.3f, 0.6f, 0.9f, 0.6f, 0.1f, 0.05f, 0.3f, 7);
    } else if (is("shock")) {
        tone(b, 0, 0.5f, 90, 40, 0.9f, Sine, 0.003f, 0.2f);
        noise(b, 0, 0.4f, 0.08f, 0.02f, 0.8f, 0.002f, 0.15f, 8);
    } else if (is("starLighten") || is("popStar")) {
        float base = is("popStar") ? 12 : 24;
        tone(b, 0, 0.05f, 600, 1400, 0.5f, Sine, 0.001f, 0.03f);
        bell(b, 0.03f, note(base), 0.45f, 0.5f);
        bell(b, 0.07f, note(base + 7), 0.3f, 0.5f);
    } else if (is("ui_winstar1") || is("ui_winstar2") || is("ui_winstar3")) {
        // The last digit becomes 0, 1 or 2, and each star rings 4 semitones above the one before:
        // about 880, 1109 and 1397 Hz.
        int n = key.back() - '1';
        bell(b, 0, note(12 + n * 4), 0.5f, 0.7f);
        bell(b, 0.05f, note(19 + n * 4), 0.3f, 0.7f);
        noise(b, 0, 0.3f, 0.9f, 0.8f, 0.08f, 0.01f, 0.1f, 9 + n);
    } else if (is("win")) {
        // fanfare and a cheering crowd
        int mel[] = {0, 4, 7, 12, 7, 12, 16};
        float at[] = {0, 0.12f, 0.24f, 0.36f, 0.6f, 0.72f, 0.84f};
        // The last of the seven notes is held for a full second; the bells below double the melody
        // an octave higher.
        for (int i = 0; i < 7; ++i)
            tone(b, at[i], i == 6 ? 1.0f : 0.25f, note(3 + mel[i]), note(3 + mel[i]), 0.3f, Square, 0.01f,
                 0.3f, 5);
        for (int i = 0; i < 7; ++i) bell(b, at[i], note(15 + mel[i]), 0.2f, 0.5f);
        // Fourteen noise bursts, 0.08 s apart and 1.2 s long, overlap into a steady roar that
        // lasts until about 2.5 s. Separate seeds keep them from reinforcing one another.
        for (int i = 0; i < 14; ++i)
            noise(b, 0.3f + i * 0.08f, 1.2f, 0.25f + 0.02f * (i % 3), 0.2f, 0.16f, 0.1f, 0.5f, 40 + i);
    } else if (is("lose")) {
        tone(b, 0, 0.35f, note(3), note(3), 0.35f, Triangle, 0.01f, 0.3f);
        tone(b, 0.3f, 0.35f, note(2), note(2), 0.35f, Triangle, 0.01f, 0.3f);
        tone(b, 0.6f, 0.35f, note(1), note(1), 0.35f, Triangle, 0.01f, 0.3f);
        // The earlier notes step down by a semitone; this one slides two further with a slow
        // vibrato.
        tone(b, 0.9f, 0.9f, note(0), note(-2), 0.4f, Triangle, 0.01f, 0.5f, 4);
    } else if (is("ui_open_chest")) {
        tone(b, 0, 0.3f, 180, 260, 0.3f, Saw, 0.05f, 0.2f);
        for (int i = 0; i < 6; ++i) bell(b, 0.25f + i * 0.05f, note(19 + i * 2), 0.25f, 0.5f);
    } else if (is("prop1")) {
        tone(b, 0, 0.25f, 220, 80, 0.9f, Sine, 0.001f, 0.08f);
        noise(b, 0, 0.12f, 0.5f, 0.1f, 0.6f, 0.001f, 0.04f, 11);
    } else if (is("prop2")) {
        noise(b, 0, 0.45f, 0.3f, 0.6f, 0.6f, 0.02f, 0.25f, 12);
        tone(b, 0, 0.4f, 300, 500, 0.15f, Saw, 0.02f, 0.2f);
    } else if (is("prop3")) {
        noise(b, 0, 0.6f, 0.1f, 0.6f, 0.6f, 0.1f, 0.4f, 13);
        tone(b, 0, 0.6f, 200, 900, 0.2f, Saw, 0.05f, 0.4f);
    } else if (is("prop4")) {
        for (int i = 0; i < 10; ++i) bell(b, i * 0.04f, note(10 + i * 2), 0.25f, 0.5f);
    } else if (is("elimate")) {
        tone(b, 0, 0.12f, 500, 1200, 0.5f, Sine, 0.002f, 0.05f);
        bell(b, 0.02f, note(17), 0.25f, 0.3f);
    } else if (is("tips")) {
        bell(b, 0, note(12), 0.4f, 0.5f);
        bell(b, 0.12f, note(19), 0.3f, 0.5f);
    } else if (is("error")) {
        tone(b, 0, 0.12f, 180, 170, 0.45f, Square, 0.003f, 0.1f);
        tone(b, 0.14f, 0.16f, 150, 140, 0.45f, Square, 0.003f, 0.1f);
    } else if (is("drop1")) {
        tone(b, 0, 0.08f, 400, 200, 0.6f, Sine, 0.001f, 0.03f);
    } else if (is("xiediao")) {
        tone(b, 0, 0.1f, 300, 700, 0.45f, Triangle, 0.002f, 0.05f);
    } else if (is("caiqiu")) {
        for (int i = 0; i < 8; ++i) bell(b, i * 0.05f, note(7 + i * 3), 0.25f, 0.4f);
        tone(b, 0, 0.6f, 200, 1600, 0.2f, Sine, 0.05f, 0.4f, 8);
    } else if (is("skillH") || is("skillV") || is("skillHV") || is("skillX")) {
        // The variants share one falling sweep at different pitches; skillHV keeps the base pitch
        // and adds a second sweep 0.08 s later.
        float f = is("skillV") ? 1.15f : (is("skillX") ? 1.3f : 1.0f);
        tone(b, 0, 0.35f, 1800 * f, 200 * f, 0.45f, Saw, 0.002f, 0.15f);
        noise(b, 0, 0.3f, 0.6f, 0.1f, 0.35f, 0.002f, 0.1f, 14);
        if (is("skillHV")) tone(b, 0.08f, 0.35f, 2000, 250, 0.4f, Saw, 0.002f, 0.15f);
    } else if (is("hecheng")) {
        tone(b, 0, 0.4f, 300, 1200, 0.3f, Triangle, 0.02f, 0.3f, 6);
        bell(b, 0.2f, note(19), 0.35f, 0.5f);
    } else if (is("skillBomb")) {
        noise(b, 0, 0.8f, 0.3f, 0.02f, 1.0f, 0.002f, 0.25f, 15);
        tone(b, 0, 0.5f, 110, 35, 0.8f, Sine, 0.002f, 0.2f);
    } else if (is("pop") || is("bearPop") || is("cherryPop")) {
        float f = is("pop") ? 1.0f : (is("bearPop") ? 0.7f : 1.3f);
        tone(b, 0, 0.09f, 420 * f, 1250 * f, 0.7f, Sine, 0.001f, 0.03f);
        noise(b, 0, 0.03f, 0.7f, 0.3f, 0.25f, 0.001f, 0.01f, 20);
        if (!is("pop")) bell(b, 0.04f, 1200 * f, 0.25f, 0.3f);
    } else if (is("boxBreak")) {
        for (int i = 0; i < 3; ++i) noise(b, i * 0.04f, 0.12f, 0.35f, 0.1f, 0.7f, 0.001f, 0.03f, 21 + i);
        tone(b, 0, 0.15f, 260, 120, 0.5f, Triangle, 0.001f, 0.05f);
    } else if (is("cageBreak")) {
        bell(b, 0, 880, 0.35f, 0.4f);
        bell(b, 0.05f, 1245, 0.3f, 0.4f);
        noise(b, 0, 0.1f, 0.8f, 0.5f, 0.3f, 0.001f, 0.03f, 24);
    } else if (is("jellyBreak")) {
        tone(b, 0, 0.22f, 300, 140, 0.6f, Sine, 0.002f, 0.08f, 18);
        tone(b, 0.03f, 0.18f, 520, 260, 0.3f, Sine, 0.002f, 0.06f, 12);
    } else if (has("ice") || has("bing") || has("glass")) {
        // Reached by a part of the name, so this test has to stay behind the exact names above.
        for (int i = 0; i < 5; ++i) bell(b, i * 0.015f, 2000 + i * 390, 0.2f, 0.15f);
        noise(b, 0, 0.2f, 0.9f, 0.7f, 0.3f, 0.001f, 0.05f, 16);
    } else {
        // Any other key (piece and cell sounds from the tables): a pop whose pitch follows the key.
        unsigned h = 2166136261u;
        for (char ch : key) h = (h ^ (unsigned char)ch) * 16777619u;
        // Gives 500 to 1199 Hz. The pitch depends on nothing but the key's characters, so a key
        // sounds the same on each run.
        float f = 500 + (h % 700);
        tone(b, 0, 0.12f, f, f * 1.8f, 0.6f, Sine, 0.002f, 0.04f);
        noise(b, 0, 0.05f, 0.5f, 0.2f, 0.2f, 0.001f, 0.015f, h);
    }
    echo(b, 0.07f, 0.18f);
    return b;
}

// Frequent small sounds sit lower than the big moments; square waves sound louder at one peak.
float effectGain(const std::string& key) {
    static const std::map<std::string, float> gains = {
        {"pop", 0.6f},      {"drop1", 0.5f}, {"xiediao", 0.5f},      {"collect", 0.6f}, {"elimate", 0.65f},
        {"btnClick", 0.7f}, {"error", 0.5f}, {"timeWarning", 0.55f}, {"lose", 0.7f},    {"tips", 0.7f}};
    auto it = gains.find(key);
    // The match is on the whole key: "pop" gets 0.6, while "bearPop" isn't listed and gets 0.85.
    return it == gains.end() ? 0.85f : it->second;
}

// A short music loop: chords on a soft pad, a walking bass, a bell melody and light percussion.
// Notes that ring past the end wrap to the start so the loop is seamless.
Buffer music(int which) {
    float bpm = which == 1 ? 92.0f : 118.0f;
    float beat = 60.0f / bpm;
    int bars = which == 1 ? 4 : 6;
    // Four beats to a bar: track 1 lasts 16 beats at 92 bpm, about 10.43 s, and the other 24 beats
    // at 118 bpm, about 12.2 s.
    float len = bars * 4 * beat;
    Buffer b;
    // The extra 3 seconds hold notes that ring past the end until they are folded back below.
    ensure(b, (size_t)((len + 3) * kRate));
    // chord roots relative to A4 and their thirds/fifths (major or minor)
    struct Chord {
        int root;
        bool minor;
    };
    std::vector<Chord> prog = which == 1 ? std::vector<Chord>{{3, false}, {0, true}, {8, false}, {10, false}}
                                         : std::vector<Chord>{{8, false}, {10, false}, {5, true},
                                                              {3, false}, {8, false},  {10, false}};
    int melody1[16] = {15, 19, 22, 19, 12, 15, 19, 15, 8, 12, 15, 20, 10, 14, 17, 22};
    int melody2[24] = {20, 24, 27, 24, 22, 26, 29, 26, 17, 20, 24, 20,
                       15, 19, 22, 27, 20, 22, 24, 27, 26, 24, 22, 17};
    for (int bar = 0; bar < bars; ++bar) {
        // Each progression has one chord per bar and each melody one note per beat, so a change to
        // the number of bars should come with tables of matching length; otherwise the modulo
        // repeats or cuts them.
        Chord c = prog[bar % prog.size()];
        float t0 = bar * 4 * beat;
        int third = c.minor ? 3 : 4;
        for (int n : {0, third, 7})
            tone(b, t0, 4 * beat, note(c.root + n - 12), note(c.root + n - 12), 0.09f, Triangle, 0.3f, 3.0f,
                 4);
        for (int i = 0; i < 4; ++i) {
            // The bass plays the root two octaves down, with the fifth on the third beat.
            int bn = (i == 2) ? 7 : 0;
            tone(b, t0 + i * beat, beat * 0.9f, note(c.root + bn - 24), note(c.root + bn - 24), 0.22f, Sine,
                 0.01f, 0.4f);
        }
        for (int i = 0; i < 8; ++i)
            noise(b, t0 + i * beat / 2, 0.06f, 0.9f, 0.9f, i % 2 ? 0.04f : 0.06f, 0.001f, 0.02f,
                  100 + bar * 8 + i);
        if (which == 2)
            for (int i = 0; i < 4; i += 2) tone(b, t0 + i * beat, 0.15f, 120, 50, 0.25f, Sine, 0.002f, 0.05f);
        for (int i = 0; i < 4; ++i) {
            int m = which == 1 ? melody1[(bar * 4 + i) % 16] : melody2[(bar * 4 + i) % 24];
            // In track 2 every second note comes half a beat late for a syncopated feel. A bell
            // rings for 1.6 beats, so the last one crosses the loop's end.
            bell(b, t0 + i * beat + (which == 2 && i % 2 ? beat * 0.5f : 0), note(m), 0.13f, beat * 1.6f);
        }
    }
    // Has to run before the fold, so that the echoes of the last notes also carry over into the
    // start.
    echo(b, beat * 0.75f, 0.22f);
    size_t n = (size_t)(len * kRate);
    for (size_t i = n; i < b.size(); ++i) b[i % n] += b[i];
    b.resize(n);
    return b;
}
}  // namespace

// The fallback list for content without a sound table. Apart from the two music keys, a name added
// here without a branch in effect() gets the hashed pop.
std::vector<std::string> builtinSoundKeys() {
    return {"bgm1",           "bgm2",        "btnClick",        "goldDeduction", "addTime",
            "timeWarning",    "showTarget",  "showTargetClose", "collect",       "complete",
            "targetComplete", "shock",       "starLighten",     "win",           "lose",
            "popStar",        "ui_winstar1", "ui_winstar2",     "ui_winstar3",   "ui_open_chest",
            "prop1",          "prop2",       "prop3",           "prop4",         "elimate",
            "tips",           "error",       "drop1",           "xiediao",       "caiqiu",
            "skillH",         "skillV",      "skillHV",         "skillX",        "hecheng",
            "skillBomb"};
}

void generateSounds(const std::string& out, const Content& content) {
    std::vector<std::pair<std::string, std::string>> list = content.sounds;
    if (list.empty())
        for (auto& k : builtinSoundKeys()) list.emplace_back(k, "music/" + k + ".mp3");
    std::set<std::string> done;
    for (auto& kv : list) {
        const std::string& path = kv.second;
        // Skips paths that are empty, absolute or contain "..", so output stays under the given
        // folder; the other sounds are still made.
        if (path.empty() || path.find("..") != std::string::npos || path[0] == '/') {
            std::fprintf(stderr, "assetgen: sound \"%s\" has an unusable path \"%s\"\n", kv.first.c_str(),
                         path.c_str());
            continue;
        }
        // Keys may share a file. The first one in the list decides its sound, and later ones are
        // passed over.
        if (!done.insert(path).second) continue;
        // A format change must not leave the old file in the tree: the page packs the whole tree.
        std::string stem = out + "/" + path.substr(0, path.rfind('.'));
        // For "music/pop.mp3" this deletes pop.wav and pop.ogg but leaves pop.mp3 to be
        // overwritten.
        for (const char* ext : {".wav", ".mp3", ".ogg"})
            if (stem + ext != out + "/" + path) std::remove((stem + ext).c_str());
        if (kv.first == "bgm1" || kv.first == "bgm2")
            writeSound(out + "/" + path, music(kv.first == "bgm1" ? 1 : 2), 0.7f);
        else
            writeSound(out + "/" + path, effect(kv.first), effectGain(kv.first));
    }
}

}  // namespace assetgen
