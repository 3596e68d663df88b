// The SDL_mixer back end of the audio engine (window build). Sounds are read through FileUtils,
// so they come from the asset root like every other asset.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Owns the audio device, the one loaded piece of music and the decoded effects. The methods check
// open_ first and do nothing before open() succeeds or after shutdown().
class SdlMixerBackend : public AudioBackend {
public:
    ~SdlMixerBackend() override { shutdown(); }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("Audio: no audio device (%s); sound is off", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        // Asks for 44100 Hz stereo with a buffer of 1024 sample frames, about 23 ms of sound.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("Audio: cannot open the mixer (%s); sound is off", Mix_GetError());
            // open_ is still false here, so the destructor's shutdown() would return at once; the
            // steps already taken are undone by hand.
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // Up to 16 effects can sound together; music does not use these channels.
        Mix_AllocateChannels(16);
        open_ = true;
        return true;
    }

    void playMusic(const std::string& path, bool loop) override {
        if (!open_) return;
        // The old music must be freed before musicData_ is overwritten, since it still reads from
        // that buffer.
        stopMusic();
        bool ok = false;
        // Mix_Music streams from its buffer, which must live as long as the music.
        musicData_ = FileUtils::getInstance()->getFileData(path, &ok);
        if (!ok || musicData_.empty()) {
            log("Audio: music %s cannot be read", path.c_str());
            musicData_.clear();
            return;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(musicData_.data(), (int)musicData_.size());
        // The 1 hands rw to SDL_mixer, which closes it even when loading fails. The bytes stay
        // owned by musicData_.
        music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music_) {
            log("Audio: music %s cannot be decoded (%s)", path.c_str(), Mix_GetError());
            musicData_.clear();
            return;
        }
        // -1 repeats until halted, 1 plays the music through once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            log("Audio: music %s cannot be played (%s)", path.c_str(), Mix_GetError());
            return;
        }
        paused_ = false;
    }

    void pauseMusic() override {
        if (!open_ || !music_) return;
        Mix_PauseMusic();
        paused_ = true;
    }

    void resumeMusic() override {
        if (!open_ || !music_) return;
        Mix_ResumeMusic();
        paused_ = false;
    }

    void stopMusic() override {
        if (!open_) return;
        // The order matters: halt playback, free the music, and only then drop the bytes it
        // streams from.
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        musicData_.clear();
        paused_ = false;
    }

    // Mix_PlayingMusic also reports paused music as playing, so paused_ is needed to tell the two
    // apart.
    bool isMusicPlaying() const override { return open_ && music_ && !paused_ && Mix_PlayingMusic() != 0; }

    void playEffect(const std::string& path) override {
        if (!open_) return;
        Mix_Chunk* chunk = effect(path);
        // With every channel busy the effect is dropped, as a phone's mixer would.
        if (chunk) Mix_PlayChannel(-1, chunk, 0);
    }

    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
    }

    void resumeAllEffects() override {
        if (open_) Mix_Resume(-1);
    }

    void shutdown() override {
        // Makes a second call harmless, as when end() is followed by the destructor.
        if (!open_) return;
        // Channels are halted before their chunks are freed, and chunks and music are freed while
        // the mixer is still open.
        Mix_HaltChannel(-1);
        stopMusic();
        for (auto& kv : effects_) Mix_FreeChunk(kv.second);
        effects_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

private:
    // Effects are decoded once and kept; a file that fails is reported once.
    Mix_Chunk* effect(const std::string& path) {
        auto it = effects_.find(path);
        if (it != effects_.end()) return it->second;
        if (failed_.count(path)) return nullptr;
        bool ok = false;
        std::string data = FileUtils::getInstance()->getFileData(path, &ok);
        Mix_Chunk* chunk = nullptr;
        if (ok && !data.empty()) {
            SDL_RWops* rw = SDL_RWFromConstMem(data.data(), (int)data.size());
            chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decoded into its own buffer
        }
        if (!chunk) {
            // An empty file that was read successfully is reported as one that cannot be decoded.
            log("Audio: effect %s cannot be %s", path.c_str(), ok ? "decoded" : "read");
            failed_.insert(path);
            return nullptr;
        }
        effects_[path] = chunk;
        return chunk;
    }

    bool open_ = false;
    bool paused_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicData_;
    // Owns the chunks, which are freed only in shutdown(), so a channel can keep playing one after
    // playEffect returns.
    std::map<std::string, Mix_Chunk*> effects_;
    std::set<std::string> failed_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSdlMixerAudioBackend() {
    auto b = std::make_unique<SdlMixerBackend>();
    // On failure the caller gets null, which setBackend turns into the silent back end.
    if (!b->open()) return nullptr;
    return b;
}

}  // namespace engine
