#pragma once
// Builds armature description files (bones, movements, keyframes, frame events) as JSON in the
// engine's armature format.
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// One keyframe: numeric pose values plus optional visibility, picture and tween flag.
struct Key {
    int frame = 0;
    std::vector<std::pair<std::string, double>> values;
    int visible = -1;  // -1: not set
    std::string texture;
    int tween = -1;

    explicit Key(int f) : frame(f) {}
    Key& x(double v) { return set("x", v); }
    Key& y(double v) { return set("y", v); }
    Key& pos(double ax, double ay) { return set("x", ax).set("y", ay); }
    Key& scale(double v) { return set("scale", v); }
    Key& sx(double v) { return set("scaleX", v); }
    Key& sy(double v) { return set("scaleY", v); }
    Key& rot(double v) { return set("rotation", v); }
    Key& op(double v) { return set("opacity", v); }
    Key& show(bool v) {
        visible = v ? 1 : 0;
        return *this;
    }
    Key& tex(const std::string& t) {
        texture = t;
        return *this;
    }
    Key& hold() {
        tween = 0;
        return *this;
    }
    Key& set(const std::string& k, double v) {
        values.emplace_back(k, v);
        return *this;
    }
};

struct Bone {
    std::string name, texture;
    int z = 0;
    double x = 0, y = 0, scale = 1, rotation = 0, opacity = 255;
    bool visible = true;
};

struct Movement {
    std::string name;
    int frames = 1;
    bool loop = false;
    std::vector<std::pair<std::string, std::vector<Key>>> bones;
    std::vector<std::pair<int, std::string>> events;  // frame, name (on the first bone)

    Movement& keys(const std::string& bone, std::vector<Key> k) {
        bones.emplace_back(bone, std::move(k));
        return *this;
    }
    Movement& event(int frame, const std::string& n) {
        events.emplace_back(frame, n);
        return *this;
    }
};

struct ArmatureDef {
    std::string name;
    double width = 84, height = 84;
    std::vector<Bone> bones;
    std::vector<Movement> movements;

    Bone& bone(const std::string& n, const std::string& texture, int z = 0);
    Movement& movement(const std::string& n, int frames, bool loop);
};

// Writes one file declaring the given armatures.
bool writeArmatureFile(const std::string& path, const std::vector<ArmatureDef>& armatures);

}  // namespace assetgen
