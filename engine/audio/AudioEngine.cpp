/*
 * Forwards the engine's calls to one owned back end and supplies two that need no sound device: a
 * silent one and one that logs its calls. The engine starts on the silent one, so the forwarding
 * methods can use backend_ without a null check. Both of these back ends reduce music to a single
 * playing flag, which the play, pause, resume and stop calls set.
 */
#include "engine/audio/AudioEngine.h"

namespace engine {

AudioBackend::~AudioBackend() = default;

namespace {
class SilentBackend : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override { playing_ = true; }
    void pauseMusic() override { playing_ = false; }
    void resumeMusic() override { playing_ = true; }
    void stopMusic() override { playing_ = false; }
    bool isMusicPlaying() const override { return playing_; }
    void playEffect(const std::string&) override {}
    void stopAllEffects() override {}
    void resumeAllEffects() override {}
    void shutdown() override { playing_ = false; }

private:
    bool playing_ = false;
};
}  // namespace

std::unique_ptr<AudioBackend> makeSilentAudioBackend() {
    return std::make_unique<SilentBackend>();
}

AudioEngine* AudioEngine::getInstance() {
    // The instance is never deleted, so no destructor shuts the back end down at exit; end() does
    // that.
    static AudioEngine* e = new AudioEngine();
    return e;
}

AudioEngine::AudioEngine() : backend_(makeSilentAudioBackend()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> b) {
    // Null selects the silent back end, so the result of makeSdlMixerAudioBackend() can be passed
    // on even when no device opened. The previous back end is destroyed here.
    backend_ = b ? std::move(b) : makeSilentAudioBackend();
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    backend_->playMusic(path, loop);
}
void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
}
void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
}
void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}
void AudioEngine::playEffect(const std::string& path) {
    backend_->playEffect(path);
}
void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}
void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
}
void AudioEngine::end() {
    // The back end stays installed after its shutdown, and later calls still reach it.
    backend_->shutdown();
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    calls.push_back("music:" + path + (loop ? ":loop" : ":once"));
    musicPlaying = true;
}
void RecordingAudioBackend::pauseMusic() {
    calls.push_back("pause");
    musicPlaying = false;
}
void RecordingAudioBackend::resumeMusic() {
    calls.push_back("resume");
    musicPlaying = true;
}
void RecordingAudioBackend::stopMusic() {
    calls.push_back("stop");
    musicPlaying = false;
}
void RecordingAudioBackend::playEffect(const std::string& path) {
    calls.push_back("effect:" + path);
}
void RecordingAudioBackend::stopAllEffects() {
    calls.push_back("stopEffects");
}
void RecordingAudioBackend::resumeAllEffects() {
    calls.push_back("resumeEffects");
}
void RecordingAudioBackend::shutdown() {
    calls.push_back("shutdown");
    musicPlaying = false;
}

}  // namespace engine
