// A game folder with a base and an add-on source holding small unit tables
// (one class per branch), and helpers that make order-of-battle rows.
#pragma once
#include "game/units/OrderOfBattle.h"
#include "tests/game/units/RulesFixture.h"

#include <string>

class OobTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        dir.Write("Game/Base/Logistics/unitmodel.csv", "name\n");
        dir.Write("Game/Base/Logistics/unittype.csv",
                  "name,arm\nINF,1\nCAV,2\nART,3\nWAG,4\nCOUR,5\nHQ,1\nCAVHQ,2\n");
        Write("unitglobal.csv", "name,type\nLINE,INF\nHORSE,CAV\nGUNS,ART\nWAGON,WAG\n"
                                "RIDER,COUR\nBRIG,HQ\nCAVBRIG,CAVHQ\n");
    }
    // A file of the base source, or of the add-on source when `addOn` is set.
    void Content(const std::string& path, const std::string& text, bool addOn = false) {
        dir.Write((addOn ? "Game/DLC/Extra/" : "Game/Base/") + path, text);
        ScanContentSources(false, true);
    }
    int Count(const std::string& part) const {
        const std::string log = LogText();
        int n = 0;
        for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
            ++n;
        return n;
    }
};

// A master-file row (34 fields) with the given identifier, key text, class
// and men; the other fields name themselves after the identifier.
inline std::string MasterLine(const std::string& id, const std::string& key,
                              const std::string& unitClass, int men = 100) {
    return "u," + id + "," + id + "n1," + id + "n2," + key + "," + unitClass + "," + id + "p," +
           id + "w,40," + id + "f1," + id + "f2,Line," + std::to_string(men) +
           ",a1,a2,a3,a4,a5,a6,fa,mo,s1,s2,s3,s4,s5,s6,s7,s8\n";
}

// The master-form row that the reader makes of MasterLine.
inline std::string MasterForm(const std::string& id, const std::string& key,
                              const std::string& unitClass, int men = 100) {
    return key + "," + id + "," + id + "n1," + id + "n2," + unitClass + "," + id + "p," + id +
           "w,40,0.0,1.0,0.0,0.0," + id + "f1," + id + "f2,Line," + std::to_string(men) +
           ",a1,a2,a3,a4,a5,a6,fa,mo,s1,s2,s3,s4,s5,s6,s7,s8";
}

inline const char* const kMasterHeader =
    "label,ID,NAME1,NAME2,ARMY,CORPS,DIV,BGDE,REG,CMP,CLASS,PICT,WEAP,AMMO,FLAGS,FLAG2,"
    "Formation,Head Count,Ability,Command,Control,Leadership,Style,Experience,Fatigue,Morale,"
    "Close,Open,Edged,Firearm,Marksmanship,Horsemanship,Surgeon,Calisthenics\n";
