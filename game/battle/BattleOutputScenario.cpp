// The running battle saved as the order of battle of a new scenario, in
// Scenarios\ScenSave\scenario.csv of the user data folder: the full sandbox
// form, or short scenario rows under an empty master line.
#include "game/app/shared/GameApp.h"
#include "game/battle/BattleOutput.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/Arsenal.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Files.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kScenSaveFolder = "Scenarios\\ScenSave\\";
constexpr const char* kScenarioRowsHeader =
    "Name,ID,SIDE,ARMY,CORPS,DIV,BGDE,REG,CMP,AMMO,dir x,dir z,loc x,loc z,Formation,Head Count,"
    "Fatigue,Morale\n\nMASTER,\n";
// Attributes up to this index are an officer's, those past it a company's;
// the one at it (experience) belongs to both.
constexpr int kLastOfficerAttribute = kAttrExperience - 1;

// The save file's path, its folder made when missing.
std::string ScenSavePath() {
    const std::string folder = UserDataFolder + kScenSaveFolder;
    plat::CreateFolder(folder);
    return folder + "scenario.csv";
}

std::string PoseFields(const CUnit& unit) {
    const FixedVec2 facing = unit.Facing();
    const FixedVec2 at = unit.Location();
    std::string text;
    return FormatString(text, "%3.4f,%3.4f,%3.0f,%3.0f,", FixedPos::ToFloat(facing.x),
                        FixedPos::ToFloat(facing.y), FixedPos::ToFloat(at.x),
                        FixedPos::ToFloat(at.y));
}

std::string SpriteName(const GfxSprite* sprite) {
    return sprite ? WithoutCommas(sprite->key) : std::string();
}

// One field per attribute from index 1: an officer's levels, a company's
// levels, experience for both; each followed by a comma.
std::string AttributeFields(const CUnit& unit) {
    std::string text;
    const bool officer = unit.IsCommander();
    for (int i = 1; i < App.unitAttributes->Count(); ++i) {
        const bool filled = i == kAttrExperience || (i <= kLastOfficerAttribute) == officer;
        if (filled)
            text += std::to_string(unit.AttributeLevel(i));
        text += ",";
    }
    return text;
}

// The men and rounds of a regiment with its detachments.
struct MergedStrength {
    int32_t men = 0;
    int32_t ammo = 0;
};

using DetachmentGroups = std::unordered_map<int32_t, std::vector<const CUnit*>>;

// The detachments in play, by the id of the unit they were split from.
DetachmentGroups GroupDetachments(const std::vector<CUnit*>& roster) {
    DetachmentGroups groups;
    for (const CUnit* unit : roster) {
        if (unit && unit->m_primaryId > 0 && !unit->m_outOfPlay && !unit->m_hidden)
            groups[unit->m_primaryId].push_back(unit);
    }
    return groups;
}

MergedStrength Merge(const CUnit& unit, const DetachmentGroups& groups) {
    MergedStrength merged{unit.m_menNow, unit.m_ammo};
    if (const auto group = groups.find(unit.m_id); group != groups.end()) {
        for (const CUnit* detachment : group->second) {
            merged.men += detachment->m_menNow;
            merged.ammo += detachment->m_ammo;
        }
    }
    merged.men = std::max(merged.men, 1);
    return merged;
}

std::string SandboxRow(const CUnit& unit, const MergedStrength& merged) {
    const std::string name = WithoutCommas(unit.LastName());
    const char* weapon = App.arsenal->WeaponName(unit.m_weapon);
    std::string picture;
    FormatString(picture, "(%d-%d),", int{unit.m_pictFirst}, int{unit.m_pictLast});
    return KeyFields(unit) + "0," + WithoutCommas(unit.m_idName) + "," + name + "," + name + "," +
           WithoutCommas(unit.ClassName()) + "," + picture +
           (weapon ? WithoutCommas(weapon) : std::string()) + "," +
           std::to_string(merged.ammo / merged.men) + "," + PoseFields(unit) +
           SpriteName(unit.m_flagSprite) + "," + SpriteName(unit.m_flag2Sprite) + "," +
           FormationNameOf(unit) + "," + std::to_string(merged.men) + "," + AttributeFields(unit);
}

std::string ScenarioRow(const CUnit& unit) {
    std::string text = WithoutCommas(unit.m_name) + "," + WithoutCommas(unit.m_idName) + "," +
                       KeyFields(unit) + "0,";
    text += std::to_string(RoundsPerMan(unit.m_ammo, unit.m_menNow)) + "," + PoseFields(unit);
    std::string tail;
    FormatString(tail, "%s,%d,%d,%d\n", FormationNameOf(unit).c_str(), unit.m_menNow,
                 unit.AttributeLevel(kAttrFatigue), unit.AttributeLevel(kAttrMorale));
    return text + tail;
}

} // namespace

void UnitList::SaveSandboxOob() const {
    const CNumberLocale numbers;
    const DetachmentGroups groups = GroupDetachments(roster);
    std::string text = std::string(kSandboxOobHeader) + "\n\n";
    ReplacementWalk walk(*this);
    CUnit* last = nullptr;
    while (walk.Next(last)) {
        // A detachment is counted in the row of the unit it was split from.
        if (last->m_primaryId <= 0)
            text += SandboxRow(*last, Merge(*last, groups)) + "\n";
    }
    WriteOutputText(ScenSavePath(), text);
}

void UnitList::SaveScenarioPositions() const {
    const CNumberLocale numbers;
    std::string text = kScenarioRowsHeader;
    ReplacementWalk walk(*this);
    CUnit* last = nullptr;
    while (CUnit* unit = walk.Next(last))
        text += ScenarioRow(*unit);
    WriteOutputText(ScenSavePath(), text);
}
