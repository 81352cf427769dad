// Setting a unit up: from its order-of-battle row, from a replay's unit row,
// and from a state carried over from an earlier battle.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/Arsenal.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapTypes.h"
#include "game/map/RuleTableFiles.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr const char* kFlagsFolder = "Graphics\\Flags\\";
constexpr const char* kEffectsFolder = "Graphics\\Effects\\";
// The predefined number variable "weather".
// The fixed attribute roles 0 to 8 always have an entry.
constexpr int kFixedAttributes = 9;
// Indexed by difficulty level. DifficultyPercent deals with the custom level and with out-of-range
// levels first, so each level below kCustomDifficulty needs an entry here. Level 0 gives 80, which
// turns 500 men into 400.
constexpr int kDifficultyPercent[] = {80, 90, 100, 110, 120, 100, 130};

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Takes the next field off the front of the line, which gets shorter. The loaders must therefore
// read in exact column order; one skipped or extra read shifts everything after it.
std::string Field(std::string& line) {
    std::string out;
    CsvGetField(line, ',', out, 1);
    return out;
}

// "(a-b)": the two numbers of the picture column.
void ReadPicture(const std::string& text, int8_t& first, int8_t& last) {
    int a = 0;
    int b = 0;
    // Both numbers must parse, or the outputs keep their earlier values: "(3-7)" gives 3 and 7,
    // while "(3)" changes nothing. Narrowing to 8 bits keeps only -128 to 127 intact.
    if (std::sscanf(text.c_str(), " (%d-%d)", &a, &b) == 2) {
        first = static_cast<int8_t>(a);
        last = static_cast<int8_t>(b);
    }
}

int DifficultyPercent() {
    const int level = OptionValue("difficulty");
    if (level == kCustomDifficulty)
        return OptionValue("regstrength");
    if (level < 0 || level > kCustomDifficulty)
        return 100;
    return kDifficultyPercent[level];
}

int32_t WeatherLevel() {
    return App.variables ? App.variables->GetNumberByIndex(kVarWeather, 0) : 0;
}

const FormationDef* DefaultFormation() {
    return App.drills->formations.empty() ? nullptr : &App.drills->formations.front();
}

} // namespace

void CUnit::ReadOobNames(std::string& line) {
    const std::string parent = Field(line);
    int32_t parentId = -1;
    // The parent has to be findable by name at this moment; otherwise m_primaryId stays as it was.
    if (!parent.empty() && TheUnitList.FindUnitByName(parent, &parentId))
        m_primaryId = parentId;
    m_idName = CutToNameField(Field(line));
    // Both values are replaced below by translated tags, but the two reads still have to move the
    // line past their columns.
    m_name = CutToNameField(Field(line));
    m_name2 = CutToNameField(Field(line));
    std::string name = "#{" + m_idName + "}";
    TranslateTags(name, false);
    m_name = CutToNameField(name);
    std::string second = "#{" + m_idName + "_NAME_2}";
    // For the id name "ABC" the tags are "#{ABC}" and "#{ABC_NAME_2}". The first name keeps
    // whatever TranslateTags leaves in the string; the second becomes empty when the translation
    // fails, so its raw tag is not kept.
    m_name2 = TranslateTags(second, false) ? CutToNameField(second) : std::string();
    if (!m_idName.empty())
        TheUnitList.NameUnit(m_idName, m_id);
}

void CUnit::ReadOobPose(std::string& line, FixedPose& lead, int32_t& roundsPerMan) {
    CsvSkipField(line, ',');
    ReadPicture(Field(line), m_pictFirst, m_pictLast);
    m_weapon = App.arsenal->FindWeapon(Field(line));
    roundsPerMan = std::max(TakeIntField(line), 0);
    FixedPos x;
    FixedPos y;
    CsvReadFixed(line, x, ',');
    CsvReadFixed(line, y, ',');
    // The facing is stored before x and y are reused for the position columns that follow.
    lead.facing = FixedVec2{x, y};
    FixedVec2::Normalize(lead.facing);
    CsvReadFixed(line, x, ',');
    CsvReadFixed(line, y, ',');
    lead.position = FixedVec2{x, y};
}

void CUnit::ReadOobFlags(std::string& line) {
    m_flagSprite = FindSprite(kFlagsFolder, Field(line), false);
    // A missing flag is only logged here and the pointer stays null, so FinishSetUp checks each
    // sprite before using it. The replay loader picks a national flag instead.
    if (!m_flagSprite)
        Log("Flag not found while loading unit: %s|%s", m_name.c_str(), ClassName());
    m_flag2Sprite = FindSprite(kFlagsFolder, Field(line), false);
    m_flagEffectSprite = FindSprite(kEffectsFolder, GetDefine("FlagEffects", "Defines"), false);
}

