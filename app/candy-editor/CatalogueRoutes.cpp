/*
 * Serves the catalogue over HTTP: one route lists all levels with their problems, curve and report
 * figures, one plans or makes a change, and one takes the last change back. Replies are put
 * together as JSON text by small helpers, some of which return only a "name":value fragment for
 * the caller to place inside an object. The handlers check the shape of a request and leave the
 * rules about level numbers to Catalogue, whose status and error they pass on.
 */
#include "CatalogueRoutes.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "Catalogue.h"
#include "JsonReplies.h"
#include "LevelStore.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/ReadWholeFile.h"

using rapidjson::Value;

namespace {

using editorjson::fail;
using editorjson::jsonOf;
using editorjson::jsonString;
using editorjson::levelFileText;
using editorjson::reply;

// A missing or unreadable file reads as empty: the curve and the report are optional.
std::string readText(const std::string& path) {
    std::string text;
    engine::readWholeFile(path, text);
    return text;
}

// The designed curve (curve.txt beside the levels): "<level> <target>%" lines, and the episodes
// as its "# <first>-<last>: <name>" headings.
std::string curveJson(const std::string& path) {
    std::istringstream in(readText(path));
    std::string line, targets, episodes;
    while (std::getline(in, line)) {
        int a = 0, b = 0, used = 0;
        // %n is not counted by sscanf, so a result of 2 alone would also accept a line without the
        // colon; `used` above 0 shows that the whole heading matched. For "# 1-20: Forest" it is
        // 8, the offset at which the name starts.
        if (std::sscanf(line.c_str(), "# %d-%d: %n", &a, &b, &used) == 2 && used > 0 && a >= 1 && b >= a) {
            episodes += std::string(episodes.empty() ? "" : ",") + "{\"first\":" + std::to_string(a) +
                        ",\"last\":" + std::to_string(b) + ",\"name\":" + jsonString(line.substr(used)) + "}";
            continue;
        }
        double pct = 0;
        // Other "#" lines are plain comments and are skipped, as is anything that does not begin
        // with two numbers.
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d %lf%%", &a, &pct) != 2) continue;
        if (!LevelStore::validNumber(a) || pct < 0 || pct > 100) continue;
        // Percentages become fractions: "12 65%" gives "12":0.650000.
        targets += std::string(targets.empty() ? "" : ",") + "\"" + std::to_string(a) +
                   "\":" + std::to_string(pct / 100);
    }
    // Two members without braces around them, to be spliced into the catalogue reply.
    return "\"curve\":{" + targets + "},\"episodes\":[" + episodes + "]";
}

// The report's figures by level number: win rate, its interval, grade and the designed target.
std::string reportJson(const std::string& path) {
    rapidjson::Document doc;
    // Any report that cannot be used gives null, so the level list is still served without one.
    if (!engine::json::parse(doc, readText(path), nullptr) || !doc.IsObject() || !doc.HasMember("levels") ||
        !doc["levels"].IsArray())
        return "\"report\":null";
    std::string out;
    for (const Value& lv : doc["levels"].GetArray()) {
        // A bad entry is skipped by itself and the rest of the report is kept.
        if (!lv.IsObject() || !lv.HasMember("level") || !lv["level"].IsInt()) continue;
        std::string fields;
        // Only these members are passed on. One that is missing, null or of another type is left
        // out rather than sent as null, so a reader has to expect gaps.
        for (const char* name : {"winRate", "winRateLow", "winRateHigh", "grade", "curveTarget", "runs"}) {
            auto m = lv.FindMember(name);
            if (m == lv.MemberEnd() || !(m->value.IsNumber() || m->value.IsString())) continue;
            fields += std::string(fields.empty() ? "" : ",") + "\"" + name + "\":" + jsonOf(m->value);
        }
        out += std::string(out.empty() ? "" : ",") + "\"" + std::to_string(lv["level"].GetInt()) + "\":{" +
               fields + "}";
    }
    // A missing or non-string name becomes an empty string.
    const std::string tool = doc.HasMember("bot") && doc["bot"].IsString() ? doc["bot"].GetString() : "";
    return "\"report\":{\"bot\":" + jsonString(tool) + ",\"levels\":{" + out + "}}";
}

// Used for dry runs and real changes alike; a dry run shows "undo":0. The old numbers are object
// keys and hence strings, so a move from 4 to 3 reads "renumbered":{"4":3}.
std::string resultJson(const Catalogue::Result& r) {
    std::string moves, steps;
    for (const auto& kv : r.renumbered)
        moves += std::string(moves.empty() ? "" : ",") + "\"" + std::to_string(kv.first) +
                 "\":" + std::to_string(kv.second);
    for (const Catalogue::Step& s : r.steps)
        steps += std::string(steps.empty() ? "" : ",") + "{\"file\":" + jsonString(s.path) +
                 ",\"what\":" + jsonString(s.what) + "}";
    auto list = [](const std::vector<int>& v) {
        std::string o;
        for (int n : v) o += (o.empty() ? "" : ",") + std::to_string(n);
        return "[" + o + "]";
    };
    return "{\"summary\":" + jsonString(r.summary) + ",\"renumbered\":{" + moves +
           "},\"removed\":" + list(r.removed) + ",\"added\":" + list(r.added) +
           ",\"maxLevel\":{\"before\":" + std::to_string(r.maxBefore) +
           ",\"after\":" + std::to_string(r.maxAfter) + "},\"files\":[" + steps +
           "],\"undo\":" + std::to_string(r.undoId) + "}";
}

// False only when the member is there but no integer. An absent one leaves `out` at its default
// and counts as fine, so Catalogue decides whether the operation needed it. `doc` has to be an
// object already, as FindMember requires one.
bool intMember(const rapidjson::Document& doc, const char* name, int& out) {
    auto it = doc.FindMember(name);
    if (it == doc.MemberEnd()) return true;
    if (!it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

}  // namespace

// The handlers keep references to `catalogue` and `store`, which therefore have to live as long as
// the server does; `check` and `report` are copied into them. The checker returns the problems as
// JSON text and sets its flag when a level is clean.
void addCatalogueRoutes(httplib::Server& s, Catalogue& catalogue, LevelStore& store,
                        std::function<std::string(const std::string&, int, bool*)> check,
                        std::string report) {
    s.Get("/api/catalogue", [&catalogue, &store, check, report](const httplib::Request&,
                                                                httplib::Response& res) {
        std::string levels;
        // Read once for the whole list instead of once for each level.
        const std::vector<int> tutorials = catalogue.tutorialLevels();
        for (const LevelStore::Entry& e : store.list()) {
            std::string item = "{\"number\":" + std::to_string(e.number) +
                               ",\"saved\":" + (e.saved ? "true" : "false") +
                               ",\"draft\":" + (e.draft ? "true" : "false");
            // A number with only a draft gets no "level" and no "problems" member.
            if (e.saved) {
                const LevelStore::File f = store.load(e.number, false);
                rapidjson::Document level;
                const bool object =
                    !f.refused && engine::json::parse(level, f.text, nullptr) && level.IsObject();
                bool clean = false;
                item +=
                    ",\"level\":" + (object ? jsonOf(level) : std::string("null")) + ",\"problems\":" +
                    (f.refused ? std::string("[{\"message\":\"a link out of the level folder: refused\"}]")
                               : check(f.text, e.number, &clean));
            }
            const bool tutorial = std::find(tutorials.begin(), tutorials.end(), e.number) != tutorials.end();
            levels += std::string(levels.empty() ? "" : ",") + item +
                      ",\"tutorial\":" + (tutorial ? "true" : "false") + "}";
        }
        std::string problems;
        for (const std::string& p : catalogue.consistency())
            problems += std::string(problems.empty() ? "" : ",") + jsonString(p);
        // 0 means there is nothing to take back and is sent as null.
        const int undo = catalogue.lastUndo();
        reply(res, 200,
              "{\"maxLevel\":" + std::to_string(catalogue.maxLevel()) + ",\"levels\":[" + levels +
                  "],\"problems\":[" + problems + "]," + curveJson(store.levelDir() + "/curve.txt") + "," +
                  reportJson(report) + ",\"undo\":" +
                  (undo ? "{\"id\":" + std::to_string(undo) +
                              ",\"summary\":" + jsonString(catalogue.lastUndoSummary()) + "}"
                        : std::string("null")) +
                  "}");
    });
    s.Post("/api/catalogue/changes",
           [&catalogue, check](const httplib::Request& req, httplib::Response& res) {
               rapidjson::Document doc;
               std::string fault;
               // Shape and types are checked before anything reaches Catalogue. Numbers left out
               // stay 0, which for "before" in a move means the end.
               if (!engine::json::parse(doc, req.body, &fault))
                   return fail(res, 400, "malformed JSON: " + fault);
               if (!doc.IsObject()) return fail(res, 400, "the request body must be a JSON object");
               Catalogue::Request r;
               auto op = doc.FindMember("op");
               if (op == doc.MemberEnd() || !op->value.IsString())
                   return fail(res, 400, "\"op\": delete, rename, move or insert");
               r.op = op->value.GetString();
               if (!intMember(doc, "number", r.number) || !intMember(doc, "to", r.to) ||
                   !intMember(doc, "before", r.before))
                   return fail(res, 400, "\"number\", \"to\" and \"before\" must be level numbers");
               auto numbers = doc.FindMember("numbers");
               if (numbers != doc.MemberEnd()) {
                   // The cap bounds the work that one request can ask for.
                   if (!numbers->value.IsArray() || numbers->value.Size() > 1000)
                       return fail(res, 400, "\"numbers\": a list of level numbers");
                   for (const Value& n : numbers->value.GetArray()) {
                       if (!n.IsInt()) return fail(res, 400, "\"numbers\": a list of level numbers");
                       r.numbers.push_back(n.GetInt());
                   }
               }
               auto level = doc.FindMember("level");
               if (level != doc.MemberEnd()) {
                   if (!level->value.IsObject())
                       return fail(res, 400, "\"level\" must be the level file's content");
                   // The object is turned back into file text, and that text is both what is
                   // checked and what is written.
                   r.levelText = levelFileText(level->value);
               }
               auto dry = doc.FindMember("dryRun");
               // Only a literal true asks for a dry run; with the member absent or of another type
               // the change is made.
               const bool dryRun = dry != doc.MemberEnd() && dry->value.IsBool() && dry->value.GetBool();
               // Adapts the checker to the yes or no that Catalogue expects: the returned problem
               // list is dropped and only the flag is used. The text is checked as level r.before,
               // the number it is going to get. Capturing by reference is fine, because change()
               // calls this before it returns.
               const Catalogue::Result out = catalogue.change(r, dryRun, [&](const std::string& text) {
                   bool clean = false;
                   check(text, r.before, &clean);
                   return clean;
               });
               if (!out.ok) return fail(res, out.status, out.error);
               // 201 says that the change was made, 200 that it was only planned.
               reply(res, dryRun ? 200 : 201, resultJson(out));
           });
    s.Post("/api/catalogue/undo", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        rapidjson::Document doc;
        int id = 0;
        // A missing id stays 0 and is caught by the test for less than 1, as undo numbers start at
        // 1.
        if (!engine::json::parse(doc, req.body, nullptr) || !doc.IsObject() || !intMember(doc, "id", id) ||
            id < 1)
            return fail(res, 400, "{\"id\": the change's undo number}");
        // The client has to name the change it means, so a stale page cannot take back a newer
        // one; Catalogue answers 409 when the id is not the latest.
        const Catalogue::Result out = catalogue.undo(id);
        if (!out.ok) return fail(res, out.status, out.error);
        reply(res, 200, "{\"summary\":" + jsonString(out.summary) + "}");
    });
}
