/*
 * Lays out one page of the game's art: pieces, cells, overlays, board frame parts, digit fonts and
 * looping effects. The data tables are filled first, then the armature files they name are
 * registered along with a fixed list, and only then are armatures created by name. Sections are
 * drawn from the top down, sharing a running y that each one lowers for the next, so changing one
 * section's height moves all that follow. Small helpers place text, armatures and clipped windows
 * in page coordinates, and an armature that cannot be built just leaves its spot without one.
 */
#include "Gallery.h"

#include <string>
#include <vector>

#include "data/ActionData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* kFont = "fonts/VAG Rounded LT Pro Thin.ttf";

// The z of 50 keeps text above the pieces and effects, which go no higher than 12.
void caption(Node* parent, const std::string& text, float x, float y, float size = 16) {
    auto* l = LabelTTF::create(text, kFont, size);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(x, y);
    l->setColor(Color3B(255, 245, 220));
    parent->addChild(l, 50);
}

void heading(Node* parent, const std::string& text, float y) {
    auto* l = LabelTTF::create(text, kFont, 22);
    l->setAnchorPoint(Vec2(0.0f, 0.5f));
    l->setPosition(16, y);
    l->setColor(Color3B(255, 230, 120));
    parent->addChild(l, 50);
}

// An empty name or "N" in the tables means there is no file, so such rows return false without
// reaching the manager.
bool loadFile(const std::string& file) {
    if (file.empty() || file == "N") return false;
    return ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
}

// An armature playing a movement; null (logged by the engine) when it cannot be built.
Armature* armature(Node* parent, const std::string& name, const std::string& movement, float x, float y,
                   float scale, int z = 10) {
    Armature* a = Armature::create(name);
    if (!a) return nullptr;
    a->setPosition(x, y);
    a->setScale(scale);
    a->getAnimation()->play(movement, 1);
    parent->addChild(a, z);
    return a;
}

// An effect that loops, holding still for a moment at `peak` (its most telling frame).
void effect(Node* parent, const std::string& name, const std::string& movement, float x, float y, float scale,
            int peak) {
    Armature* a = armature(parent, name, movement, x, y, scale);
    if (!a) return;
    // Peak is a frame number at 60 frames a second: a peak of 30 pauses the movement after 0.5
    // seconds. The still frame is held for 1.5 seconds, then the movement starts again, so what
    // follows the peak is not played. Pausing must stop only the animation, since the delay that
    // ends the hold runs on the same node. The movement name is copied into the callback because
    // the parameter is gone by the time it runs.
    a->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(peak / 60.0f), CallFunc::create([a] { a->getAnimation()->pause(); }),
         DelayTime::create(1.5f), CallFunc::create([a, movement] {
             a->getAnimation()->resume();
             a->getAnimation()->play(movement, 1);
         })})));
}

// A cell-sized window that cuts off what a blast throws beyond it.
Node* window(Node* parent, float x, float y, float w, float h) {
    // Layers are placed by their lower left corner, hence the half-size shift from the centre x,
    // y. The clip node itself stays at the parent's origin, so whatever is added to it uses the
    // parent's coordinates, not ones relative to the window.
    auto* stencil = LayerColor::create(Color4B(255, 255, 255, 255), w, h);
    stencil->setPosition(x - w / 2, y - h / 2);
    auto* clip = ClippingNode::create(stencil);
    parent->addChild(clip, 10);
    auto* back = LayerColor::create(Color4B(30, 10, 50, 140), w, h);
    back->setPosition(x - w / 2, y - h / 2);
    clip->addChild(back, 0);
    return clip;
}

bool isPlainColour(const OBJ& o) {
    // The length test comes first, so key[0] is read only from a key of exactly one character; a
    // longer key starting with A is not plain.
    return o.key.size() == 1 && o.key[0] >= 'A' && o.key[0] <= 'F';
}

}  // namespace

