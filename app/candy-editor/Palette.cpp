/*
 * Builds one JSON text describing what can be painted, by joining two sources on the row key: the
 * game's loaded tables give the keys and skeletons, and the CSV files read again here give the
 * designer's texts. Each skeleton is reduced to a list of posed pictures, which is packed with its
 * key and description. All the values share the allocator of a single document, so they must be
 * built and written out while that document lives.
 */
#include "Palette.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <vector>

#include "board/CandyMapLayer.h"
#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/HCSVFile.h"
#include "engine/armature/ArmatureDataManager.h"

using rapidjson::Value;

namespace {

using Alloc = rapidjson::Document::AllocatorType;

// The resting picture of a skeleton: its visible bones with pictures, lowest z first.
Value layers(const std::string& file, const std::string& armature, Alloc& a) {
    Value out(rapidjson::kArrayType);
    // A kind without a skeleton ("N" or empty) gets an empty list, as does one whose skeleton
    // fails to load, so it is still offered, just without a picture.
    if (file.empty() || file == "N" || armature.empty()) return out;
    engine::ArmatureDataManager* m = engine::ArmatureDataManager::getInstance();
    // The skeleton file is loaded on first use; kinds that share a file find it loaded already.
    if (!m->isFileLoaded(file) && !m->addArmatureFileInfo(file)) return out;
    const engine::ArmatureData* data = m->getArmatureData(armature);
    if (!data) return out;
    std::vector<const engine::BoneData*> bones;
    for (const engine::BoneData& b : data->bones)
        if (b.rest.visible && !b.texture.empty()) bones.push_back(&b);
    // The sort is stable so that bones with equal z keep their order in the skeleton, which then
    // decides which one covers the other.
    std::stable_sort(bones.begin(), bones.end(),
                     [](const engine::BoneData* x, const engine::BoneData* y) { return x->z < y->z; });
    for (const engine::BoneData* b : bones) {
        Value l(rapidjson::kObjectType);
        // Passing the allocator copies the name into the document, so the JSON does not depend on
        // the skeleton data staying put.
        l.AddMember("picture", Value(b->texture.c_str(), a), a);
        l.AddMember("x", b->rest.x, a);
        l.AddMember("y", b->rest.y, a);
        l.AddMember("scaleX", b->rest.scaleX, a);
        l.AddMember("scaleY", b->rest.scaleY, a);
        l.AddMember("rotation", b->rest.rotation, a);
        // Scales opacity to the range 0 to 1: 255 becomes 1 and 51 becomes 0.2.
        l.AddMember("opacity", b->rest.opacity / 255.0f, a);
        l.AddMember("anchorX", b->anchor.x, a);
        l.AddMember("anchorY", b->anchor.y, a);
        out.PushBack(l, a);
    }
    return out;
}

// JSON values are moved, not copied: the pictures are handed over by the caller and end up inside
// the result.
Value kind(const std::string& key, const std::string& description, Value pictures, Alloc& a) {
    Value k(rapidjson::kObjectType);
    k.AddMember("key", Value(key.c_str(), a), a);
    k.AddMember("description", Value(description.c_str(), a), a);
    k.AddMember("layers", pictures, a);
    return k;
}

// One column of a table by its header name, by row key. The game does not read the designer's
// columns (description, kind), so the editor reads them from the table itself.
std::map<std::string, std::string> column(const char* file, const char* header) {
    std::map<std::string, std::string> out;
    HCSVFile csv;
    csv.openFile(file);
    // Without a column of this name the map stays empty and the lookups give empty texts. If the
    // header occurs twice, the last one counts.
    int at = -1;
    for (int c = 0; c < csv.getCols(); ++c)
        if (std::string(csv.getData(0, c)) == header) at = c;
    if (at < 0) return out;
    // Row 0 holds the headers. The first column is the key, and a repeated key keeps its last row.
    for (int r = 1; r < csv.getRows(); ++r) out[csv.getData(r, 0)] = csv.getData(r, at);
    return out;
}

}  // namespace

std::string paletteJson() {
    rapidjson::Document doc;
    doc.SetObject();
    Alloc& a = doc.GetAllocator();

    // These maps are read with [], which adds an empty text for a missing key, so a row without a
    // description does not stop the palette.
    auto cellNames = column("FileCSV/CandyGrid.csv", "description");
    auto pieceNames = column("FileCSV/CandyGameObj.csv", "description");
    auto pieceKinds = column("FileCSV/CandyGameObj.csv", "kind");
    auto overlayNames = column("FileCSV/CandySubjoin.csv", "description");
    auto actionNames = column("FileCSV/CandyAction.csv", "description");

    Value cells(rapidjson::kArrayType);
    for (const Grid& g : CandyGridData::SharedGridData()->GetGridData()) {
        Value k = kind(g.key, cellNames[g.key], layers(g.armatureFile, g.armatureName, a), a);
        // "N": holds pieces; "Y": a wall; anything else: open space, neither piece nor wall.
        k.AddMember("playable", g.isBarrier == "N", a);
        k.AddMember("wall", g.isBarrier == "Y", a);
        cells.PushBack(k, a);
    }
    Value pieces(rapidjson::kArrayType);
    for (const OBJ& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        if (o.key == "Z") continue;  // no piece: the eraser of the page
        Value k = kind(o.key, pieceNames[o.key], layers(o.armatureFile, o.armatureName, a), a);
        // Two conditions must hold: the table's "Y" and a key of one character. A two-character
        // key is reported as false even when its row says "Y".
        k.AddMember("canCarryAction", o.canCarryAction == "Y" && o.key.size() == 1, a);
        // Depends on the designer's kind column alone; a piece with no entry there counts as not
        // spawnable.
        k.AddMember("spawnable", pieceKinds[o.key] == "plain" || pieceKinds[o.key] == "compound", a);
        pieces.PushBack(k, a);
    }
    Value overlays(rapidjson::kArrayType);
    for (const Subjoin& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        overlays.PushBack(kind(s.key, overlayNames[s.key], layers(s.armatureFile, s.armatureName, a), a), a);
    Value actions(rapidjson::kArrayType);
    for (const char* key : {"B", "T"}) {
        ObjAction act = ActionData::SharedActionData()->GetObjActionByKey(key);
        // A row with a different key is not the action asked for, so the action is left out
        // instead of being shown with the wrong picture.
        if (act.key != key) continue;
        actions.PushBack(kind(key, actionNames[key], layers(act.armatureFile, act.armatureName, a), a), a);
    }
    Value tiles(rapidjson::kObjectType);
    // The chequered floor under playable cells, as the board draws it.
    tiles.AddMember("odd", "UI/CandyPiece/Candy_map.png", a);
    tiles.AddMember("even", "UI/CandyPiece/Candy_map2.png", a);

    // AddMember empties the arrays it is given, so they must be complete before this point.
    doc.AddMember("cells", cells, a);
    doc.AddMember("pieces", pieces, a);
    doc.AddMember("overlays", overlays, a);
    doc.AddMember("actions", actions, a);
    doc.AddMember("floor", tiles, a);
    doc.AddMember("cellPoints", 84, a);
    // The board's own limits are sent along, so the page need not keep a second copy of them.
    doc.AddMember("maxColumns", CandyMapLayer::kMaxCols, a);
    doc.AddMember("maxPositions", CandyMapLayer::kMaxPositions, a);
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    return sb.GetString();
}