void CUnit::ReadAttributes(std::string& line, bool fromRow) {
    const UnitAttributeTable& table = *App.unitAttributes;
    // The arrays cover the nine fixed roles even when the table is shorter. With a table of 6,
    // entries 6 to 8 exist and stay 0, because the setter below skips them.
    const size_t count = static_cast<size_t>(std::max(table.Count(), kFixedAttributes));
    m_attrLevel.assign(count, 0);
    m_attrValue.assign(count, 0);
    const auto set = [&](int attribute, int32_t level) {
        if (attribute >= table.Count())
            return;
        // The level is turned into a value and the value back into a level, so the stored pair
        // agrees with the table even if the row's level does not. A negative result from LevelOf
        // becomes 0.
        const int value = table.LevelValue(attribute, level);
        m_attrValue[static_cast<size_t>(attribute)] = static_cast<int16_t>(value);
        m_attrLevel[static_cast<size_t>(attribute)] =
            static_cast<int16_t>(std::max(table.LevelOf(attribute, value), 0));
    };
    set(kAttrWeather, WeatherLevel());
    // A replay row carries only the experience level; apart from weather, the other attributes
    // stay 0.
    if (!fromRow) {
        set(kAttrExperience, TakeIntField(line));
        return;
    }
    // TakeIntField runs before the setter checks the table, so a column is consumed even for an
    // attribute the table lacks.
    for (int attribute = 1; attribute < static_cast<int>(count); ++attribute)
        set(attribute, TakeIntField(line));
}

void CUnit::UseFormation(const std::string& name) {
    const int id = App.drills->IdByName(name);
    m_formation = App.drills->ById(id);
    if (!m_formation)
        m_formation = DefaultFormation();
}

// The last step of both loaders. It needs the figures, sprites, weapon and attribute levels
// already in place, since the destination, flag frames, morale and reload time are all derived
// from them.
void CUnit::FinishSetUp(bool secondFlag) {
    PlaceDestination(m_men.empty() ? FixedPose{} : m_men[0].pose);
    const auto frames = [](const GfxSprite* sprite) {
        return sprite && sprite->variants > 1 ? RandRange(0, sprite->variants - 1) : 0;
    };
    m_flagFrame = frames(m_flagSprite);
    m_flagAnimTime =
        m_flagSprite && m_flagSprite->value > 0 ? RandRange(0, m_flagSprite->value) : 0;
    m_flag2Frame = secondFlag ? frames(m_flag2Sprite) : 0;
    // The old state's sound is stopped while m_state still holds the old state, and the new one
    // starts after the change. A unit already in state 1 keeps its state time.
    if (m_state != 1) {
        StopStateSound();
        m_stateTime = CurrentGameTime;
        m_state = 1;
        StartStateSound();
    }
    ChangeSpriteState(1);
    m_moraleLevel = m_moraleLevelPrev = AttributeLevel(kAttrMorale);
    const int32_t modifier = App.unitAttributes->ModifierSum(19, m_attrLevel.data());
    // The table's seconds become ticks at 360 to the second, so 20 seconds gives 7200. A unit
    // without a weapon gets 0.
    m_reloadTicks = m_weapon < 0 ? 0 : App.arsenal->WeaponReloadSeconds(m_weapon, modifier) * 360;
    m_scriptEvent.fill(0);
}

void CUnit::LoadFromOob(const std::string& row) {
    ResetState();
    std::string line = row;
    OobKey::Parse(line, m_key);
    ReadOobNames(line);
    FixedPose lead;
    int32_t roundsPerMan = 0;
    ReadOobPose(line, lead, roundsPerMan);
    ReadOobFlags(line);
    const std::string formation = Field(line);
    int32_t men = std::max(TakeIntField(line), 0);
    if (BranchType() == kBranchCourier)
        men = 1;
    const int branch = BranchType();
    // Only the men of ordinary infantry and cavalry are scaled. In a multiplayer session the
    // percentage belongs to the player; otherwise it applies to units of another side than the
    // player's, and not at all when the player's side is 0.
    if ((branch == kBranchInfantry || branch == kBranchCavalry) && !IsCommander() &&
        !IsArtillery()) {
        const int32_t side = App.playerKey.levels[0];
        int percent = 100;
        if (MpSession)
            percent = MpGetPlayerPercent(m_key);
        else if (side != 0 && side != m_key.levels[0])
            percent = DifficultyPercent();
        // The product is formed in 64 bits to avoid overflow, and the division drops the fraction:
        // 333 men at 110 percent give 366.
        men = Saturate(int64_t{men} * percent / 100);
    }
    m_menStart = men;
    // AllocMen sizes the figure list from m_menStart, so the strength must be final by now.
    // Ammunition below uses the same scaled strength: 60 rounds for each of 366 men is 21960.
    AllocMen(0, lead);
    ReadAttributes(line, true);
    m_menNow = m_menStart;
    m_ammo = m_ammoStart = Saturate(int64_t{roundsPerMan} * m_menStart);
    UseFormation(formation);
    FinishSetUp(true);
    if (const MapBrush* brush = BrushUnder();
        brush && brush->IsFort() && BranchType() == kBranchInfantry && !IsCommander())
        EnterFort();
}

