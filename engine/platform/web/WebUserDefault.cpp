// The settings store of the browser build. The browser has no SQLite: every value is its own
// entry of the page's localStorage ("candy-settings:<key>"), so a write replaces that key only and
// two tabs of the game never overwrite each other's progress with a stale copy. A tab learns of
// another tab's writes from the browser's storage events and reads them at once: both tabs share
// one save, live.
//
// The promises are the desktop store's: typed values, every write visible at once and durable
// when the call returns (localStorage writes are), an unreadable entry moved aside
// ("candy-settings-corrupt:<key>") with a log line and read as missing.
//
// Entry values: "i<decimal>" for an integer, "h<hex bytes>" for a string (the game keeps
// scrambled bytes in its strings). A save made before by an older build ("settings.dat" in the
// save folder on IndexedDB: the line "candy-settings 1", then per key a line "<type> <key bytes>
// <value bytes>", the key, the value and a newline) is taken over once, key by key.
#include <emscripten.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

// clang-format off
// The store's entries as one text in the old file's format (keys and values as bytes), moving
// malformed entries aside; and from now on, other tabs' writes handed to candy_web_store_changed.
EM_JS(char*, candy_web_store_open, (), {
    var prefix = 'candy-settings:';
    var enc = new TextEncoder();
    function newText(s) {
        var n = lengthBytesUTF8(s) + 1, p = Module['_malloc'](n);
        stringToUTF8(s, p, n);
        return p;
    }
    function hexOf(s) {
        var b = enc.encode(s), out = "";
        for (var i = 0; i < b.length; ++i) out += (b[i] < 16 ? '0' : "") + b[i].toString(16);
        return out;
    }
    var keys = [];
    try {
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k && k.indexOf(prefix) === 0) keys.push(k);
        }
    } catch (e) {
        console.warn('candy: the page cannot keep progress here (' + e + ')');
        Module.candyNoStore = true;
        return 0;
    }
    var entries = [];
    keys.forEach(function(k) {
        var v = localStorage.getItem(k), key = k.substring(prefix.length);
        var ok = v !== null && key.length > 0 && (/^i-?[0-9]+$/.test(v) || /^h([0-9a-f]{2})*$/.test(v));
        if (!ok) {
            console.warn('candy: the saved value of ' + key + ' is unreadable; kept aside and read as missing');
            try { localStorage.setItem('candy-settings-corrupt:' + key, v); } catch (e) {}
            localStorage.removeItem(k);
            return;
        }
        entries.push(hexOf(key) + ' ' + v);
    });
    Module.candyStoreWatch = function(e) {
        if (e.storageArea !== localStorage) return;
        if (e.key === null) { Module['_candy_web_store_changed'](0, 0); return; }  // the whole store cleared
        if (e.key.indexOf(prefix) !== 0) return;
        var key = newText(hexOf(e.key.substring(prefix.length)));
        var value = e.newValue === null ? 0 : newText(e.newValue);
        Module['_candy_web_store_changed'](key, value);
        Module['_free'](key);
        if (value) Module['_free'](value);
    };
    window.addEventListener('storage', Module.candyStoreWatch);
    return newText(entries.join('\n'));
});
// Writes one entry (null: removes it); false when the browser refused (storage full or off).
EM_JS(int, candy_web_store_put, (const char* key, const char* value), {
    if (Module.candyNoStore) return 0;
    try {
        var k = 'candy-settings:' + UTF8ToString(key);
        if (value) localStorage.setItem(k, UTF8ToString(value));
        else localStorage.removeItem(k);
    } catch (e) {
        console.error('candy: saving progress failed: ' + e);
        return 0;
    }
    if (Module.onCandySaved) setTimeout(Module.onCandySaved, 0);
    return 1;
});
// Copies the save folder's other files to IndexedDB. Calls never overlap: one asked for while
// another runs is done after it.
EM_JS(void, candy_web_persist_files, (), {
    if (typeof IDBFS === 'undefined' || !Module.candySaveMounted) return;
    if (Module.candySaveBusy) { Module.candySaveAgain = true; return; }
    Module.candySaveBusy = true;
    FS.syncfs(false, function(err) {
        Module.candySaveBusy = false;
        if (err) console.error('candy: saving files failed: ' + err);
        if (Module.candySaveAgain) { Module.candySaveAgain = false; Module['_candy_web_persist_again'](); }
    });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void candy_web_persist_again() {
    candy_web_persist_files();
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

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool unhex(const std::string& text, std::string& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(pair, &end, 16);
        if (*end != '\0' || !std::isxdigit((unsigned char)pair[0])) return false;
        out += (char)v;
    }
    return true;
}

// An entry's text ("i<decimal>" or "h<hex>") as a value; false when it is neither.
bool decode(const std::string& text, Value& v) {
    if (text.size() >= 2 && text[0] == 'i') {
        char* end = nullptr;
        errno = 0;
        v.i = std::strtoll(text.c_str() + 1, &end, 10);
        v.isInt = true;
        return errno == 0 && *end == '\0';
    }
    if (!text.empty() && text[0] == 'h') {
        v.isInt = false;
        return unhex(text.substr(1), v.s);
    }
    return false;
}

std::string encode(const Value& v) {
    return v.isInt ? "i" + std::to_string(v.i) : "h" + hex(v.s);
}

// The store's state (UserDefault::Impl is it; the page's storage events reach it here too).
struct Store {
    std::map<std::string, Value> values;
    bool persistent = true;  // false when the browser keeps nothing: the store lives in memory only
    bool dirty = false;
    int batchDepth = 0;  // open Batches: their writes are sent when the outermost one ends
    std::map<std::string, Value> batched;

    void start() {
        char* text = candy_web_store_open();
        if (!text) {
            log("UserDefault: this browser keeps no data for the page; settings will not be saved this run");
            persistent = false;
            return;
        }
        std::string all = text;
        std::free(text);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t eol = all.find('\n', pos);
            if (eol == std::string::npos) eol = all.size();
            const std::string line = all.substr(pos, eol - pos);
            pos = eol + 1;
            const size_t space = line.find(' ');
            std::string key;
            Value v;
            if (space == std::string::npos || !unhex(line.substr(0, space), key) ||
                !decode(line.substr(space + 1), v)) {
                log("UserDefault: an unreadable entry of the browser's store was left out");
                continue;
            }
            values[key] = v;
        }
        takeOverOldFile();
    }

    // An older build kept the whole store in one file of the save folder: its keys come over
    // once (those already in the browser's store win), then the file is renamed so it never
    // comes back over newer progress.
    void takeOverOldFile() {
        const std::string dir = FileUtils::getInstance()->getWritablePath();
        if (dir.empty()) return;
        const std::string path = dir + "settings.dat";
        if (!exists(path)) return;
        std::string text;
        std::map<std::string, Value> old;
        if (!readWhole(path, text) || !parse(text, old)) {
            std::string target;
            for (int n = 1;; ++n) {
                target = path + ".corrupt-" + std::to_string(n);
                if (!exists(target)) break;
            }
            if (std::rename(path.c_str(), target.c_str()) != 0) std::remove(path.c_str());
            log("UserDefault: the old settings file %s was unreadable; moved it to %s", path.c_str(),
                target.c_str());
            return;
        }
        for (auto& kv : old) {
            if (values.count(kv.first)) continue;
            values[kv.first] = kv.second;
            send(kv.first, kv.second);
        }
        std::rename(path.c_str(), (path + ".taken-over").c_str());
        log("UserDefault: took the progress of %s over into the browser's store", path.c_str());
    }

    void send(const std::string& key, const Value& v) {
        if (!persistent) return;
        if (!candy_web_store_put(key.c_str(), encode(v).c_str()))
            log("UserDefault: writing %s to the browser's store failed", key.c_str());
    }

    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void put(const std::string& key, Value v) {
        values[key] = v;
        dirty = true;
        if (batchDepth > 0) {
            batched[key] = std::move(v);
            return;
        }
        send(key, v);
    }
};

Store* g_store = nullptr;

}  // namespace

