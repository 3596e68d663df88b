#pragma once
// A temporary save folder, the fixture asset tree and a recording audio back end for shell tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "profile/CandyUserData.h"
#include "shell/CandySoundController.h"

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/candy-shell-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        saveDir = tmpl;
        CandyUserData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(saveDir);
        engine::FileUtils::getInstance()->setAssetRoot(std::string(CANDY_FIXTURE_DIR) + "/data");
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        rec = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        CandySoundController::destroyInstance();
        CandySoundController::m_bgmId = 0;
        engine::setLogQuiet(true);
        engine::setLogSink([this](const std::string& l) { logLines.push_back(l); });
    }
    void TearDown() override {
        engine::setLogSink({});
        engine::setLogQuiet(false);
        CandySoundController::setClock({});
        CandySoundController::destroyInstance();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        CandyUserData::destroyInstance();
        engine::UserDefault::destroyInstance();
        std::system(("rm -rf '" + saveDir + "'").c_str());
    }
    bool logged(const std::string& a, const std::string& b = "") const {
        for (const std::string& l : logLines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
    std::string saveDir;
    engine::RecordingAudioBackend* rec = nullptr;
    std::vector<std::string> logLines;
};
