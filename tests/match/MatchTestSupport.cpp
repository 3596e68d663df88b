#include "MatchTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "match/CandyMoveLogic.h"
#include "match/CanyGameObj.h"
#include "profile/CandyUserData.h"
#include "shell/CandySoundController.h"
#include "support/FixtureTree.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;
std::vector<std::string> g_log;
engine::RecordingAudioBackend* g_audio = nullptr;

class MatchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_root = fixture::makeTree("candy-match", {"board", "match"}, {"pictures.txt", "match-pictures.txt"});
        engine::setLogQuiet(true);
        engine::setLogSink([](const std::string& line) { g_log.push_back(line); });
        fixture::useTree(g_root);
        CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json");
        // Sound throttling by simulated time keeps runs repeatable.
        CandySoundController::setClock(
            [] { return (long)(engine::Director::getInstance()->getTotalFrames() * 1000 / 60 + 100000); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        fixture::removeTree(g_root);
    }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new MatchEnvironment);

std::vector<std::string> codes(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string c; in >> c;) out.push_back(c == "_" ? " " : c);
    return out;
}

std::string pieceCode(const std::string& token) {
    const size_t colon = token.find(':');
    return colon == std::string::npos ? token : token.substr(0, colon);
}

SkillType specialOf(const std::string& token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) return SKILL_NONE;
    const std::string s = token.substr(colon + 1);
    if (s == "H") return SKILL_H;
    if (s == "V") return SKILL_V;
    if (s == "HV") return SKILL_HV;
    if (s == "X") return SKILL_X;
    if (s == "BOMB") return SKILL_BOMB;
    if (s == "BALL") return SKILL_HOMOCHROMY;
    ADD_FAILURE() << "unknown special in picture: " << token;
    return SKILL_NONE;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string grid(const std::vector<std::vector<std::string>>& rows) {
    std::string out = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t c = 0; c < rows[r].size(); ++c) out += (c ? "," : "") + quoted(rows[r][c]);
        out += "]";
    }
    return out + "]";
}
}  // namespace

void writeTestAsset(const std::string& path, const std::string& text) {
    fs::path full = fs::path(g_root) / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full) << text;
}

void writeLevelFile(int number, const Level& picture) {
    std::vector<std::vector<std::string>> pieces, tiles, subjoin;
    for (const auto& r : picture.pieces) {
        pieces.push_back({});
        for (const auto& t : codes(r)) pieces.back().push_back(pieceCode(t));
    }
    const size_t rows = pieces.size(), cols = rows ? pieces[0].size() : 0;
    for (const auto& r : picture.tiles) tiles.push_back(codes(r));
    for (const auto& r : picture.subjoin) subjoin.push_back(codes(r));
    if (tiles.empty()) tiles.assign(rows, std::vector<std::string>(cols, "X"));
    if (subjoin.empty()) subjoin.assign(rows, std::vector<std::string>(cols, "@"));
    std::ostringstream j;
    j << "{\"board\":{\"visibleSize\":{\"width\":" << cols << ",\"height\":" << rows << "},"
      << "\"tiles\":" << grid(tiles) << ",\"pieces\":" << grid(pieces) << ",\"subjoin\":" << grid(subjoin)
      << "},\"Objective\":{\"levelTpye\":1,\"levelCondition\":20,\"targetType\":1,\"target\":1000},"
      << "\"gemSpawnChance\":{";
    for (size_t i = 0; i < picture.spawn.size(); ++i)
        j << (i ? "," : "") << quoted(picture.spawn[i].first) << ":" << picture.spawn[i].second;
    j << "},\"ActionChance\":{},\"levelMasteryScore1\":100,\"levelMasteryScore2\":200,"
      << "\"levelMasteryScore3\":300}";
    writeTestAsset("gameLevel/" + std::to_string(number) + ".json", j.str());
}

std::vector<std::string> takeLogLines() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}

