#pragma once
// ParticleSystem: a small emitter of textured quads, described by a text file (format in
// ParticleSystem.md beside this file). It emits while active (for its duration, or for ever),
// moves its particles on the engine's per-frame update and, when auto-removal is on (the default
// for files that last a finite time), removes itself once it has stopped and its last particle
// has died. A file that cannot be read or parsed gives a system that emits nothing (and so
// finishes at once), with a log line naming the file.
//
// Particles use their own random numbers so that effects never disturb the game's generator.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

enum class ParticlePositionType {
    Free,      // particles stay where they were emitted in the world when the emitter moves
    Relative,  // particles move with the emitter
};

struct ParticleConfig {
    std::string texture;  // asset path; empty = a soft round dot
    int maxParticles = 100;
    float emissionRate = -1;  // per second; negative = maxParticles / life
    float duration = -1;      // seconds of emission; negative = for ever
    float life = 1, lifeVar = 0;
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x (90 = up)
    Vec2 gravity, positionVar;
    float startSize = 16, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize < 0: = start
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;    // degrees, clockwise
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
    BlendFunc blend = BlendFunc::normal();
    ParticlePositionType positionType = ParticlePositionType::Free;
    int autoRemove = -1;  // -1: when the duration is finite
};

class ParticleSystem : public Node {
public:
    // Loads the description by asset path.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    // Parses a description; false (with a log line naming `file`) on bad text.
    static bool parseConfig(const std::string& text, const std::string& file, ParticleConfig& out);
    ~ParticleSystem() override;

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Stops emitting; live particles play out.
    void stopSystem();
    // Starts again from the beginning, dropping live particles.
    void resetSystem();
    bool isActive() const { return active_; }
    unsigned getParticleCount() const { return (unsigned)particles_.size(); }
    float getDuration() const { return config_.duration; }
    void setDuration(float d) { config_.duration = d; }
    const ParticleConfig& getConfig() const { return config_; }
    void setPositionType(ParticlePositionType t) { config_.positionType = t; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) override;

protected:
    ParticleSystem();
    void setConfig(const ParticleConfig& c);
    void emit();
    float randMinus1To1();

    struct Particle {
        Vec2 pos, vel;
        float life = 0, total = 0;
        float size = 0, sizeDelta = 0;
        float spin = 0, spinDelta = 0;
        float color[4] = {1, 1, 1, 1}, colorDelta[4] = {0, 0, 0, 0};
    };
    ParticleConfig config_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    float elapsed_ = 0, emitCarry_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

// The name the game uses for a system of textured quads.
using ParticleSystemQuad = ParticleSystem;

}  // namespace engine
