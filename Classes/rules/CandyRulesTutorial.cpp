/*
 * Turns a level's script text into a list of steps, or into the default value without a tutorial
 * when the text cannot be used. check goes over the whole document before ofScript converts
 * anything, so the conversion can rely on the tested types and a bad step late in the script
 * leaves no earlier steps behind.
 */
#include "rules/CandyRulesTutorial.h"

#include <rapidjson/document.h>

#include "engine/base/JsonRead.h"

namespace {
// Null when v is no object or lacks the name; a JSON null under that name still gives a pointer.
// The result points into the document and must not outlive it.
const rapidjson::Value* member(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

std::string check(const rapidjson::Document& doc) {
    if (!doc.IsObject()) return "not a JSON object";
    const rapidjson::Value* s = member(doc, "steps");
    if (!s || !s->IsArray()) return "no \"steps\" array";
    for (rapidjson::SizeType i = 0; i < s->Size(); ++i) {
        const rapidjson::Value& step = (*s)[i];
        const std::string at = "step " + std::to_string(i + 1);
        if (!step.IsObject()) return at + " is not an object";
        if (const rapidjson::Value* tap = member(step, "tapLayer")) {
            if (!tap->IsObject()) return at + ": \"tapLayer\" is not an object";
            // The gem lines of a tap step go untested, which holds only as long as ofScript does
            // not read them.
            continue;
        }
        const rapidjson::Value* gems = member(step, "disabledGemsArray");
        if (gems && !gems->IsArray()) return at + ": \"disabledGemsArray\" is not an array";
    }
    return "";
}
}  // namespace

CandyRulesTutorial CandyRulesTutorial::ofScript(const std::string* text, std::string* fault) {
    CandyRulesTutorial out;
    std::string why;
    rapidjson::Document doc;
    if (!text) {
        why = "cannot be read";
    } else {
        if (engine::json::parse(doc, *text, &why)) why = check(doc);
    }
    // check lets an empty array through. An empty why must be tested first, as it is what proves
    // that "steps" exists.
    if (why.empty() && member(doc, "steps")->Empty()) why = "has no steps";
    if (!why.empty()) {
        if (fault) *fault = why;
        return out;
    }
    for (const auto& step : member(doc, "steps")->GetArray()) {
        Step s;
        const rapidjson::Value* gems = member(step, "disabledGemsArray");
        // Also set for a tap step that names positions, though its gems stay empty.
        s.board = gems != nullptr;
        if (const rapidjson::Value* tap = member(step, "tapLayer")) {
            s.tap = true;
            const rapidjson::Value* texts = member(*tap, "tutorialText");
            s.pages = texts && texts->IsArray() ? (int)texts->Size() : 0;
        } else if (gems) {
            // A line that is no string still takes a slot, so the rows after it keep their index.
            for (const auto& line : gems->GetArray())
                s.gems.push_back(line.IsString() ? std::string(line.GetString(), line.GetStringLength())
                                                 : "");
        }
        out.steps.push_back(std::move(s));
    }
    out.on = true;
    out.pauseAllowed = false;
    return out;
}
