// Campaign towns: finding one by name and the tip shown while the mouse
// rests on one.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapCells.h"
#include "game/map/MapDecor.h"
#include "game/map/UnitAttributeTable.h"

#include <cstdio>

namespace {

// Pixels around a town's screen rectangle that still count as over it.
constexpr int32_t kTownHitMargin = 10;
// Indices of the tip's UI variables.
constexpr int kTownNameVar = 121;
constexpr int kTownStatVar = 126;
constexpr int kTownIdVar = 127;
// Attribute numbers of the training skills start here.
constexpr int kSkillAttributeBase = 9;

// The format must take two int values, the amount first and the hours second. Text over 255
// characters is cut to fit the buffer.
std::string Line(const char* format, int32_t value, int32_t hours) {
    char text[256];
    std::snprintf(text, sizeof text, format, value, hours);
    return text;
}

// The training skill is an offset into the attribute numbers: skill 2 asks for attribute 11. A
// null name becomes an empty string before it is localized, because std::string cannot be built
// from null.
std::string SkillName(int32_t trainingSkill) {
    const char* name = App.unitAttributes->LevelName(0, trainingSkill + kSkillAttributeBase, true);
    std::string text = name ? name : "";
    LocalizeText(text, false, true);
    return text;
}

std::string TownStat(const CampaignTown& town) {
    char training[512];
    std::snprintf(training, sizeof training, "Soldiers can train %s in this town in %d hours.",
                  SkillName(town.trainingSkill).c_str(), 24);
    // The training line is formatted apart from the others because it holds a name as well as a
    // number. It goes last, with no line break after it.
    return Line("Fatigue recovers %d%% every %d hours.", town.fatigueRecovery, 2) + "\n" +
           Line("Morale recovers %d%% every %d hours.", town.moraleRecovery, 4) + "\n" +
           Line("Wounded recover %d%% every %d hours.", town.woundedRecovery, 24) + "\n" + training;
}

void BuildTip(const CampaignTown& town) {
    VariableStore* store = App.variables;
    if (!store) {
        return;
    }
    std::string name = "#{" + town.name + "}";
    TranslateTags(name, false);
    // The second call works on the result of the first, so a tag brought in by the replaced text
    // gets its turn too.
    TranslateTags(name, false);
    store->SetTextByIndex(kTownNameVar, name);
    // This is the untranslated name, the string that FindTown compares, so it still identifies the
    // town when the shown name is in another language.
    store->SetTextByIndex(kTownIdVar, town.name);
    store->SetTextByIndex(kTownStatVar, TownStat(town));
}

} // namespace

// Overwrites the position, mask and limit of the caller's list before the search. The largest
// fixed value as limit means that distance rules out no town. Without an index the list is left
// untouched and the answer is 0.
int32_t MapDecor::FindTownsNear(FixedVec2 position, NearestList& list) const {
    if (!townIndex)
        return 0;
    CellXY cell;
    PosToCell(cell, position);
    list.x = cell.x;
    list.y = cell.y;
    list.mask = kTownTag;
    list.limit = FixedMax;
    return townIndex->FindNearest(list);
}

// Compares the exact name, case included, town by town. The returned pointer still belongs to the
// towns container and must not be deleted or kept beyond the town's life.
CampaignTown* MapDecor::FindTown(const std::string& name) const {
    for (const auto& [cell, town] : towns) {
        if (town->name == name) {
            return town.get();
        }
    }
    return nullptr;
}

// On a miss outDistance is zero and outPosition keeps its old value, so callers must check the
// result before using the position.
bool MapDecor::TownTipAt(FixedVec2& outPosition, FixedPos& outDistance, bool buildTip,
                         POINT point) const {
    outDistance = FixedPos{};
    const CampaignTown* best = nullptr;
    FixedPos bestDistance;
    for (const auto& [cell, town] : towns) {
        const MapSprite& ms = *town->mapSprite;
        if (!ms.sprite) {
            continue;
        }
        const float height = static_cast<float>(ms.sprite->heightOffset) + ms.height;
        FixedPos distance;
        // The test of best comes first because bestDistance means nothing until one town was hit.
        // On equal distances the town met earlier stays.
        if (GfxSprite::HitTest(ms.sprite, height, distance, kTownHitMargin, point,
                               FixedVec2::FromFloats(ms.x, ms.z)) &&
            (!best || distance < bestDistance)) {
            best = town.get();
            bestDistance = distance;
        }
    }
    if (!best) {
        return false;
    }
    outDistance = bestDistance;
    outPosition = FixedVec2::FromFloats(best->mapSprite->x, best->mapSprite->z);
    if (buildTip) {
        BuildTip(*best);
    }
    return true;
}