// The row has no position, so the lead figure starts from a default pose. ApplyStartLocation can
// write a real one afterwards.
void CUnit::LoadFromReplayRow(const std::string& row, const OobKey& key) {
    ResetState();
    m_key = key;
    // A class whose row is still pending is parsed now, before its formation list is read below.
    if (m_classType && !m_classType->pendingRow.empty() && UnitRules.unitTypes)
        UnitClassType::ParseRow(*UnitRules.unitTypes, *m_classType);
    std::string line = row;
    m_name = CutToNameField(Field(line));
    m_name2 = CutToNameField(Field(line));
    m_pictFirst = m_pictLast = 0;
    m_menStart = std::max(TakeIntField(line), 0);
    m_weapon = App.arsenal->FindWeapon(Field(line));
    m_flagSprite = FindSprite(kFlagsFolder, Field(line), false);
    if (!m_flagSprite) {
        Log("Flag not found while loading unit: %s|%s", m_name.c_str(), ClassName());
        m_flagSprite = FindSprite(
            kFlagsFolder, m_key.levels[0] == 1 ? "GFX_US_National" : "GFX_CS_National", false);
    }
    m_flag2Sprite = nullptr;
    m_flagEffectSprite = FindSprite(kEffectsFolder, GetDefine("FlagEffects", "Defines"), false);
    if (BranchType() == kBranchCourier)
        m_menStart = 1;
    AllocMen(0, FixedPose{});
    ReadAttributes(line, false);
    m_menNow = m_menStart;
    // Entry 1 of the class's list is the one the march treats as its movement formation. A short
    // list or a negative id falls back to the first formation in the table.
    const bool listed =
        m_classType && m_classType->formations.size() > 1 && m_classType->formations[1] >= 0;
    m_formation = listed ? App.drills->ById(m_classType->formations[1]) : nullptr;
    if (!m_formation)
        m_formation = DefaultFormation();
    FinishSetUp(false);
}

MapBrush* CUnit::ApplyStartLocation(const UnitStartState* state) {
    if (!state) {
        m_seen = false;
        m_cell = BrushUnder();
        return m_cell;
    }
    m_seen = true;
    m_ammo = state->ammo;
    if (m_men.empty())
        AllocMen(0, FixedPose{});
    // The unit shrinks to one figure holding one man, while m_menNow below keeps the real
    // strength. Records past the first may remain in m_men, but loops bounded by m_figureCount
    // ignore them.
    m_figureCount = 1;
    m_men[0].men = 1;
    const UnitAttributeTable& table = *App.unitAttributes;
    for (const auto& [attribute, level] : {std::pair{kAttrFatigue, state->fatigueLevel},
                                           std::pair{kAttrMorale, state->moraleLevel}}) {
        // The attribute arrays can be too short if no attributes were read, so such an entry is
        // skipped rather than written out of bounds.
        if (static_cast<size_t>(attribute) >= m_attrLevel.size())
            continue;
        m_attrLevel[static_cast<size_t>(attribute)] = level;
        m_attrValue[static_cast<size_t>(attribute)] =
            static_cast<int16_t>(table.LevelValue(attribute, level));
    }
    m_state = state->state;
    m_points = state->points;
    m_formation = App.drills->ById(state->formationId);
    if (!m_formation)
        m_formation = DefaultFormation();
    m_menNow = state->menNow;
    m_losses = state->menLost;
    m_kills = state->kills;
    m_men[0].pose.facing = FixedVec2::FromFloats(state->facingX, state->facingY);
    m_men[0].pose.position = FixedVec2::FromFloats(state->positionX, state->positionY);
    m_cell = BrushUnder();
    return m_cell;
}

void CUnit::AllocMen(int kind, const FixedPose& lead) {
    const int perFigure = std::max(MenPerSprite(), 1);
    // Kind 1 sizes by the current figure count, the others by strength, rounded up plus one slot:
    // 500 men at 8 to a figure give 63 + 1 = 64, before clamping.
    int64_t needed =
        kind == 1 ? m_figureCount : (int64_t{m_menStart} + perFigure - 1) / perFigure + 1;
    if (IsArtillery() || BranchType() == kBranchAmmunition)
        needed = kMinFigureSlots;
    const auto count =
        static_cast<size_t>(std::clamp<int64_t>(needed, kMinFigureSlots, kMaxFigureSlots));
    // Kind 2 only ever grows the list: existing records survive and the lead pose argument is
    // ignored. The other kinds discard every record.
    if (kind == 2) {
        if (count > m_men.size())
            m_men.resize(count);
        m_figureSlots = static_cast<int16_t>(m_men.size());
        return;
    }
    if (kind == 0 && m_menStart <= 0)
        Log("ERROR - No men designated for %s.", m_name.c_str());
    m_men.assign(count, ManRecord{});
    m_men[0].pose = lead;
    m_figureSlots = static_cast<int16_t>(count);
}
