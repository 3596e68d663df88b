// Every skeleton the tables and the game name loads from the built tree with the movements the
// game plays: idles loop, removals and effects run once and are brisk, removals end in the
// events the board waits for, and every bone's picture exists.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "AssetTree.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/storage/FileUtils.h"

using namespace assettest;
using engine::ArmatureData;
using engine::ArmatureDataManager;
using engine::MovementData;

namespace {
// Points the file utilities at the built tree on each call, so no test relies on another having
// run first. The file must be registered before its skeleton can be looked up by name; a file that
// fails to register gives null, which the tests turn into a failure naming the file.
const ArmatureData* load(const std::string& file, const std::string& name) {
    engine::FileUtils::getInstance()->setAssetRoot(CANDY_ASSET_DIR);
    if (!ArmatureDataManager::getInstance()->addArmatureFileInfo(file)) return nullptr;
    return ArmatureDataManager::getInstance()->getArmatureData(name);
}

// Passes a null skeleton through as a null movement, so an assertion on the result also covers a
// skeleton that did not load.
const MovementData* movement(const ArmatureData* a, const std::string& name) {
    return a ? a->findMovement(name) : nullptr;
}

// Takes the first match in stored order, which is not necessarily the lowest frame. An empty name
// matches any event. Without a match the result is -1, below every lower bound the tests use, so a
// missing event fails the same check as one that comes too early. The movement must not be null.
int firstEvent(const MovementData* m, const std::string& name) {
    for (auto& e : m->events)
        if (name.empty() || e.name == name) return e.frame;
    return -1;
}

// Bones without a texture are skipped, since they have no picture to check. An unreadable picture
// has width -1 and fails here without stopping the test, so one run lists all the bad bones of a
// skeleton.
void expectTexturesDecode(const ArmatureData* a) {
    for (auto& b : a->bones)
        if (!b.texture.empty()) {
            EXPECT_GT(pictureSize(b.texture).first, 0) << a->name << " bone " << b.name << ": " << b.texture;
        }
}

// The suffix is joined to a row's animation prefix in the piece test, but the action and effect
// test stores the whole movement name in it and looks it up unchanged.
struct Expect {
    const char* suffix;
    bool loop;
};
}  // namespace

TEST(Armatures, EveryPieceKindHasItsMovements) {
    auto rows = tableRows("FileCSV/CandyGameObj.csv");
    ASSERT_FALSE(rows.empty());
    // These are joined to the prefix in column 2. Note that _Removing loops while _Remove and
    // _Remove2 play once, so the three cannot share one rule by name.
    const Expect moves[] = {{"_Static", true},      {"_Static2", true},   {"_SelectMe", true},
                            {"_UnSelectMe", false}, {"_MoveDown", false}, {"_MoveEnd", false},
                            {"_Removing", true},    {"_Remove", false},   {"_Remove2", false},
                            {"_Chongjibo", false}};
    for (auto& r : rows) {
        // Rows keyed "Z" are left out of every check below, including the one that their skeleton
        // loads.
        if (cell(r, 0) == "Z") continue;
        std::string anim = cell(r, 2), file = cell(r, 18), name = cell(r, 22);
        const ArmatureData* a = load(file, name);
        ASSERT_NE(a, nullptr) << file << " / " << name;
        for (auto& m : moves) {
            const MovementData* mv = movement(a, anim + m.suffix);
            ASSERT_NE(mv, nullptr) << anim << m.suffix;
            EXPECT_EQ(mv->loop, m.loop) << anim << m.suffix;
        }
        for (const char* removal : {"_Remove", "_Remove2"}) {
            // No null check is needed here: both removals are in the list above, whose assertion
            // ends the test if either is missing.
            const MovementData* mv = movement(a, anim + removal);
            EXPECT_GE(mv->frames, 18) << anim << removal;  // 0.3 s to 0.5 s
            EXPECT_LE(mv->frames, 30) << anim << removal;
            int at = firstEvent(mv, "RemoveEnd");
            // Integer arithmetic rounds the bound down: a removal of 18 frames must signal at
            // frame 13 or later, one of 30 frames at 22 or later. A removal without the event
            // yields -1 and fails here.
            EXPECT_GE(at, mv->frames * 3 / 4) << anim << removal << " signals RemoveEnd near its end";
            EXPECT_LE(at, mv->frames) << anim << removal;
        }
        expectTexturesDecode(a);
    }
}

TEST(Armatures, CellAndOverlayKindsHaveStaticAndRemove) {
    // Holds the column numbers of the animation prefix, skeleton file and skeleton name, because
    // the two tables lay these out differently. The overlay flag turns on the frame event check,
    // which applies to the second table only.
    struct Table {
        const char* file;
        size_t anim, armFile, armName;
        bool overlay;
    } tables[] = {{"FileCSV/CandyGrid.csv", 1, 6, 11, false}, {"FileCSV/CandySubjoin.csv", 1, 9, 13, true}};
    for (auto& t : tables) {
        auto rows = tableRows(t.file);
        ASSERT_FALSE(rows.empty()) << t.file;
        for (auto& r : rows) {
            // An "N" in the file column marks a row without a skeleton to load.
            if (cell(r, t.armFile) == "N") continue;
            const ArmatureData* a = load(cell(r, t.armFile), cell(r, t.armName));
            ASSERT_NE(a, nullptr) << t.file << ": " << cell(r, t.armFile);
            std::string anim = cell(r, t.anim);
            const MovementData* idle = movement(a, anim + "_Static");
            const MovementData* gone = movement(a, anim + "_Remove");
            // Both movements are asserted together because the checks below dereference them.
            ASSERT_TRUE(idle && gone) << anim;
            EXPECT_TRUE(idle->loop) << anim;
            EXPECT_FALSE(gone->loop) << anim;
            EXPECT_LE(gone->frames, 30) << anim;
            if (t.overlay) {
                // The next layer replaces an overlay at the first frame event of its removal.
                int at = firstEvent(gone, "");
                EXPECT_GE(at, 0) << anim << "_Remove has no frame event";
                // For a removal of 30 frames the first event may come at frame 10 at the latest,
                // so the next layer appears while the old one is still breaking up.
                EXPECT_LE(at, gone->frames / 3) << anim;
            }
            expectTexturesDecode(a);
        }
    }
}

