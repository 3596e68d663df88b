#pragma once
// A board on a running scene (the match tests' world) that plays the role of the game scene for
// the tutorial manager: the manager's hooks are installed, moves are reported to it as the level
// rules report them, and the pictures the tutorial draws are painted into the fixture tree.
#include <filesystem>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/storage/FileUtils.h"
#include "tutorial/CandyOverlayLayer.h"
#include "tutorial/CandyTutorialManager.h"
#include "ui/UINameUtil.h"

// The level rules' part: every move lets the tutorial go on.
struct TutorialMoves : EventLog {
    void GameMove() override {
        EventLog::GameMove();
        CandyTutorialManager::getInstance()->setIsContinueTutorial(true);
    }
};

class TutorialTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        paint("UI/CandyTutorial/skip.png", 170, 70);
        paint("UI/CandyTutorial/cover.png", 64, 64);
        paint("UI/CandyTutorial/arrow.png", 40, 30);
        paint("UI/CandyTutorial/picture_panel.png", 60, 60);
        paint("UI/Candyother/Candy_white_bg.png", 32, 32);
        paint("UI/Candyother/Candy_finger.png", 40, 50);
        paint("UI/CandyPiece/Candy_map.png", 84, 84);
        paint("pic/a.png", 50, 50);
        config(R"("CandyTutorialLevelID": [1, 2, 3, 7])");
        names({{"t_swap", "Swap them."}, {"t_done", "Well done."}});
    }
    void TearDown() override {
        CandyTutorialManager::destroyInstance();
        UINameUtil::destroyInstance();
        MatchTest::TearDown();
    }

    // An opaque picture of that size at an asset path.
    static void paint(const std::string& path, int w, int h) {
        const std::string full = engine::FileUtils::getInstance()->getAssetRoot() + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        engine::RefPtr<engine::RenderTexture> rt(engine::RenderTexture::create(w, h));
        rt->clear(1, 1, 1, 1);
        ASSERT_TRUE(rt->saveToFile(full)) << path;
    }
    // Writes the config with these extra members and makes a fresh manager read it.
    void config(const std::string& members) {
        writeAsset("FileJSON/tutorial.json",
                   "{" + members +
                       R"(, "sprite": {"a": "pic/a.png", ".": ""}, "panelWidth": 500, "panelHeight": 150,
               "textColor": {"R": 10, "G": 20, "B": 30}, "fontSize": 24,
               "panelUrl": "UI/CandyTutorial/picture_panel.png", "boxHeight": 120, "boxWidth": 0,
               "boxUrl": "UI/CandyTutorial/picture_panel.png", "arrowUrl": "UI/CandyTutorial/arrow.png"})");
        CandyTutorialManager::destroyInstance();
        CandyTutorialManager::getInstance();
    }
    void names(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::string csv = "key,name\n";
        for (const auto& r : rows) csv += r.first + ",\"" + r.second + "\"\n";
        writeAsset("FileCSV/CandyTutorial.csv", csv);
        UINameUtil::destroyInstance();
    }
    void script(int level, const std::string& steps) {
        char path[64];
        std::snprintf(path, sizeof path, "FileJSON/tutorial_%04d.json", level);
        writeAsset(path, R"({"steps": [)" + steps + "]}");
    }
    // What the game scene does at gameStart.
    void start(int level) {
        manager()->startLevel(level, scene);
        if (board) board->SetGameScene(&moves);
    }
    CandyTutorialManager* manager() { return CandyTutorialManager::getInstance(); }
    // Boards play the manager's tutorial, as in the game scene.
    CandyTutorialGate* levelTutorial() override { return manager(); }
    engine::Node* overlay() { return scene->getChildByTag(CandyTutorialManager::kOverlayTag); }

    // The 5 x 5 board of the demonstrated swap: (2, 2) down onto (3, 2) lines up A A A in row 3.
    static std::vector<std::string> swapBoard() {
        return {"C D E F C", "D E F C D", "E F A E F", "A A B F C", "F C D E F"};
    }
    static std::string swapStep() {
        return R"({"disabledGemsArray": ["xxxxx", "xxxxx", "xx1xx", "001xx", "xxxxx"],
                   "hintOverlay": {"tutorialText": "t_swap", "panelPos": {"posX": 360, "posY": 1000}}})";
    }
    static std::string tapStep(const std::string& pages, const std::string& areas = "",
                               const std::string& extra = "") {
        return R"({"tapLayer": {"tutorialText": [)" + pages +
               R"(], "panelPos": {"posX": 360, "posY": 640}, "panelSize": {"width": 600, "height": 300},
                   "textColor": {"R": 1, "G": 2, "B": 3}, "fontSize": 28, "tutorialAreaType": ")" +
               areas + "\"" + extra + "}}";
    }

    TutorialMoves moves;
};
