// The analytics layer's desktop log: one JSON line per report, ticks counted into the lines.
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "engine/base/Log.h"
#include "support/LogCapture.h"

namespace {

using Analytics = HostTest;

// Drives CandyAnalytics through whole sessions and reads back the log it leaves in the test's own
// save folder. A test starts a session, sends reports, takes the file's lines from the fixture's
// analyticsLines() and turns them into JSON with this helper to compare fields. The session is
// static state shared by the tests, so the fixture's TearDown ends it. Reports count between start
// and end, which makes the order of calls part of what is checked.
rapidjson::Document parse(const std::string& line) {
    rapidjson::Document d;
    d.Parse(line.c_str());
    // Non-fatal, because a gtest ASSERT cannot be used in a function that returns a value; a
    // malformed line is reported and the caller goes on.
    EXPECT_FALSE(d.HasParseError()) << line;
    EXPECT_TRUE(d.IsObject()) << line;
    return d;
}

TEST_F(Analytics, OneLinePerReportTicksOnlyCounted) {
    const std::string key = CandyAnalytics::getAppKey();
    CandyAnalytics::start(key, "google");
    // Ninety ticks of 1/60 s make 1.5 s. The startLevel line carries both the count and the sum,
    // and the sum is compared with a tolerance because float steps do not add up exactly.
    for (int i = 0; i < 90; ++i) CandyAnalytics::tick(1.0f / 60);
    CandyAnalytics::startLevel("7");
    CandyAnalytics::enterBackground();
    CandyAnalytics::enterForeground();
    CandyAnalytics::setUserLevel(7);
    CandyAnalytics::finishLevel("7");
    CandyAnalytics::failLevel("8");
    CandyAnalytics::end();

    const std::vector<std::string> lines = analyticsLines();
    // Fatal, because the loop below indexes events[], which has eight entries.
    ASSERT_EQ(lines.size(), 8u);
    const char* events[] = {"start",        "startLevel",  "enterBackground", "enterForeground",
                            "setUserLevel", "finishLevel", "failLevel",       "end"};
    for (size_t i = 0; i < lines.size(); ++i) {
        rapidjson::Document d = parse(lines[i]);
        ASSERT_TRUE(d.HasMember("event"));
        EXPECT_STREQ(d["event"].GetString(), events[i]);
        EXPECT_EQ(d["seq"].GetInt(), static_cast<int>(i) + 1);
    }
    rapidjson::Document first = parse(lines[0]);
    EXPECT_EQ(std::string(first["appKey"].GetString()), key);
    EXPECT_STREQ(first["channel"].GetString(), "google");
    EXPECT_EQ(first["ticks"].GetInt(), 0);

    rapidjson::Document level = parse(lines[1]);
    EXPECT_STREQ(level["level"].GetString(), "7");
    EXPECT_EQ(level["ticks"].GetInt(), 90);
    EXPECT_NEAR(level["time"].GetDouble(), 1.5, 1e-3);
    EXPECT_EQ(parse(lines[4])["level"].GetInt(), 7);  // setUserLevel takes a number
    EXPECT_STREQ(parse(lines[6])["level"].GetString(), "8");
}

TEST_F(Analytics, NothingIsWrittenOutsideStartAndEnd) {
    // Before start, neither the report nor the tick may leave a trace. analyticsLines() also
    // returns an empty list when the file cannot be opened.
    CandyAnalytics::startLevel("1");
    CandyAnalytics::tick(0.5f);
    EXPECT_TRUE(analyticsLines().empty());
    EXPECT_EQ(CandyAnalytics::getTickCount(), 0u);

    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    CandyAnalytics::end();
    CandyAnalytics::failLevel("1");
    CandyAnalytics::end();
    EXPECT_EQ(analyticsLines().size(), 2u);  // start, end
}

TEST_F(Analytics, BadApplicationKeyIsRefused) {
    const char* bad[] = {"",
                         "e6f1a0b7d2c94e8f31a5b0c",    // 23 digits
                         "e6f1a0b7d2c94e8f31a5b0c6a",  // 25
                         "E6F1A0B7D2C94E8F31A5B0C6",   // upper case
                         "e6f1a0b7d2c94e8f31a5b0cg"};
    for (const char* key : bad) {
        SCOPED_TRACE(key);
        // No key may open a session. One wrongly accepted would leave isStarted() true for the
        // keys after it too.
        CandyAnalytics::start(key, "google");
        EXPECT_FALSE(CandyAnalytics::isStarted());
    }
    EXPECT_TRUE(analyticsLines().empty());
}

TEST_F(Analytics, LevelTextIsEscaped) {
    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    CandyAnalytics::startLevel("a\"b\\c\nd");
    const std::vector<std::string> lines = analyticsLines();
    // A raw newline in the level text would split its report over two lines and make this count 3.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(parse(lines[1])["level"].GetString(), "a\"b\\c\nd");
}

TEST_F(Analytics, UnwritableFolderIsLoggedNotFatal) {
    std::vector<std::string> log;
    // Capturing begins before start(), so a message logged while the session opens is caught as
    // well.
    fixture::LogCapture capture;
    engine::FileUtils::getInstance()->setWritablePath("/proc/no-such-folder");
    CandyAnalytics::start(CandyAnalytics::getAppKey(), "google");
    CandyAnalytics::startLevel("3");
    log = capture.take();
    EXPECT_TRUE(CandyAnalytics::isStarted());
    // One line for the session, naming the file, however many reports fail.
    const auto named = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("cannot write /proc/no-such-folder/analytics.log") != std::string::npos;
    });
    EXPECT_EQ(named, 1) << ::testing::PrintToString(log);
}

}  // namespace
