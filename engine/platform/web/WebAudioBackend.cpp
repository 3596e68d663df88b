// The audio engine's back end in the browser: Web Audio. Browsers start sound only after the
// player's first touch, click or key; music asked for before that starts then, effects asked for
// before that are dropped (they belong to a moment that has passed). Files are read from the
// asset tree in the page's file system and decoded once by the browser.
#include <emscripten.h>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/storage/FileUtils.h"

// The JavaScript half keeps one AudioContext, the decoded sounds by file, the music source and
// the effect sources still playing.
// clang-format off
EM_JS(void, candy_audio_init, (), {
    if (Module.candyAudio) return;
    var A = Module.candyAudio = {
        ctx: null, buffers: {}, effects: [], music: null, want: null, closed: false,
        context: function() {
            if (A.closed) return null;
            if (!A.ctx) {
                var C = window.AudioContext || window.webkitAudioContext;
                if (!C) return null;
                A.ctx = new C();
            }
            return A.ctx;
        },
        unlocked: function() { return A.ctx && A.ctx.state === 'running'; },
        decode: function(file, then) {
            var b = A.buffers[file];
            if (b instanceof AudioBuffer) { then(b); return; }
            if (b === null) return;  // failed before
            if (Array.isArray(b)) { b.push(then); return; }
            var waiting = A.buffers[file] = [then];
            var bytes;
            try { bytes = FS.readFile(file); } catch (e) {
                console.error('candy: sound ' + file + ' cannot be read'); A.buffers[file] = null; return;
            }
            var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            A.ctx.decodeAudioData(copy, function(buf) {
                A.buffers[file] = buf;
                waiting.forEach(function(f) { f(buf); });
            }, function() {
                console.error('candy: sound ' + file + ' cannot be decoded'); A.buffers[file] = null;
            });
        },
        startMusic: function() {
            var w = A.want;
            if (!w || w.paused || w.source || !A.unlocked()) return;
            A.decode(w.file, function(buf) {
                if (A.want !== w || w.paused || w.source) return;
                var s = A.ctx.createBufferSource();
                s.buffer = buf; s.loop = w.loop; s.connect(A.ctx.destination);
                var offset = w.offset % buf.duration;
                s.onended = function() { if (w.source === s && !w.loop) { w.source = null; w.ended = true; } };
                s.start(0, offset);
                w.source = s; w.startedAt = A.ctx.currentTime - offset;
            });
        },
        stopSource: function(w) {
            if (!w || !w.source) return;
            var s = w.source; w.source = null;
            w.offset = A.ctx.currentTime - w.startedAt;
            try { s.stop(); } catch (e) {}
        }
    };
    // The first gesture lets the page make sound.
    var unlock = function() {
        var ctx = A.context();
        if (!ctx) return;
        var go = function() {
            if (A.unlocked()) {
                ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(t) {
                    window.removeEventListener(t, unlock, true);
                });
                A.startMusic();
            }
        };
        if (ctx.state !== 'running') ctx.resume().then(go, function() {}); else go();
    };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function(t) {
        window.addEventListener(t, unlock, true);
    });
});

EM_JS(void, candy_audio_play_music, (const char* file, int loop), {
    var A = Module.candyAudio;
    if (A.want) A.stopSource(A.want);
    A.want = {file: UTF8ToString(file), loop: !!loop, paused: false, source: null, offset: 0, ended: false};
    A.startMusic();
});
EM_JS(void, candy_audio_pause_music, (), {
    var A = Module.candyAudio;
    if (!A.want || A.want.paused) return;
    A.stopSource(A.want);
    A.want.paused = true;
});
EM_JS(void, candy_audio_resume_music, (), {
    var A = Module.candyAudio;
    if (!A.want || !A.want.paused) return;
    A.want.paused = false;
    A.startMusic();
});
EM_JS(void, candy_audio_stop_music, (), {
    var A = Module.candyAudio;
    if (A.want) A.stopSource(A.want);
    A.want = null;
});
EM_JS(int, candy_audio_music_playing, (), {
    var w = Module.candyAudio.want;
    return w && !w.paused && !w.ended ? 1 : 0;
});
EM_JS(void, candy_audio_play_effect, (const char* file), {
    var A = Module.candyAudio;
    if (!A.unlocked()) return;
    // Past this many at once a new effect is dropped, as a phone's mixer would.
    if (A.effects.length >= 16) return;
    A.decode(UTF8ToString(file), function(buf) {
        if (!A.unlocked()) return;
        var s = A.ctx.createBufferSource();
        s.buffer = buf; s.connect(A.ctx.destination);
        A.effects.push(s);
        s.onended = function() { var i = A.effects.indexOf(s); if (i >= 0) A.effects.splice(i, 1); };
        s.start();
    });
});
EM_JS(void, candy_audio_stop_effects, (), {
    var A = Module.candyAudio;
    var all = A.effects; A.effects = [];
    all.forEach(function(s) { try { s.stop(); } catch (e) {} });
});
EM_JS(void, candy_audio_shutdown, (), {
    var A = Module.candyAudio;
    if (!A) return;
    if (A.want) A.stopSource(A.want);
    A.want = null;
    A.effects.forEach(function(s) { try { s.stop(); } catch (e) {} });
    A.effects = [];
    if (A.ctx) A.ctx.close();
    A.ctx = null; A.closed = true;
});
// clang-format on

namespace engine {

namespace {

class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend() { candy_audio_init(); }
    ~WebAudioBackend() override { shutdown(); }

    void playMusic(const std::string& path, bool loop) override {
        std::string file = resolve(path);
        if (open_ && !file.empty()) candy_audio_play_music(file.c_str(), loop ? 1 : 0);
    }
    void pauseMusic() override {
        if (open_) candy_audio_pause_music();
    }
    void resumeMusic() override {
        if (open_) candy_audio_resume_music();
    }
    void stopMusic() override {
        if (open_) candy_audio_stop_music();
    }
    bool isMusicPlaying() const override { return open_ && candy_audio_music_playing() != 0; }
    void playEffect(const std::string& path) override {
        std::string file = resolve(path);
        if (open_ && !file.empty()) candy_audio_play_effect(file.c_str());
    }
    void stopAllEffects() override {
        if (open_) candy_audio_stop_effects();
    }
    // Effects are short and never paused here, so there is nothing to resume.
    void resumeAllEffects() override {}
    void shutdown() override {
        if (!open_) return;
        open_ = false;
        candy_audio_shutdown();
    }

private:
    // The file in the page's file system, or "" (with a log line) when the asset is missing.
    static std::string resolve(const std::string& path) {
        FileUtils* fu = FileUtils::getInstance();
        if (path.empty() || !fu->isFileExist(path)) {
            log("Audio: %s cannot be read", path.c_str());
            return "";
        }
        return fu->fullPathForFilename(path);
    }

    bool open_ = true;
};

}  // namespace

std::unique_ptr<AudioBackend> makeWebAudioBackend() {
    return std::make_unique<WebAudioBackend>();
}

}  // namespace engine
