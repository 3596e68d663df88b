// The game model's content from the level file alone places the HUD's objective icons, counter and
// bonus origin where the HUD stands them on the design screen, for every shipped level; and the
// HUD times its flights by those same places on any other screen shape.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "level/CandyGameHud.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameModelContent.h"
#include "level/CandyGameScene.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"

namespace {

constexpr int kShippedLevels = 99;

std::string text(const CandyRulesContent::Point& p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

// Where two contents' places part, "" where they agree (exactly: they time flights).
std::string placesDiffer(const CandyRulesContent& want, const CandyRulesContent& got) {
    std::ostringstream out;
    auto goals = [&](const char* what, const auto& a, const auto& b) {
        if (a.size() != b.size()) out << " " << what << " count " << a.size() << " vs " << b.size();
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y)
                out << " " << what << " " << i << " " << text(a[i]) << " vs " << text(b[i]);
    };
    goals("piece goal", want.pieceGoals, got.pieceGoals);
    goals("cell goal", want.cellGoals, got.cellGoals);
    if (want.turnPoint.x != got.turnPoint.x || want.turnPoint.y != got.turnPoint.y)
        out << " counter " << text(want.turnPoint) << " vs " << text(got.turnPoint);
    if (want.bonusOrigin.x != got.bonusOrigin.x || want.bonusOrigin.y != got.bonusOrigin.y)
        out << " bonus origin " << text(want.bonusOrigin) << " vs " << text(got.bonusOrigin);
    return out.str();
}

struct Opened {
    fixture::TempDir save;
    std::unique_ptr<CandyApplication> app;
    CandyGameScene* game = nullptr;

    void open(int level, int width, int height) {
        app = fixture::openShippedLevel(level, save.path());
        fixture::resetDirector();
        if (width != 720 || height != 1280) {
            engine::Director::getInstance()->runWithScene(engine::Scene::create());
            app->onSurfaceCreated((float)width, (float)height);
        }
        fixture::resetAttempt();
        engine::randomSeed(5);
        engine::Scene* scene = CandyGameScene::createScene(level, CandyGameServices());
        engine::Director::getInstance()->runWithScene(scene);
        game = CandyGameScene::of(scene);
    }
};

TEST(ModelContent, PlacesTheHudAsTheDesignScreenDrawsIt) {
    for (int level = 1; level <= kShippedLevels; ++level) {
        Opened s;
        s.open(level, 720, 1280);
        ASSERT_NE(s.game, nullptr) << "level " << level;
        const auto alone = CandyGameModelContent::ofLevel(level);
        ASSERT_NE(alone, nullptr) << "level " << level;
        // On the design screen the scene's content reads the places off the drawn HUD; the counter
        // is read off its label.
        auto drawn = std::make_shared<CandyRulesContent>(*CandyGameModelContent::ofScene(*s.game));
        const engine::Vec2 counter = s.game->getGameLayer()->getHud().getTurnLabel()->getPosition();
        drawn->turnPoint = {counter.x, counter.y};
        EXPECT_EQ(placesDiffer(*drawn, *alone), "") << "level " << level;
    }
}

// On other screens the HUD stands elsewhere, but times by the design screen's places: one level,
// one game. Levels with one piece entry, several, cell entries and a score target.
TEST(ModelContent, HudTimesByTheDesignPlacesOnOtherScreens) {
    for (int level : {1, 2, 3, 5, 7, 10, 16, 34}) {
        for (const auto& shape : {std::pair<int, int>{390, 844}, {1280, 720}, {1080, 2400}}) {
            Opened s;
            s.open(level, shape.first, shape.second);
            ASSERT_NE(s.game, nullptr) << "level " << level;
            const auto alone = CandyGameModelContent::ofLevel(level);
            ASSERT_NE(alone, nullptr) << "level " << level;
            EXPECT_EQ(placesDiffer(*CandyGameModelContent::ofScene(*s.game), *alone), "")
                << "level " << level << " on " << shape.first << "x" << shape.second;
        }
    }
}

}  // namespace
