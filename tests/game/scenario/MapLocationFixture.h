// A scenario folder "Fixture" whose maplocations.csv the tests write, the
// three army sprites in the sprite table, a language of the objective keys,
// units in the roster that record the effects paid to them, and the events
// that locations raise.
#pragma once

#include "game/app/shared/MapSettings.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "tests/game/units/RulesFixture.h"
#include "tests/support/LogCount.h"
#include "tests/support/TestLanguage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace locationtest {

struct Effect {
    int source, kind, amount;
    bool operator==(const Effect&) const = default;
};

// A commander that records the effects paid to it.
class RewardedUnit : public CUnit {
public:
    int ApplyEffect(int source, int kind, int amount) override {
        effects.push_back({source, kind, amount});
        return 0;
    }
    std::vector<Effect> effects;
};

struct Raised {
    int32_t id, key, type;
    bool operator==(const Raised&) const = default;
};

inline const char* const kHeader =
    "Name,ID,Priority,Type,AI,loc x,loc z,radius,Men,Points,Fatigue,Morale,Ammo,OccMod,Beg,End,"
    "Interval,Sprite,Army1,Army2,Army3\n";

// A row with the given leading fields and the rest filled in: radius 100,
// men 200, points 25, bonuses 10/4/20, factor 0.5, begin 0, end 5 hours,
// interval 5 minutes and the three army sprites.
inline std::string Row(const std::string& name, const std::string& id,
                       const std::string& priority = "Major", const std::string& type = "Hold",
                       const std::string& tail = "0,1000,2000,100,200,25,10,4,20,0.5,0:00:00,"
                                                 "5:00:00,0:05:00,ObjNone,ObjSide1,ObjSide2") {
    return name + "," + id + "," + priority + "," + type + "," + tail + "\n";
}

class LocationTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        CurrentScenarioName = "Fixture";
        CurrentGameTime = 0;
        MapSize = 10000;
        for (const char* name : {"ObjNone", "ObjSide1", "ObjSide2", "MarkAny"}) {
            auto sprite = std::make_unique<GfxSprite>();
            sprite->flags = kSpriteLoaded;
            sprite->key = name;
            std::string key = name;
            sprites.push_back(sprite.get());
            SpriteTable[StrToUpper(key)] = std::move(sprite);
        }
        MapLocationServices.trigger = [this](int32_t id, int32_t key, int32_t type) {
            raised.push_back({id, key, type});
            return 0;
        };
    }
    void TearDown() override {
        set.reset();
        TheUnitList.DeleteAllUnits();
        SpriteTable.clear();
        ResetMapLocationServices();
        CurrentScenarioName.clear();
        MapSize = 0;
        RulesTest::TearDown();
    }
    // Writes the scenario's maplocations.csv and loads a fresh set.
    MapLocationSet& Load(const std::string& rows) {
        dir.Write("Game/Base/Scenarios/Fixture/maplocations.csv", kHeader + rows);
        ScanContentSources(false, true);
        set.reset();
        set = std::make_unique<MapLocationSet>();
        return *set;
    }
    MapLocation& At(int32_t index) { return *set->At(index); }
    // A recording commander in the roster; its id.
    int32_t AddCommander() {
        auto unit = std::make_unique<RewardedUnit>();
        commanders.push_back(unit.get());
        return TheUnitList.AddUnit(std::move(unit));
    }
    // Armies 1 and 2 with these men, led by commanders with ids 0 and 1.
    static ObjectiveSurvey Survey(int32_t men1, int32_t men2) {
        ObjectiveSurvey survey;
        survey.men = {0, men1, men2, 0, 0};
        survey.commanders = {0, 1, 2, 0, 0};
        return survey;
    }
    // Six attributes; attribute 3 tops at 1000 and attribute 5 has the seven
    // levels 100 ... 700 (half of its top: 350).
    void LoadAttributes() {
        std::string text;
        for (int a = 0; a < 6; ++a) {
            text += "NEW,A" + std::to_string(a) + "\n";
            const int levels = a == 5 ? 7 : 1;
            for (int l = 1; l <= levels; ++l)
                text += "1," + std::to_string(a == 3 ? 1000 : l * 100) + ",L\n";
        }
        Write("unitattributes.csv", text);
        LoadUnitAttributes(*App.unitAttributes);
    }

    TestLanguage language{{"IDS_TOWN", "Town"},
                          {"IDS_MAJOR", "Major"},
                          {"IDS_MINOR", "Minor"},
                          {"IDS_HOLD", "Hold"},
                          {"IDS_WAYPOINT", "Waypoint"},
                          {"IDS_SIDE2", "Side 2"},
                          {"IDS_ALL", "All"},
                          {"IDS_PLYR", "Player"},
                          {"IDS_OBJLINE", "%s/%s/%s/%d/%d/%d/%.1f/%d/%d/%d"}};
    std::unique_ptr<MapLocationSet> set;
    std::vector<GfxSprite*> sprites;
    std::vector<RewardedUnit*> commanders;
    std::vector<Raised> raised;
};

} // namespace locationtest
