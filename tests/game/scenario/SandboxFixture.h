// A small master order of battle of two armies for the sandbox generator, a
// map whose level size a double reports, and the engine's random table
// restarted at its first value.
#pragma once
#include "engine/core/QVEngine.h"
#include "game/app/shared/MapSettings.h"
#include "game/scenario/OobRows.h"
#include "game/scenario/SandboxSetup.h"
#include "tests/game/scenario/OobFixture.h"
#include "tests/game/scenario/SizedLevelLink.h"

#include <algorithm>
#include <string>
#include <vector>

// Army 1: a chain down to brigade B1 with regiments R1 (two companies) and
// R2 (a battery), a wagon and a courier. Army 2: corps C2 with divisions D2
// and D3, each down to one company, and a courier.
struct SmallUnit {
    const char* id;
    const char* key;
    const char* unitClass;
    int men;
};
inline constexpr SmallUnit kSmallMaster[] = {
    {"A1", "1,0,0,0,0,0", "BRIG", 100},   {"C1", "1,1,0,0,0,0", "BRIG", 100},
    {"D1", "1,1,1,0,0,0", "BRIG", 100},   {"B1", "1,1,1,1,0,0", "BRIG", 100},
    {"R1", "1,1,1,1,1,0", "BRIG", 100},   {"K1", "1,1,1,1,1,1", "LINE", 200},
    {"K2", "1,1,1,1,1,2", "LINE", 100},   {"R2", "1,1,1,1,2,0", "BRIG", 100},
    {"K3", "1,1,1,1,2,1", "GUNS", 120},   {"W1", "1,1,1,1,3,0", "WAGON", 100},
    {"CR1", "1,1,1,1,4,0", "RIDER", 100}, {"A2", "2,0,0,0,0,0", "BRIG", 100},
    {"C2", "2,1,0,0,0,0", "BRIG", 100},   {"D2", "2,1,1,0,0,0", "BRIG", 100},
    {"B2", "2,1,1,1,0,0", "BRIG", 100},   {"R3", "2,1,1,1,1,0", "BRIG", 100},
    {"K4", "2,1,1,1,1,1", "LINE", 300},   {"D3", "2,1,2,0,0,0", "BRIG", 100},
    {"B3", "2,1,2,1,0,0", "BRIG", 100},   {"R4", "2,1,2,1,1,0", "BRIG", 100},
    {"K5", "2,1,2,1,1,1", "LINE", 250},   {"CR2", "2,1,2,1,2,0", "RIDER", 100}};

inline std::vector<std::string> SmallMaster() {
    std::vector<std::string> rows;
    for (const SmallUnit& u : kSmallMaster)
        rows.push_back(MasterForm(u.id, u.key, u.unitClass, u.men));
    return rows;
}

// The same as a master file.
inline std::string SmallMasterFile() {
    std::string text = kMasterHeader;
    for (const SmallUnit& u : kSmallMaster)
        text += MasterLine(u.id, u.key, u.unitClass, u.men);
    return text;
}

class SandboxTest : public OobTest {
protected:
    void SetUp() override {
        OobTest::SetUp();
        InstallMapLevelLink(&link);
        QV.math.RestartRandom();
    }
    void TearDown() override {
        InstallMapLevelLink(nullptr);
        IsCampaignMap = 0;
        OobTest::TearDown();
    }
    // The setup's store holds the small master with its tree, the officer
    // chosen by identifier; the player key is the officer's.
    void UseSmallMaster(const std::string& officer) {
        setup.store.rows = SmallMaster();
        setup.officerRow = setup.store.BuildArmyTree(App.playerKey, officer, false);
    }
    // The value of the random table `n` draws after its start.
    static int32_t Table(int n) { return Quorvane::QVMath::RandomTable()[n]; }
    static std::vector<std::string> IdsOf(const std::vector<std::string>& rows, int field = 7) {
        std::vector<std::string> ids;
        for (const std::string& row : rows)
            ids.push_back(RowField(row, field));
        return ids;
    }
    static std::string KeyText(const std::string& row) { return RowFieldsBefore(row, 6); }
    static std::string KeyText(const OobKey& key) {
        std::string text;
        OobKey::PrependTo(text, key);
        return text;
    }

    SandboxSetup setup;
    SizedLevelLink link;
};
