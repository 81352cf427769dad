/*
 * Takes smoke and dust puffs from their table to the screen. Rows from all copies are merged by
 * name first, and only then are sprites found and chances summed, which the random pick relies on.
 * New puffs enter at the front of the list and finished ones move to the back, so updating and
 * drawing can both stop at the first free one. A puff refers to its row by index, so the table
 * must not be cleared or reordered while puffs run.
 */
#include "game/map/MapEffects.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/BattleMap.h"
#include "game/map/EffectSprites.h"
#include "game/map/GfxSprite.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::vector<EffectDef> EffectTable;
std::list<EffectInstance> Effects;

namespace {

constexpr int32_t kGroupedRows = 12;
constexpr int32_t kGroupSize = 4;

EffectDef ReadRow(std::string line) {
    EffectDef def;
    // The first column is read only to step past it; the name is in the second.
    TakeTextField(line);
    def.name = TakeKeyField(line);
    def.spriteName = TakeTextField(line);
    // The order of this list is the column order in the file.
    float* const numbers[] = {&def.chance,        &def.riseAcceleration, &def.heightOffset,
                              &def.forwardOffset, &def.startAlpha,       &def.alphaRate,
                              &def.startSize,     &def.sizeRate};
    for (float* number : numbers) {
        CsvReadFloat(line, *number);
    }
    return def;
}

void ReadCopy(CWFile& file) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        ReplaceOrAppendByName(EffectTable, ReadRow(line));
    }
}

// Alpha as the sprite draw takes it, 0-255.
int32_t AlphaByte(float alpha) {
    // Clamped before the conversion, so 300 gives 255 and -5 gives 0.
    return alpha > 0.0f ? static_cast<int32_t>(std::min(alpha, 255.0f)) : 0;
}

EffectInstance& NewInstance() {
    // Free puffs are kept together at the back, so looking at the last one is enough. The splice
    // moves its node to the front without allocating.
    if (!Effects.empty() && Effects.back().state == kEffectFree) {
        Effects.splice(Effects.begin(), Effects, std::prev(Effects.end()));
    } else {
        Effects.emplace_front();
    }
    return Effects.front();
}

// One step of a live puff; false once it has faded or shrunk away.
bool Age(EffectInstance& puff, float dt) {
    const EffectDef& def = EffectTable[puff.def];
    // The speed changes before the position, so the rise of this step already counts in it. Puffs
    // start at rest, and only the height axis is accelerated.
    puff.velocity[1] += def.riseAcceleration * dt;
    for (int axis = 0; axis < 3; ++axis) {
        puff.position[axis] += puff.velocity[axis] * dt;
    }
    puff.size += def.sizeRate * dt;
    puff.alpha += def.alphaRate * dt;
    return puff.size > 0.0f && puff.alpha > 0.0f;
}

} // namespace

void LoadEffectTable() {
    // Puffs of an earlier table would name rows that are gone.
    FreeRunningEffects();
    EffectTable.clear();
    ForEachRuleCopy("efx.csv", ReadCopy);
    FinishEffectTable();
}

void ReadEffectRows(const std::string& text) {
    CWMemFile file;
    auto* copy = static_cast<uint8_t*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    file.Attach(copy, static_cast<uint32_t>(text.size()), false);
    ReadCopy(file);
}

// Must run once per loaded table, as a second run would add the sums up again.
void FinishEffectTable() {
    for (size_t i = 0; i < EffectTable.size(); ++i) {
        EffectDef& def = EffectTable[i];
        if (!def.spriteName.empty()) {
            def.sprite = FindSprite("Graphics\\Effects\\", def.spriteName, false);
        }
        if (!def.sprite) {
            Log("Effect file not found FILE:%s", def.spriteName.c_str());
        }
        // Chances of 40, 30, 20 and 10 become 40, 70, 90 and 100. Rows 0, 4 and 8 start their
        // groups and keep their own value.
        if (i < kGroupedRows && i % kGroupSize != 0) {
            def.chance += EffectTable[i - 1].chance;
        }
    }
}

int32_t PickEffectEntry(int32_t kind, int32_t roll) {
    if (kind < 0) {
        return -1;
    }
    int32_t entry = kind;
    if (kind < kGroupedRows) {
        // The search covers kind to kind + 3, so a kind below 12 has to be the first row of its
        // group. With sums of 40, 70, 90 and 100, kind 4 and roll 75 give row 6. The fourth row is
        // the fallback and its sum is not compared.
        entry = kind + kGroupSize - 1;
        for (int32_t k = kind; k < kind + kGroupSize - 1; ++k) {
            if (static_cast<size_t>(k) < EffectTable.size() &&
                EffectTable[static_cast<size_t>(k)].chance >= static_cast<float>(roll)) {
                entry = k;
                break;
            }
        }
    }
    return static_cast<size_t>(entry) < EffectTable.size() ? entry : -1;
}

void SpawnEffect(int32_t kind, FixedPose& pose, float height) {
    if (OptionValue("showsmoke") == 0) {
        return;
    }
    const int32_t entry = PickEffectEntry(kind, QV.math.GetRand() % 100 + 1);
    if (entry < 0) {
        return;
    }
    const EffectDef& def = EffectTable[static_cast<size_t>(entry)];
    EffectInstance& puff = NewInstance();
    pose.position = FixedPose::PointAhead(pose, FixedPos::FromFloat(def.forwardOffset));
    // Every field is overwritten, so a reused puff keeps nothing of its earlier run.
    puff = EffectInstance{kEffectStarted,
                          def.startAlpha,
                          def.startSize,
                          {0.0f, 0.0f, 0.0f},
                          {FixedVec2::XToFloat(pose.position), def.heightOffset + height,
                           FixedVec2::YToFloat(pose.position)},
                          static_cast<size_t>(entry)};
}

void UpdateEffects(int32_t ticks) {
    // 6 ticks make one step of 1.0, so the table's rates are per 6 ticks.
    const float dt = static_cast<float>(ticks) / 360.0f * 60.0f;
    for (auto it = Effects.begin(); it != Effects.end() && it->state != kEffectFree;) {
        // Taken before the splice, since a puff moved to the back has no successor and the loop
        // would end early.
        const auto next = std::next(it);
        // The first update only marks the puff live, so it is not aged before it has had a chance
        // to be drawn at its starting size and alpha.
        if (it->state == kEffectStarted) {
            it->state = kEffectLive;
        } else if (!Age(*it, dt)) {
            it->state = kEffectFree;
            Effects.splice(Effects.end(), Effects, it);
        }
        it = next;
    }
}

void DrawEffects() {
    for (EffectInstance& puff : Effects) {
        if (puff.state == kEffectFree) {
            break;
        }
        GfxSprite* sprite = EffectTable[puff.def].sprite;
        const FixedVec2 at = FixedVec2::FromFloats(puff.position[0], puff.position[2]);
        // A row whose image was not found still spawns and ages puffs, but they are not drawn.
        if (sprite && (IsCampaignMap != 0 || PointInQuad(at, TheMap.viewQuad))) {
            DrawEffectSprite(*sprite, at, puff.size, AlphaByte(puff.alpha), puff.position[1]);
        }
    }
}

void FreeRunningEffects() {
    Effects.clear();
}

void FreeEffectTable() {
    EffectTable.clear();
}
