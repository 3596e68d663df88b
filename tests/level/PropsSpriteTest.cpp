/*
 * Checks that a tool button keeps its stored stock, count label, badge, plus sign and icon in
 * step. Each test starts with a stock of two under each of the four keys, creates a button for one
 * kind, and compares the widgets and the stored values after a stock change or a selection. The
 * stock lives in the UserDefault singleton, so the save folder has to be in place before the first
 * value is written.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "board/CandyPropsSprite.h"
#include "data/CandyConfigData.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "support/FixtureTree.h"

namespace {

using engine::UserDefault;

class PropsSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        save = fixture::SaveFolder("candy-props");
        dir = save.path();
        for (int id = 1; id <= 4; ++id) store()->setIntegerForKey("PRO_" + std::to_string(id) + "_CONT", 2);
    }
    void TearDown() override { save = fixture::SaveFolder(); }
    UserDefault* store() { return UserDefault::getInstance(); }
    fixture::SaveFolder save;
    std::string dir;
};

// The keys do not follow the order of the kinds: the shovel counts under PRO_3_CONT and the
// missile under PRO_2_CONT. Straightening this out would give each of the two tools the other's
// saved stock.
TEST_F(PropsSpriteTest, KindsTwoAndThreeUseEachOthersStockKeys) {
    struct Case {
        int kind;
        const char* key;
    } cases[] = {{TOOL_HAMMER, "PRO_1_CONT"},
                 {TOOL_SHOVEL, "PRO_3_CONT"},
                 {TOOL_MISSILE, "PRO_2_CONT"},
                 {TOOL_BOTTLE, "PRO_4_CONT"}};
    for (const Case& c : cases) {
        engine::RefPtr<CandyPropsSprite> b(CandyPropsSprite::create(c.kind));
        EXPECT_EQ(b->stockKey(), c.key);
        EXPECT_EQ(b->getCountLabel()->getString(), "2");
        b->updatePropCnt(-1);
        // The default of -9 tells a key that was never written from a stock that reached zero.
        EXPECT_EQ(store()->getIntegerForKey(c.key, -9), 1) << c.kind;
    }
    // Every key went down exactly once: no button touched another's stock.
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(store()->getIntegerForKey("PRO_" + std::to_string(id) + "_CONT"), 1);
}

// The stock goes 2, 1, 0, stays at 0 on the extra use, then rises to 5. Had the extra use been
// counted, the purchase would end at 4.
TEST_F(PropsSpriteTest, LastUseShowsPlusAndPurchaseBringsBadgeBack) {
    engine::RefPtr<CandyPropsSprite> hammer(CandyPropsSprite::create(TOOL_HAMMER));
    EXPECT_TRUE(hammer->getBadge()->isVisible());
    EXPECT_FALSE(hammer->getPlus()->isVisible());
    hammer->updatePropCnt(-1);
    hammer->updatePropCnt(-1);
    EXPECT_FALSE(hammer->getBadge()->isVisible());
    EXPECT_TRUE(hammer->getPlus()->isVisible());
    // A doubled drop cannot take the stock below zero.
    hammer->updatePropCnt(-1);
    EXPECT_EQ(store()->getIntegerForKey("PRO_1_CONT", -9), 0);
    hammer->updatePropCnt(5);
    EXPECT_TRUE(hammer->getBadge()->isVisible());
    EXPECT_EQ(hammer->getCountLabel()->getString(), "5");
}

TEST_F(PropsSpriteTest, MissingKeyReadsZeroAndUnknownKindChangesNothing) {
    // The instance goes first and the files after it, so neither values in memory nor values on
    // disk reach the next getInstance().
    UserDefault::destroyInstance();
    std::system(("rm -rf '" + dir + "'/*").c_str());
    engine::RefPtr<CandyPropsSprite> bottle(CandyPropsSprite::create(TOOL_BOTTLE));
    EXPECT_EQ(bottle->getCountLabel()->getString(), "0");
    EXPECT_TRUE(bottle->getPlus()->isVisible());

    engine::RefPtr<CandyPropsSprite> odd(CandyPropsSprite::create(7));
    EXPECT_EQ(odd->stockKey(), "");
    odd->updatePropCnt(3);
    // The keys were wiped above, so a zero under each of them shows that the change by three was
    // written to none.
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(store()->getIntegerForKey("PRO_" + std::to_string(id) + "_CONT"), 0);
}

TEST_F(PropsSpriteTest, SelectionDimsTheIcon) {
    engine::RefPtr<CandyPropsSprite> b(CandyPropsSprite::create(TOOL_SHOVEL));
    b->SelectMe();
    EXPECT_EQ(b->getIcon()->getOpacity(), 100);
    b->UnSelectMe();
    EXPECT_EQ(b->getIcon()->getOpacity(), 255);
    EXPECT_TRUE(b->canSelect());
}

}  // namespace
