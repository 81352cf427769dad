// Re-forming a unit: its men dealt out to the figures again and, when asked,
// the figures placed in their formation slots around the lead figure.
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <cstdint>

namespace {

// Rebuilds a unit's figures from m_menNow. ChangeSpriteState resets the lead figure, moves it off
// forbidden ground, has DealMen fill the other figures and, on request, has PlaceFigures arrange
// them around the lead. The order matters, because the slots are measured from the lead's final
// position and only figures that DealMen counted in m_figureCount are placed.
constexpr uint8_t kNoStand = 0x04;
constexpr int kLeadStep = 100;
constexpr int kBuildingStepYards = 10;
constexpr int kMaxBuildingSteps = 10;

// Moves the lead figure ahead off ground where no unit may stand, at most one
// map crossing; it stays put when the ground ahead never clears.
void LeadOffNoStandGround(ManRecord& lead) {
    if (!(TerrainAt(lead.pose.position, TheMap).flags & kNoStand))
        return;
    FixedPose pose = lead.pose;
    // With a zero facing each step would land on the same spot. Only the local pose gets the
    // substitute; the lead keeps its own facing.
    if (FixedVec2::IsZero(pose.facing))
        pose.facing = FixedVec2::FromInts(0, 1);
    // The extra step covers the remainder lost in the division: an extent of 5120 gives 51 + 1 =
    // 52 steps, or 5200 units.
    const int steps = GetMapExtent() / kLeadStep + 1;
    for (int i = 0; i < steps; ++i) {
        pose.position = FixedPose::PointAhead(pose, FixedPos::FromInt(kLeadStep));
        if (!(TerrainAt(pose.position, TheMap).flags & kNoStand)) {
            lead.pose.position = pose.position;
            return;
        }
    }
}

} // namespace

void CUnit::ChangeSpriteState(int replace) {
    if (m_men.empty())
        return;
    const FixedPos walk = m_classType ? m_classType->speeds[0] : FixedPos{};
    const FixedPos run = m_classType ? m_classType->speeds[2] : FixedPos{};
    // The midpoint of speeds 0 and 2 is the lead's base speed and also the lower bound for the
    // random speeds in DealMen.
    const FixedPos half = FixedPos::FromRaw((walk.raw + run.raw) / 2);
    ManRecord& lead = m_men[0];
    // This one man is not taken from m_menNow; DealMen shares the full number among figures 1 and
    // up.
    lead.men = 1;
    lead.spriteSet = 0;
    lead.baseSpeed = half;
    // DealMen adds one for each figure it fills, so the count must start again at 1 here, for the
    // lead.
    m_figureCount = 1;
    LeadOffNoStandGround(lead);
    // The lead may just have moved, so the cell is looked up again, and once more at the end after
    // the state change.
    m_cell = BrushUnder();
    DealMen(half, run);
    if (replace)
        PlaceFigures();
    ChangeState(100, 1);
    m_cell = BrushUnder();
}

// Fills figures in order up to MenPerSprite, then spreads any surplus. With 35 men, 10 per figure
// and three figures after the lead, the first pass gives 10, 10, 10 and leaves 5; the second adds
// 5 / 3 = 1 to each and one more to the first 5 % 3 = 2, giving 12, 12, 11.
void CUnit::DealMen(FixedPos lowSpeed, FixedPos highSpeed) {
    const int perFigure = std::max(MenPerSprite(), 1);
    const int sets = m_classType ? m_classType->spriteSetCount : 0;
    int32_t left = std::max(m_menNow, 0);
    for (size_t i = 1; i < m_men.size(); ++i) {
        ManRecord& man = m_men[i];
        if (left <= 0) {
            man.men = 0;
            continue;
        }
        man.baseSpeed = RandFixedRange(lowSpeed, highSpeed, 114);
        man.spriteSet = static_cast<int16_t>(sets > 1 ? LoggedRand(0, sets - 1, 115) : 0);
        // The count is stored in 16 bits, so it is capped at INT16_MAX here and again when the
        // surplus is added.
        man.men = static_cast<int16_t>(std::min({left, perFigure, int32_t{INT16_MAX}}));
        left -= man.men;
        ++m_figureCount;
    }
    // The men left over go one at a time to figures 1, 2, ... in turn: each
    // gets its share, the first ones one more.
    const int64_t figures = static_cast<int64_t>(m_men.size()) - 1;
    if (left <= 0 || figures <= 0)
        return;
    for (int64_t i = 1; i <= figures; ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        const int64_t extra = left / figures + (i <= left % figures ? 1 : 0);
        man.men = static_cast<int16_t>(std::min<int64_t>(man.men + extra, INT16_MAX));
    }
}

void CUnit::PlaceFigures() {
    const FormationDef* formation = EffectiveFormation();
    const FixedVec2 facing = m_men[0].pose.facing;
    const FixedPos push = FixedMul(FixedPos::FromInt(kBuildingStepYards), UnitsPerYard);
    for (int i = 1; i < m_figureCount && i < static_cast<int>(m_men.size()); ++i) {
        ManRecord& man = m_men[static_cast<size_t>(i)];
        man.pose.facing = facing;
        if (formation) {
            const int angle = formation->slots[static_cast<size_t>(formation->Wrap(i))].angle;
            if (angle > 0)
                FixedVec2::RotateDeg(man.pose.facing, FixedPos::FromInt(angle), false);
            // Each slot is measured from its anchor figure, so the rising loop order matters: an
            // anchor with a lower index already has its new position. An index beyond m_men falls
            // back to the lead.
            const auto anchorSlot = static_cast<size_t>(formation->AnchorSlot(i));
            const FixedPose anchor{m_men[anchorSlot < m_men.size() ? anchorSlot : 0].pose.position,
                                   facing};
            man.pose.position =
                formation->SlotPosition(i, anchor, FixedPos{}, FixedPos{}, GetMapExtent());
        }
        // Pushes a figure out of a building along its own facing, ten yards at a time and at most
        // 100 yards; if it is still inside then, it stays there.
        for (int k = 0; k < kMaxBuildingSteps && IsInsideMapObject(man.pose.position); ++k)
            man.pose.position = FixedPose::PointAhead(man.pose, push);
        // The facing was just set afresh from the lead, so an earlier reversal no longer applies.
        man.flags &= static_cast<uint8_t>(~kManReversed);
        if (man.state != 1)
            SetFigureState(121, 1, i, false, false);
    }
}