TEST(Armatures, ActionAndEffectSkeletonsHaveTheirMovements) {
    struct Case {
        std::string file, name;
        std::vector<Expect> moves;
    };
    std::vector<Case> cases = {
        {"Effects/fx_skillAnimation/fx_skillAnimation.ExportJson",
         "fx_skillAnimation",
         {{"fx_skillAnimation_H", true},
          {"fx_skillAnimation_V", true},
          {"fx_skillAnimation_HV", true},
          {"fx_skillAnimation_Bomb", true},
          {"fx_skillAnimation_X", true}}},
        {"Effects/fx_Light_skill/fx_Light_skill.ExportJson",
         "fx_Light_skill",
         {{"fx_Light_skill_H", false},
          {"fx_Light_skill_V", false},
          {"fx_Light_skill_HV", false},
          {"fx_Light_skill_X", false},
          {"fx_Light_skill_zhadan", false}}},
        {"Effects/fx_daoju_chuizi/fx_daoju_chuizi.ExportJson",
         "fx_daoju_chuizi",
         {{"fx_daoju_chuizi_Remove", false}}},
        {"Effects/fx_daoju_chanzi/fx_daoju_chanzi.ExportJson",
         "fx_daoju_chanzi",
         {{"fx_daoju_chanzi_Remove", false}, {"fx_daoju_chanzi_Remove1", false}}},
        {"Effects/fx_daoju_daodan/fx_daoju_daodan.ExportJson",
         "fx_daoju_daodan",
         {{"fx_daoju_daodan_Remove", false}, {"fx_daoju_daodan_Remove1", false}}},
        {"Effects/fx_daoju_pingzi/fx_daoju_pingzi.ExportJson",
         "fx_daoju_pingzi",
         {{"fx_daoju_pingzi_Remove", false}}},
        {"Effects/fx_complete/fx_complete.ExportJson", "complete", {{"Complete_light", false}}},
        {"Effects/fx_win_star/fx_win_star.ExportJson", "fx_win_star", {{"fx_win_star_Light", false}}},
        {"UI/CandyADplay/Candygift/fx_libaohe1.ExportJson",
         "fx_libaohe1",
         {{"fx_libaohe1_Static", true}, {"fx_libaohe1_Lizi", false}, {"fx_libaohe1_Shuaxin", true}}},
        {"gold/Candycoin.ExportJson", "coin", {{"coin_add", false}}},
    };
    // The action table names the meteor, the colour-ball blast and the two piece actions.
    std::map<std::string, std::vector<Expect>> actionMoves = {
        {"fx_liuxing", {{"fx_liuxing_01", true}, {"fx_liuxing_02", true}, {"fx_liuxing_remove", false}}},
        {"fx_caiqiuBoom", {{"caiqiu_boom", false}}},
        {"fx_zhadan", {{"fx_zhadan_Static", true}, {"fx_zhadan_Remove", false}}},
        {"fx_jiashi", {{"fx_jiashi_Static", true}, {"fx_jiashi_Remove", false}}},
    };
    std::set<std::string> actionKeys;
    // A skeleton missing from the map above stops the test, so a new action in the table needs its
    // movements listed there first. Matching rows join the fixed cases and go through the same
    // loop below.
    for (auto& r : tableRows("FileCSV/CandyAction.csv")) {
        actionKeys.insert(cell(r, 0));
        auto it = actionMoves.find(cell(r, 1));
        ASSERT_NE(it, actionMoves.end()) << "action " << cell(r, 0) << " names skeleton " << cell(r, 1);
        cases.push_back({cell(r, 3), cell(r, 1), it->second});
    }
    // Also catches a table that cannot be read: it gives no rows, so the loop above would pass
    // without checking anything.
    for (const char* k : {"B", "T", "LIUXING", "CaiqiuBoom"}) EXPECT_TRUE(actionKeys.count(k)) << k;
    for (auto& c : cases) {
        const ArmatureData* a = load(c.file, c.name);
        ASSERT_NE(a, nullptr) << c.file << " / " << c.name;
        for (auto& m : c.moves) {
            const MovementData* mv = movement(a, m.suffix);
            ASSERT_NE(mv, nullptr) << c.name << ": " << m.suffix;
            EXPECT_EQ(mv->loop, m.loop) << m.suffix;
            if (!m.loop) {
                // At the 60 frames a second implied by the removal limits, 90 frames last 1.5 s.
                // Looping movements have no length limit.
                EXPECT_LE(mv->frames, 90) << m.suffix << " keeps the game brisk";
            }
        }
        expectTexturesDecode(a);
    }
    // Blasts take about half a second.
    const ArmatureData* blast = load("Effects/fx_Light_skill/fx_Light_skill.ExportJson", "fx_Light_skill");
    // Goes through all movements the skeleton holds, not just the five listed above, so an extra
    // one must keep to 0.4 s to 0.6 s as well.
    for (auto& m : blast->movements) {
        EXPECT_GE(m.frames, 24) << m.name;
        EXPECT_LE(m.frames, 36) << m.name;
    }
}
