/*
 * Reads armature descriptions from JSON and keeps them by armature name. addArmatureFileInfo()
 * loads a file once and passes its text to addArmatureText(), which has parseArmature() build each
 * entry before it goes into armatures_. Bones are parsed before movements, because tracks and
 * events name their bones and are stored with bone indices. Faulty bones, movements, keyframes and
 * events are skipped or adjusted without rejecting the file. What comes out meets the needs of
 * playback: sorted keyframes and events, complete poses and movements of at least one frame.
 */
#include "engine/armature/ArmatureDataManager.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

using Value = rapidjson::Value;

// Poses stay finite and within reach of an int whatever the file says.
float num(const Value& o, const char* key, float def) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsNumber()) return def;
    // GetDouble() also converts JSON integers, so 5 and 5.0 read alike.
    return json::toFloat(it->value.GetDouble(), -json::kMaxCoordinate, json::kMaxCoordinate, def);
}

// A day at 60 frames a second.
constexpr int kMaxFrames = 60 * 60 * 60 * 24;

int integer(const Value& o, const char* key, int lo, int hi, int def) {
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? def : json::intOf(it->value, lo, hi, def);
}

// True only for a number: a quoted "5" counts as absent.
bool has(const Value& o, const char* key) {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsNumber();
}

bool boolean(const Value& o, const char* key, bool def) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsBool()) return def;
    return it->value.GetBool();
}

// A missing key, a value of another type and an empty string all give "", so callers need only
// test empty(). Building from the length keeps text after an embedded zero character.
std::string str(const Value& o, const char* key) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return "";
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Reads the pose values present in `o` over `pose` (absent ones are kept).
void readPose(const Value& o, BonePose& pose) {
    pose.x = num(o, "x", pose.x);
    pose.y = num(o, "y", pose.y);
    // Guarded by has(), since an absent "scale" would otherwise reset both axes to 1. The single
    // axes are read after it and win: scale 2 with scaleY 3 gives 2 by 3.
    if (has(o, "scale")) pose.scaleX = pose.scaleY = num(o, "scale", 1);
    pose.scaleX = num(o, "scaleX", pose.scaleX);
    pose.scaleY = num(o, "scaleY", pose.scaleY);
    pose.rotation = num(o, "rotation", pose.rotation);
    pose.opacity = std::min(255.0f, std::max(0.0f, num(o, "opacity", pose.opacity)));
    pose.visible = boolean(o, "visible", pose.visible);
}

