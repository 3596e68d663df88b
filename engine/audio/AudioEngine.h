#pragma once
// Music and sound effects by asset path, through a replaceable back end: SDL_mixer in the window
// build, silent in headless runs, recording in tests.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend();
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void playEffect(const std::string& path) = 0;
    virtual void stopAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void shutdown() = 0;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Replaces the back end (the default is silent).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void playEffect(const std::string& path);
    void stopAllEffects();
    void resumeAllEffects();
    void end();

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
};

// Plays nothing; music "plays" in the sense of state only.
std::unique_ptr<AudioBackend> makeSilentAudioBackend();
// SDL_mixer; null (with a log line) when no audio device opens.
std::unique_ptr<AudioBackend> makeSdlMixerAudioBackend();

// Records every call, for tests.
class RecordingAudioBackend : public AudioBackend {
public:
    // One entry per call: "music:PATH:loop", "pause", "resume", "stop", "effect:PATH",
    // "stopEffects", "resumeEffects", "shutdown".
    std::vector<std::string> calls;
    bool musicPlaying = false;
    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override { return musicPlaying; }
    void playEffect(const std::string& path) override;
    void stopAllEffects() override;
    void resumeAllEffects() override;
    void shutdown() override;
};

}  // namespace engine
