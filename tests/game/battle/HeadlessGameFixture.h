// The headless game on the hub of the tests, in a temporary user folder.
#pragma once

#include "tests/engine/core/hub/HubFixture.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Opens the session once the hub stands and closes it before the hub goes down. A test calls Start
// and then Run, which can collect battle points.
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

    std::string LogText() const { return logcount::FileText(UserDataFolder + "game.log"); }

    // Declared before the session, so it is destroyed after it and the user folder outlives the
    // session.
    TempDir dir;
    HeadlessSession session;
};
