// What the report makes of a set of run results: quartiles, grades, and faults kept out of the
// win rate.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "SimReport.h"
#include "data/CandyLevelData.h"

namespace {

// Builds one finished or failed run by hand. Level type and frame count are fixed filler, so a
// test spells out just the values its checks depend on.
SimRunResult result(int level, int run, const char* outcome, int score, int stars, int left) {
    SimRunResult r;
    r.level = level;
    r.run = run;
    r.seed = 1 + run;
    r.outcome = outcome;
    r.levelType = LEVEL_MOVES;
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
    // Expected quartiles sit at position q * (n - 1) of the sorted values, with linear
    // interpolation between neighbours. {4, 1} sorts to 1, 4, so q1 = 1 + 0.25 * 3 = 1.75 and q3 =
    // 1 + 0.75 * 3 = 3.25. Two inputs are unsorted on purpose.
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

// A lower bound belongs to the band above it: 0.8 is still easy and 0.79 is medium.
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
    // Run 3 of level 2 comes first, so the report has to sort the runs itself as well as group
    // them by level.
    const SimReport report(
        o, {result(2, 3, "timeout", 0, 0, 0), result(2, 0, "won", 900, 3, 4), result(2, 1, "lost", 300, 0, 0),
            result(2, 2, "won", 500, 1, 2), result(5, 0, "crash", 0, 0, 0)});
    ASSERT_EQ(report.levels().size(), 2u);
    const SimLevelStats& two = report.levels()[0];
    EXPECT_EQ(two.runs, 4);
    EXPECT_EQ(two.wins, 2);
    EXPECT_EQ(two.losses, 1);
    EXPECT_EQ(two.faults, 1);
    // The timeout leaves the denominator: 2 wins of 3 finished runs. The grade below could not
    // show a mistake here, since 2 / 4 = 0.5 is medium too.
    EXPECT_DOUBLE_EQ(two.winRate, 2.0 / 3.0);
    EXPECT_EQ(two.grade, "medium");
    // Only wins count for what is left: (4 + 2) / 2 = 3. With the lost run's 0 it would be 2.
    EXPECT_DOUBLE_EQ(two.left.mean, 3);
    EXPECT_EQ(two.score.count, 3);
    EXPECT_EQ(two.stars[0] + two.stars[1] + two.stars[2] + two.stars[3], 3);
    EXPECT_EQ(two.stars[3], 1);
    EXPECT_EQ(two.results.front().run, 0);  // in run order

    const SimLevelStats& five = report.levels()[1];
    // The single run of level 5 crashed, so nothing finished and there is no rate. A negative
    // number marks that here, and the JSON below has null for it, which keeps it apart from a true
    // rate of 0.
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

TEST(SimReportTest, WilsonIntervals) {
    struct Case {
        int wins, n;
        double low, high;
    };
    // Reference values of the Wilson score interval at 95 %.
    for (const Case& c :
         {Case{0, 10, 0.0, 0.277533}, Case{5, 10, 0.236593, 0.763407}, Case{10, 10, 0.722467, 1.0},
          Case{1, 1, 0.206549, 1.0}, Case{81, 263, 0.255289, 0.366210}, Case{0, 0, 0.0, 1.0}}) {
        // -1 lies outside the possible results, so a bound that is never written fails the check,
        // even where 0 or 1 is expected.
        double low = -1, high = -1;
        // With n = 0 nothing is known, and the interval must be the whole range 0 to 1 instead of
        // a division by zero.
        simWilson(c.wins, c.n, low, high);
        EXPECT_NEAR(low, c.low, 1e-5) << c.wins << "/" << c.n;
        EXPECT_NEAR(high, c.high, 1e-5) << c.wins << "/" << c.n;
    }
}

TEST(SimReportTest, BestRunsAttemptsCurveAndCohort) {
    SimOptions o;
    o.runs = 41;
    std::string err;
    ASSERT_TRUE(parseCohort("greedy,score-chaser", o.cohort, err)) << err;
    std::vector<SimRunResult> rs;
    // 41 runs: 10 wins leaving 0..9 moves, 30 losses, one fault.
    for (int i = 0; i < 41; ++i) {
        SimRunResult r = result(4, i,
                                i < 10   ? "won"
                                : i < 40 ? "lost"
                                         : "stuck",
                                1000 + i, i < 10 ? 2 : 0, i < 10 ? i : 0);
        // The member follows from the run number, so the cohort has to be parsed before this loop.
        r.member = o.memberOfRun(i);
        rs.push_back(r);
    }
    SimCurve curve;
    ASSERT_TRUE(curve.parse("4 60%\n", "curve", err)) << err;
    const SimReport report(o, rs, curve);
    const SimLevelStats& s = report.levels().front();
    EXPECT_EQ(s.wins, 10);
    EXPECT_EQ(s.losses, 30);
    // 10 wins of 40 finished runs give a rate of 0.25, hence 1 / 0.25 = 4 attempts. The stuck run
    // does not count.
    EXPECT_DOUBLE_EQ(s.attempts, 4.0);
    // The best 5 % of 40 finished runs are 2 runs: those leaving 9 and 8.
    EXPECT_EQ(s.best5Runs, 2);
    EXPECT_DOUBLE_EQ(s.best5, 8.5);
    // The flag needs the whole interval on one side of the target. For 10 of 40 it ends near 0.40,
    // under the 0.6 of the curve, so the level is harder than planned.
    EXPECT_LT(s.high, 0.6);
    EXPECT_EQ(s.curveFlag, "harder");
    EXPECT_EQ(report.flagged(), 1);
    ASSERT_EQ(s.members.size(), 2u);
    EXPECT_EQ(s.members[0].name, "greedy");
    // The members' runs include the stuck one, so they add up to 41 and not to 40.
    EXPECT_EQ(s.members[0].runs + s.members[1].runs, 41);
    EXPECT_EQ(s.members[0].wins + s.members[1].wins, 10);

    rapidjson::Document d;
    d.Parse(report.json().c_str());
    ASSERT_TRUE(d.IsObject());
    const rapidjson::Value& l = d["levels"][0];
    EXPECT_STREQ(l["curveFlag"].GetString(), "harder");
    EXPECT_DOUBLE_EQ(l["curveTarget"].GetDouble(), 0.6);
    EXPECT_DOUBLE_EQ(l["attemptsToPass"].GetDouble(), 4.0);
    EXPECT_EQ(l["members"].Size(), 2u);
    EXPECT_EQ(d["totals"]["offCurve"].GetInt(), 1);
    const std::string svg = report.svg();
    for (const char* part :
         {"class=\"interval\"", "class=\"curve\"", "class=\"flag\"", "harder than designed"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;

    // Never won: no attempts figure; a level the curve does not name has no flag.
    const SimReport lost(SimOptions(), {result(9, 0, "lost", 10, 0, 0)}, curve);
    // A win rate of 0 has no finite number of attempts, and a negative value stands for that.
    EXPECT_LT(lost.levels()[0].attempts, 0);
    EXPECT_TRUE(lost.levels()[0].curveFlag.empty());
    EXPECT_EQ(lost.svg().find("class=\"curve\""), std::string::npos);
}

TEST(SimReportTest, CurveFilesAndTheirFaults) {
    SimCurve c;
    std::string err;
    // One text covers the accepted forms: percent or fraction, blank, comma or tab between the
    // fields, leading space, empty lines, and comments on their own line or after a value.
    ASSERT_TRUE(c.parse("# chapter one\n\n1 95%\n2, 0.9  # comma too\n 3\t0.5\n", "c.txt", err)) << err;
    EXPECT_DOUBLE_EQ(c.at(1), 0.95);
    EXPECT_DOUBLE_EQ(c.at(2), 0.9);
    EXPECT_DOUBLE_EQ(c.at(3), 0.5);
    // 0 is a valid rate, so a level without an entry answers with a negative number.
    EXPECT_LT(c.at(4), 0);
    struct Case {
        std::string text, message;
    };
    for (const Case& k : {Case{"1 95%\n2\n", "c.txt:2: expected \"LEVEL RATE\""},
                          Case{"x 0.5\n", "c.txt:1: \"x\" is not a level number"},
                          Case{"1 lots\n", "\"lots\" is not a win rate"}, Case{"1 1.5\n", "from 0 to 1"},
                          Case{"1 50%\n1 60%\n", "c.txt:2: level 1 is named twice"},
                          Case{"1 0.5 0.6\n", "expected \"LEVEL RATE\""}}) {
        EXPECT_FALSE(c.parse(k.text, "c.txt", err)) << k.text;
        EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
    // The arguments are target, low and high. A target below the interval means easier, above it
    // harder, and one equal to a bound, as in the last case, counts as inside.
    EXPECT_STREQ(SimCurve::flag(0.5, 0.55, 0.7), "easier");
    EXPECT_STREQ(SimCurve::flag(0.5, 0.3, 0.45), "harder");
    EXPECT_STREQ(SimCurve::flag(0.5, 0.5, 0.6), "");
}

}  // namespace
