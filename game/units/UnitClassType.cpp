/*
 * Turns the stored text rows of unit classes and sprite models into usable data. Each Take call
 * removes one field from the front of the row, so the order of the calls is the column order and
 * every column must be taken, even when unused. A class row is cleared as it is parsed, which
 * makes later calls do nothing. Models may name sub-models, and those still waiting are parsed on
 * the way.
 */
#include "game/app/shared/GameApp.h"
#include "game/app/shared/SoundEffects.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/GfxSprite.h"
#include "game/map/RuleTableFiles.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"

namespace {

constexpr int kMinFormations = 10;
constexpr int32_t kYardsPerMile = 1760;
constexpr int32_t kSecondsPerHour = 3600;
constexpr const char* kUnitSpriteFolder = "Graphics\\Units\\";

std::string TakeUpperField(std::string& line) {
    std::string field = TakeTextField(line);
    return StrToUpper(field);
}

// Miles per hour to world units per second.
FixedPos SpeedFromMph(FixedPos mph) {
    // Multiplies before dividing to keep precision: 3 miles per hour is 5280 yards per hour, or
    // about 1.47 yards per second in world units.
    const FixedPos yardsPerHour = FixedPos::MulInt(mph, kYardsPerMile);
    return FixedPos::DivInt(FixedMul(yardsPerHour, UnitsPerYard), kSecondsPerHour);
}

void ReadSpriteSets(UnitTypeRegistry& registry, UnitClassType& type, std::string& row) {
    for (size_t i = 0; i < type.spriteSets.size(); ++i) {
        const std::string name = TakeTextField(row);
        // An empty field leaves its slot null, and later names keep their own slots.
        if (name.empty())
            continue;
        type.spriteSets[i] = registry.FindModel(name);
        // Only the first four slots add to the count; sets found in later slots are stored but not
        // counted.
        if (type.spriteSets[i] && i < 4)
            ++type.spriteSetCount;
        else if (!type.spriteSets[i])
            Log("Unitglobal sprite set not found class:%s sprite:%s", type.name.c_str(),
                name.c_str());
    }
}

void ReadFlagBearer(UnitTypeRegistry& registry, UnitClassType& type, std::string& row) {
    const std::string name = TakeTextField(row);
    if (name.empty())
        return;
    type.flagBearerModel = registry.FindModel(name);
    if (!type.flagBearerModel)
        Log("Cannot find unitglobal flag bearer sprite %s.", name.c_str());
}

// Everything of the pending row; the sprite columns go to `sprites` when it is
// given and are passed over otherwise.
void ParseClassRow(UnitClassType& type, UnitTypeRegistry* sprites) {
    // Takes the text out of the type first, so the row counts as used from here on.
    std::string row = std::move(type.pendingRow);
    type.pendingRow.clear();
    type.altClassName = TakeUpperField(row);
    type.altClassName2 = TakeUpperField(row);
    for (FixedPos& speed : type.speeds)
        speed = SpeedFromMph(TakeFixedField(row));
    type.spriteSets.fill(nullptr);
    type.spriteSetCount = 0;
    if (sprites) {
        ReadSpriteSets(*sprites, type, row);
    } else {
        // Takes the sprite columns without looking them up; otherwise the sounds would be read
        // from them.
        for (size_t i = 0; i < type.spriteSets.size(); ++i)
            TakeTextField(row);
    }
    for (SfxEntry*& sound : type.sounds)
        sound = GetSfx(TakeTextField(row));
    if (sprites)
        ReadFlagBearer(*sprites, type, row);
    else
        TakeTextField(row);
    for (std::string& text : type.texts)
        text = TakeTextField(row);
    type.formations.clear();
    // Reads to the end of the row but makes at least ten entries; a row with six names gets four
    // more from looking up an empty name. The formation table must be loaded before this.
    while (type.formations.size() < kMinFormations || !row.empty())
        type.formations.push_back(App.drills->IdByName(TakeTextField(row)));
}

} // namespace

void UnitClassType::ParseRow(UnitTypeRegistry& registry, UnitClassType& type) {
    if (!type.pendingRow.empty())
        ParseClassRow(type, &registry);
}

void UnitClassType::ParseRowWithoutSprites(UnitClassType& type) {
    // This uses up the row, so a later ParseRow does not fill in the sprites.
    if (!type.pendingRow.empty())
        ParseClassRow(type, nullptr);
}

int32_t UnitClassType::ArmCode() const {
    // Only the low byte of the arm counts; without a type the code is 0.
    return type ? type->arm & 0xFF : 0;
}

void UnitModel::Parse(UnitTypeRegistry& registry, UnitModel& model, std::string row) {
    // Cleared before the sub-models are followed, so models that name each other are not parsed
    // again and the recursion ends.
    model.pendingText.clear();
    for (GfxSprite*& sprite : model.sprites) {
        const std::string name = TakeTextField(row);
        sprite = name.empty() ? nullptr : FindSprite(kUnitSpriteFolder, name, true);
    }
    for (UnitModel*& sub : model.subModels) {
        const std::string name = TakeTextField(row);
        sub = name.empty() ? nullptr : registry.FindModel(name);
        if (sub && !sub->pendingText.empty()) {
            std::string rest = sub->pendingText;
            // The stored text has one leading field that Parse does not expect, so it is dropped
            // from the copy.
            TakeTextField(rest);
            Parse(registry, *sub, rest);
        }
    }
}
