// The headless game on the hub of the tests, in a temporary user folder.
#pragma once

#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class HeadlessGame : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        session.Open(dir.path() + "/user/");
    }
    void TearDown() override {
        session.Close();
        HubTest::TearDown();
    }
    static bool Start(const std::string& scenario, int32_t kind, int workers, uint32_t seed = 1) {
        return HeadlessSession::Start(scenario, kind, workers, seed);
    }
    static void Run(int32_t ticks, std::vector<BattlePoint>* points = nullptr) {
        HeadlessSession::Run(ticks, points);
    }

    std::string LogText() const {
        std::ifstream in(UserDataFolder + "game.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir;
    HeadlessSession session;
};
