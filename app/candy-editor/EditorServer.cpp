/*
 * Serves the level editor's page, the game's pictures and browser build, and a JSON API on the
 * loopback address. The constructor loads the lint tables, opens the catalogue over the level
 * store and registers the routes; a caller then needs bind() before run(), because bind() settles
 * the port that request checks compare with. A request passes those checks first, then a route
 * handler that validates path and body, and level text goes through checkLevelText() before a save
 * reaches the store. Handlers can run on several threads, so the linter, the plays and the
 * simulations each have a mutex of their own.
 */
#include "EditorServer.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CatalogueRoutes.h"
#include "GuardedServer.h"
#include "JsonReplies.h"
#include "LintChecks.h"
#include "Palette.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/ReadWholeFile.h"

using rapidjson::Value;

namespace {

using editorjson::fail;
using editorjson::jsonOf;
using editorjson::jsonString;
using editorjson::levelFileText;
using editorjson::reply;

// 1 << 20 is 1048576 bytes, for the request body as a whole: level, script and JSON syntax
// together. The 413 reply prints the same constant, so limit and message stay in step.
constexpr size_t kMaxBody = 1 << 20;  // a 9 x 9 level is a few kilobytes
// Inclusive: a simulation of 2000 runs is accepted, 2001 gets a 400.
constexpr int kMaxRuns = 2000;

// A relative path of plain names (no "." or "..", nothing hidden) ending in one of `exts`.
bool safeRelative(const std::string& path, std::initializer_list<const char*> exts) {
    // The length is checked before the loop, so the work per request is bounded, and a leading
    // slash is refused because callers put the path behind a root folder.
    if (path.empty() || path.size() > 300 || path[0] == '/') return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is seen. For "a/" the second pass starts at 2,
    // equal to the size, and finds an empty segment, which is refused; for "a.js" the start moves
    // to 5 and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string seg = path.substr(start, slash - start);
        // One test covers ".", ".." and hidden names, since each starts with a dot. The empty case
        // catches "a//b".
        if (seg.empty() || seg[0] == '.') return false;
        for (char c : seg)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
                  c == '&' || c == ' '))
                return false;
        start = slash + 1;
    }
    for (const char* e : exts) {
        const std::string ext = e;
        // The match is on the end of the whole path and case matters: "a.PNG" does not pass for
        // ".png".
        if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

// Responses go out with "nosniff", so browsers rely on the type given here: a script or stylesheet
// with the wrong one would not be used. An extension added to a route's list needs a line here
// too, or it is served as plain bytes, as ".data" is.
const char* mimeOf(const std::string& path) {
    auto ends = [&](const char* e) {
        const size_t n = std::strlen(e);
        return path.size() >= n && path.compare(path.size() - n, n, e) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".png")) return "image/png";
    if (ends(".jpg")) return "image/jpeg";
    if (ends(".wasm")) return "application/wasm";
    if (ends(".json")) return "application/json";
    return "application/octet-stream";
}

// Under the folder also after links are followed, as the game's own file reader insists.
bool inside(const std::string& root, const std::string& path) {
    // realpath() allocates its result, which is freed below, and gives null for a path that does
    // not exist. A missing file therefore becomes an empty string and counts as not inside.
    char* r = realpath(root.c_str(), nullptr);
    char* p = realpath(path.c_str(), nullptr);
    const std::string rs = r ? r : "", ps = p ? p : "";
    std::free(r);
    std::free(p);
    // The slash after the root matters: with root "/x/assets" the path "/x/assets2/a.png" has the
    // same prefix, but the next character is "2", so it is refused. The size test comes first and
    // keeps that index in range.
    return !rs.empty() && ps.size() > rs.size() && ps.compare(0, rs.size(), rs) == 0 && ps[rs.size()] == '/';
}

// Sends one file from below `root`. On false the response is untouched, so the caller picks the
// error that fits its route.
bool serveFile(httplib::Response& res, const std::string& root, const std::string& rel,
               std::initializer_list<const char*> exts) {
    std::string data;
    // The order counts: an empty root (a folder that is not configured) would turn the joined path
    // into one from the file system's root, and the name is judged before the disk is touched.
    if (root.empty() || !safeRelative(rel, exts) || !inside(root, root + "/" + rel) ||
        !engine::readWholeFile(root + "/" + rel, data))
        return false;
    res.status = 200;
    res.set_content(data, mimeOf(rel));
    return true;
}

// Parses a request body that must be a JSON object; answers 400 and returns false otherwise.
bool parseBody(const httplib::Request& req, httplib::Response& res, rapidjson::Document& doc) {
    // Guarded like every reader of outside text: a body nested deep enough would overflow the stack.
    std::string fault;
    if (!engine::json::parse(doc, req.body, &fault)) {
        fail(res, 400, "malformed JSON: " + fault);
        return false;
    }
    // The handlers go on to call FindMember(), which RapidJSON allows on objects only, so arrays,
    // numbers and null must stop here.
    if (!doc.IsObject()) {
        fail(res, 400, "the request body must be a JSON object");
        return false;
    }
    return true;
}

