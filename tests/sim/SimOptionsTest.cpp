// candy-sim's command line: what it accepts, and a clear one-line reason for what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimOptions.h"

namespace {

// Puts the program name in front, as main() would get it, and points argv into the strings of
// args. Those pointers hold only while args is unchanged and in scope, so `o` must keep its own
// copies of what it was given.
bool parse(std::vector<std::string> args, SimOptions& o, std::string& err) {
    args.insert(args.begin(), "candy-sim");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseSimOptions((int)argv.size(), argv.data(), o, err);
}

TEST(SimOptionsTest, AcceptedCommandLines) {
    SimOptions o;
    std::string err;
    // A value may follow as the next argument or after "=". The level list expands to 3, 1, 2, 8,
    // 9, 10, 2 and comes out sorted with the second 2 dropped. Seed 0 is a real seed, whereas 0
    // runs are refused further down.
    ASSERT_TRUE(parse({"--levels",      "3,1-2,8-10,2",
                       "--runs",        "5",
                       "--bot",         "random",
                       "--jobs",        "3",
                       "--seed",        "0",
                       "--assets",      "/a",
                       "--max-seconds", "12.5",
                       "--think=0.25",  "--json",
                       "r.json",        "--plot",
                       "r.svg",         "--replays",
                       "faults",        "--quiet"},
                      o, err))
        << err;
    EXPECT_EQ(o.levels, (std::vector<int>{1, 2, 3, 8, 9, 10}));
    EXPECT_EQ(o.runs, 5);
    EXPECT_EQ(o.bot, SimBotKind::Random);
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.seed, 0);
    EXPECT_EQ(o.assets, "/a");
    EXPECT_DOUBLE_EQ(o.maxSeconds, 12.5);
    EXPECT_DOUBLE_EQ(o.think, 0.25);
    EXPECT_EQ(o.json, "r.json");
    EXPECT_EQ(o.plot, "r.svg");
    EXPECT_EQ(o.replays, "faults");
    EXPECT_TRUE(o.quiet);

    SimOptions d;
    ASSERT_TRUE(parse({}, d, err));
    EXPECT_TRUE(d.levels.empty());  // every level file
    EXPECT_EQ(d.runs, 20);
    EXPECT_EQ(d.bot, SimBotKind::Greedy);
    // Zero stands for "not given": the option itself accepts only numbers from 1.
    EXPECT_EQ(d.jobs, 0);

    // Parses into the same object, so the values set here replace the defaults left by the empty
    // command line.
    ASSERT_TRUE(parse({"--bot=cautious", "--levels=7"}, d, err)) << err;
    EXPECT_EQ(d.bot, SimBotKind::Cautious);
    EXPECT_EQ(d.levels, std::vector<int>{7});
}

