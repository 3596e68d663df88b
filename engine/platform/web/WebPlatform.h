#pragma once
// The browser's platform back ends (Emscripten build): the page's canvas with its input, and
// Web Audio. The game never sees these; the web program's main picks them.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Backend.h"

namespace engine {

// The page's canvas, drawn through WebGL 1 by the GL ES 2 renderer (or, asked for or when that
// renderer cannot run, by the software renderer, its frame shown through WebGL). Input follows the engine's
// touch rules: the mouse's left button is the finger; of several fingers on a touch screen the first one down
// is the touch until it lifts (others are ignored), a touch the browser cancels is cancelled. Esc and the
// browser's back button (see web/README.md) are the back key. The page being hidden or shown calls the
// lifecycle handler (a drag in progress is cancelled).
//
// The Director's frame size is the canvas's size in CSS pixels; the picture is drawn at the
// device's pixel ratio (the software renderer: no wider than the design), so text and art stay
// sharp on a phone.
class WebBackend : public RenderBackend {
public:
    // Null (with a log line) when the canvas has no WebGL.
    static std::unique_ptr<WebBackend> create(const std::string& canvasSelector = "#canvas",
                                              RendererKind kind = RendererKind::Gl);
    RendererKind rendererKind() const;
    ~WebBackend() override;
    // Follows the canvas's size on the page; call once per animation frame before stepping.
    // True when the size changed (the Director's frame size is then updated).
    bool fitCanvas();
    // How many frames were really drawn (a frame that would look as the last one is not).
    long drawnFrames() const;
    void setLifecycleHandler(std::function<void(bool foreground)> h);
    Size pixelSize() const override;
    void renderFrame() override;
    // The back key from the page (the browser's back button).
    static void queueBackKey();

    struct Impl;  // the canvas's state, shared with its event handlers

private:
    WebBackend() = default;
    std::unique_ptr<Impl> impl_;
};

// Web Audio; sound starts with the player's first gesture on the page.
std::unique_ptr<AudioBackend> makeWebAudioBackend();

}  // namespace engine