// The "level" member of a request: the level file's content as an object.
const Value* levelOf(const rapidjson::Document& doc, httplib::Response& res) {
    // The returned pointer points into `doc`, so the document has to outlive its use. On null the
    // 400 has already been written and the handler just returns.
    auto it = doc.FindMember("level");
    if (it == doc.MemberEnd() || !it->value.IsObject()) {
        fail(res, 400, "\"level\" must be the level file's content, a JSON object");
        return nullptr;
    }
    return &it->value;
}

// Reads the number in an address, for play and simulation ids as well as levels. Zero stands for
// "not a number", and `out` then keeps its old value.
bool numberFrom(const std::string& digits, int& out) {
    const int n = CandyLevelData::levelNumberOf(digits);
    if (!n) return false;
    out = n;
    return true;
}

// Gives the fallback for a missing member without touching `ok`. A member of another type clears
// `ok`, which is never set back to true, so one flag can serve several calls and be tested once
// after them. 2.0 and 3000000000 are refused too: RapidJSON does not count them as int.
int intField(const rapidjson::Document& doc, const char* name, int fallback, bool& ok) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd()) return fallback;
    if (!it->value.IsInt()) ok = false;
    return it->value.IsInt() ? it->value.GetInt() : fallback;
}

}  // namespace

EditorServer::EditorServer(const EditorOptions& options)
    : opt_(options), http_(std::make_unique<GuardedServer>()), store_(options.levels) {
    // The tables must be in place before the palette is built and before a level is checked. The
    // palette is made once here, and each /api/palette reply sends the same string.
    lintLoadTables(opt_.assets);
    palette_ = paletteJson();
    // The catalogue's tables belong to the tree the levels are in, as maxLevel() reads them.
    const std::string beside =
        std::filesystem::path(store_.levelDir()).parent_path().lexically_normal().string();
    // With levels in "repo/assets/gameLevel" this looks for "repo/assets/FileCSV/Candyconfig.csv".
    // If it is readable, "repo/assets" is the content folder, otherwise the --assets tree is.
    const std::string content =
        access((beside + "/FileCSV/Candyconfig.csv").c_str(), R_OK) == 0 ? beside : opt_.assets;
    catalogue_ = std::make_unique<Catalogue>(store_, content);
    // Runs before the routes exist, so no request can meet the catalogue before its recovery. What
    // it has to report goes to stderr and start-up continues.
    const std::string recovered = catalogue_->recover();
    if (!recovered.empty()) std::fprintf(stderr, "candy-editor: %s\n", recovered.c_str());
    routes();
    // The callback holds `this` and goes through checkLevelText(), so catalogue requests share the
    // linter's lock with the routes below.
    addCatalogueRoutes(
        *http_, *catalogue_, store_,
        [this](const std::string& text, int n, bool* clean) { return checkLevelText(text, n, clean); },
        content + "/../docs/levels/report.json");
}

EditorServer::~EditorServer() {
    // The lock keeps the table from changing under a handler that is looking up a job. A job still
    // held by a handler or an event stream through its shared_ptr outlives this clear().
    std::lock_guard<std::mutex> lock(jobsMu_);
    jobs_.clear();  // stops what still runs and removes the scratch trees
}

// The constructor does not report tables that failed to load; empty ones show up only here, so a
// caller has to ask before serving.
bool EditorServer::ready(std::string& error) const {
    if (CandyGridData::SharedGridData()->GetGridData().empty() ||
        CandyGameObjData::SharedGameObjData()->GetOBJData().empty()) {
        error = opt_.assets + "/FileCSV: the cell and piece tables cannot be read";
        return false;
    }
    return true;
}

// With port 0 the system picks a free port, and port_ takes the number really bound. It must be
// right before run(), since a request whose Host names another port is turned away.
bool EditorServer::bind(std::string& error) {
    if (opt_.port == 0) {
        port_ = http_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            error = "cannot listen on 127.0.0.1";
            return false;
        }
    } else {
        if (!http_->bind_to_port("127.0.0.1", opt_.port)) {
            error = "cannot listen on 127.0.0.1:" + std::to_string(opt_.port) + " (in use? try --port 0)";
            return false;
        }
        port_ = opt_.port;
    }
    return true;
}

// Blocks the calling thread until stop() is called, and needs a successful bind() before it.
void EditorServer::run() {
    http_->listen_after_bind();
}
// Makes run() return. As run() holds its own thread, the call has to come from elsewhere.
void EditorServer::stop() {
    http_->stop();
}

// Checks text in memory, not the file on disk: the number only forms the file name the linter is
// given, such as "gameLevel/7.json". The result is a JSON array, "[]" for a level without
// problems.
std::string EditorServer::checkLevelText(const std::string& text, int number, bool* clean) {
    std::vector<LintProblem> problems;
    {
        // The lock covers the linter alone. The JSON below is built from local data, so other
        // checks need not wait for it.
        std::lock_guard<std::mutex> lock(lintMu_);
        problems = lintLevelText("gameLevel/" + std::to_string(number) + ".json", text);
    }
    rapidjson::Document out;
    out.SetArray();
    auto& a = out.GetAllocator();
    for (const LintProblem& p : problems) {
        Value o(rapidjson::kObjectType);
        o.AddMember("message", Value(p.what.c_str(), a), a);
        o.AddMember("row", p.row, a);
        o.AddMember("col", p.col, a);
        out.PushBack(o, a);
    }
    // Callers that want just the list pass null.
    if (clean) *clean = problems.empty();
    return jsonOf(out);
}

