/*
 * Writes one shard's runs as JSON text and joins such texts back into a single run list with its
 * options. Merging takes the options from the first file, holds each later file to the same ones,
 * and gathers shard numbers and results as it goes. Whether a shard or a run is missing shows only
 * after the last file, so those checks come at the end. A problem stops the merge at once, and the
 * options and results may then be partly filled.
 */
#include "SimShard.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "SimJson.h"
#include "engine/base/JsonRead.h"
#include "engine/storage/ReadWholeFile.h"

namespace {

// Seventeen significant digits let strtod restore the very same double, so 0.1 is written as
// 0.10000000000000001 and the merge works with the value the shards used.
std::string exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Gives name=weight pairs joined by commas, such as a=2,b=1, the form the merge hands to
// parseCohort. An empty cohort gives an empty text, which the merge does not parse.
std::string cohortText(const SimOptions& o) {
    std::string t;
    for (const SimMember& m : o.cohort)
        t += (t.empty() ? "" : ",") + m.name() + "=" + std::to_string(m.weight);
    return t;
}

// The options as one canonical text, to see that every shard ran the same command.
std::string optionsKey(const rapidjson::Value& v) {
    // Members are written in the order they have in the document, so equal options in another
    // order would give another key. simPartialReport writes them in one fixed order, which makes
    // the comparison work.
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return buf.GetString();
}

}  // namespace

std::string simPartialReport(const SimOptions& o, const std::vector<SimRunResult>& results) {
    rapidjson::StringBuffer buf;
    SimJsonWriter w(buf);
    w.SetIndent(' ', 1);
    w.StartObject();
    simPut(w, "tool", "candy-sim");
    simPut(w, "partial", 1);
    simPut(w, "shard", o.shard);
    simPut(w, "shards", o.shards);
    w.Key("options");
    w.StartObject();
    simPut(w, "bot", simBotName(o.bot));
    simPut(w, "persona", o.persona);
    simPut(w, "cohort", cohortText(o));
    simPut(w, "depth", o.depth);
    simPut(w, "width", o.width);
    simPut(w, "runs", o.runs);
    simPut(w, "seed", o.seed);
    simPut(w, "maxSeconds", exact(o.maxSeconds));
    simPut(w, "think", exact(o.think));
    w.Key("levels");
    w.StartArray();
    for (int l : o.levels) w.Int(l);
    w.EndArray();
    w.EndObject();
    w.Key("results");
    w.StartArray();
    for (const SimRunResult& r : results) w.String(r.serialize().c_str());
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString()) + "\n";
}

bool simMergePartials(const std::vector<std::string>& files, SimOptions& o,
                      std::vector<SimRunResult>& results, std::string& error) {
    results.clear();
    std::string key;
    int shards = 0;
    std::set<int> seen;
    for (const std::string& file : files) {
        std::string text, why;
        if (!engine::readWholeFile(file, text, &why)) {
            error = file + ": cannot read the partial report (" + why + ")";
            return false;
        }
        rapidjson::Document d;
        // Each HasMember comes before the lookup of that name, because operator[] on a missing
        // member is an error in RapidJSON. The chain stops at the first failure, so the GetInt
        // calls below run only on integers.
        if (!engine::json::parse(d, text, nullptr) || !d.IsObject() || !d.HasMember("partial") ||
            !d.HasMember("options") || !d["options"].IsObject() || !d.HasMember("results") ||
            !d["results"].IsArray() || !d.HasMember("shard") || !d["shard"].IsInt() ||
            !d.HasMember("shards") || !d["shards"].IsInt()) {
            error = file + ": not a partial report of candy-sim --shard";
            return false;
        }
        const int shard = d["shard"].GetInt(), n = d["shards"].GetInt();
        const std::string k = optionsKey(d["options"]);
        // An empty key marks the first file: a serialized object is at least {}, so k itself is
        // never empty.
        if (key.empty()) {
            key = k;
            shards = n;
            const rapidjson::Value& v = d["options"];
            auto str = [&](const char* name) -> std::string {
                return v.HasMember(name) && v[name].IsString() ? v[name].GetString() : "";
            };
            auto num = [&](const char* name) {
                return v.HasMember(name) && v[name].IsInt64() ? v[name].GetInt64() : 0;
            };
            if (!simBotByName(str("bot"), o.bot)) o.bot = SimBotKind::Greedy;
            o.persona = str("persona");
            o.cohort.clear();
            if (!str("cohort").empty() && !parseCohort(str("cohort"), o.cohort, error)) {
                error = file + ": " + error;
                return false;
            }
            o.depth = (int)num("depth");
            o.width = (int)num("width");
            o.runs = (int)num("runs");
            o.seed = num("seed");
            // The doubles travel as text (see exact); a missing one arrives here as an empty text,
            // which strtod turns into 0.
            o.maxSeconds = std::strtod(str("maxSeconds").c_str(), nullptr);
            o.think = std::strtod(str("think").c_str(), nullptr);
            o.levels.clear();
            if (v.HasMember("levels") && v["levels"].IsArray())
                for (const auto& l : v["levels"].GetArray())
                    if (l.IsInt()) o.levels.push_back(l.GetInt());
        } else if (k != key || n != shards) {
            error = file + ": this shard ran other options than " + files.front() +
                    " (merge only the shards of one command)";
            return false;
        }
        // Also refuses a shard count of zero or less, since then no shard number is in range.
        if (shard < 0 || shard >= n) {
            error =
                file + ": shard " + std::to_string(shard) + " of " + std::to_string(n) + " is out of range";
            return false;
        }
        if (!seen.insert(shard).second) {
            error = file + ": shard " + std::to_string(shard) + "/" + std::to_string(n) + " is given twice";
            return false;
        }
        for (const auto& line : d["results"].GetArray()) {
            SimRunResult r;
            if (!line.IsString() || !SimRunResult::parse(line.GetString(), r)) {
                error = file + ": a run result cannot be read";
                return false;
            }
            results.push_back(r);
        }
    }
    for (int i = 0; i < shards; ++i) {
        if (!seen.count(i)) {
            error = "shard " + std::to_string(i) + "/" + std::to_string(shards) + " is missing";
            return false;
        }
    }
    // Every run of every level exactly once.
    std::set<std::pair<int, int>> runs;
    for (const SimRunResult& r : results) {
        // The binary search relies on ascending levels. The insert comes last, so only a run in
        // range is recorded, and a second copy of level 4 run 7 fails there.
        if (!std::binary_search(o.levels.begin(), o.levels.end(), r.level) || r.run < 0 || r.run >= o.runs ||
            !runs.insert({r.level, r.run}).second) {
            error = "level " + std::to_string(r.level) + " run " + std::to_string(r.run) +
                    " is not one of the runs or appears twice";
            return false;
        }
    }
    // By now the pairs are distinct and in range, so comparing counts is enough: 3 levels of 100
    // runs need 300 pairs, and 299 mean one run is lost.
    if (runs.size() != o.levels.size() * (size_t)o.runs) {
        error = "the shards hold " + std::to_string(runs.size()) + " of the " +
                std::to_string(o.levels.size() * (size_t)o.runs) + " runs";
        return false;
    }
    return true;
}
