#pragma once
#include <string>
#include <vector>

#include "Content.h"

namespace assetgen {
// The keys the game plays by name; used when no sound table is found.
std::vector<std::string> builtinSoundKeys();
// A synthesized WAV (16-bit PCM, 22050 Hz, mono) for every entry of the sound table: effects
// chosen by key, and two short seamless music loops for "bgm1" and "bgm2".
void generateSounds(const std::string& outDir, const Content& content);
}  // namespace assetgen
