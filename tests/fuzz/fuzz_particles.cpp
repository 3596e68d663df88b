// Particle descriptions: parsed, and the system run for a second of frames.
#include "FuzzSupport.h"
#include "engine/scene/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    engine::ParticleConfig config;
    if (engine::ParticleSystem::parseConfig(fuzz::text(data, size), "fuzz.json", config)) {
        config.texture.clear();  // pictures are not what is read here
        engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(config);
        system->retain();
        for (int f = 0; f < 60; ++f) system->update(1.0f / 60);
        system->release();
    }
    fuzz::drain();
    return 0;
}
