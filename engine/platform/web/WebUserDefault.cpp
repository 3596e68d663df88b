// The settings store of the browser build. The browser has no SQLite, so the values live in a
// small file ("settings.dat") in the save folder, which the page mounts on the browser's
// IndexedDB storage (IDBFS) and loads before the game starts.
//
// The promises are the desktop store's: typed values, every write visible at once, a store never
// half-written (the file is replaced whole by a rename), an unreadable store moved aside
// (".corrupt-N") with a log line. Each write is copied to IndexedDB at once in the background, as
// each desktop write is its own transaction; flush() does the same and is what the game calls
// before it may be closed.
//
// File: the line "candy-settings 1", then per key: a line "<type> <key bytes> <value bytes>"
// (type i = integer, s = string), the key, the value and a newline.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

// Copies the in-memory file system's save folder to IndexedDB. Calls never overlap: one asked
// for while another runs is done after it.
// clang-format off
EM_JS(void, candy_web_persist_saves, (), {
    if (typeof IDBFS === 'undefined' || !Module.candySaveMounted) return;
    if (Module.candySaveBusy) { Module.candySaveAgain = true; return; }
    Module.candySaveBusy = true;
    FS.syncfs(false, function(err) {
        Module.candySaveBusy = false;
        if (err) console.error('candy: saving progress failed: ' + err);
        if (Module.candySaveAgain) { Module.candySaveAgain = false; _candy_web_persist_again(); }
        else if (Module.onCandySaved) Module.onCandySaved();
    });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void candy_web_persist_again() {
    candy_web_persist_saves();
}

namespace engine {

namespace {

struct Value {
    bool isInt = false;
    long long i = 0;
    std::string s;

    // Read back as the desktop store reads its columns: a string read as a number takes its
    // leading digits, a number read as a string is its decimal text.
    long long asInt() const { return isInt ? i : std::strtoll(s.c_str(), nullptr, 10); }
    std::string asString() const { return isInt ? std::to_string(i) : s; }
};

const char kHeader[] = "candy-settings 1\n";

bool parse(const std::string& text, std::map<std::string, Value>& out) {
    if (text.compare(0, sizeof kHeader - 1, kHeader) != 0) return false;
    size_t pos = sizeof kHeader - 1;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) return false;
        char type = 0;
        unsigned long klen = 0, vlen = 0;
        std::string head = text.substr(pos, eol - pos);
        int used = 0;
        if (std::sscanf(head.c_str(), "%c %lu %lu%n", &type, &klen, &vlen, &used) != 3 ||
            used != (int)head.size())
            return false;
        if (type != 'i' && type != 's') return false;
        pos = eol + 1;
        if (klen > text.size() - pos || vlen > text.size() - pos - klen || pos + klen + vlen >= text.size() ||
            text[pos + klen + vlen] != '\n')
            return false;
        Value v;
        std::string key = text.substr(pos, klen);
        std::string val = text.substr(pos + klen, vlen);
        if (type == 'i') {
            char* end = nullptr;
            errno = 0;
            v.i = std::strtoll(val.c_str(), &end, 10);
            if (val.empty() || errno != 0 || *end != '\0') return false;
            v.isInt = true;
        } else {
            v.s = val;
        }
        out[key] = v;
        pos += klen + vlen + 1;
    }
    return true;
}

std::string serialise(const std::map<std::string, Value>& values) {
    std::string out = kHeader;
    for (auto& kv : values) {
        std::string val = kv.second.isInt ? std::to_string(kv.second.i) : kv.second.s;
        out += kv.second.isInt ? 'i' : 's';
        out += ' ' + std::to_string(kv.first.size()) + ' ' + std::to_string(val.size()) + '\n';
        out += kv.first;
        out += val;
        out += '\n';
    }
    return out;
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

bool readWhole(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool g_memoryOnly = false;

}  // namespace

struct UserDefault::Impl {
    std::map<std::string, Value> values;
    std::string path;  // "" when the save folder is unusable: the store lives in memory only
    bool dirty = false;
    int batchDepth = 0;       // open Batches: the file is written when the outermost one ends
    bool batchWrote = false;  // a write happened inside the open Batches

    void start() {
        std::string dir = FileUtils::getInstance()->getWritablePath();
        path = dir + "settings.dat";
        std::string text;
        if (!exists(path)) {
            if (dir.empty() || !exists(dir)) {
                log("UserDefault: no save folder; settings will not be saved this run");
                path.clear();
            }
            return;
        }
        if (readWhole(path, text) && parse(text, values)) return;
        values.clear();
        std::string target;
        for (int n = 1;; ++n) {
            target = path + ".corrupt-" + std::to_string(n);
            if (!exists(target)) break;
        }
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            log("UserDefault: cannot move the broken store %s aside; removing it", path.c_str());
            std::remove(path.c_str());
        } else {
            log("UserDefault: the settings store %s was unreadable; moved it to %s and started afresh",
                path.c_str(), target.c_str());
        }
    }

    // Replaces the file whole, then copies it to the browser's storage.
    void save() {
        if (path.empty()) return;
        std::string tmp = path + ".new";
        std::string text = serialise(values);
        FILE* f = std::fopen(tmp.c_str(), "wb");
        bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
            log("UserDefault: writing %s failed: %s", path.c_str(), std::strerror(errno));
            std::remove(tmp.c_str());
            return;
        }
        candy_web_persist_saves();
    }

    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void put(const std::string& key, Value v) {
        values[key] = std::move(v);
        dirty = true;
        if (batchDepth > 0) {
            batchWrote = true;
            return;
        }
        save();
    }
};

UserDefault::UserDefault() : impl_(new Impl) {
    if (!g_memoryOnly) impl_->start();
}

void UserDefault::setMemoryOnly(bool memoryOnly) {
    g_memoryOnly = memoryOnly;
}

bool UserDefault::isPersistent() const {
    return !impl_->path.empty();
}

// Every write is in the file when the call returns (or logged as failed): none waits.
size_t UserDefault::pendingWrites() const {
    return 0;
}

// The file is replaced whole, so the writes of a Batch land together when the outermost one ends.
UserDefault::Batch::Batch() {
    ++getInstance()->impl_->batchDepth;
}

UserDefault::Batch::~Batch() {
    UserDefault::Impl* m = getInstance()->impl_;
    if (--m->batchDepth > 0 || !m->batchWrote) return;
    m->batchWrote = false;
    m->save();
}

UserDefault::~UserDefault() {
    delete impl_;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = impl_->find(key);
    return v ? v->asInt() != 0 : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = impl_->find(key);
    return v ? static_cast<int>(v->asInt()) : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = impl_->find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    Value v;
    v.isInt = true;
    v.i = value ? 1 : 0;
    impl_->put(key, v);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    Value v;
    v.isInt = true;
    v.i = value;
    impl_->put(key, v);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    Value v;
    v.s = value;
    impl_->put(key, v);
}

bool UserDefault::hasKey(const std::string& key) {
    return impl_->find(key) != nullptr;
}

void UserDefault::flush() {
    if (!impl_->dirty) return;
    impl_->dirty = false;
    candy_web_persist_saves();
}

}  // namespace engine