// False only for an entry that is not an object or has no name; the caller then drops `out`. Other
// faults cost just the part they occur in.
bool parseArmature(const Value& a, const std::string& origin, ArmatureData& out) {
    if (!a.IsObject()) {
        log("%s: an armature entry is not an object; skipped", origin.c_str());
        return false;
    }
    out.name = str(a, "name");
    if (out.name.empty()) {
        log("%s: an armature has no name; skipped", origin.c_str());
        return false;
    }
    out.file = origin;
    auto b = a.FindMember("bounds");
    if (b != a.MemberEnd() && b->value.IsObject()) {
        const Value& bv = b->value;
        // Sizes are kept from going negative. The origin is where the bounds start relative to the
        // armature's pivot: x -50 with width 100 makes Armature::init() set a horizontal anchor of
        // 0.5.
        out.bounds = Rect(num(bv, "x", 0), num(bv, "y", 0), std::max(0.0f, num(bv, "width", 0)),
                          std::max(0.0f, num(bv, "height", 0)));
    }
    auto bones = a.FindMember("bones");
    if (bones != a.MemberEnd() && bones->value.IsArray()) {
        for (const Value& bv : bones->value.GetArray()) {
            if (!bv.IsObject() || str(bv, "name").empty()) {
                log("%s: armature '%s' has a bone without a name; skipped", origin.c_str(), out.name.c_str());
                continue;
            }
            BoneData bd;
            bd.name = str(bv, "name");
            // Names have to be unique because tracks and events find bones by name. A skipped bone
            // takes no index: indices are positions in out.bones, and Armature::init() creates its
            // bones in that same order.
            if (out.findBone(bd.name) >= 0) {
                log("%s: armature '%s' declares bone '%s' twice; the second is skipped", origin.c_str(),
                    out.name.c_str(), bd.name.c_str());
                continue;
            }
            bd.texture = str(bv, "texture");
            bd.z = integer(bv, "z", -100000, 100000, 0);
            bd.anchor = Vec2(num(bv, "anchorX", 0.5f), num(bv, "anchorY", 0.5f));
            const std::string blend = str(bv, "blend");
            bd.additive = blend == "additive";
            if (!blend.empty() && blend != "additive" && blend != "normal")
                log("%s: bone '%s' of '%s' has unknown blend '%s'; normal is used", origin.c_str(),
                    bd.name.c_str(), out.name.c_str(), blend.c_str());
            // Starts from the BonePose defaults, so a bone that gives no pose values rests at 0, 0
            // with scale 1 and full opacity.
            readPose(bv, bd.rest);
            out.bones.push_back(bd);
        }
    }
    auto moves = a.FindMember("movements");
    // An armature without movements is still valid and simply shows its rest pose.
    if (moves == a.MemberEnd() || !moves->value.IsArray()) return true;
    for (const Value& mv : moves->value.GetArray()) {
        if (!mv.IsObject()) continue;
        MovementData md;
        md.name = str(mv, "name");
        if (md.name.empty() || !has(mv, "frames")) {
            log("%s: armature '%s' has a movement without a name or frames; skipped", origin.c_str(),
                out.name.c_str());
            continue;
        }
        // The lower limit is INT_MIN rather than 1 so that zero and negative lengths reach the
        // check below and are logged.
        md.frames = integer(mv, "frames", INT_MIN, kMaxFrames, 1);
        if (md.frames < 1) {
            log("%s: movement '%s' of '%s' has %d frames; taken as 1", origin.c_str(), md.name.c_str(),
                out.name.c_str(), md.frames);
            // ArmatureAnimation::step() subtracts the length on each loop turn, so a length of 0
            // would leave it turning without progress.
            md.frames = 1;
        }
        md.loop = boolean(mv, "loop", false);
        // Reads md.frames by reference, so the length must be settled first. The end frame itself
        // is allowed, because the playhead stops there before wrapping: with 30 frames, 30 stays,
        // 31 becomes 30 and -2 becomes 0.
        auto clampFrame = [&](int f, const char* what) {
            if (f < 0 || f > md.frames) {
                log("%s: movement '%s' of '%s': %s at frame %d lies outside 0..%d; clamped", origin.c_str(),
                    md.name.c_str(), out.name.c_str(), what, f, md.frames);
                f = std::max(0, std::min(md.frames, f));
            }
            return f;
        };
        auto tracks = mv.FindMember("bones");
        if (tracks != mv.MemberEnd() && tracks->value.IsObject()) {
            for (auto& t : tracks->value.GetObject()) {
                std::string boneName(t.name.GetString(), t.name.GetStringLength());
                int bi = out.findBone(boneName);
                if (bi < 0 || !t.value.IsArray()) {
                    log("%s: movement '%s' of '%s' keys unknown bone '%s'; skipped", origin.c_str(),
                        md.name.c_str(), out.name.c_str(), boneName.c_str());
                    continue;
                }
                // Clamped frame numbers paired with pointers into the parsed document, which
                // outlives this call; the keyframe objects are not copied for sorting.
                std::vector<std::pair<int, const Value*>> raw;
                for (const Value& kv : t.value.GetArray()) {
                    if (!kv.IsObject() || !has(kv, "frame")) continue;
                    raw.push_back({clampFrame(integer(kv, "frame", INT_MIN, INT_MAX, 0), "a keyframe"), &kv});
                }
                // Has to come before the carry-over below, which follows playing order and not
                // file order. Being stable, it leaves keyframes on one frame in file order, and
                // applyPose() shows the last of them.
                std::stable_sort(raw.begin(), raw.end(),
                                 [](const auto& l, const auto& r) { return l.first < r.first; });
                // Omitted values carry over from the previous keyframe (the rest pose first).
                std::vector<KeyFrameData> sorted;
                // With a rest pose of 5, 0, a keyframe giving only y 10 becomes 5, 10, and a
                // following one giving only x 20 becomes 20, 10.
                BonePose prev = out.bones[bi].rest;
                std::string prevTexture = out.bones[bi].texture;
                for (const auto& r : raw) {
                    KeyFrameData k;
                    k.frame = r.first;
                    k.pose = prev;
                    readPose(*r.second, k.pose);
                    // Unlike the pose and texture, this is not carried over: a keyframe that omits
                    // it blends towards the next one.
                    k.tween = boolean(*r.second, "tween", true);
                    k.texture = str(*r.second, "texture");
                    // An empty string counts as omitted, so a keyframe can change the picture but
                    // not remove it.
                    if (k.texture.empty()) k.texture = prevTexture;
                    prev = k.pose;
                    prevTexture = k.texture;
                    sorted.push_back(k);
                }
                // applyPose() reads the first keyframe of a track unchecked, so a track without
                // usable keyframes is left out and the bone keeps its rest pose.
                if (!sorted.empty()) md.tracks[bi] = std::move(sorted);
            }
        }
        auto events = mv.FindMember("events");
        if (events != mv.MemberEnd() && events->value.IsArray()) {
            for (const Value& ev : events->value.GetArray()) {
                if (!ev.IsObject() || !has(ev, "frame") || str(ev, "name").empty()) {
                    log("%s: movement '%s' of '%s' has an event without frame or name; skipped",
                        origin.c_str(), md.name.c_str(), out.name.c_str());
                    continue;
                }
                FrameEventData fe;
                fe.frame = clampFrame(integer(ev, "frame", INT_MIN, INT_MAX, 0), "an event");
                fe.name = str(ev, "name");
                std::string bone = str(ev, "bone");
                // An event without a bone is given index 0. If the armature has no bones at all,
                // getBone() turns that index into null for the call-back.
                fe.bone = bone.empty() ? 0 : out.findBone(bone);
                if (fe.bone < 0) {
                    log("%s: event '%s' of movement '%s' names unknown bone '%s'; the first bone is used",
                        origin.c_str(), fe.name.c_str(), md.name.c_str(), bone.c_str());
                    fe.bone = 0;
                }
                md.events.push_back(fe);
            }
            // fireEvents() stops at the first event past the playhead, so one out of order could
            // be missed. Events on the same frame keep their file order.
            std::stable_sort(
                md.events.begin(), md.events.end(),
                [](const FrameEventData& l, const FrameEventData& r) { return l.frame < r.frame; });
        }
        // Within one armature the first movement of a name stays, whereas among armatures the one
        // loaded last replaces the earlier.
        if (out.findMovement(md.name)) {
            log("%s: armature '%s' declares movement '%s' twice; the second is skipped", origin.c_str(),
                out.name.c_str(), md.name.c_str());
            continue;
        }
        out.movements.push_back(std::move(md));
    }
    return true;
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    // Never deleted, so it is still there while other static objects are being destroyed.
    static ArmatureDataManager* m = new ArmatureDataManager();
    return m;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
    // A path loaded before is not read again, so a file changed on disk is picked up only after
    // clear().
    if (files_.count(path)) return true;
    bool ok = false;
    std::string text = FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok) {
        log("Armature file %s: cannot be read", path.c_str());
        return false;
    }
    if (!addArmatureText(text, path)) return false;
    // Recorded only after success, so a file that failed can be tried again.
    files_.insert(path);
    return true;
}

