// The shared test helpers: what a board picture writes is what the game reads, specials are read
// or refused, log captures nest, temporary folders go with their owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/CandyLevelData.h"
#include "engine/base/Log.h"
#include "support/BoardPicture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TreeEnvironment.h"

namespace fs = std::filesystem;
using fixture::BoardPicture;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(
    new fixture::TreeEnvironment([] { return fixture::makeTree("candy-helpers", {"board"}, {}); }));

// Every call loads into the one CandyLevelData instance and returns a reference to it, so a second
// call changes what an earlier reference shows: finish checking one picture before reading the
// next. A failed load is recorded by EXPECT_TRUE but does not stop the test, and the checks after
// it still run.
const CandyLevelData& read(const BoardPicture& picture) {
    CandyLevelData* level = CandyLevelData::getInstance();
    std::string error;
    EXPECT_TRUE(level->loadText(fixture::levelJson(picture), &error)) << error;
    return *level;
}

TEST(BoardPicture, TheGameReadsWhatThePictureDraws) {
    // Cell and overlay rows left out or short are plain; "_" is the one-space code; a special is
    // no part of the piece code.
    BoardPicture p({"A:H B _", "C \"D\\ @"});
    // Only two of the six cells are given. The third cell of row 0 and the whole of row 1 are
    // filled with "X", which gives 0 X X, X X X in row order.
    p.cells = {"0 X"};
    p.overlays = {"@ I @", "@ @ I"};
    p.spawn = {{"B", 3}, {"A", 1}};
    p.actions = {{"T", 5}};
    p.objective = {2, 40, 2, 0, {{"A", 7}}};
    p.mastery = {11, 22, 33};
    const CandyLevelData& level = read(p);
    EXPECT_EQ(level.pieces, (std::vector<std::string>{"A", "B", " ", "C", "\"D\\", "@"}));
    EXPECT_EQ(level.tiles, (std::vector<std::string>{"0", "X", "X", "X", "X", "X"}));
    EXPECT_EQ(level.subjoins, (std::vector<std::string>{"@", "I", "@", "@", "@", "I"}));
    ASSERT_EQ(level.spawnWeights.size(), 2u);
    // Weights are matched by key, so the test does not depend on the order in which the game
    // stores them.
    for (const ObjProb& w : level.spawnWeights) EXPECT_EQ(w.weight, w.key == "B" ? 3 : 1) << w.key;
    ASSERT_EQ(level.actionChances.size(), 1u);
    EXPECT_EQ(level.actionChances[0].chance, 5);
    EXPECT_EQ(level.levelType, 2);
    EXPECT_EQ(level.levelCondition, 40);
    EXPECT_EQ(level.targetType, 2);
    ASSERT_EQ(level.pieceTargets.size(), 1u);
    EXPECT_EQ(level.pieceTargets[0].key, "A");
    EXPECT_EQ(level.pieceTargets[0].num, 7);
    EXPECT_EQ(level.masteryScores[2], 33);
    // The defaults: a score objective.
    const CandyLevelData& plain = read(BoardPicture({"A B"}));
    // `plain` and `level` are the same object, which by now holds the second picture.
    EXPECT_EQ(plain.targetType, 1);
    EXPECT_EQ(plain.scoreTarget, 1000);
    EXPECT_EQ(plain.spawnWeights.size(), 4u);
}

TEST(BoardPicture, SpecialsAreReadOrRefused) {
    const BoardPicture p({"A:H A:V A:HV A:X", "A:BOMB N:BALL A", "A:Q"});
    const std::pair<int, SkillType> row0[] = {{0, SKILL_H}, {1, SKILL_V}, {2, SKILL_HV}, {3, SKILL_X}};
    for (const auto& [col, special] : row0) EXPECT_EQ(fixture::specialAt(p, 0, col), special) << col;
    EXPECT_EQ(fixture::specialAt(p, 1, 0), SKILL_BOMB);
    EXPECT_EQ(fixture::specialAt(p, 1, 1), SKILL_HOMOCHROMY);
    EXPECT_EQ(fixture::specialAt(p, 1, 2), SKILL_NONE);
    // The picture has rows 0 to 2. Row 5 yields SKILL_NONE instead of throwing; the exception is
    // for a suffix that is present but unknown, such as the Q below.
    EXPECT_EQ(fixture::specialAt(p, 5, 0), SKILL_NONE);  // outside the picture
    EXPECT_THROW(fixture::specialAt(p, 2, 0), std::invalid_argument);
}

TEST(LogCapture, CapturesNestAndTheOuterOneResumes) {
    fixture::LogCapture outer;
    engine::log("one");
    {
        fixture::LogCapture inner;
        engine::log("two");
        // take() hands over the lines and empties the capture, hence the check that nothing is
        // left.
        EXPECT_EQ(inner.take(), std::vector<std::string>{"two"});
        EXPECT_TRUE(inner.lines().empty());
    }
    engine::log("three");
    EXPECT_TRUE(outer.has("three"));
    EXPECT_FALSE(outer.has("two"));
    // The two lines are "one" and "three": the inner capture kept "two" to itself, and leaving its
    // scope gave logging back to the outer one.
    EXPECT_EQ(outer.lines().size(), 2u);
}

TEST(TempDir, GoesWithItsOwnerContentsAndAll) {
    std::string path;
    {
        fixture::TempDir dir("candy-helpers-tmp");
        path = dir.path();
        fixture::writeFile(dir / "a/b/c.txt", "text");
        EXPECT_EQ(fixture::readFile(dir / "a/b/c.txt"), "text");
        // The move hands the folder over and leaves `dir` with an empty path, so at the end of the
        // scope the folder belongs to `moved` alone.
        fixture::TempDir moved = std::move(dir);
        EXPECT_EQ(moved.path(), path);
        EXPECT_TRUE(dir.path().empty());
    }
    EXPECT_FALSE(fs::exists(path));
    // The parent folders of this name do not exist, and the constructor throws when it cannot make
    // its folder.
    EXPECT_THROW(fixture::TempDir("no/such/place/x"), std::runtime_error);
}

}  // namespace
