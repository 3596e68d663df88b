#pragma once
// The frame-time overlay of the window: frame time, the CPU time of drawing, draw calls, textures
// and nodes, in a small panel at the top-left corner, refreshed a few times a second. It is drawn
// after the scene and is no part of it.
#include <chrono>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class LabelTTF;
class LayerColor;
class Node;
class Renderer;

class FrameOverlay {
public:
    struct Sample {
        const char* renderer = "";  // "gl" or "software"
        double drawMs = 0;          // CPU time of submitting the frame
        int drawCalls = 0;          // what the back end issued (GL draw calls, software draws)
        int textures = 0;
        int nodes = 0;
    };
    FrameOverlay();
    ~FrameOverlay();
    void toggle() { shown_ = !shown_; }
    bool isShown() const { return shown_; }
    // Called once per shown frame with that frame's figures.
    void record(const Sample& s);
    // Draws the panel in design space.
    void draw(Renderer& renderer);
    // Nodes in the running scene, itself included.
    static int countNodes(const Node* root);

private:
    bool shown_ = false;
    RefPtr<LayerColor> panel_;
    RefPtr<LabelTTF> label_;
    std::chrono::steady_clock::time_point last_, since_;
    int frames_ = 0;
    double frameMsSum_ = 0, drawMsSum_ = 0;
    Sample latest_;
};

}  // namespace engine