// True means the top level was usable, not that each entry was: skipped armatures do not make it
// false, nor does an empty array. Armatures of other files stay unless a name is repeated.
bool ArmatureDataManager::addArmatureText(const std::string& text, const std::string& origin) {
    rapidjson::Document doc;
    std::string error;
    if (!json::parse(doc, text, &error)) {
        log("Armature file %s: %s", origin.c_str(), error.c_str());
        return false;
    }
    if (!doc.IsObject()) {
        log("Armature file %s: the top level is not an object", origin.c_str());
        return false;
    }
    auto arms = doc.FindMember("armatures");
    if (arms == doc.MemberEnd() || !arms->value.IsArray()) {
        log("Armature file %s: no \"armatures\" array", origin.c_str());
        return false;
    }
    for (const Value& a : arms->value.GetArray()) {
        auto data = std::make_shared<ArmatureData>();
        if (!parseArmature(a, origin, *data)) continue;
        auto old = armatures_.find(data->name);
        // Loading the same origin again replaces its armatures without a log line; only a clash
        // between different origins is reported.
        if (old != armatures_.end() && old->second->file != origin)
            log("Armature '%s' of %s replaces the one of %s", data->name.c_str(), origin.c_str(),
                old->second->file.c_str());
        // Puts in a new object and leaves the old one unchanged, because living armatures share it
        // and their animations point into its movements.
        armatures_[data->name] = data;
    }
    return true;
}

// The map keeps ownership, so the pointer may dangle once the entry is replaced or cleared; use
// share() to hold on to a description.
const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.get();
}

// Armature::init() takes its description this way, so the armature can outlast the map entry.
std::shared_ptr<const ArmatureData> ArmatureDataManager::share(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

void ArmatureDataManager::clear() {
    // Both are emptied together: a path left in files_ would make addArmatureFileInfo() report
    // success without bringing its armatures back.
    files_.clear();
    armatures_.clear();
}

}  // namespace engine
