/*
 * Turns layout JSON into widget trees and animation lists. Both widgetFromJsonFile and
 * getAnimations go through load, which returns the cached parse or reads the file and hands its
 * text to addLayoutText, where the cache is filled. Animations are converted once at that point,
 * while widgets are built afresh from the kept JSON document on each call. The small lookup
 * helpers put a default in place of a missing or mistyped value, so a content fault costs at most
 * a widget, a track or an animation. Unreadable files, bad JSON and a missing root object make the
 * whole load fail.
 */
#include "engine/ui/LayoutReader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutAnimationManager.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

using Value = rapidjson::Value;

// The document is kept beside the converted animations because build walks it again for each new
// tree. Sharing by shared_ptr lets a caller go on using a parse that has meanwhile left the cache.
struct LayoutReader::Parsed {
    rapidjson::Document doc;
    std::vector<LayoutAnimationData> animations;
};

namespace {

// Tells a number that is given from one left out, for callers that must then leave a property
// untouched. As with the other helpers, o must be a JSON object, since FindMember asserts on other
// kinds; callers check that first.
bool hasNum(const Value& o, const char* k) {
    auto it = o.FindMember(k);
    return it != o.MemberEnd() && it->value.IsNumber();
}
// Every number a layout holds stays finite and within reach of an int, whatever the file says.
float num(const Value& o, const char* k, float def) {
    auto it = o.FindMember(k);
    if (it == o.MemberEnd() || !it->value.IsNumber()) return def;
    return json::toFloat(it->value.GetDouble(), -json::kMaxCoordinate, json::kMaxCoordinate, def);
}
int integer(const Value& o, const char* k, int lo, int hi, int def) {
    auto it = o.FindMember(k);
    return it == o.MemberEnd() ? def : json::intOf(it->value, lo, hi, def);
}
bool hasBool(const Value& o, const char* k) {
    auto it = o.FindMember(k);
    return it != o.MemberEnd() && it->value.IsBool();
}
bool boolean(const Value& o, const char* k, bool def) {
    auto it = o.FindMember(k);
    return it != o.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : def;
}
// A missing key, a non-string and "" all come back empty, so callers cannot tell them apart.
// Passing the length keeps text after an embedded NUL.
std::string str(const Value& o, const char* k) {
    auto it = o.FindMember(k);
    return it != o.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}
// Writes out only when it returns true, so a caller can leave the widget's own colour alone.
// Entries after the third are ignored.
bool color(const Value& o, const char* k, Color3B& out) {
    auto it = o.FindMember(k);
    if (it == o.MemberEnd() || !it->value.IsArray() || it->value.Size() < 3) return false;
    auto c = [&](unsigned i) {
        const Value& v = it->value[i];
        return (uint8_t)json::intOf(v, 0, 255, 255);
    };
    out = Color3B(c(0), c(1), c(2));
    return true;
}
// A day at 60 frames a second: longer animations are content faults, not worth an overflow.
constexpr int kMaxFrames = 60 * 60 * 60 * 24;

// Clamps before the cast, because converting a float outside the range of uint8_t is undefined.
// The fraction is cut: 300 gives 255, -5 gives 0 and 127.9 gives 127.
uint8_t byte(float v) {
    return (uint8_t)std::max(0.0f, std::min(255.0f, v));
}

// Declared ahead because build and buildChildren call each other.
Widget* build(const Value& v, const std::string& file, int depth);

// Adds the children in file order. One that build refuses is left out and its siblings still
// follow.
void buildChildren(const Value& v, Widget* w, const std::string& file, int depth) {
    auto it = v.FindMember("children");
    if (it == v.MemberEnd()) return;
    if (!it->value.IsArray()) {
        log("%s: \"children\" of '%s' is not an array", file.c_str(), w->getName().c_str());
        return;
    }
    for (const Value& c : it->value.GetArray()) {
        Widget* cw = build(c, file, depth + 1);
        // A non-null cw means that c is an object, which the lookup of "z" needs. When w is a
        // ScrollView, its override sends the child on to the inner container.
        if (cw) w->addChild(cw, integer(c, "z", -100000, 100000, 0));
    }
}

// Creates the widget for the type and sets what is special to it, then the properties common to
// all types, then the children. Null comes back only for an entry that is not an object or lies
// too deep.
Widget* build(const Value& v, const std::string& file, int depth) {
    if (!v.IsObject()) {
        log("%s: a widget entry is not an object; skipped", file.c_str());
        return nullptr;
    }
    // Bounds the recursion. The root has depth 0, so depth 64 is still built and an entry at depth
    // 65 is dropped with everything below it.
    if (depth > 64) {
        log("%s: widgets nested too deeply; skipped", file.c_str());
        return nullptr;
    }
    const std::string type = str(v, "type");
    const std::string name = str(v, "name");
    // One of the two keys is enough, and the other then counts as 0: a width of 200 alone gives
    // 200 by 0. With neither, buttons, check boxes and images are left at their own size.
    const bool sized = hasNum(v, "width") || hasNum(v, "height");
    const Size size(num(v, "width", 0), num(v, "height", 0));
    Widget* w = nullptr;
    if (type == "Button") {
        Button* b = Button::create();
        b->loadTextures(str(v, "normal"), str(v, "pressed"), str(v, "disabled"));
        // Comes after the textures, so a size given in the file is the last one set here.
        if (sized) b->setContentSize(size);
        b->setTitleFontName(str(v, "titleFont"));
        b->setTitleFontSize(num(v, "titleFontSize", 24));
        Color3B c;
        if (color(v, "titleColor", c)) b->setTitleColor(c);
        b->setTitleText(str(v, "title"));
        w = b;
    } else if (type == "CheckBox") {
        CheckBox* c = CheckBox::create();
        c->loadTextures(str(v, "background"), str(v, "backgroundSelected"), str(v, "cross"),
                        str(v, "backgroundDisabled"), str(v, "crossDisabled"));
        if (sized) c->setContentSize(size);
        c->setSelectedState(boolean(v, "selected", false));
        w = c;
    } else if (type == "ImageView") {
        ImageView* iv = ImageView::create();
        if (sized) iv->setFixedSize(size);
        iv->loadTexture(str(v, "image"));
        w = iv;
    } else if (type == "LabelAtlas") {
        LabelAtlas* l = LabelAtlas::create();
        std::string start = str(v, "startChar");
        // Without a startChar the character map is taken to begin at "0".
        l->setProperty(str(v, "text"), str(v, "charMap"), integer(v, "itemWidth", 0, 4096, 0),
                       integer(v, "itemHeight", 0, 4096, 0), start.empty() ? "0" : start);
        w = l;
    } else if (type == "Label") {
        Label* l = Label::create();
        l->setFontName(str(v, "font"));
        l->setFontSize(num(v, "fontSize", 24));
        std::string h = str(v, "hAlign"), va = str(v, "vAlign");
        // Any other word, or none, means centred, without a log line; the vertical alignment below
        // works the same way.
        l->setTextHorizontalAlignment(h == "left"    ? TextHAlignment::Left
                                      : h == "right" ? TextHAlignment::Right
                                                     : TextHAlignment::Center);
        l->setTextVerticalAlignment(va == "top"      ? TextVAlignment::Top
                                    : va == "bottom" ? TextVAlignment::Bottom
                                                     : TextVAlignment::Center);
        l->setTextAreaSize(Size(num(v, "areaWidth", 0), num(v, "areaHeight", 0)));
        l->setText(str(v, "text"));
        w = l;
    } else if (type == "ScrollView") {
        ScrollView* s = ScrollView::create();
        s->setContentSize(size);
        // Without innerWidth and innerHeight the container gets the window's size and there is
        // nothing to scroll. With a window 300 high and innerHeight 800 it ends at y = -500, which
        // shows the top.
        s->setInnerContainerSize(Size(num(v, "innerWidth", size.width), num(v, "innerHeight", size.height)));
        w = s;
    } else {
        // An unknown or missing type still yields a container, so the children of the entry are
        // not lost.
        if (type != "Panel")
            log("%s: widget '%s' has unknown type '%s'; made a Panel", file.c_str(), name.c_str(),
                type.c_str());
        Panel* p = Panel::create();
        p->setContentSize(size);
        p->setBackGroundImage(str(v, "backgroundImage"));
        Color3B c;
        if (color(v, "backgroundColor", c)) p->setBackGroundColor(c, byte(num(v, "backgroundOpacity", 255)));
        p->setClippingEnabled(boolean(v, "clipping", false));
        w = p;
    }
    w->setName(name);
    w->setTag(integer(v, "tag", INT_MIN, INT_MAX, -1));
    w->setPosition(num(v, "x", 0), num(v, "y", 0));
    Vec2 anchor = w->getAnchorPoint();
    // An axis left out keeps the anchor that the widget's type starts with, such as (0, 0) for a
    // Panel.
    w->setAnchorPoint(Vec2(num(v, "anchorX", anchor.x), num(v, "anchorY", anchor.y)));
    // The common scale goes first so that scaleX and scaleY can replace it per axis; each defaults
    // to the value now set. A scale of 2 with scaleX 3 ends as 3 by 2.
    if (hasNum(v, "scale")) w->setScale(num(v, "scale", 1));
    w->setScaleX(num(v, "scaleX", w->getScaleX()));
    w->setScaleY(num(v, "scaleY", w->getScaleY()));
    w->setRotation(num(v, "rotation", 0));
    w->setOpacity(byte(num(v, "opacity", 255)));
    Color3B c;
    if (color(v, "color", c)) w->setColor(c);
    w->setVisible(boolean(v, "visible", true));
    // Set only when given, because the starting value depends on the type: a ScrollView turns
    // touch on in its constructor, and a plain default of false would turn it off again.
    if (hasBool(v, "touchEnabled")) w->setTouchEnabled(boolean(v, "touchEnabled", false));
    w->setEnabled(boolean(v, "enabled", true));
    w->setBright(boolean(v, "bright", true));
    buildChildren(v, w, file, depth);
    return w;
}

// Appends to out whatever is usable and skips a faulty animation, track or keyframe by itself. doc
// must be an object, which addLayoutText has checked.
void parseAnimations(const Value& doc, const std::string& file, std::vector<LayoutAnimationData>& out) {
    auto it = doc.FindMember("animations");
    if (it == doc.MemberEnd()) return;
    if (!it->value.IsArray()) {
        log("%s: \"animations\" is not an array", file.c_str());
        return;
    }
    for (const Value& a : it->value.GetArray()) {
        LayoutAnimationData d;
        // An entry that is not an object counts as nameless, so the continue below also protects
        // the lookups that need an object.
        d.name = a.IsObject() ? str(a, "name") : "";
        if (d.name.empty()) {
            log("%s: a layout animation has no name; skipped", file.c_str());
            continue;
        }
        d.loop = boolean(a, "loop", false);
        // The highest frame keyed in any track; it supplies or corrects the length of the
        // animation further down.
        int last = 0;
        auto tr = a.FindMember("tracks");
        if (tr != a.MemberEnd() && tr->value.IsArray()) {
            for (const Value& t : tr->value.GetArray()) {
                LayoutTrack track;
                track.widget = t.IsObject() ? str(t, "widget") : "";
                const Value* ks = nullptr;
                if (t.IsObject()) {
                    auto found = t.FindMember("keyframes");
                    if (found != t.MemberEnd() && found->value.IsArray()) ks = &found->value;
                }
                if (track.widget.empty() || !ks) {
                    log("%s: animation '%s' has a track without widget or keyframes; skipped", file.c_str(),
                        d.name.c_str());
                    continue;
                }
                for (const Value& k : ks->GetArray()) {
                    // Without a frame number a key has no place in time, so it is dropped, here
                    // without a log line.
                    if (!k.IsObject() || !hasNum(k, "frame")) continue;
                    LayoutKeyFrame f;
                    f.frame = integer(k, "frame", 0, kMaxFrames, 0);
                    f.tween = boolean(k, "tween", true);
                    // Sets a value and its mask bit together, so the mask names exactly the
                    // properties this key gives. A key with only "x" leaves the bit for y clear.
                    auto take = [&](const char* key, unsigned bit, float& dst) {
                        if (hasNum(k, key)) {
                            dst = num(k, key, 0);
                            f.mask |= bit;
                        }
                    };
                    take("x", LayoutKeyFrame::X, f.x);
                    take("y", LayoutKeyFrame::Y, f.y);
                    // Fills both axes before the single ones are read, so these win: scale 2 with
                    // scaleY 1 gives 2 by 1.
                    if (hasNum(k, "scale")) {
                        f.scaleX = f.scaleY = num(k, "scale", 1);
                        f.mask |= LayoutKeyFrame::ScaleX | LayoutKeyFrame::ScaleY;
                    }
                    take("scaleX", LayoutKeyFrame::ScaleX, f.scaleX);
                    take("scaleY", LayoutKeyFrame::ScaleY, f.scaleY);
                    take("rotation", LayoutKeyFrame::Rotation, f.rotation);
                    take("opacity", LayoutKeyFrame::Opacity, f.opacity);
                    if (hasBool(k, "visible")) {
                        f.visible = boolean(k, "visible", true);
                        f.mask |= LayoutKeyFrame::Visible;
                    }
                    last = std::max(last, f.frame);
                    track.keyframes.push_back(f);
                }
                // The file may list keys in any order, but they are stored by rising frame. The
                // stable sort keeps keys that share a frame in file order.
                std::stable_sort(
                    track.keyframes.begin(), track.keyframes.end(),
                    [](const LayoutKeyFrame& l, const LayoutKeyFrame& r) { return l.frame < r.frame; });
                // A track whose keys were all dropped is left out, so a stored track has at least
                // one keyframe.
                if (!track.keyframes.empty()) d.tracks.push_back(std::move(track));
            }
        }
        // Without "frames" the animation ends at its last key. With frames 30 and a key at 45 the
        // length is raised to 45 below, so no key lies past the end.
        d.frames = hasNum(a, "frames") ? integer(a, "frames", 0, kMaxFrames, 0) : last;
        if (d.frames < last) {
            log("%s: animation '%s' is %d frames long but keys frame %d; lengthened", file.c_str(),
                d.name.c_str(), d.frames, last);
            d.frames = last;
        }
        // A loop of no length would never yield.
        if (d.loop && d.frames == 0) d.loop = false;
        out.push_back(std::move(d));
    }
}

}  // namespace

