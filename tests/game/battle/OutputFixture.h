// A small battle for the output files, with the 17 attributes of the full
// rule files: two sides of a brigade each; regiment R1 lost 30 men to E1
// (unit 7) and 12 to the battery EGUNS (unit 9); the battery GUNS (unit 4)
// was captured and re-created for side 2 as CAPT (unit 10); R2 has two
// detachments split off later (units 11 and 12), and E3 comes last; E2 has no
// men left. The files go to the user data folder.
#pragma once

#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/game/units/BattleFixture.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace unittest {

class OutputFixture : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        std::filesystem::create_directories(UserFolder());
        CurrentGameTime = 1296000;
        CurrentMapName = "Ridge";
        AddSkills();
        BuildChain(Rows());
        ScriptBattle();
    }
    void TearDown() override {
        CurrentMapName.clear();
        BattleFixture::TearDown();
    }

    static OobRow Row(const std::string& key, const std::string& id, const std::string& unitClass,
                      int men, const std::string& position) {
        OobRow row;
        row.key = key;
        row.id = id;
        row.unitClass = unitClass;
        row.men = men;
        row.position = position;
        if (key[0] == '2') {
            row.flag = "FLAG_SIDE2";
            row.facing = "0,-1";
        }
        if (unitClass.find("HQ") != std::string::npos) {
            row.formation = "Headquarters Staff";
            row.weapon.clear();
        }
        if (unitClass == "BATTERY")
            row.formation = "Battery Line";
        return row;
    }
    static std::vector<OobRow> Rows() {
        return {Row("1,0,0,0,0,0", "S1", "SIDEHQ", 10, "2000,1000"),
                Row("1,1,1,1,1,0", "B1", "BRIGADEHQ", 10, "2000,1500"),
                Row("1,1,1,1,1,1", "R1", "LINEINF", 500, "1800,2000"),
                Row("1,1,1,1,1,2", "R2", "LINEINF", 300, "2200,2000"),
                Row("1,1,1,1,1,3", "GUNS", "BATTERY", 90, "2000,1800"),
                Row("2,0,0,0,0,0", "S2", "SIDEHQ", 10, "2000,6000"),
                Row("2,1,1,1,1,0", "B2", "BRIGADEHQ", 10, "2000,5500"),
                Row("2,1,1,1,1,1", "E1", "LINEINF", 400, "1800,5000"),
                Row("2,1,1,1,1,2", "E2", "LINEINF", 200, "2200,5000"),
                Row("2,1,1,1,1,3", "EGUNS", "BATTERY", 90, "2000,5200"),
                Row("2,1,1,1,1,4", "CAPT", "BATTERY", 30, "2000,1800"),
                Row("1,1,1,1,1,2", "R2A", "LINEINF", 100, "3400,2000"),
                Row("1,1,1,1,1,2", "R2B", "LINEINF", 50, "3600,2000"),
                Row("2,1,1,1,1,5", "E3", "LINEINF", 250, "2600,5000")};
    }

    // The demo table's last skill repeated up to the 17 attributes of the
    // full rule files.
    static void AddSkills() {
        auto& attributes = App.unitAttributes->attributes;
        while (attributes.size() < 17)
            attributes.push_back(attributes.back());
    }
    // The losses, their sources, the detachments split from R2, the capture,
    // the empty regiment and a name holding a comma.
    static void ScriptBattle() {
        CUnit& r1 = *Named("R1");
        r1.m_losses = 42;
        r1.m_menNow -= 42;
        r1.m_attackers[7] = {1000, 30};
        r1.m_attackers[9] = {2000, 12};
        Named("E1")->m_name = "Doe, A.";
        for (const char* id : {"R2A", "R2B"}) {
            Named(id)->m_primaryId = Named("R2")->m_id;
            Named(id)->m_unitFlags |= kUnitDetached;
        }
        CUnit& guns = *Named("GUNS");
        guns.m_outOfPlay = true;
        guns.m_offshootId = Named("CAPT")->m_id;
        CUnit& empty = *Named("E2");
        empty.m_menNow = 0;
        empty.m_ammo = 25;
    }

    static CUnit* Named(const std::string& id) { return TheUnitList.FindUnitByName(id); }
    std::string UserFolder() const { return dir.path() + "/User/"; }
    std::string UserFile(const std::string& name) const { return FileText(UserFolder() + name); }
    std::string ScenSaveText() const { return UserFile("Scenarios/ScenSave/scenario.csv"); }

    // The names of the files of the folder that match the pattern.
    static std::vector<std::string> FilesMatching(const std::string& folder,
                                                  const std::string& pattern) {
        std::vector<std::string> names;
        const std::regex re(pattern);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, re))
                names.push_back(name);
        }
        return names;
    }
    // The text of the only stamped file "<prefix>MM-DD-YY_HH-MM-SS.csv".
    std::string StampedFile(const std::string& prefix) const {
        const auto names =
            FilesMatching(UserFolder(), prefix + R"(\d\d-\d\d-\d\d_\d\d-\d\d-\d\d\.csv)");
        EXPECT_EQ(names.size(), 1u) << prefix;
        return names.empty() ? std::string() : UserFile(names[0]);
    }
    // The expected text under tests/fixtures/battle_output; with
    // VUX_UPDATE_GOLDEN set the text is stored there instead.
    static std::string Golden(const std::string& name, const std::string& actual) {
        const std::string path = VUX_FIXTURES_DIR "/battle_output/" + name;
        if (std::getenv("VUX_UPDATE_GOLDEN"))
            std::ofstream(path, std::ios::binary) << actual;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The line that begins with the text; empty when none.
    static std::string LineStarting(const std::string& text, const std::string& start) {
        for (const std::string& line : Lines(text)) {
            if (line.starts_with(start))
                return line;
        }
        return {};
    }
};

} // namespace unittest
