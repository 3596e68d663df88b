// Every asset path written in the game's own code exists in the built tree, and every sound key
// the game or the tables play is in the sound table.
#include <dirent.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "AssetTree.h"
#include "LintChecks.h"

using namespace assettest;

namespace {
const std::string kSourceRoot = std::string(CANDY_FIXTURE_DIR) + "/../..";

void sources(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string p = dir + "/" + n;
        if (e->d_type == DT_DIR) {
            sources(p, out);
        } else if (n.size() > 4 && (n.rfind(".cpp") == n.size() - 4 || n.rfind(".h") == n.size() - 2)) {
            out.push_back(p);
        }
    }
    ::closedir(d);
}

}  // namespace

TEST(References, EveryAssetPathInTheGameCodeExists) {
    std::vector<std::string> files;
    sources(kSourceRoot + "/Classes", files);
    sources(kSourceRoot + "/app", files);
    ASSERT_FALSE(files.empty()) << "no sources under " << kSourceRoot;
    const std::regex literal("\"([A-Za-z0-9_&/ .-]+\\.(png|jpg|ExportJson|plist|json|csv|wav|mp3))\"");
    int checked = 0;
    for (auto& f : files) {
        // The engine demo registers its own layout from text.
        if (f.find("DemoScene") != std::string::npos) continue;
        std::ifstream in(f);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string code = ss.str();
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
            std::string path = (*it)[1];
            bool layout = path.size() > 11 && path.compare(path.size() - 11, 11, ".ExportJson") == 0;
            // A file name joined to a folder ("name.json", "/name.json") names no asset.
            if ((path.find('/') == std::string::npos || path[0] == '/') && !layout) continue;
            bool found = exists(path) || (layout && exists("UI/" + path));
            EXPECT_TRUE(found) << f << " names " << path;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The sound table is candy-lint's to check: the test asks the same check of the built tree.
TEST(References, EverySoundKeyIsInTheSoundTable) {
    for (const LintProblem& p : lintSounds(CANDY_ASSET_DIR)) ADD_FAILURE() << p.file << ": " << p.what;
}

TEST(References, TimeBubbleParticlesAreReadable) {
    std::string text;
    ASSERT_TRUE(readText("jiashiPP/jiashipaopao.plist", text));
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_TRUE(d.IsObject());
    ASSERT_TRUE(d.HasMember("texture") && d["texture"].IsString());
    EXPECT_GT(pictureSize(d["texture"].GetString()).first, 0);
    // The bubble lives at most 0.8 s; the trail must end by itself.
    ASSERT_TRUE(d.HasMember("duration") && d["duration"].IsNumber());
    EXPECT_GE(d["duration"].GetDouble(), 0.0);
}
