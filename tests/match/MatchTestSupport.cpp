/*
 * Gives the match tests a repeatable world and the means to play in it. Set-up resets the
 * Director, seeds the random generator, installs a recording audio back end and runs an empty
 * scene; build() then writes a level, creates its board and hands it to show(), which ties it to
 * the scene, the event log and the touch dispatcher. From there the stepping helpers advance the
 * Director, and the reading helpers look at the board between steps. The board, mode and gravity
 * pointers are borrowed, so those helpers need a build() or show() since the last set-up.
 */
#include "MatchTestSupport.h"

#include <memory>
#include <utility>

#include "board/MyArmaturePool.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "match/CandyMoveLogic.h"
#include "match/CanyGameObj.h"
#include "support/TreeEnvironment.h"
#include "ui/CandySoundController.h"

namespace {
// Points into the back end that the audio engine owns; null between tear-down and the next set-up,
// when takeSounds() returns an empty list.
engine::RecordingAudioBackend* g_audio = nullptr;

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new fixture::TreeEnvironment(
    [] {
        return fixture::makeTree("candy-match", {"board", "match"}, {"pictures.txt", "match-pictures.txt"});
    },
    [] {
        // The clock set below starts at 100000 ms and gains 1000 ms per 60 frames, so frame 90
        // reads 101500.
        CandySoundController::shareSoundController()->InitSoundData("FileJSON/audio.json");
        // Sound throttling by simulated time keeps runs repeatable.
        CandySoundController::setClock(
            [] { return (long)(engine::Director::getInstance()->getTotalFrames() * 1000 / 60 + 100000); });
    }));
}  // namespace

BoardPicture matchPicture(std::vector<std::string> pieces) {
    return BoardPicture(std::move(pieces)).withSpawn({{"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}});
}

std::vector<std::string> takeSounds() {
    std::vector<std::string> out;
    if (!g_audio) return out;
    for (const std::string& call : g_audio->calls) {
        if (call.rfind("effect:", 0) != 0) continue;
        const std::string path = call.substr(7);
        const size_t slash = path.rfind('/'), dot = path.rfind('.');
        // For "effect:sound/tips.mp3" the path's slash is at 5 and its dot at 10, so four
        // characters from 6 give "tips". Without a slash, npos + 1 wraps to 0 and the name starts
        // at the beginning.
        out.push_back(path.substr(slash + 1, dot - slash - 1));
    }
    g_audio->calls.clear();
    return out;
}

// Tests that loop over cases call TearDown() and SetUp() themselves. The event counts are not
// reset here, so such a test has to compare with a count taken earlier.
void MatchTest::SetUp() {
    fixture::resetDirector();
    engine::randomSeed(7);
    auto audio = std::make_unique<engine::RecordingAudioBackend>();
    // Taken before the move below, which leaves the unique_ptr empty.
    g_audio = audio.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(audio));
    fixture::resetAttempt();
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    logs.clear();
}

void MatchTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    board = nullptr;
    tutorial = nullptr;
    g_audio = nullptr;
}

// Made on the first call and kept until tear-down, so a test can flip its switch after the board
// is built.
CandyTutorialGate* MatchTest::levelTutorial() {
    if (!tutorial) {
        tutorial = new SwitchedTutorial();
        tutorial->release();  // the fixture's reference is the only one
    }
    return tutorial.get();
}

// The level must be written before create() looks it up by number, and the specials need the board
// that show() stores. Sounds made on the way are thrown away, so a test hears only its own.
CandyMapLayer* MatchTest::build(const BoardPicture& picture, int number) {
    writeLevel(number, picture);
    show(CandyMapLayer::create(number, levelTutorial()));
    fixture::applySpecials(board, picture);
    takeSounds();
    return board;
}

void MatchTest::show(CandyMapLayer* built) {
    board = built;
    board->SetGameScene(&events);
    scene->addChild(board);
    // The game scene steps the board once per frame.
    scene->schedule([this](float dt) { board->update(dt); }, "board");
    touches.board = board;
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&touches, 0, true);
    mode = board->getMoveMode();
    gravity = board->getMoveLogic();
}

void MatchTest::frames(int n) {
    fixture::steps(n);
}

// The condition is not asked before the first step, so one that already holds still costs a frame.
bool MatchTest::stepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        engine::Director::getInstance()->step();
        if (done()) return true;
    }
    return false;
}

bool MatchTest::settle(int limit) {
    return stepUntil([this] { return mode->takesInput(); }, limit);
}

engine::Vec2 MatchTest::centre(int row, int col) const {
    return board->positionOfItem(row, col);
}

// Rows count downwards while y grows upwards, hence the minus: with cells of 80, dRow 1 from y 400
// ends at y 320.
void MatchTest::swap(int row, int col, int dRow, int dCol, bool release) {
    const engine::Vec2 from = centre(row, col);
    fixture::drag(from,
                  engine::Vec2(from.x + dCol * board->getCellSize(), from.y - dRow * board->getCellSize()),
                  release);
}

CanyGameObj* MatchTest::at(int r, int c) const {
    return board->pieceAt(r, c);
}

std::string MatchTest::key(int r, int c) const {
    CanyGameObj* p = at(r, c);
    return p ? p->getKey() : "_";
}

bool MatchTest::hit(int r, int c) const {
    return CandyMoveMode::pieceIs(at(r, c), CandyMoveMode::kMarked | CandyMoveMode::kRemoving);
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