std::vector<std::string> takeSounds() {
    std::vector<std::string> out;
    if (!g_audio) return out;
    for (const std::string& call : g_audio->calls) {
        if (call.rfind("effect:", 0) != 0) continue;
        const std::string path = call.substr(7);
        const size_t slash = path.rfind('/'), dot = path.rfind('.');
        out.push_back(path.substr(slash + 1, dot - slash - 1));
    }
    g_audio->calls.clear();
    return out;
}

void MatchTest::SetUp() {
    auto* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    engine::randomSeed(7);
    auto audio = std::make_unique<engine::RecordingAudioBackend>();
    g_audio = audio.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(audio));
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameGiftSkillType = 0;
    CandyConfigData::GameGiftCount = 0;
    CandyConfigData::GameInitGiftFinish = false;
    CandyUserData::sharedUserData()->setisGameCompleted(false);
    CandyUserData::sharedUserData()->setisGameFinished(false);
    scene = engine::Scene::create();
    d->runWithScene(scene);
    takeLogLines();
}

void MatchTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    board = nullptr;
    tutorial = nullptr;
    g_audio = nullptr;
}

CandyTutorialGate* MatchTest::levelTutorial() {
    if (!tutorial) {
        tutorial = new SwitchedTutorial();
        tutorial->release();  // the fixture's reference is the only one
    }
    return tutorial.get();
}

CandyMapLayer* MatchTest::build(const Level& level, int number) {
    writeLevelFile(number, level);
    board = CandyMapLayer::create(number, levelTutorial());
    board->SetGameScene(&events);
    scene->addChild(board);
    // The game scene steps the board once per frame.
    scene->schedule([this](float dt) { board->update(dt); }, "board");
    touches.board = board;
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&touches, 0, true);
    mode = dynamic_cast<CandyMoveMode*>(board->getRemoveLogic());
    gravity = board->getMoveLogic();
    for (int r = 0; r < (int)level.pieces.size(); ++r) {
        const std::vector<std::string> row = codes(level.pieces[r]);
        for (int c = 0; c < (int)row.size(); ++c) {
            const SkillType s = specialOf(row[c]);
            if (s != SKILL_NONE && at(r, c)) at(r, c)->ChangeObjSkillType(s);
        }
    }
    takeSounds();
    return board;
}

void MatchTest::frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
}

bool MatchTest::stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        engine::Director::getInstance()->step();
        if (done()) return true;
    }
    return false;
}

bool MatchTest::settle(int limit) {
    return stepUntil([this] { return mode->getCanTouch() && mode->isAtRest() && !mode->getIsReshuffling(); },
                     limit);
}

engine::Vec2 MatchTest::centre(int row, int col) const {
    return board->positionOfItem(row, col);
}

void MatchTest::swap(int row, int col, int dRow, int dCol, bool release) {
    auto* d = engine::Director::getInstance();
    const engine::Vec2 from = centre(row, col);
    const engine::Vec2 to(from.x + dCol * board->getCellSize(), from.y - dRow * board->getCellSize());
    d->queueTouch(engine::TouchPhase::Began, from);
    d->step();
    d->queueTouch(engine::TouchPhase::Moved, to);
    d->step();
    if (!release) return;
    d->queueTouch(engine::TouchPhase::Ended, to);
    d->step();
}

CanyGameObj* MatchTest::at(int r, int c) const {
    return board->pieceAt(r, c);
}

std::string MatchTest::key(int r, int c) const {
    CanyGameObj* p = at(r, c);
    return p ? p->getKey() : "_";
}

bool MatchTest::hit(int r, int c) const {
    CanyGameObj* p = at(r, c);
    return p && (p->getIsNeedRemove() || p->getIsRemoveing());
}

std::vector<std::string> MatchTest::hitMap(int rows) const {
    std::vector<std::string> out;
    for (int r = 0; r < (rows < 0 ? board->getRows() : rows); ++r) {
        std::string line;
        for (int c = 0; c < board->getCols(); ++c) line += hit(r, c) ? 'x' : '.';
        out.push_back(line);
    }
    return out;
}
