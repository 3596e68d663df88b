// The game model against the scene on the shipped content: the same level and seed build the same
// board (kind, special and action at every position) and leave the random generator in the same
// state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/CandyMapLayer.h"
#include "engine/base/Random.h"
#include "level/CandyGameModelContent.h"
#include "level/CandyGameScene.h"
#include "match/CanyGameObj.h"
#include "rules/CandyGameModel.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"

namespace {

// The positions where the model's board and the scene's differ, "" when none does.
std::string boardDifference(const CandyGameModel& model, CandyMapLayer* board) {
    std::ostringstream out;
    if (model.rows() != board->getRows() || model.cols() != board->getCols()) {
        out << "size " << model.rows() << "x" << model.cols() << " vs " << board->getRows() << "x"
            << board->getCols();
        return out.str();
    }
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const CanyGameObj* p = board->pieceAt(r, c);
            const CandyModelPiece& m = model.pieceAt(r, c);
            const std::string sceneKey = p ? p->getKey() : "";
            const int sceneSkill = p ? p->getObjSkillType() : 0, modelSkill = m.empty() ? 0 : m.skill;
            const int sceneAction = p ? p->getObjActionType() : 0, modelAction = m.empty() ? 0 : m.action;
            if (sceneKey == model.keyAt(r, c) && sceneSkill == modelSkill && sceneAction == modelAction &&
                (!p || (p->getPositionX() == m.x && p->getPositionY() == m.y)))
                continue;
            out << " (" << r << "," << c << ") scene " << sceneKey << ":" << sceneSkill << ":" << sceneAction
                << " model " << model.keyAt(r, c) << ":" << modelSkill << ":" << modelAction;
        }
    return out.str();
}

class ModelLockstep : public ::testing::TestWithParam<int> {};

TEST_P(ModelLockstep, BuildsTheScenesFirstBoard) {
    const int level = GetParam();
    fixture::TempDir save;
    fixture::resetAttempt();
    auto app = fixture::openShippedLevel(level, save.path());
    CandyGameScene* scene = CandyGameScene::running();
    ASSERT_NE(scene, nullptr);
    const CandyRulesRandom afterScene = CandyRulesRandom::ofProcess();

    auto content = CandyGameModelContent::ofLevel(level);
    ASSERT_NE(content, nullptr);
    const CandyGameModel model(content, CandyRulesRandom::seeded(5));
    EXPECT_EQ(boardDifference(model, scene->getMapLayer()), "") << "level " << level;
    EXPECT_EQ(model.random(), afterScene) << "level " << level;
}

INSTANTIATE_TEST_SUITE_P(Levels, ModelLockstep,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                           20, 34, 41, 58, 64, 86));

TEST(ModelRandom, DrawsAsTheProcessGenerator) {
    engine::randomSeed(12345);
    CandyRulesRandom r = CandyRulesRandom::seeded(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.random01(), engine::random01()) << "draw " << i;
    EXPECT_EQ(r, CandyRulesRandom::ofProcess());
    // Reading the process generator leaves it where it was; a copy draws on alike.
    CandyRulesRandom copy = r;
    const int drawn = copy.randomIndex(7);
    EXPECT_EQ(drawn, engine::randomIndex(7));
    EXPECT_EQ(r.randomIndex(7), drawn);
    EXPECT_EQ(r, copy);
}

}  // namespace
