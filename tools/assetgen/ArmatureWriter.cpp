/*
 * Collects bones and movements into armature definitions and turns them into one JSON text. bone()
 * and movement() append to ArmatureDef's lists; writeArmatureFile walks those lists in the order
 * they were filled and hands the whole text to writeTextFile at the end. Commas go before every
 * element but the first, since JSON allows no trailing one.
 */
#include "ArmatureWriter.h"

#include <cstdio>
#include <sstream>

#include "Canvas.h"

namespace assetgen {

namespace {
// Keeps four significant digits: 51.9615 becomes 51.96, -330 stays as it is, and 123456 becomes
// 1.235e+05, which JSON still accepts.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", v);
    return b;
}
// Escapes only quotes and backslashes, so names must hold no line breaks or other control
// characters.
std::string str(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}
}  // namespace

// The reference points into the vector and may go stale at the next bone() call, so set the bone's
// fields before adding another. movement() has the same rule.
Bone& ArmatureDef::bone(const std::string& n, const std::string& texture, int z) {
    Bone b;
    b.name = n;
    b.texture = texture;
    b.z = z;
    bones.push_back(b);
    return bones.back();
}

Movement& ArmatureDef::movement(const std::string& n, int frames, bool loop) {
    Movement m;
    m.name = n;
    m.frames = frames;
    m.loop = loop;
    movements.push_back(m);
    return movements.back();
}

bool writeArmatureFile(const std::string& path, const std::vector<ArmatureDef>& armatures) {
    std::ostringstream o;
    o << "{\n  \"version\": 1,\n  \"armatures\": [";
    for (size_t ai = 0; ai < armatures.size(); ++ai) {
        const ArmatureDef& a = armatures[ai];
        o << (ai ? "," : "") << "\n    {\n      \"name\": " << str(a.name) << ",\n";
        // The box is centred on the armature's origin: 84 by 84 gives x and y of -42.
        o << "      \"bounds\": {\"x\": " << num(-a.width / 2) << ", \"y\": " << num(-a.height / 2)
          << ", \"width\": " << num(a.width) << ", \"height\": " << num(a.height) << "},\n";
        o << "      \"bones\": [";
        for (size_t i = 0; i < a.bones.size(); ++i) {
            const Bone& b = a.bones[i];
            o << (i ? "," : "") << "\n        {\"name\": " << str(b.name);
            if (!b.texture.empty()) o << ", \"texture\": " << str(b.texture);
            o << ", \"z\": " << b.z;
            // Pose values equal to the defaults in Bone are left out, so a reader must assume the
            // same numbers.
            if (b.x != 0) o << ", \"x\": " << num(b.x);
            if (b.y != 0) o << ", \"y\": " << num(b.y);
            if (b.scale != 1) o << ", \"scale\": " << num(b.scale);
            if (b.rotation != 0) o << ", \"rotation\": " << num(b.rotation);
            if (b.opacity != 255) o << ", \"opacity\": " << num(b.opacity);
            if (!b.visible) o << ", \"visible\": false";
            o << "}";
        }
        o << "\n      ],\n      \"movements\": [";
        for (size_t mi = 0; mi < a.movements.size(); ++mi) {
            const Movement& m = a.movements[mi];
            o << (mi ? "," : "") << "\n        {\n          \"name\": " << str(m.name)
              << ", \"frames\": " << m.frames << ", \"loop\": " << (m.loop ? "true" : "false")
              << ",\n          \"bones\": {";
            // Bones become a JSON object keyed by name, so call keys() once per bone in a
            // movement; a second call would repeat the key.
            for (size_t bi = 0; bi < m.bones.size(); ++bi) {
                o << (bi ? "," : "") << "\n            " << str(m.bones[bi].first) << ": [";
                const auto& ks = m.bones[bi].second;
                for (size_t ki = 0; ki < ks.size(); ++ki) {
                    const Key& k = ks[ki];
                    o << (ki ? ", " : "") << "{\"frame\": " << k.frame;
                    for (auto& v : k.values) o << ", " << str(v.first) << ": " << num(v.second);
                    // -1 leaves the field out, which is not the same as writing false.
                    if (k.visible >= 0) o << ", \"visible\": " << (k.visible ? "true" : "false");
                    if (!k.texture.empty()) o << ", \"texture\": " << str(k.texture);
                    if (k.tween >= 0) o << ", \"tween\": " << (k.tween ? "true" : "false");
                    o << "}";
                }
                o << "]";
            }
            o << "\n          },\n          \"events\": [";
            for (size_t ei = 0; ei < m.events.size(); ++ei)
                o << (ei ? ", " : "") << "{\"frame\": " << m.events[ei].first
                  << ", \"name\": " << str(m.events[ei].second) << "}";
            o << "]\n        }";
        }
        o << "\n      ]\n    }";
    }
    o << "\n  ]\n}\n";
    return writeTextFile(path, o.str());
}

}  // namespace assetgen