TEST(SimOptionsTest, LookaheadTuningAndClusterOptions) {
    SimOptions o;
    std::string err;
    // --tune takes no value, so the option after it is read as its own. A target may be a
    // percentage: 45% is stored as 0.45.
    ASSERT_TRUE(parse({"--bot",       "lookahead", "--persona",    "special-hunter", "--depth",    "2",
                       "--width=5",   "--curve",   "c.txt",        "--tune",         "--target",   "45%",
                       "--tune-runs", "9",         "--suggest",    "s.json",         "--apply-to", "out",
                       "--progress",  "json",      "--level-file", "my.json"},
                      o, err))
        << err;
    EXPECT_EQ(o.bot, SimBotKind::Lookahead);
    EXPECT_EQ(o.persona, "special-hunter");
    EXPECT_EQ(o.depth, 2);
    EXPECT_EQ(o.width, 5);
    EXPECT_EQ(o.curve, "c.txt");
    EXPECT_TRUE(o.tune);
    EXPECT_DOUBLE_EQ(o.target, 0.45);
    EXPECT_EQ(o.tuneRuns, 9);
    EXPECT_EQ(o.suggest, "s.json");
    EXPECT_EQ(o.applyTo, "out");
    EXPECT_EQ(o.progress, SimProgress::Json);
    EXPECT_EQ(o.levelFile, "my.json");
    EXPECT_EQ(o.playerText(), "lookahead special-hunter, depth 2, width 5");

    SimOptions s;
    // Shards count from 0, so 2/8 is the third of eight and 7/8 the last.
    ASSERT_TRUE(parse({"--shard", "2/8", "--json", "p.json"}, s, err)) << err;
    EXPECT_EQ(s.shard, 2);
    EXPECT_EQ(s.shards, 8);
    SimOptions m;
    // --merge takes file names up to the next option; --plot therefore ends the list after b.json.
    ASSERT_TRUE(parse({"--merge", "a.json", "b.json", "--plot", "r.svg"}, m, err)) << err;
    EXPECT_EQ(m.merge, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(m.plot, "r.svg");
}

TEST(SimOptionsTest, CohortDealsRunsByWeight) {
    SimOptions o;
    std::string err;
    // A member without a weight counts once, so the weights are 2, 1 and 1 and the deal repeats
    // after four runs. Runs 0 and 1 go to greedy, 2 to score-chaser, 3 to the third member, and
    // run 4 starts over with greedy.
    ASSERT_TRUE(parse({"--cohort", "greedy=2,score-chaser,lookahead"}, o, err)) << err;
    ASSERT_EQ(o.cohort.size(), 3u);
    // A persona name alone selects the lookahead bot.
    EXPECT_EQ(o.cohort[1].bot, SimBotKind::Lookahead);
    EXPECT_EQ(o.cohort[2].name(), "objective-first");  // the default persona
    std::vector<int> dealt;
    for (int run = 0; run < 8; ++run) dealt.push_back(o.memberOfRun(run));
    EXPECT_EQ(dealt, (std::vector<int>{0, 0, 1, 2, 0, 0, 1, 2}));
    EXPECT_EQ(o.playerText(), "cohort greedy=2, score-chaser=1, objective-first=1, depth 1, width all");
    // Without a cohort every run is the one bot's.
    SimOptions one;
    // The deal still answers 0, and members() supplies the single bot, so callers need no special
    // path.
    EXPECT_EQ(one.memberOfRun(5), 0);
    EXPECT_EQ(one.members().size(), 1u);
}

TEST(SimOptionsTest, RefusedCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;  // part of the message
    };
    // Several cases sit on a limit: 4/4 breaks I < N, since the last shard of four is 3/4, and 0
    // runs is one below the least. "nan" matters because ordered comparisons with it are false, so
    // a check that merely refuses values <= 0 would let it in. 1-999999999 must be refused by its
    // upper end, not expanded into a list.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"level"}, "unknown option \"level\""},
        {{"--runs"}, "--runs needs a value"},
        {{"--runs", "0"}, "--runs needs a whole number from 1"},
        {{"--runs", "3x"}, "not \"3x\""},
        {{"--jobs", "-2"}, "--jobs needs a whole number from 1"},
        {{"--bot", "smart"}, "--bot must be random, greedy, cautious or lookahead, not \"smart\""},
        {{"--seed", "-1"}, "--seed needs a whole number >= 0"},
        {{"--levels", ""}, "--levels needs a list"},
        {{"--levels", "0-3"}, "level numbers run from 1"},
        {{"--levels", "5-2"}, "the range ends before it starts"},
        {{"--levels", "1,,2"}, "\"\" is not a level number"},
        {{"--levels", "a-b"}, "\"a-b\" is not a level number"},
        {{"--levels", "1-999999999"}, "level numbers run from 1"},
        {{"--max-seconds", "0"}, "--max-seconds needs a number of seconds above 0"},
        {{"--max-seconds", "nan"}, "--max-seconds needs a number"},
        {{"--think", "-1"}, "--think needs a number of seconds from 0"},
        {{"--json"}, "--json needs a value"},
        {{"--plot="}, "--plot needs a file name"},
        {{"--replays", ""}, "--replays needs a folder"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--persona", "nice"}, "--persona must be one of objective-first, special-hunter"},
        {{"--depth", "0"}, "--depth needs a whole number from 1 to 4"},
        {{"--width", "-3"}, "--width needs a whole number from 1"},
        {{"--cohort", "greedy,clever"}, "\"clever\" is no bot or persona"},
        {{"--cohort", "greedy,greedy=2"}, "\"greedy\" is named twice"},
        {{"--cohort", "greedy=0"}, "the weight must be a whole number from 1"},
        {{"--cohort", ""}, "\"\" is no bot or persona"},
        {{"--target", "1.5"}, "--target needs a win rate from 0 to 1"},
        {{"--target", "120%"}, "--target needs a win rate"},
        {{"--shard", "4/4"}, "--shard needs I/N with 0 <= I < N"},
        {{"--shard", "1"}, "--shard needs I/N"},
        {{"--shard", "-1/3"}, "--shard needs I/N"},
        {{"--merge"}, "--merge needs the partial reports"},
        {{"--shard", "0/2", "--merge", "a.json"}, "--shard and --merge do not go together"},
        {{"--shard", "0/2", "--tune"}, "--tune plays its bisection steps itself"},
        {{"--apply"}, "add --tune"},
        {{"--tune", "--apply", "--apply-to", "d"}, "choose one"},
        {{"--progress", "fancy"}, "--progress must be auto, bar, lines, json or none"},
        {{"--level-file", ""}, "--level-file needs a file name"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that an option stored before one refusal cannot clash with the
        // next case's options.
        SimOptions o;
        std::string err;
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_FALSE(parse(c.args, o, err)) << line;
        // Only a fragment is compared, so the rest of the wording may change; the line break check
        // holds for the whole message.
        EXPECT_NE(err.find(c.reason), std::string::npos) << line << "-> " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
}

}  // namespace
