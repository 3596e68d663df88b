/*
 * Gives each shell test a fresh save folder, fixture assets and a sound controller without
 * leftovers from the previous test. Sounds go to a recorder that tests read through rec, and log
 * lines are searched through logged(). TearDown undoes the shared engine state, which would
 * otherwise outlive the test.
 */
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
#include "support/FixtureTree.h"
#include "support/LogCapture.h"
#include "ui/CandySoundController.h"

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        save = fixture::SaveFolder("candy-shell");
        saveDir = save.path();
        engine::FileUtils::getInstance()->setAssetRoot(std::string(CANDY_FIXTURE_DIR) + "/data");
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // Taken before the move, which leaves backend empty. The engine owns the recorder from
        // then on, so rec must not be used once TearDown has replaced it.
        rec = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        CandySoundController::destroyInstance();
        CandySoundController::m_bgmId = 0;
    }
    void TearDown() override {
        CandySoundController::setClock({});
        CandySoundController::destroyInstance();
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        save = fixture::SaveFolder();
    }
    bool logged(const std::string& a, const std::string& b = "") const { return logs.has(a, b); }
    fixture::SaveFolder save;
    std::string saveDir;
    engine::RecordingAudioBackend* rec = nullptr;
    fixture::LogCapture logs;
};
