#include "BoardTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "data/CandyLevelData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "support/FixtureTree.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;
std::vector<std::string> g_log;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_root = fixture::makeTree("candy-board", {"board"}, {"pictures.txt"});
        engine::setLogQuiet(true);
        engine::setLogSink([](const std::string& line) { g_log.push_back(line); });
        fixture::useTree(g_root);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        fixture::removeTree(g_root);
    }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

std::vector<std::string> codes(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    std::string c;
    while (in >> c) out.push_back(c == "_" ? " " : c);
    return out;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string grid(const std::vector<std::vector<std::string>>& rows) {
    std::string out = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t c = 0; c < rows[r].size(); ++c) out += (c ? "," : "") + jsonString(rows[r][c]);
        out += "]";
    }
    return out + "]";
}

std::string object(const std::vector<std::pair<std::string, int>>& entries) {
    std::string out = "{";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? "," : "") + jsonString(entries[i].first) + ":" + std::to_string(entries[i].second);
    return out + "}";
}
}  // namespace

void writeAsset(const std::string& path, const std::string& text) {
    fs::path full = fs::path(g_root) / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full) << text;
}

void writeLevel(int level, const LevelSpec& spec) {
    std::vector<std::vector<std::string>> pieces, tiles, subjoin;
    for (const auto& r : spec.pieces) pieces.push_back(codes(r));
    const size_t rows = pieces.size(), cols = rows ? pieces[0].size() : 0;
    for (const auto& r : spec.tiles) tiles.push_back(codes(r));
    for (const auto& r : spec.subjoin) subjoin.push_back(codes(r));
    if (tiles.empty()) tiles.assign(rows, std::vector<std::string>(cols, "X"));
    if (subjoin.empty()) subjoin.assign(rows, std::vector<std::string>(cols, "@"));
    std::ostringstream j;
    j << "{\"board\":{\"visibleSize\":{\"width\":" << cols << ",\"height\":" << rows << "},"
      << "\"tiles\":" << grid(tiles) << ",\"pieces\":" << grid(pieces) << ",\"subjoin\":" << grid(subjoin)
      << "},\"Objective\":{\"levelTpye\":1,\"levelCondition\":20,\"targetType\":1,\"target\":1000},"
      << "\"gemSpawnChance\":" << object(spec.spawn) << ",\"ActionChance\":" << object(spec.actions)
      << ",\"levelMasteryScore1\":100,\"levelMasteryScore2\":200,\"levelMasteryScore3\":300}";
    writeAsset("gameLevel/" + std::to_string(level) + ".json", j.str());
}

std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}

void BoardTest::SetUp() {
    auto* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    engine::randomSeed(7);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameGiftSkillType = 0;
    CandyConfigData::GameGiftCondType = 0;
    CandyConfigData::GameGiftCount = 0;
    CandyConfigData::GameInitGiftFinish = false;
    CandyUserData::sharedUserData()->setisGameCompleted(false);
    scene = engine::Scene::create();
    d->runWithScene(scene);
    takeLog();
}

void BoardTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    board = nullptr;
    tutorial = nullptr;
}

CandyMapLayer* BoardTest::build(int level) {
    board = CandyMapLayer::create(level, tutorial.get());
    board->SetGameScene(&events);
    scene->addChild(board);
    return board;
}

void BoardTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->step();
        MyArmaturePool::SharedArmaturePool()->upstate();
    }
}

CanyGameObj* BoardTest::at(int r, int c) const {
    return board->pieceAt(r, c);
}
CandyGrid* BoardTest::cell(int r, int c) const {
    return board->gridAt(r, c);
}
CandyGameSubjoin* BoardTest::overlay(int r, int c) const {
    return board->subjoinAt(r, c);
}
