// The fixture layouts under tests/fixtures/screens carry every widget and animation of the
// one layout contract the shipped layouts are held to (tests/assets/LayoutsTest.cpp), so the
// window tests cannot pass on a layout the game does not have. The fixture holds the windows'
// layouts only; the screens it leaves out are not run on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/LayoutAnimationData.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "support/LayoutContracts.h"

namespace {

void checkTree(const std::string& root) {
    engine::Director::getInstance()->reset();
    engine::FileUtils::getInstance()->setAssetRoot(root);
    engine::ui::LayoutReader* reader = engine::ui::LayoutReader::getInstance();
    reader->purge();
    engine::setLogQuiet(true);
    int checked = 0;
    for (const LayoutContract& c : layoutContracts()) {
        SCOPED_TRACE(root + ": " + c.file);
        if (!engine::FileUtils::getInstance()->isFileExist(std::string("UI/") + c.file)) continue;
        ++checked;
        engine::RefPtr<engine::ui::Widget> tree(reader->widgetFromJsonFile(c.file));
        ASSERT_NE(tree.get(), nullptr);
        for (const auto& w : c.widgets) {
            engine::ui::Widget* found = engine::ui::seekWidgetByName(tree.get(), w.first);
            // Tags are the shipped layouts' concern (the windows find their buttons by name).
            EXPECT_NE(found, nullptr) << w.first;
        }
        const std::vector<engine::ui::LayoutAnimationData>* anims = reader->getAnimations(c.file);
        ASSERT_NE(anims, nullptr);
        for (const char* a : c.animations) {
            bool found = false;
            for (const auto& d : *anims) found = found || d.name == a;
            EXPECT_TRUE(found) << a;
        }
    }
    engine::setLogQuiet(false);
    reader->purge();
    EXPECT_GT(checked, 0) << "no layout of the contract in " << root;
}

TEST(LayoutContract, FixtureLayoutsHaveEveryName) {
    checkTree(std::string(CANDY_FIXTURE_DIR) + "/screens");
}

}  // namespace