struct UserDefault::Impl : Store {};

// Another tab wrote (value set) or removed (value null) a key; key null: it cleared the store.
extern "C" EMSCRIPTEN_KEEPALIVE void candy_web_store_changed(const char* hexKey, const char* value) {
    Store* m = g_store;
    if (!m) return;
    if (!hexKey) {
        m->values.clear();
        return;
    }
    std::string key;
    if (!unhex(hexKey, key)) return;
    Value v;
    if (!value) {
        m->values.erase(key);
    } else if (decode(value, v)) {
        m->values[key] = v;
        // A Batch of this tab still to be sent keeps its own value, as if written after.
        auto b = m->batched.find(key);
        if (b != m->batched.end()) m->values[key] = b->second;
    }
}

UserDefault::UserDefault() : impl_(new Impl) {
    g_store = impl_;
    if (g_memoryOnly)
        impl_->persistent = false;
    else
        impl_->start();
}

void UserDefault::setMemoryOnly(bool memoryOnly) {
    g_memoryOnly = memoryOnly;
}

bool UserDefault::isPersistent() const {
    return impl_->persistent;
}

// Every write is in the file when the call returns (or logged as failed): none waits.
size_t UserDefault::pendingWrites() const {
    return 0;
}

// The writes of a Batch are sent together when the outermost one ends.
UserDefault::Batch::Batch() {
    ++getInstance()->impl_->batchDepth;
}

UserDefault::Batch::~Batch() {
    UserDefault::Impl* m = getInstance()->impl_;
    if (--m->batchDepth > 0) return;
    std::map<std::string, Value> writes;
    writes.swap(m->batched);
    for (auto& kv : writes) m->send(kv.first, kv.second);
}

UserDefault::~UserDefault() {
    if (g_store == impl_) g_store = nullptr;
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

// Every write is durable when it returns; flush only copies the rest of the save folder (files
// other than the store) to IndexedDB.
void UserDefault::flush() {
    if (!impl_->dirty) return;
    impl_->dirty = false;
    candy_web_persist_files();
}

}  // namespace engine
