#pragma once
#include <string>
#include <vector>

#include "Content.h"

namespace assetgen {
// The keys the game plays by name; used when no sound table is found.
std::vector<std::string> builtinSoundKeys();
// A synthesized sound (22050 Hz, mono; MP3, or 16-bit PCM WAV where the table names a .wav) for
// every entry of the sound table: effects chosen by key, and two short seamless music loops for
// "bgm1" and "bgm2".
void generateSounds(const std::string& outDir, const Content& content);
}  // namespace assetgen
