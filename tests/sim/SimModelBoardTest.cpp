// The bots read a board played by the rules model as they read the scene's: on the same first
// board, every exchange of two neighbours lines up the same runs and crossings, piece for piece.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>

#include "SimModelBoard.h"
#include "SimSceneBoard.h"
#include "level/CandyGameModelContent.h"
#include "level/CandyGameScene.h"
#include "rules/CandyGameModel.h"
#include "shell/CandyApplication.h"
#include "support/Play.h"
#include "support/TempDir.h"

namespace {

using Positions = std::map<uint64_t, std::pair<int, int>>;

Positions positionsOf(const SimBoardView& view) {
    Positions out;
    for (int r = 0; r < view.rows(); ++r)
        for (int c = 0; c < view.cols(); ++c)
            if (const uint64_t id = view.piece(r, c).id) out[id] = {r, c};
    return out;
}

// What the walks read through the swap's two pieces and through every piece of their runs, as
// the positions the pieces had before the exchange.
std::string walks(SimBoardView& view, const SimSwap& s) {
    const Positions at = positionsOf(view);
    std::ostringstream out;
    auto put = [&](const char* what, const std::vector<uint64_t>& ids) {
        out << what << "[";
        for (uint64_t id : ids) out << at.at(id).first << "," << at.at(id).second << " ";
        out << "] ";
    };
    view.withExchanged(s, [&](SimBoardView::Chains& chains, uint64_t a, uint64_t b) {
        std::vector<uint64_t> h, v, cross;
        for (uint64_t m : {a, b}) {
            chains.alongRow(m, h);
            chains.alongColumn(m, v);
            put("h", h);
            put("v", v);
            for (const auto* run : {&h, &v})
                for (uint64_t q : *run) {
                    const uint64_t centre = chains.crossing(q, cross);
                    put("x", cross);
                    if (centre) out << "centre " << at.at(centre).first << "," << at.at(centre).second << " ";
                }
        }
    });
    return out.str();
}

class ModelBoardReadsAsScene : public ::testing::TestWithParam<int> {};

TEST_P(ModelBoardReadsAsScene, EveryExchangeLinesUpTheSamePieces) {
    const int level = GetParam();
    fixture::TempDir save;
    fixture::resetAttempt();
    auto app = fixture::openShippedLevel(level, save.path());
    CandyGameScene* scene = CandyGameScene::running();
    ASSERT_NE(scene, nullptr);
    auto content = CandyGameModelContent::ofLevel(level);
    ASSERT_NE(content, nullptr);
    const CandyGameModel model(content, CandyRulesRandom::seeded(5));

    SimSceneBoard sceneView(scene->getGameLayer(), scene->getMapLayer());
    SimModelBoard modelView(model);
    ASSERT_EQ(sceneView.rows(), modelView.rows());
    ASSERT_EQ(sceneView.cols(), modelView.cols());
    // Colours are numbered differently; which pieces share one must agree.
    std::map<int, int> colours;
    for (int r = 0; r < sceneView.rows(); ++r)
        for (int c = 0; c < sceneView.cols(); ++c) {
            const SimPiece p = sceneView.piece(r, c), m = modelView.piece(r, c);
            ASSERT_EQ(p.id != 0, m.id != 0) << "(" << r << ", " << c << ")";
            if (!p.id) continue;
            EXPECT_EQ(p.skill, m.skill) << "(" << r << ", " << c << ")";
            const auto seen = colours.emplace(p.colour, m.colour);
            EXPECT_EQ(seen.first->second, m.colour) << "(" << r << ", " << c << ")";
        }
    for (int r = 0; r < sceneView.rows(); ++r)
        for (int c = 0; c < sceneView.cols(); ++c)
            for (const auto& d : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
                if (r + d.first >= sceneView.rows() || c + d.second >= sceneView.cols()) continue;
                SimSwap s;
                s.row = r;
                s.col = c;
                s.dRow = d.first;
                s.dCol = d.second;
                EXPECT_EQ(walks(sceneView, s), walks(modelView, s))
                    << "level " << level << " swap " << r << " " << c << (d.second ? " right" : " down");
            }
}

// Plain boards, cells and overlays, specials on the board, walls and open space.
INSTANTIATE_TEST_SUITE_P(Levels, ModelBoardReadsAsScene, ::testing::Values(1, 7, 12, 20, 34, 41, 58, 64, 86));

}  // namespace
