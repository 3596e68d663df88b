#include "LevelTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/CandyGrid.h"
#include "board/CandyMapLayer.h"
#include "board/MyArmaturePool.h"
#include "data/ActionData.h"
#include "data/CandyConfigData.h"
#include "data/CandyGameObjData.h"
#include "data/CandyGameSubjoinData.h"
#include "data/CandyGridData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/LayoutReader.h"
#include "level/CandyGameLayer.h"
#include "level/CandyGameScene.h"
#include "profile/CandyUserData.h"
#include "support/FixtureTree.h"

namespace fs = std::filesystem;

namespace {
std::string g_root;

class LevelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_root = fixture::makeTree("candy-level", {"board"}, {"pictures.txt"});
        fs::create_directories(g_root + "/UI");
        fs::copy_file(fs::path(CANDY_FIXTURE_DIR) / "level" / "Game_UI.ExportJson",
                      g_root + "/UI/Game_UI.ExportJson");
        engine::setLogQuiet(true);
        fixture::useTree(g_root);
    }
    void TearDown() override { fixture::removeTree(g_root); }
};

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new LevelEnvironment);

std::vector<std::string> codes(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    std::string c;
    while (in >> c) out.push_back(c == "_" ? " " : c);
    return out;
}

std::string grid(const std::vector<std::string>& rows, size_t nrows, size_t ncols, const char* fill) {
    std::string out = "[";
    for (size_t r = 0; r < nrows; ++r) {
        std::vector<std::string> row = r < rows.size() ? codes(rows[r]) : std::vector<std::string>();
        row.resize(ncols, fill);
        out += r ? ",[" : "[";
        for (size_t c = 0; c < ncols; ++c) out += std::string(c ? "," : "") + "\"" + row[c] + "\"";
        out += "]";
    }
    return out + "]";
}

std::string object(const std::vector<std::pair<std::string, int>>& entries) {
    std::string out = "{";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? ",\"" : "\"") + entries[i].first + "\":" + std::to_string(entries[i].second);
    return out + "}";
}
}  // namespace

void writeLevelFile(int level, const LevelFile& f) {
    const size_t rows = f.pieces.size(), cols = rows ? codes(f.pieces[0]).size() : 0;
    std::ostringstream j;
    j << "{\"board\":{\"visibleSize\":{\"width\":" << cols << ",\"height\":" << rows << "},"
      << "\"tiles\":" << grid(f.tiles, rows, cols, "X") << ",\"pieces\":" << grid(f.pieces, rows, cols, "@")
      << ",\"subjoin\":" << grid(f.subjoin, rows, cols, "@")
      << "},\"Objective\":{\"levelTpye\":" << f.levelType << ",\"levelCondition\":" << f.condition
      << ",\"targetType\":" << f.targetType << ",\"target\":";
    if (f.targetType == 1) {
        j << f.scoreTarget;
    } else {
        j << object(f.targets);
    }
    j << "},\"gemSpawnChance\":" << object(f.spawn) << ",\"ActionChance\":{}"
      << ",\"levelMasteryScore1\":" << f.mastery[0] << ",\"levelMasteryScore2\":" << f.mastery[1]
      << ",\"levelMasteryScore3\":" << f.mastery[2] << "}";
    fs::path full = fs::path(g_root) / "gameLevel" / (std::to_string(level) + ".json");
    fs::create_directories(full.parent_path());
    std::ofstream(full) << j.str();
}

void LevelTest::SetUp() {
    auto* d = engine::Director::getInstance();
    d->reset();
    d->setFrameSize(720, 1280);
    d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
    engine::randomSeed(7);
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    CandyConfigData::GameCanGift = false;
    CandyConfigData::GameInitGiftFinish = false;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (int id = 1; id <= 4; ++id) store->setIntegerForKey("PRO_" + std::to_string(id) + "_CONT", 2);
    store->setBoolForKey("HAVE_RATE", false);
    store->setIntegerForKey("HAVE_RATE_LEVEL", 6);
    struct RecordedScreens : CandyGameScreens {
        std::vector<Screen>* asked = nullptr;
        engine::Node* createScreen(Screen s, engine::Node*, engine::Node*) override {
            asked->push_back(s);
            return nullptr;
        }
    };
    auto recorded = std::make_shared<RecordedScreens>();
    recorded->asked = &screens;
    services = CandyGameServices();
    services.screens = recorded;
    services.attemptEnded = [this](bool w) {
        ended = true;
        won = w;
    };
}

void LevelTest::TearDown() {
    engine::Director::getInstance()->reset();
    MyArmaturePool::SharedArmaturePool()->deleteArmature();
    services = CandyGameServices();
}

void LevelTest::open(int level, const LevelFile& file) {
    if (scene) {
        // A second attempt in one test starts from a clean Director, as a new scene would.
        auto* d = engine::Director::getInstance();
        d->reset();
        d->setFrameSize(720, 1280);
        d->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FixedWidth);
        MyArmaturePool::SharedArmaturePool()->deleteArmature();
    }
    writeLevelFile(level, file);
    scene = CandyGameScene::createScene(level, services);
    engine::Director::getInstance()->runWithScene(scene);
    game = static_cast<CandyGameScene*>(scene->getChildByTag(CandyGameScene::kTag));
    layer = game->getGameLayer();
    board = game->getMapLayer();
}

void LevelTest::skipIntro() {
    for (int i = 0; i < 600 && !game->isStarted(); ++i) frames(1);
    ASSERT_TRUE(game->isStarted());
    // The frame step starts with the next frame; the play mode opens to touches in its step.
    frames(2);
}

void LevelTest::frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
}

engine::Vec2 LevelTest::pointOf(int row, int col) const {
    CandyGrid* cell = board->gridAt(row, col);
    return cell->getParent()->convertToWorldSpace(cell->getPosition());
}

void LevelTest::touch(int phase, const engine::Vec2& p) {
    engine::Director::getInstance()->queueTouch(static_cast<engine::TouchPhase>(phase), p);
    frames(1);
}
