// What the report makes of a set of run results: quartiles, grades, and faults kept out of the
// win rate.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "SimReport.h"

namespace {

SimRunResult result(int level, int run, const char* outcome, int score, int stars, int left) {
    SimRunResult r;
    r.level = level;
    r.run = run;
    r.seed = 1 + run;
    r.outcome = outcome;
    r.levelType = 1;
    r.score = score;
    r.stars = stars;
    r.left = left;
    r.frames = 600;
    return r;
}

TEST(SimReportTest, QuartilesInterpolateBetweenOrderStatistics) {
    struct Case {
        std::vector<double> values;
        double q1, median, q3, mean;
    };
    const std::vector<Case> cases = {
        {{7}, 7, 7, 7, 7},
        {{4, 1}, 1.75, 2.5, 3.25, 2.5},
        {{5, 1, 3, 2, 4}, 2, 3, 4, 3},
        {{10, 0, 0, 10}, 0, 5, 10, 5},
    };
    for (const Case& c : cases) {
        const SimSummary s = SimReport::summarize(c.values);
        EXPECT_EQ(s.count, (int)c.values.size());
        EXPECT_DOUBLE_EQ(s.q1, c.q1);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.q3, c.q3);
        EXPECT_DOUBLE_EQ(s.mean, c.mean);
    }
    EXPECT_EQ(SimReport::summarize({}).count, 0);
}

TEST(SimReportTest, GradeBandsMeetAtTheirLowerBounds) {
    EXPECT_STREQ(SimReport::gradeFor(1.0), "easy");
    EXPECT_STREQ(SimReport::gradeFor(0.8), "easy");
    EXPECT_STREQ(SimReport::gradeFor(0.79), "medium");
    EXPECT_STREQ(SimReport::gradeFor(0.5), "medium");
    EXPECT_STREQ(SimReport::gradeFor(0.49), "hard");
    EXPECT_STREQ(SimReport::gradeFor(0.2), "hard");
    EXPECT_STREQ(SimReport::gradeFor(0.19), "very hard");
    EXPECT_STREQ(SimReport::gradeFor(0.0), "very hard");
}

TEST(SimReportTest, FaultsAreCountedApartFromTheWinRate) {
    SimOptions o;
    o.runs = 4;
    const SimReport report(
        o, {result(2, 3, "timeout", 0, 0, 0), result(2, 0, "won", 900, 3, 4), result(2, 1, "lost", 300, 0, 0),
            result(2, 2, "won", 500, 1, 2), result(5, 0, "crash", 0, 0, 0)});
    ASSERT_EQ(report.levels().size(), 2u);
    const SimLevelStats& two = report.levels()[0];
    EXPECT_EQ(two.runs, 4);
    EXPECT_EQ(two.wins, 2);
    EXPECT_EQ(two.losses, 1);
    EXPECT_EQ(two.faults, 1);
    EXPECT_DOUBLE_EQ(two.winRate, 2.0 / 3.0);
    EXPECT_EQ(two.grade, "medium");
    EXPECT_DOUBLE_EQ(two.left.mean, 3);
    EXPECT_EQ(two.score.count, 3);
    EXPECT_EQ(two.stars[0] + two.stars[1] + two.stars[2] + two.stars[3], 3);
    EXPECT_EQ(two.stars[3], 1);
    EXPECT_EQ(two.results.front().run, 0);  // in run order

    const SimLevelStats& five = report.levels()[1];
    EXPECT_LT(five.winRate, 0);
    EXPECT_TRUE(five.grade.empty());
    EXPECT_EQ(report.totalFaults(), 2);

    rapidjson::Document d;
    d.Parse(report.json().c_str());
    ASSERT_TRUE(d.IsObject());
    EXPECT_TRUE(d["levels"][1]["winRate"].IsNull());
    EXPECT_TRUE(d["levels"][1]["grade"].IsNull());
    EXPECT_EQ(d["levels"][0]["faultKinds"]["timeout"].GetInt(), 1);
    EXPECT_EQ(d["totals"]["faults"].GetInt(), 2);
}

}  // namespace