// Returns null for a bad or unknown id. The shared_ptr is copied under the lock, so a job that a
// newer one pushes out of the table stays alive for the request or stream using it.
std::shared_ptr<SimJob> EditorServer::job(const std::string& id) {
    int n = 0;
    if (!numberFrom(id, n)) return nullptr;
    std::lock_guard<std::mutex> lock(jobsMu_);
    auto it = jobs_.find(n);
    return it == jobs_.end() ? nullptr : it->second;
}

// Reads the file on each call, so a raised max_level takes effect without restarting the editor.
int EditorServer::maxLevel() const {
    // The content tree the levels belong to: the level folder's parent when it has the tables
    // (the repository's assets/ when editing its levels), the --assets tree otherwise.
    const std::string besideLevels = store_.levelDir() + "/../FileCSV/Candyconfig.csv";
    std::ifstream in(access(besideLevels.c_str(), R_OK) == 0 ? besideLevels
                                                             : opt_.assets + "/FileCSV/Candyconfig.csv");
    std::string line;
    while (std::getline(in, line)) {
        // The key with its comma is 10 characters, and atol() starts right behind it:
        // "max_level,120" gives 120. atol() stops at the first character that is not a digit, so
        // further columns do no harm.
        if (line.compare(0, 10, "max_level,") != 0) continue;
        const long n = std::atol(line.c_str() + 10);
        // The first matching line decides. Zero, a negative number, text or a value above
        // kMaxLevel all end up as 99.
        return n > 0 && n <= LevelStore::kMaxLevel ? static_cast<int>(n) : 99;  // the game's own fallback
    }
    // Also reached when the file cannot be opened: the first getline() fails and the loop never
    // runs.
    return 99;
}

// An empty result means there is nothing to warn about. With max_level 120, level 120 gets no hint
// and level 121 does.
std::string EditorServer::offerHint(int number) const {
    const int max = maxLevel();
    if (number <= max) return "";
    return "level " + std::to_string(number) + " is above max_level " + std::to_string(max) +
           " (FileCSV/Candyconfig.csv): the game's map does not offer it and candy --level " +
           std::to_string(number) + " refuses it until max_level is raised";
}

// Builds the shell line that repeats a run. `file` is the script's name starting at the level
// folder, as in "gameLevel/playtests/7-seed-3.txt".
std::string EditorServer::replayCommand(int number, int seed, const std::string& file) const {
    namespace fs = std::filesystem;
    // Paths as seen from the repository root, where the command is meant to be typed.
    auto fromRoot = [](const std::string& path) {
        // The error_code form reports a failure here instead of throwing, and the path is then
        // used as it came.
        std::error_code ec;
        const fs::path rel = fs::relative(path, CANDY_SOURCE_DIR, ec);
        // A path outside the source tree would start with ".."; it is kept in its given form
        // instead of as a climb out of the repository.
        return ec || rel.empty() || *rel.begin() == ".." ? path : rel.string();
    };
    // levelDir() already is the level folder, so the first part of `file` is cut:
    // "gameLevel/playtests/7-seed-3.txt" adds "/playtests/7-seed-3.txt" to it.
    const std::string script = fromRoot(store_.levelDir() + "/" + file.substr(file.find('/') + 1));
    const std::string line = fromRoot(opt_.game) + " --assets " + fromRoot(opt_.assets) + " --level " +
                             std::to_string(number) + " --seed " + std::to_string(seed) + " --script " +
                             script;
    // Editing the repository's levels: the game reads the build's copy, which a build refreshes.
    if (store_.levelDir() != opt_.assets + "/gameLevel" && opt_.assets == CANDY_DEFAULT_ASSET_DIR)
        return "cmake --build " + fromRoot(CANDY_BUILD_DIR) + " --target assets && " + line;
    // Reached when the asset tree's own level folder is being edited, or when --assets names a
    // tree other than the default: no build step is put in front.
    return line;
}

