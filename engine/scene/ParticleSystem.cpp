/*
 * Reads a JSON effect description into a ParticleConfig, then emits, moves and draws particles as
 * textured quads. create parses the file and hands the result to setConfig, which picks the
 * texture and restarts the system. Entering the scene registers update, which emits new particles,
 * ages the living ones and removes the node when it has finished. emit works out each particle's
 * change per second once, so update only adds rate times dt. emit and draw must agree on the space
 * of a particle's position: world space for Free, the node's own space for Relative.
 */
#include "engine/scene/ParticleSystem.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// A soft white dot for systems without a picture of their own.
Texture* defaultDot() {
    // Built on first use and then shared by all systems that lack a picture; the static reference
    // keeps it alive.
    static RefPtr<Texture> dot;
    if (dot) return dot.get();
    const int n = 32;
    std::vector<uint8_t> px((size_t)n * n * 4);
    for (int y = 0; y < n; ++y) {
        uint8_t* row = px.data() + (size_t)y * n * 4;
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            // Opacity falls with the square of the distance left to the rim: halfway out, a is 0.5
            // and the alpha byte is 64. Beyond the rim, in the corners, it is clamped to 0.
            float a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = (uint8_t)(a * a * 255 + 0.5f);
        }
    }
    dot = Texture::createWithPixels(n, n, std::move(px), "particle:dot");
    return dot.get();
}

using Value = rapidjson::Value;

// Returns true only if a number was read. A missing key is silent and a wrong type is logged; both
// leave out as it was, so the caller's default stands.
bool readNumber(const Value& obj, const char* key, float& out, const std::string& file) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return false;
    if (!it->value.IsNumber()) {
        log("particles %s: \"%s\" is not a number", file.c_str(), key);
        return false;
    }
    out = json::toFloat(it->value.GetDouble(), -json::kMaxCoordinate, json::kMaxCoordinate, out);
    return true;
}

void readVec(const Value& obj, const char* key, Vec2& out, const std::string& file) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return;
    const Value& v = it->value;
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) {
        log("particles %s: \"%s\" must be [x, y]", file.c_str(), key);
        return;
    }
    const float m = json::kMaxCoordinate;
    out = Vec2(json::toFloat(v[0].GetDouble(), -m, m, 0), json::toFloat(v[1].GetDouble(), -m, m, 0));
}

void readColor(const Value& obj, const char* key, float out[4], const std::string& file) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) return;
    const Value& v = it->value;
    // All four entries are checked before any is written, so a bad list cannot leave a
    // half-changed colour. The ok test in the loop also keeps v[i] from being reached on a
    // non-array or a list of another length.
    bool ok = v.IsArray() && v.Size() == 4;
    for (rapidjson::SizeType i = 0; ok && i < 4; ++i) ok = v[i].IsNumber();
    if (!ok) {
        log("particles %s: \"%s\" must be [r, g, b, a] in 0..1", file.c_str(), key);
        return;
    }
    for (int i = 0; i < 4; ++i) out[i] = json::toFloat(v[i].GetDouble(), 0, 1, 0);
}

}  // namespace

