// The examples in the format documents are what content is generated from: they must load
// without a single complaint.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Returns the text between the first json fence and the next fence. A document that cannot be
// opened reads as empty text, so it gives "" just like one without a complete block; the callers
// assert on that before loading anything.
std::string firstJsonBlock(const std::string& doc) {
    std::ifstream f(std::string(CANDY_FIXTURE_DIR) + "/../../" + doc);
    std::stringstream s;
    s << f.rdbuf();
    std::string text = s.str();
    size_t a = text.find("```json\n");
    // The opening fence with its line break is 8 characters long. Without the check on `a`, `npos
    // + 8` would wrap round to 7 and the search would start near the top of the document.
    size_t b = a == std::string::npos ? a : text.find("```", a + 8);
    return b == std::string::npos ? "" : text.substr(a + 8, b - a - 8);
}

TEST(FormatExampleTest, DocumentedExamplesLoadCleanly) {
    Director::getInstance()->reset();
    // Installed before the first load, so the check at the end covers the messages of both
    // documents.
    fixture::LogCapture capture;

    const std::string armature = firstJsonBlock("engine/armature/FORMAT.md");
    ASSERT_FALSE(armature.empty());
    EXPECT_TRUE(ArmatureDataManager::getInstance()->addArmatureText(armature, "armature FORMAT.md"));
    const ArmatureData* d = ArmatureDataManager::getInstance()->getArmatureData("fx_win_star");
    ASSERT_NE(d, nullptr);
    // These counts and names mirror the example in the document, so editing the example means
    // editing them too.
    EXPECT_EQ(d->bones.size(), 3u);
    ASSERT_NE(d->findMovement("fx_win_star_Light"), nullptr);
    EXPECT_EQ(d->findMovement("fx_win_star_Light")->events.size(), 1u);

    const std::string layout = firstJsonBlock("engine/ui/FORMAT.md");
    ASSERT_FALSE(layout.empty());
    auto* reader = ui::LayoutReader::getInstance();
    // Registers the text under a file name, which lets the next call build the tree by that name
    // from text that never was a layout file.
    ASSERT_TRUE(reader->addLayoutText("Format_UI.ExportJson", layout));
    ui::Widget* root = reader->widgetFromJsonFile("Format_UI.ExportJson");
    ASSERT_NE(root, nullptr);
    for (const char* name :
         {"win_panel", "win_1star", "AtlasLabel_score", "win_text", "btn_next", "CheckBox_sound", "map"})
        EXPECT_NE(root->seekByName(name), nullptr) << name;
    ASSERT_NE(reader->getAnimations("Format_UI.ExportJson"), nullptr);
    EXPECT_EQ(reader->getAnimations("Format_UI.ExportJson")->size(), 3u);

    // Only the example's pictures are missing (no picture exists here); nothing else is wrong.
    for (const std::string& l : capture.lines()) EXPECT_NE(l.find(".png"), std::string::npos) << l;
    Director::getInstance()->reset();
}

}  // namespace