engine::Scene* createGalleryScene() {
    Scene* scene = Scene::create();
    Size win = Director::getInstance()->getWinSize();
    float sx = win.width / 720.0f;

    scene->addChild(LayerColor::create(Color4B(46, 22, 78, 255), win.width, win.height), -10);

    // Everything below is laid out on the 720 x 1280 design canvas, from the top down.
    Node* page = Node::create();
    page->setScale(sx);
    // Pins the top of the scaled canvas to the top of the window. A 720 x 1600 window gives a
    // scale of 1 and an offset of 320, leaving the spare room below; a window shorter than the
    // scaled canvas gives a negative offset and cuts off the bottom.
    page->setPosition(0, win.height - 1280 * sx);
    scene->addChild(page);

    // The tables must be filled before the loops below read them for file names, and again later
    // for armature names and keys.
    CandyGameObjData::SharedGameObjData()->initData();
    CandyGridData::SharedGridData()->initData();
    CandyGameSubjoinData::SharedGameSubjoinData()->initData();
    ActionData::SharedActionData()->initData();
    for (auto& o : CandyGameObjData::SharedGameObjData()->GetOBJData())
        if (o.key != "Z") loadFile(o.armatureFile);
    for (auto& g : CandyGridData::SharedGridData()->GetGridData()) loadFile(g.armatureFile);
    for (auto& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        loadFile(s.armatureFile);
    for (auto& a : ActionData::SharedActionData()->GetActionData()) loadFile(a.armatureFile);
    // An effect added to the list further down needs its file registered here or through a table,
    // or armature() returns null and nothing plays in its place.
    for (const char* f :
         {"Effects/fx_skillAnimation/fx_skillAnimation.ExportJson",
          "Effects/fx_Light_skill/fx_Light_skill.ExportJson",
          "Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson",
          "Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson",
          "Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson",
          "Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson", "Effects/fx_complete/fx_complete.ExportJson",
          "Effects/fx_win_star/fx_win_star.ExportJson", "UI/CandyADplay/Candygift/fx_libaohe1.ExportJson",
          "gold/Candycoin.ExportJson"})
        loadFile(f);

    caption(page, "Gallery", 360, 1250, 34);

    // Pieces: every plain colour as each special and with each action.
    const float step = 68, x0 = 360 - 3.5f * step, piece = 0.76f;
    const char* columns[8] = {"plain", "row", "column", "cross", "bomb", "diagonal", "+bomb", "+time"};
    const char* skills[5] = {"fx_skillAnimation_H", "fx_skillAnimation_V", "fx_skillAnimation_HV",
                             "fx_skillAnimation_Bomb", "fx_skillAnimation_X"};
    // With x0 at 122 and a step of 68, the eight columns run from 122 to 598, centred on 360.
    for (int c = 0; c < 8; ++c) caption(page, columns[c], x0 + c * step, 1216, 15);
    // Centre line of the current row, lowered as rows are drawn. Six plain colours would take it
    // from 1180 to 772.
    float y = 1180;
    std::vector<OBJ> others;
    for (auto& o : CandyGameObjData::SharedGameObjData()->GetOBJData()) {
        if (o.key == "Z") continue;
        if (!isPlainColour(o)) {
            others.push_back(o);
            continue;
        }
        for (int c = 0; c < 8; ++c) {
            float x = x0 + c * step;
            armature(page, o.armatureName, o.animName + "_Static", x, y, piece);
            // Column 0 is the bare piece, so columns 1 to 5 map to skills 0 to 4. The overlay's z
            // of 12 puts it above the piece at 10.
            if (c >= 1 && c <= 5) armature(page, "fx_skillAnimation", skills[c - 1], x, y, piece, 12);
            if (c == 6) armature(page, "fx_zhadan", "fx_zhadan_Static", x, y, piece, 11);
            if (c == 7) armature(page, "fx_jiashi", "fx_jiashi_Static", x, y, piece * 0.5f, 11);
        }
        y -= step;
    }

    // Other piece kinds: the colour ball, blockers, collectibles.
    heading(page, "other pieces", y + 14);
    y -= 26;
    // Only the first eight kinds, in table order, are shown, to stay within the columns above.
    for (size_t i = 0; i < others.size() && i < 8; ++i) {
        float x = x0 + i * step;
        armature(page, others[i].armatureName, others[i].animName + "_Static", x, y, piece);
        caption(page, others[i].key, x + 26, y - 26, 13);
    }
    y -= step;

    // Cells on their tiles, overlays over a red piece.
    heading(page, "cells and overlays", y + 14);
    y -= 26;
    // Counts spots across both loops below, so the overlays continue the row where the cells stop.
    int i = 0;
    // Fallback names, used when the table has no row with key "A".
    std::string red = "Candy_A", redAnim = "Candy_A";
    for (auto& o : CandyGameObjData::SharedGameObjData()->GetOBJData())
        if (o.key == "A") red = o.armatureName, redAnim = o.animName;
    for (auto& g : CandyGridData::SharedGridData()->GetGridData()) {
        if (g.isBarrier != "N" || g.armatureFile == "N") continue;
        float x = x0 + (i++) * step;
        auto* tile = Sprite::create("UI/CandyPiece/Candy_map.png");
        tile->setAnchorPoint(Vec2(0.5f, 0.5f));
        tile->setPosition(x, y);
        tile->setScale(piece);
        page->addChild(tile, 5);
        armature(page, g.armatureName, g.animName + "_Static", x, y, piece, 6);
        caption(page, g.key, x + 26, y - 26, 13);
    }
    for (auto& s : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData()) {
        if (s.armatureFile == "N" || i >= 8) continue;
        float x = x0 + (i++) * step;
        armature(page, red, redAnim + "_Static", x, y, piece, 6);
        armature(page, s.armatureName, s.animName + "_Static", x, y, piece, 7);
        caption(page, s.key, x + 26, y - 26, 13);
    }
    y -= step - 4;

    // The board frame: a small framed board of two playable cells and a wall.
    heading(page, "board frame and tiles", y + 14);
    y -= 36;
    {
        // Half a tile at the drawn scale, about 31.9. The tile centres are 2q apart, so together
        // they cover cx - q to cx + 3q.
        const float q = 42 * piece, cx = 140;
        auto put = [&](const char* pic, float px, float py, float rot) {
            auto* s = Sprite::create(std::string("UI/CandyPiece/") + pic);
            s->setAnchorPoint(Vec2(0.5f, 0.5f));
            s->setPosition(px, py);
            s->setRotation(rot);
            s->setScale(piece);
            page->addChild(s, 8);
        };
        // two tiles side by side, framed all round
        put("Candy_map.png", cx, y, 0);
        put("Candy_map2.png", cx + 2 * q, y, 0);
        // Four edge pieces, each q wide, span the two tiles exactly, with centres from cx - 0.5q
        // to cx + 2.5q. They sit at 1.5q above and below, just outside the tiles' edge at q.
        for (int k = 0; k < 4; ++k) {
            float px = cx - q * 0.5f + k * q;
            put("Candy_Piece_C_1.png", px, y + q * 1.5f, 180);
            put("Candy_Piece_C_1.png", px, y - q * 1.5f, 0);
        }
        for (float py : {y + q * 0.5f, y - q * 0.5f}) {
            put("Candy_Piece_C_1.png", cx - q * 1.5f, py, 90);
            put("Candy_Piece_C_1.png", cx + q * 3.5f, py, -90);
        }
        // One corner picture serves all four corners: unturned it fits the lower right, and the
        // other three are quarter turns of it.
        put("Candy_Piece_2.png", cx - q * 1.5f, y + q * 1.5f, 180);
        put("Candy_Piece_2.png", cx + q * 3.5f, y + q * 1.5f, -90);
        put("Candy_Piece_2.png", cx - q * 1.5f, y - q * 1.5f, 90);
        put("Candy_Piece_2.png", cx + q * 3.5f, y - q * 1.5f, 0);
        const char* loose[4] = {"Candy_Piece_C.png", "Candy_Piece_C_1.png", "Candy_Piece_1.png",
                                "Candy_Piece_2.png"};
        const char* names[4] = {"wall", "edge", "inner", "corner"};
        for (int k = 0; k < 4; ++k) {
            put(loose[k], 400 + k * 70, y, 0);
            caption(page, names[k], 400 + k * 70, y - 34, 12);
        }
    }
    y -= 76;

    // Digit fonts: glyphs 0-9 and the two signs.
    heading(page, "digit fonts", y + 14);
    y -= 26;
    struct Font {
        const char* file;
        int w, h;
        float scale;
    } fonts[5] = {{"UI/Candyfont/play_moves_time.png", 52, 80, 0.45f},
                  {"UI/Candyfont/item_number.png", 32, 48, 0.75f},
                  {"UI/Candyfont/playing_level.png", 44, 65, 0.55f},
                  {"UI/Candyfont/level_win_score.png", 44, 65, 0.55f},
                  {"UI/Candycoins_reward/Candy_coins_font.png", 34, 38, 0.8f}};
    for (int f = 0; f < 5; ++f) {
        // In ASCII ':' and ';' come straight after '9', so counting from '0' they pick glyphs 10
        // and 11, the two signs.
        auto* l = LabelAtlas::create("0123456789:;", fonts[f].file, fonts[f].w, fonts[f].h, '0');
        l->setAnchorPoint(Vec2(0.5f, 0.5f));
        l->setScale(fonts[f].scale);
        // Even entries go left and odd ones right, with integer division giving the row: the fifth
        // font lands on the left of the third row.
        l->setPosition(f % 2 == 0 ? 190 : 530, y - (f / 2) * 36);
        page->addChild(l, 10);
    }
    y -= 3 * 36 + 12;  // three rows of fonts, then clear of the last one

    // One frame of every effect.
    heading(page, "effects", y + 14);
    y -= 50;
    // Peak is the frame that effect() holds, and clip chooses between a window of its own and
    // drawing straight on the page.
    struct Fx {
        std::string name;
        std::string movement;
        float scale;
        int peak;
        bool clip;
    } fx[] = {
        {"fx_Light_skill", "fx_Light_skill_H", 0.35f, 10, true},
        {"fx_Light_skill", "fx_Light_skill_V", 0.35f, 10, true},
        {"fx_Light_skill", "fx_Light_skill_HV", 0.35f, 10, true},
        {"fx_Light_skill", "fx_Light_skill_X", 0.35f, 10, true},
        {"fx_Light_skill", "fx_Light_skill_zhadan", 0.35f, 9, true},
        {"fx_zhadan", "fx_zhadan_Remove", 0.4f, 10, true},
        {"fx_caiqiuBoom", "caiqiu_boom", 0.3f, 14, true},
        {"fx_liuxing", "fx_liuxing_02", 0.8f, 6, false},
        {"fx_liuxing", "fx_liuxing_remove", 0.8f, 10, false},
        {"fx_jiashi", "fx_jiashi_Remove", 0.6f, 8, false},
        {"fx_daoju_chuizi", "fx_daoju_chuizi_Remove", 0.45f, 30, true},
        {"fx_daoju_chanzi", "fx_daoju_chanzi_Remove", 0.45f, 14, true},
        {"fx_daoju_chanzi", "fx_daoju_chanzi_Remove1", 0.2f, 24, true},
        {"fx_daoju_daodan", "fx_daoju_daodan_Remove", 0.3f, 22, true},
        {"fx_daoju_daodan", "fx_daoju_daodan_Remove1", 0.2f, 36, true},
        {"fx_daoju_pingzi", "fx_daoju_pingzi_Remove", 0.4f, 20, true},
        {"complete", "Complete_light", 0.2f, 30, true},
        {"fx_win_star", "fx_win_star_Light", 0.5f, 12, true},
        {"fx_libaohe1", "fx_libaohe1_Lizi", 0.4f, 14, true},
        {"fx_libaohe1", "fx_libaohe1_Static", 0.4f, 20, false},
        {"coin", "coin_add", 0.25f, 36, true},
    };
    // Copied into a vector so that entries built from the tables can be appended to the fixed
    // ones.
    std::vector<Fx> all(fx, fx + sizeof fx / sizeof fx[0]);
    // Removals of a piece, a cell and an overlay, from the tables.
    for (auto& o : CandyGameObjData::SharedGameObjData()->GetOBJData())
        if (o.key == "A") all.push_back({o.armatureName, o.animName + "_Remove", 0.8f, 6, true});
    // The break leaves just the first cell that has a file as the sample.
    for (auto& g : CandyGridData::SharedGridData()->GetGridData())
        if (g.armatureFile != "N") {
            all.push_back({g.armatureName, g.animName + "_Remove", 0.8f, 6, true});
            break;
        }
    for (auto& sj : CandyGameSubjoinData::SharedGameSubjoinData()->GetGameSubjoinData())
        if (sj.armatureFile != "N") {
            all.push_back({sj.armatureName, sj.animName + "_Remove", 0.8f, 6, true});
            break;
        }
    const int perRow = 8;
    const float cell = 84;
    const int count = (int)all.size();
    for (int k = 0; k < count; ++k) {
        // Offsets run from -3.5 to 3.5 cells of 88, so a row's centres go from 52 to 668. The
        // float divisor matters: integer division would give 3 and push the row off centre.
        float x = 360 + (k % perRow - (perRow - 1) / 2.0f) * (cell + 4);
        float yy = y - (k / perRow) * (cell + 4);
        // Both kinds of holder share the page's coordinates, so x and yy work for either.
        // Unclipped effects get no dark backing.
        Node* holder = all[k].clip ? window(page, x, yy, cell, cell) : page;
        effect(holder, all[k].name, all[k].movement, x, yy, all[k].scale, all[k].peak);
    }
    // One armature stands for the whole set here. Its absence is only logged, and the page is
    // still returned with whatever could be built.
    if (!ArmatureDataManager::getInstance()->getArmatureData("fx_Light_skill"))
        engine::log("gallery: the effect files are missing from the asset tree");
    return scene;
}