// Fails only when the text does not parse or its root is not an object, and then c is left
// untouched. A field of the wrong type is logged and keeps its default, so one bad entry does not
// lose the effect.
bool ParticleSystem::parseConfig(const std::string& text, const std::string& file, ParticleConfig& c) {
    rapidjson::Document doc;
    std::string error;
    if (!json::parse(doc, text, &error)) {
        log("particles %s: %s", file.c_str(), error.c_str());
        return false;
    }
    if (!doc.IsObject()) {
        log("particles %s: the description must be a JSON object", file.c_str());
        return false;
    }
    c = ParticleConfig();
    auto tex = doc.FindMember("texture");
    if (tex != doc.MemberEnd()) {
        if (tex->value.IsString())
            c.texture = tex->value.GetString();
        else
            log("particles %s: \"texture\" is not a string", file.c_str());
    }
    // Read as a float because readNumber works on floats, then limited to 0..10000 and truncated,
    // so 12.9 gives 12.
    float maxP = (float)c.maxParticles;
    if (readNumber(doc, "maxParticles", maxP, file))
        c.maxParticles = (int)std::max(0.0f, std::min(10000.0f, maxP));
    readNumber(doc, "emissionRate", c.emissionRate, file);
    readNumber(doc, "duration", c.duration, file);
    readNumber(doc, "life", c.life, file);
    readNumber(doc, "lifeVar", c.lifeVar, file);
    readNumber(doc, "speed", c.speed, file);
    readNumber(doc, "speedVar", c.speedVar, file);
    readNumber(doc, "angle", c.angle, file);
    readNumber(doc, "angleVar", c.angleVar, file);
    readVec(doc, "gravity", c.gravity, file);
    readVec(doc, "positionVar", c.positionVar, file);
    readNumber(doc, "startSize", c.startSize, file);
    readNumber(doc, "startSizeVar", c.startSizeVar, file);
    readNumber(doc, "endSize", c.endSize, file);
    readNumber(doc, "endSizeVar", c.endSizeVar, file);
    readNumber(doc, "startSpin", c.startSpin, file);
    readNumber(doc, "startSpinVar", c.startSpinVar, file);
    readNumber(doc, "endSpin", c.endSpin, file);
    readNumber(doc, "endSpinVar", c.endSpinVar, file);
    readColor(doc, "startColor", c.startColor, file);
    readColor(doc, "startColorVar", c.startColorVar, file);
    readColor(doc, "endColor", c.endColor, file);
    readColor(doc, "endColorVar", c.endColorVar, file);
    auto blend = doc.FindMember("blend");
    if (blend != doc.MemberEnd()) {
        std::string b = blend->value.IsString() ? blend->value.GetString() : "";
        if (b == "additive")
            c.blend = BlendFunc::additive();
        else if (b == "normal")
            c.blend = BlendFunc::normal();
        else
            log("particles %s: \"blend\" must be \"normal\" or \"additive\"", file.c_str());
    }
    auto pos = doc.FindMember("positionType");
    if (pos != doc.MemberEnd()) {
        std::string p = pos->value.IsString() ? pos->value.GetString() : "";
        if (p == "free")
            c.positionType = ParticlePositionType::Free;
        else if (p == "relative")
            c.positionType = ParticlePositionType::Relative;
        else
            log("particles %s: \"positionType\" must be \"free\" or \"relative\"", file.c_str());
    }
    auto ar = doc.FindMember("autoRemoveOnFinish");
    if (ar != doc.MemberEnd()) {
        if (ar->value.IsBool())
            c.autoRemove = ar->value.GetBool() ? 1 : 0;
        else
            log("particles %s: \"autoRemoveOnFinish\" must be true or false", file.c_str());
    }
    // A life of 0 with a positive lifeVar is accepted here; emit puts a floor under the lifetime
    // it draws.
    if (c.life <= 0 && c.lifeVar <= 0) {
        log("particles %s: \"life\" must be above 0; using 1", file.c_str());
        c.life = 1;
    }
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleConfig c;
    bool ok = false;
    std::string text = FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok || !parseConfig(text, file, c)) {
        if (ok) log("particles %s: nothing will be emitted", file.c_str());
        // Emit nothing and finish at once, so a missing effect simply does not show.
        c = ParticleConfig();
        c.maxParticles = 0;
        c.duration = 0;
        c.autoRemove = 1;
    }
    return createWithConfig(c);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    ParticleSystem* p = new ParticleSystem();
    p->autorelease();
    p->setConfig(config);
    return p;
}

ParticleSystem::ParticleSystem() {
    // Distinct but reproducible streams: effects look varied, runs stay repeatable.
    static unsigned serial = 0;
    // The seed depends only on how many systems were created before this one, so a change in
    // creation order changes the look of each effect.
    rng_.seed(0x9E3779B9u + 7919u * ++serial);
    anchor_ = Vec2(0.5f, 0.5f);
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setConfig(const ParticleConfig& c) {
    config_ = c;
    Texture* t = nullptr;
    if (!c.texture.empty()) t = TextureCache::getInstance()->addImage(c.texture);
    if (!t) t = defaultDot();
    texture_ = t;
    // A negative autoRemove leaves the choice to the duration: a system with duration 2 removes
    // itself, one with duration -1 runs on and stays.
    autoRemove_ = c.autoRemove < 0 ? c.duration >= 0 : c.autoRemove == 1;
    resetSystem();
}

// Ends emission only; living particles go on moving and fading in update until they expire.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCarry_ = 0;
}

// Drops living particles at once. A finished system with auto-removal must be reset before it is
// added to a parent again, or its next update takes it out once more.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Done on every entry, because removal with cleanup drops the registration.
    scheduleUpdate();
}

float ParticleSystem::randMinus1To1() {
    // Maps the generator's whole range onto -1..1 with both ends included; doubles keep the
    // precision of the division.
    return (float)((double)(rng_() - rng_.min()) / (double)(rng_.max() - rng_.min()) * 2.0 - 1.0);
}