void EditorServer::routes() {
    httplib::Server& s = *http_;
    s.set_payload_max_length(kMaxBody);
    // Returns either nothing or a member with its leading comma, so it can be appended straight
    // before the closing brace. The handlers copy this lambda, because it is local to routes() and
    // they outlive the call.
    auto hintMember = [this](int number) {
        const std::string hint = offerHint(number);
        return hint.empty() ? std::string() : ",\"hint\":" + jsonString(hint);
    };
    // No other site may frame the editor (a framed page can be clicked on unseen); the game's
    // pages below /play/ may be framed by the editor's own page only.
    s.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        // Runs after the route's handler, so a policy set there is already visible. This is how
        // /play/ keeps its own pair of headers while other responses get the strict one.
        if (!res.has_header("Content-Security-Policy")) {
            res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
            res.set_header("X-Frame-Options", "DENY");
        }
        res.set_header("X-Content-Type-Options", "nosniff");
    });

    // Only requests addressed to this server by its own name, and, for the ones that change
    // something, only from its own page: a page of any other site (or a name rebound to
    // 127.0.0.1) gets nothing.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        GuardedServer::answering();
        // Read on each request, because the routes are registered in the constructor, before
        // bind() has set port_.
        const std::string port = std::to_string(port_);
        const std::string host = req.get_header_value("Host");
        if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
            fail(res, 403, "this server answers only to http://127.0.0.1:" + port + "/");
            res.set_header("Connection", "close");  // its body, unread, must not pass for a request
            return httplib::Server::HandlerResponse::Handled;
        }
        // This HTTP library does not hold a chunked body to the size limit, so the editor takes
        // bodies with a length only (browsers send one).
        if (req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
            fail(res, 411, "send the request body with a Content-Length");
            res.set_header("Connection", "close");  // the unread body must not be taken for a request
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string origin = req.get_header_value("Origin");
        // A request without an Origin header passes, as tools outside a browser send none. The
        // comparison uses the host the request itself named: a page opened as localhost may write
        // to localhost, but not to 127.0.0.1.
        if (req.method != "GET" && !origin.empty() && origin != "http://" + host) {
            fail(res, 403, "requests from other sites are refused");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Unhandled passes the request on to the routes; Handled above ends it with the reply
        // already written.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // Errors written by the handlers already have their JSON body and must keep it. What
        // remains are the library's own bare errors, such as an unmatched path, which get the same
        // JSON form here.
        if (!res.body.empty()) return;
        if (res.status == 413)
            fail(res, 413, "the request body is larger than " + std::to_string(kMaxBody) + " bytes");
        else if (res.status == 404)
            fail(res, 404, "nothing at " + req.path);
        else if (res.status == 405)
            fail(res, 405, req.method + " is not allowed on " + req.path);
        else
            fail(res, res.status, "the request was refused (HTTP " + std::to_string(res.status) + ")");
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        fail(res, 500, "the editor hit an internal error; nothing was changed");
    });

    // ---- the page, the pictures and the browser build --------------------------------------
    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        if (!serveFile(res, opt_.page, "index.html", {".html"}))
            fail(res, 500, "the editor's page is missing in " + opt_.page);
    });
    // The pattern also takes slashes, so subfolders work, and the whole rest of the path is judged
    // by safeRelative().
    s.Get(R"(/page/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!serveFile(res, opt_.page, req.matches[1], {".js", ".css", ".html", ".png"}))
            fail(res, 404, "no page file " + req.matches[1].str());
    });
    // The extension list keeps this to pictures: the tables and level files in the same tree
    // answer 404 here.
    s.Get(R"(/assets/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!serveFile(res, opt_.assets, req.matches[1], {".png", ".jpg"}))
            fail(res, 404, "no picture " + req.matches[1].str() + " in the content tree");
    });
    s.Get(R"(/play/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Both headers have to be set here, or the post-routing handler would add its own pair and
        // the editor's page could not show the game in a frame.
        res.set_header("Content-Security-Policy", "frame-ancestors 'self'");
        res.set_header("X-Frame-Options", "SAMEORIGIN");
        if (!serveFile(res, opt_.web, req.matches[1],
                       {".html", ".js", ".wasm", ".data", ".css", ".png", ".json"}))
            fail(res, 404, "no file " + req.matches[1].str() + " in the browser build");
    });

    // ---- status and palette ---------------------------------------------------------------
    s.Get("/api/status", [this](const httplib::Request&, httplib::Response& res) {
        // A half-built browser build (the page without the game) counts as not built.
        bool play = !opt_.web.empty();
        for (const char* f : {"/index.html", "/candy.js", "/candy.wasm", "/candy-data.js"}) {
            struct stat st;
            // Once `play` is false the && skips stat(), so an empty web folder is never looked up,
            // and one missing file settles the answer.
            play = play && stat((opt_.web + f).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        // Tested on each request, so a simulator built while the editor runs shows up without a
        // restart.
        const bool sim = access(opt_.sim.c_str(), X_OK) == 0;
        reply(res, 200,
              "{\"assets\":" + jsonString(opt_.assets) + ",\"levelFolder\":" + jsonString(store_.levelDir()) +
                  ",\"play\":{\"available\":" + (play ? "true" : "false") +
                  (play ? std::string() : ",\"reason\":\"browser build not built\"") +
                  "},\"simulator\":{\"available\":" + (sim ? "true" : "false") +
                  (sim ? std::string() : ",\"reason\":" + jsonString("no simulator at " + opt_.sim)) + "}}");
    });
    s.Get("/api/palette",
          [this](const httplib::Request&, httplib::Response& res) { reply(res, 200, palette_); });

    // ---- levels -----------------------------------------------------------------------------
    s.Get("/api/levels", [this](const httplib::Request&, httplib::Response& res) {
        std::string out = "{\"levels\":[";
        bool first = true;
        for (const LevelStore::Entry& e : store_.list()) {
            out += std::string(first ? "" : ",") + "{\"number\":" + std::to_string(e.number) +
                   ",\"saved\":" + (e.saved ? "true" : "false") +
                   ",\"draft\":" + (e.draft ? "true" : "false") + "}";
            first = false;
        }
        reply(res, 200, out + "]}");
    });
    // The pattern takes any text, not just digits, so that a bad name gets the 400 below with its
    // explanation instead of a bare 404.
    s.Get(R"(/api/levels/(.+))", [this, hintMember](const httplib::Request& req, httplib::Response& res) {
        int number = 0;
        if (!numberFrom(req.matches[1], number))
            return fail(res, 400,
                        "levels are named by number, 1 to " + std::to_string(LevelStore::kMaxLevel));
        // Only the exact value "1" asks for the draft; anything else opens the saved level.
        const bool draft = req.get_param_value("draft") == "1";
        LevelStore::File f = store_.load(number, draft);
        // Tested before `found`, so a link that leads outside is named as such and not reported as
        // a missing level.
        if (f.refused)
            return fail(res, 403,
                        std::string("gameLevel/") + (draft ? "drafts/" : "") + std::to_string(number) +
                            ".json is a link out of the level folder: refused, as candy-lint refuses it");
        if (!f.found)
            return fail(
                res, 404,
                std::string("there is no ") + (draft ? "draft of " : "") + "level " + std::to_string(number));
        rapidjson::Document level;
        // No fault text is asked for, because a file that does not parse is an expected case here.
        // The check below gets the file's own text, not a rewritten one, so its problems describe
        // what is on disk.
        engine::json::parse(level, f.text, nullptr);
        const std::string problems = checkLevelText(f.text, number, nullptr);
        // A file that is not a JSON object still opens: its text comes back for the page to show.
        const std::string body = level.HasParseError() || !level.IsObject() ? "null" : jsonOf(level);
        // The page sends this revision back when it saves, which lets the store notice a file that
        // changed in between.
        reply(res, 200,
              "{\"number\":" + std::to_string(number) + ",\"draft\":" + (draft ? "true" : "false") +
                  ",\"revision\":" + jsonString(f.revision) + ",\"level\":" + body +
                  (body == "null" ? ",\"text\":" + jsonString(f.text) : std::string()) +
                  ",\"problems\":" + problems + hintMember(number) + "}");
    });
    s.Post("/api/check", [this, hintMember](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        if (!parseBody(req, res, doc)) return;
        const Value* level = levelOf(doc, res);
        if (!level) return;
        bool ok = true;
        int number = intField(doc, "number", 1, ok);
        // A missing or unusable number becomes 1 instead of an error: here it serves only the
        // linter's file name and the hint, and nothing is stored under it.
        if (!ok || !LevelStore::validNumber(number)) number = 1;
        bool clean = false;
        // levelFileText() gives the same form that a save writes, so this answer holds for what
        // the PUT below would check and store.
        const std::string problems = checkLevelText(levelFileText(*level), number, &clean);
        reply(res, 200,
              std::string("{\"clean\":") + (clean ? "true" : "false") + ",\"problems\":" + problems +
                  hintMember(number) + "}");
    });
    s.Put(R"(/api/levels/(.+))", [this, hintMember](const httplib::Request& req, httplib::Response& res) {
        int number = 0;
        if (!numberFrom(req.matches[1], number))
            return fail(res, 400,
                        "levels are saved by number, 1 to " + std::to_string(LevelStore::kMaxLevel) +
                            "; nothing was written");
        rapidjson::Document doc;
        if (!parseBody(req, res, doc)) return;
        const Value* level = levelOf(doc, res);
        if (!level) return;
        // Missing or not a boolean counts as false, so "overwrite": 1 does not overwrite.
        auto flag = [&](const char* name) {
            auto it = doc.FindMember(name);
            return it != doc.MemberEnd() && it->value.IsBool() && it->value.GetBool();
        };
        auto rev = doc.FindMember("revision");
        // A missing or non-text revision is passed on as an empty one, and the store decides what
        // that means for the save.
        std::string base = rev != doc.MemberEnd() && rev->value.IsString() ? rev->value.GetString() : "";
        const bool draft = flag("draft");
        const std::string text = levelFileText(*level);
        bool clean = false;
        const std::string problems = checkLevelText(text, number, &clean);
        // A clean level may be saved either way. One with problems gets through only as a draft,
        // with its problems listed in the reply; otherwise it ends here, before the store is
        // called.
        if (!clean && !draft)
            return fail(res, 422,
                        "the level has problems: fix them or save it as a draft; nothing was written",
                        ",\"problems\":" + problems);
        // A draft starts from the draft file's revision, a clean save from the level file's.
        LevelStore::SaveResult r = store_.save(number, draft, text, base, flag("overwrite"));
        // A conflict is told apart from other failures: the 409 carries the store's revision, so
        // the page can offer to reload or to send the save again with "overwrite".
        if (r.status == LevelStore::Status::Conflict)
            return fail(res, 409, r.error + "; nothing was written",
                        ",\"conflict\":true,\"revision\":" + jsonString(r.revision));
        if (r.status != LevelStore::Status::Saved) return fail(res, 500, r.error);
        reply(res, 200,
              "{\"number\":" + std::to_string(number) + ",\"draft\":" + (draft ? "true" : "false") +
                  ",\"revision\":" + jsonString(r.revision) + ",\"clean\":" + (clean ? "true" : "false") +
                  ",\"problems\":" + problems + hintMember(number) + "}");
    });

    s.Put(R"(/api/playtests/(.+))", [this, hintMember](const httplib::Request& req, httplib::Response& res) {
        int number = 0;
        if (!numberFrom(req.matches[1], number))
            return fail(
                res, 400,
                "play-tests are saved by level number, 1 to " + std::to_string(LevelStore::kMaxLevel));
        rapidjson::Document doc;
        if (!parseBody(req, res, doc)) return;
        bool ok = true;
        // The fallback 0 fails the seed < 1 test below, so one message covers a seed that is
        // missing, of the wrong type or too small.
        const int seed = intField(doc, "seed", 0, ok);
        auto script = doc.FindMember("script");
        if (!ok || seed < 1) return fail(res, 400, "\"seed\": the run's seed, 1 or more");
        if (script != doc.MemberEnd() && !script->value.IsString())
            return fail(res, 400, "\"script\" must be text");
        std::string moves = script == doc.MemberEnd() ? "" : script->value.GetString();
        if (moves.size() > 65536) return fail(res, 400, "\"script\" is longer than 64 KB");
        // Leaves plain "\n" line ends, which the test for a final newline below relies on.
        moves.erase(std::remove(moves.begin(), moves.end(), '\r'), moves.end());
        std::string outcome;
        auto out = doc.FindMember("outcome");
        if (out != doc.MemberEnd() && out->value.IsObject()) {
            // Gives "?" for a member that is missing or neither text nor int, and cuts text to 20
            // bytes, so an odd outcome cannot make the save fail.
            auto field = [&](const char* name) {
                auto it = out->value.FindMember(name);
                if (it == out->value.MemberEnd()) return std::string("?");
                if (it->value.IsString()) return std::string(it->value.GetString()).substr(0, 20);
                return it->value.IsInt() ? std::to_string(it->value.GetInt()) : std::string("?");
            };
            // An outcome with score 1200 and stars 3 but no state becomes ": ?, score 1200, 3
            // stars".
            outcome = ": " + field("state") + ", score " + field("score") + ", " + field("stars") + " stars";
            // The outcome goes into a line starting with "#". A newline in it would end that line
            // and turn the rest into part of the script.
            outcome.erase(std::remove(outcome.begin(), outcome.end(), '\n'), outcome.end());
        }
        const std::string n = std::to_string(number), sd = std::to_string(seed);
        // Has to agree with the name savePlaytest() gives the file, because the command naming it
        // is written into the text before the save.
        const std::string file = "gameLevel/playtests/" + n + "-seed-" + sd + ".txt";
        const std::string hint = offerHint(number);
        // The notes come first, each line marked with "#", then the moves. A final newline is
        // added only when there are moves and they lack one.
        const std::string text = "# play-test of level " + n + ", seed " + sd + outcome +
                                 "\n# again, from the repository root: " + replayCommand(number, seed, file) +
                                 (hint.empty() ? "" : "\n# note: " + hint) + "\n" + moves +
                                 (moves.empty() || moves.back() == '\n' ? "" : "\n");
        std::string error;
        const std::string saved = store_.savePlaytest(number, seed, text, error);
        if (saved.empty()) return fail(res, 500, error);
        reply(res, 200,
              "{\"file\":" + jsonString(saved) +
                  ",\"command\":" + jsonString(replayCommand(number, seed, file)) + hintMember(number) + "}");
    });

    // ---- play: the level and script the game's frame fetches (never in its address) --------
    s.Post("/api/plays", [this, hintMember](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        if (!parseBody(req, res, doc)) return;
        const Value* level = levelOf(doc, res);
        if (!level) return;
        bool ok = true;
        // A missing number becomes 0, outside the range that starts at 1, so it is refused below;
        // a missing seed simply plays as 1.
        const int number = intField(doc, "number", 0, ok);
        const int seed = intField(doc, "seed", 1, ok);
        if (!ok) return fail(res, 400, "\"number\" and \"seed\" must be integers");
        if (!LevelStore::validNumber(number))
            return fail(res, 400,
                        "\"number\": the level's number, 1 to " + std::to_string(LevelStore::kMaxLevel));
        if (seed < 1) return fail(res, 400, "\"seed\": the run's seed, 1 or more");
        auto script = doc.FindMember("script");
        if (script != doc.MemberEnd() && !script->value.IsString())
            return fail(res, 400, "\"script\" must be text");
        std::string moves = script == doc.MemberEnd() ? "" : script->value.GetString();
        if (moves.size() > 65536) return fail(res, 400, "\"script\" is longer than 64 KB");
        // `moves` is copied, not moved, since the address below still depends on whether it is
        // empty.
        Play play{levelFileText(*level), moves};
        int id;
        {
            // Id and entry are made under one lock, so two requests cannot get the same id. At
            // most eight plays stay: the ninth drops the one at the front of the map, whose files
            // then answer 404.
            std::lock_guard<std::mutex> lock(playsMu_);
            id = nextPlay_++;
            plays_[id] = std::move(play);
            while (plays_.size() > 8) plays_.erase(plays_.begin());
        }
        const std::string base = "/api/plays/" + std::to_string(id);
        std::string address = "/play/index.html?level=" + std::to_string(number) +
                              "&seed=" + std::to_string(seed) + "&levelFile=" + base + "/level.json";
        // A script plays fast to its end and reports the end state; without one the designer plays.
        if (!moves.empty()) address += "&script=" + base + "/script.txt&fast=1&dump=1";
        reply(res, 201,
              "{\"id\":" + std::to_string(id) + ",\"address\":" + jsonString(address) + hintMember(number) +
                  "}");
    });
    s.Get(R"(/api/plays/(\d+)/(level\.json|script\.txt))",
          [this](const httplib::Request& req, httplib::Response& res) {
              int id = 0;
              // Held until the content has been copied into the response, because `it` points into
              // the table and a new play may erase that entry.
              std::lock_guard<std::mutex> lock(playsMu_);
              auto it = numberFrom(req.matches[1], id) ? plays_.find(id) : plays_.end();
              if (it == plays_.end()) return fail(res, 404, "no play " + req.matches[1].str());
              const bool level = req.matches[2] == "level.json";
              res.status = 200;
              // The id counter lives in memory and starts over with the server, so the same
              // address can later mean another level; a cached copy would show the old one.
              res.set_header("Cache-Control", "no-store");
              res.set_content(level ? it->second.level : it->second.script,
                              level ? "application/json" : "text/plain; charset=utf-8");
          });

    // ---- simulations ------------------------------------------------------------------------
    s.Post("/api/simulations", [this](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        if (!parseBody(req, res, doc)) return;
        const Value* level = levelOf(doc, res);
        if (!level) return;
        // Every member is checked here, before anything starts: the page hears what is wrong in
        // its own terms instead of the simulator's usage text after a start that looked fine.
        for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
            // Refusing unknown names means that a misspelt "run" is reported, instead of the
            // simulation quietly using the default of 100 runs.
            const std::string name = m->name.GetString();
            if (name != "level" && name != "number" && name != "runs" && name != "seed" && name != "jobs" &&
                name != "bot" && name != "tune" && name != "target")
                return fail(
                    res, 400,
                    "unknown member \"" + name.substr(0, 40) +
                        "\": a simulation takes level, number, runs, seed, jobs, bot, tune and target");
        }
        bool ok = true;
        SimRequest r;
        // Only the level number is required: its fallback 0 is refused below. The others have
        // usable defaults: 100 runs, seed 1, and jobs 0 for one per core.
        r.level = intField(doc, "number", 0, ok);
        r.runs = intField(doc, "runs", 100, ok);
        r.seed = intField(doc, "seed", 1, ok);
        r.jobs = intField(doc, "jobs", 0, ok);
        if (!ok) return fail(res, 400, "\"number\", \"runs\", \"seed\" and \"jobs\" must be integers");
        if (!LevelStore::validNumber(r.level))
            return fail(res, 400,
                        "\"number\": the level's number, 1 to " + std::to_string(LevelStore::kMaxLevel));
        if (r.runs < 1 || r.runs > kMaxRuns)
            return fail(res, 400, "\"runs\": 1 to " + std::to_string(kMaxRuns));
        if (r.jobs < 0 || r.jobs > 64) return fail(res, 400, "\"jobs\": 0 (one per core) to 64");
        if (r.seed < 0) return fail(res, 400, "\"seed\": the first run's seed, 0 or more");
        auto bot = doc.FindMember("bot");
        if (bot != doc.MemberEnd()) {
            if (!bot->value.IsString()) return fail(res, 400, "\"bot\" must be a bot's name");
            r.bot = bot->value.GetString();
        }
        // Without a "bot" member this tests SimRequest's own default, so a name added there or in
        // the simulator has to be added to this list too.
        if (r.bot != "random" && r.bot != "greedy" && r.bot != "cautious" && r.bot != "lookahead")
            return fail(res, 400, "\"bot\": random, greedy, cautious or lookahead");
        auto tune = doc.FindMember("tune");
        if (tune != doc.MemberEnd()) {
            if (!tune->value.IsBool()) return fail(res, 400, "\"tune\" must be true or false");
            r.tune = tune->value.GetBool();
        }
        auto target = doc.FindMember("target");
        if (target != doc.MemberEnd()) {
            // Both ends are excluded: 0 and 1 are refused, 0.5 passes. IsNumber() comes first
            // because GetDouble() is valid on numbers only.
            if (!target->value.IsNumber() || target->value.GetDouble() <= 0 || target->value.GetDouble() >= 1)
                return fail(res, 400, "\"target\": the win rate to aim at, between 0 and 1");
            r.targetWinRate = target->value.GetDouble();
        }
        {
            std::lock_guard<std::mutex> lock(jobsMu_);
            int running = 0;
            // Only unfinished jobs count, so finished ones kept for reading do not block a new
            // start.
            for (auto& kv : jobs_) running += kv.second->snapshot().finished() ? 0 : 1;
            if (running >= 2) return fail(res, 429, "two simulations are running already; stop one first");
        }
        r.levelText = levelFileText(*level);
        auto j = std::make_shared<SimJob>(opt_.sim, opt_.assets, r);
        std::string error;
        // Called without the lock, so other requests can use the table meanwhile. The job gets its
        // id only after a successful start, and a failed one leaves no entry behind.
        if (!j->start(error)) return fail(res, 500, error);
        int id;
        {
            // The clean-up below stops at the first unfinished job at the front, so the table may
            // grow past eight entries but never drops a running simulation.
            std::lock_guard<std::mutex> lock(jobsMu_);
            id = nextJob_++;
            jobs_[id] = j;
            // Old finished jobs go; a few stay for pages that still read them.
            while (jobs_.size() > 8 && jobs_.begin()->second->snapshot().finished())
                jobs_.erase(jobs_.begin());
        }
        reply(res, 201, "{\"id\":" + std::to_string(id) + ",\"total\":" + std::to_string(r.runs) + "}");
    });
    // The summary is inserted unquoted because it already is JSON, while the error is plain text
    // and gets quoted. Both members are left out when empty, so their presence tells the page
    // something.
    auto stateJson = [](const SimState& st) {
        return "{\"state\":" + jsonString(st.state) + ",\"phase\":" + jsonString(st.phase) +
               ",\"round\":" + std::to_string(st.round) + ",\"done\":" + std::to_string(st.done) +
               ",\"total\":" + std::to_string(st.total) +
               (st.error.empty() ? std::string() : ",\"error\":" + jsonString(st.error)) +
               (st.summary.empty() ? std::string() : ",\"summary\":" + st.summary) + "}";
    };
    s.Get(R"(/api/simulations/(\d+))",
          [this, stateJson](const httplib::Request& req, httplib::Response& res) {
              auto j = job(req.matches[1]);
              if (!j) return fail(res, 404, "no simulation " + req.matches[1].str());
              reply(res, 200, stateJson(j->snapshot()));
          });
    s.Delete(R"(/api/simulations/(\d+))",
             [this, stateJson](const httplib::Request& req, httplib::Response& res) {
                 auto j = job(req.matches[1]);
                 if (!j) return fail(res, 404, "no simulation " + req.matches[1].str());
                 // Stops the job but leaves it in the table, so its final state can still be read
                 // under the same id.
                 j->stop();
                 SimState st = j->snapshot();
                 // Waits for the stop to take effect, in at most 50 rounds. Each round starts from
                 // the version last seen and ends early on a change. If the job is still not
                 // finished then, the reply shows its state as it is.
                 for (int i = 0; i < 50 && !st.finished(); ++i) st = j->waitChange(st.version, 100);
                 reply(res, 200, stateJson(st));
             });
    // Server-sent events: one "progress" event per change, then "end" with the final state.
    s.Get(R"(/api/simulations/(\d+)/events)",
          [this, stateJson](const httplib::Request& req, httplib::Response& res) {
              auto j = job(req.matches[1]);
              if (!j) return fail(res, 404, "no simulation " + req.matches[1].str());
              // Shared, because it has to keep its value from one call of the provider to the
              // next. It starts at -1, so a first state with version 0 or higher counts as new and
              // is sent at once.
              auto seen = std::make_shared<int>(-1);
              res.set_header("Cache-Control", "no-store");
              // The library calls the provider again and again until it returns false or calls
              // done(). It holds the job by shared_ptr, so the stream goes on even if the table
              // drops the entry.
              res.set_chunked_content_provider(
                  "text/event-stream", [j, seen, stateJson](size_t, httplib::DataSink& sink) {
                      const SimState st = j->waitChange(*seen, 1000);
                      // An unchanged version means the wait ran out. The line sent then starts
                      // with a colon, which event streams treat as a comment, so the page sees no
                      // event; a failed write ends the stream.
                      if (st.version == *seen) {
                          const std::string ping =
                              ": waiting\n\n";  // keeps the connection and notices a closed page
                          return sink.write(ping.data(), ping.size());
                      }
                      *seen = st.version;
                      // The event's name tells the page whether more will follow, and the blank
                      // line at the end is what makes the browser deliver it.
                      const std::string ev = std::string("event: ") + (st.finished() ? "end" : "progress") +
                                             "\ndata: " + stateJson(st) + "\n\n";
                      if (!sink.write(ev.data(), ev.size())) return false;
                      // Comes after the write, so the final state goes out before the stream
                      // closes. A browser's EventSource reconnects after a close, so "end" is the
                      // page's sign to shut its side.
                      if (st.finished()) sink.done();
                      return true;
                  });
          });
}