// Created at first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
LayoutReader* LayoutReader::getInstance() {
    static LayoutReader* r = new LayoutReader();
    return r;
}

// The new parse enters the cache only when complete, so text that fails leaves an earlier entry of
// that name in place. Text that succeeds replaces it.
bool LayoutReader::addLayoutText(const std::string& fileName, const std::string& text) {
    auto p = std::make_shared<Parsed>();
    std::string error;
    if (!json::parse(p->doc, text, &error)) {
        log("Layout %s: %s", fileName.c_str(), error.c_str());
        return false;
    }
    if (!p->doc.IsObject()) {
        log("Layout %s: the top level is not an object", fileName.c_str());
        return false;
    }
    auto root = p->doc.FindMember("root");
    if (root == p->doc.MemberEnd() || !root->value.IsObject()) {
        log("Layout %s: no \"root\" widget", fileName.c_str());
        return false;
    }
    parseAnimations(p->doc, fileName, p->animations);
    cache_[fileName] = p;
    return true;
}

// The cache key is the name asked for, even when the file was found under "UI/". Failures are not
// cached, so the next call tries to read the file again.
std::shared_ptr<LayoutReader::Parsed> LayoutReader::load(const std::string& fileName) {
    auto it = cache_.find(fileName);
    if (it != cache_.end()) return it->second;
    FileUtils* fu = FileUtils::getInstance();
    std::string path = fileName;
    // The plain name wins when both exist. When neither does, path stays as asked and the read
    // below reports the failure.
    if (!fu->isFileExist(path) && fu->isFileExist("UI/" + fileName)) path = "UI/" + fileName;
    bool ok = false;
    std::string text = fu->getFileData(path, &ok);
    if (!ok) {
        log("Layout %s: cannot be read", fileName.c_str());
        return nullptr;
    }
    if (!addLayoutText(fileName, text)) return nullptr;
    return cache_[fileName];
}

Widget* LayoutReader::widgetFromJsonFile(const std::string& fileName) {
    std::shared_ptr<Parsed> p = load(fileName);
    if (!p) return nullptr;
    // addLayoutText accepts only documents whose "root" is an object, so this lookup cannot miss.
    // The local p keeps the document alive while the tree is built.
    Widget* root = build(p->doc["root"], fileName, 0);
    if (!root) return nullptr;
    root->setLayoutFile(fileName);
    // Registered only once the tree is complete, so that playing an animation by file name can
    // find this root.
    LayoutAnimationManager::getInstance()->rootBuilt(fileName, root);
    return root;
}

// The result points into the cached parse and does not keep it alive. It ends with purge, or when
// addLayoutText replaces the entry of the same name, so it should not be stored.
const std::vector<LayoutAnimationData>* LayoutReader::getAnimations(const std::string& fileName) {
    std::shared_ptr<Parsed> p = load(fileName);
    return p ? &p->animations : nullptr;
}

void LayoutReader::purge() {
    cache_.clear();
}

size_t LayoutReader::cachedFileCount() const {
    return cache_.size();
}

}  // namespace ui
}  // namespace engine