void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    // The floor of 0.01 matters because total is the divisor for every delta below, and life minus
    // its variation can reach zero or less.
    p.total = p.life = std::max(0.01f, c.life + c.lifeVar * randMinus1To1());
    Vec2 origin(randMinus1To1() * c.positionVar.x, randMinus1To1() * c.positionVar.y);
    if (c.positionType == ParticlePositionType::Free) {
        // Converted once at birth, so a Free particle stays where it was emitted when the emitter
        // moves on. A Relative one stays in node space and moves with the node.
        origin = nodeToWorldTransform().apply(getAnchorPointInPoints() + origin);
    } else {
        origin = getAnchorPointInPoints() + origin;
    }
    p.pos = origin;
    // Angles run counter-clockwise from the x axis: 90 gives a velocity of (0, v), straight up.
    float a = (c.angle + c.angleVar * randMinus1To1()) * kPi / 180;
    float v = c.speed + c.speedVar * randMinus1To1();
    p.vel = Vec2(std::cos(a) * v, std::sin(a) * v);
    float start = std::max(0.0f, c.startSize + c.startSizeVar * randMinus1To1());
    // A negative endSize means the particle keeps its starting size. Otherwise the delta is per
    // second: from 30 to 10 over 2 seconds is -10.
    float end = c.endSize < 0 ? start : std::max(0.0f, c.endSize + c.endSizeVar * randMinus1To1());
    p.size = start;
    p.sizeDelta = (end - start) / p.total;
    float s0 = c.startSpin + c.startSpinVar * randMinus1To1();
    float s1 = c.endSpin + c.endSpinVar * randMinus1To1();
    p.spin = s0;
    p.spinDelta = (s1 - s0) / p.total;
    for (int i = 0; i < 4; ++i) {
        // Both ends are clamped before the delta is taken, so the straight path between them stays
        // within 0..1.
        float c0 = std::min(1.0f, std::max(0.0f, c.startColor[i] + c.startColorVar[i] * randMinus1To1()));
        float c1 = std::min(1.0f, std::max(0.0f, c.endColor[i] + c.endColorVar[i] * randMinus1To1()));
        p.color[i] = c0;
        p.colorDelta[i] = (c1 - c0) / p.total;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    const ParticleConfig& c = config_;
    if (active_) {
        // A negative emissionRate asks for a rate that keeps the system full: 100 particles with a
        // life of 2 seconds give 50 per second. The life test avoids dividing by zero.
        float rate = c.emissionRate >= 0 ? c.emissionRate : (c.life > 0 ? c.maxParticles / c.life : 0);
        // Fractions carry over between frames. At 50 per second and a dt of 0.016, the first frame
        // reaches 0.8 and emits nothing; the second reaches 1.6, emits one and keeps 0.6.
        emitCarry_ += rate * dt;
        while (emitCarry_ >= 1 && (int)particles_.size() < c.maxParticles) {
            emit();
            emitCarry_ -= 1;
        }
        // Without this cap, the carry would grow while the system is full and come out as a burst
        // when particles expire.
        if ((int)particles_.size() >= c.maxParticles) emitCarry_ = std::min(emitCarry_, 1.0f);
        elapsed_ += dt;
        // Tested after emission, so even a duration of 0 gets one frame's worth of particles. A
        // negative duration never stops here.
        if (c.duration >= 0 && elapsed_ >= c.duration) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // drawing order. The index is not advanced, so the moved particle is still updated in
            // this frame.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.vel += c.gravity * dt;
        p.pos += p.vel * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.spin += p.spinDelta * dt;
        for (int k = 0; k < 4; ++k)
            p.color[k] = std::min(1.0f, std::max(0.0f, p.color[k] + p.colorDelta[k] * dt));
        ++i;
    }
    // Waits until the last particle has died. The node leaves through the autorelease pool, so
    // this object is still valid while the call returns.
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld, const DrawState& state) {
    if (!texture_ || particles_.empty()) return;
    // worldScale below is the square root of the absolute determinant, one factor standing for
    // both axes: scales of 2 and 8 give 4, and mirroring has no effect on it.
    const bool free = config_.positionType == ParticlePositionType::Free;
    // Free particles live in world space; their size still follows the emitter's scale.
    const float worldScale =
        std::sqrt(std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c));
    std::vector<Vertex> v;
    v.reserve(particles_.size() * 6);
    const float tint[3] = {state.color.r / 255.0f, state.color.g / 255.0f, state.color.b / 255.0f};
    for (const Particle& p : particles_) {
        // Adding 0.5 rounds to the nearest byte. The casts rely on emit and update keeping p.color
        // within 0..1.
        Color4B col(
            (uint8_t)(p.color[0] * tint[0] * 255 + 0.5f), (uint8_t)(p.color[1] * tint[1] * 255 + 0.5f),
            (uint8_t)(p.color[2] * tint[2] * 255 + 0.5f), (uint8_t)(p.color[3] * state.opacity + 0.5f));
        if (col.a == 0) continue;
        float h = p.size / 2;
        // The sign is flipped because the formula below turns counter-clockwise with y upwards,
        // while a positive spin turns clockwise.
        float r = -p.spin * kPi / 180, cs = std::cos(r), sn = std::sin(r);
        Vec2 corners[4];
        const Vec2 off[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int i = 0; i < 4; ++i) {
            Vec2 o(off[i].x * cs - off[i].y * sn, off[i].x * sn + off[i].y * cs);
            corners[i] = free ? p.pos + o * worldScale : nodeToWorld.apply(p.pos + o);
        }
        // Corners run from bottom-left counter-clockwise, and v is 1 at the bottom, so the first
        // row of the picture ends up at the top.
        const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Two triangles share the diagonal from corner 0 to corner 2, hence the six vertices
        // reserved per particle.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) v.push_back(Vertex{corners[k], uv[k], col});
    }
    // All particles go out in one call with one texture and blend mode. The list can be empty here
    // if every particle was fully transparent.
    if (!v.empty()) renderer.drawTriangles(texture_, v.data(), (int)v.size(), config_.blend);
}

}  // namespace engine
