// Changing what a unit is on the battlefield: splitting a regiment in two and
// joining the halves again, hiding and showing it, its alternate class, and
// the point it advances to.
#include "game/app/shared/MapSettings.h"
#include "game/foundation/fixed/FixedMath.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapTypes.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/CombatServices.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/MarchGeometry.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <set>

namespace {

// Changes a unit's strength, visibility or class during battle. Split clones the unit, divides men
// and counters, and ties the clone to the original through m_primaryId; Unsplit adds them back to
// that primary and leaves the half empty, hidden and out of play. Both set m_menNow before calling
// ChangeSpriteState, which deals the figures from it. SetHidden keeps the superior's lists in step
// with the flag, and AdvancePoint looks for a point ahead of the unit.
constexpr int kMinPercent = -95;
constexpr int kKeptAtLeast = 2;
constexpr int kMinHalf = 50;
constexpr int kUnsplitYards = 500;
constexpr int kWalkStepYards = 2;
constexpr int kSplitEdgeUnits = 100;

const char* const kCantSplit = "#{IDS_WARN_CANTSPLIT}";
const char* const kCantSplitLess50 = "#{IDS_WARN_CANTSPLIT_LESS50}";
const char* const kNotSplit = "#{IDS_WARN_CANTUNSPLIT_NOTSPLIT}";
const char* const kTooFar = "#{IDS_WARN_CANTUNSPLIT_TOOFAR}";

// The start index lets Unsplit leave the first level out of the test, while Split requires all of
// them.
bool AllLevelsSet(const OobKey& key, int from) {
    for (int i = from; i < OobKey::LevelCount; ++i)
        if (key.levels[i] == 0)
            return false;
    return true;
}

// The smallest split index from 1 up that no unit of the same levels uses.
uint8_t NextFreeSplitIndex(const OobKey& key) {
    std::set<int> used;
    // The unit's own index and those of its other halves are in the roster too, so they count as
    // used.
    for (const CUnit* unit : TheUnitList.roster)
        if (unit && std::equal(key.levels, key.levels + OobKey::LevelCount, unit->m_key.levels))
            used.insert(unit->m_key.spare);
    for (int index = 1; index <= 255; ++index)
        if (!used.contains(index))
            return static_cast<uint8_t>(index);
    // Reached only when all of 1 to 255 are taken.
    return 0;
}

void SplitTrace(const char* word, const CUnit& unit) {
    MpLog("%d,%s,%s,%d,%d,%d,%d,%u,%u\n", CurrentGameTime, word, unit.m_idName.c_str(),
          unit.m_menNow, int{unit.m_figureCount}, int{unit.m_id}, int{unit.m_state},
          unsigned{unit.m_unitFlags}, unsigned{unit.m_flags});
}

// The copy stands where the old unit's rear figures stood: from the figure
// where the kept men run out, the figures hand their places to the copy's.
void TakeRearPlaces(CUnit& copy, int32_t kept) {
    size_t from = 1;
    // Walks past the figures the kept men fill. With 25 kept and 10 per figure, figures 1 and 2
    // leave 15 and then 5; figure 3 would use up the rest, so the copy's figure 0 takes its place.
    while (from < copy.m_men.size() && kept - copy.m_men[from].men > 0)
        kept -= copy.m_men[from++].men;
    for (size_t to = 0; from < copy.m_men.size(); ++from, ++to) {
        // The source index is always ahead of the target, so each place is read before it is
        // overwritten.
        copy.m_men[to].pose = copy.m_men[from].pose;
        copy.m_men[to].stepVector = copy.m_men[from].stepVector;
    }
}

void ShareCounters(CUnit& unit, CUnit& copy, FixedPos fraction) {
    ScaleShare(fraction, unit.m_kills, copy.m_kills);
    ScaleShare(fraction, unit.m_losses, copy.m_losses);
    ScaleShare(fraction, unit.m_menTransferred, copy.m_menTransferred);
    ScaleShare(fraction, unit.m_menStart, copy.m_menStart);
    ScaleShare(fraction, unit.m_ammo, copy.m_ammo);
    ScaleShare(fraction, unit.m_ammoStart, copy.m_ammoStart);
}

// The half's figures with men join the primary's while it has room.
void HandOverFigures(CUnit& half, CUnit& primary) {
    // The lead's place is never overwritten, even when the count is 0.
    auto to = static_cast<size_t>(std::max<int>(primary.m_figureCount, 1));
    for (ManRecord& man : half.m_men) {
        // A figure that finds no room is passed over. Its men are not lost, because Unsplit has
        // already added the half's m_menNow to the primary, and ChangeSpriteState deals from that
        // total.
        if (man.men <= 0 || to >= primary.m_men.size())
            continue;
        // The record is copied with its pose, and Unsplit re-forms without placing the figures, so
        // they start from where they stand.
        primary.m_men[to++] = man;
        man.men = 0;
    }
    primary.m_figureCount = static_cast<int16_t>(to);
}

} // namespace

std::string CUnit::Split(int men) {
    // A positive number is the men to detach, a negative one a percentage down to -95. A unit that
    // is itself a split-off half cannot be split again.
    if (men < kMinPercent || men == 0 || men > m_menNow - kKeptAtLeast || !AllLevelsSet(m_key, 0) ||
        m_primaryId > 0 || !IsPresent() || m_guardMode == 3)
        return kCantSplit;
    if (men < 0) {
        const FixedPos share = FixedDiv(FixedPos::FromInt(-men), FixedPos::FromInt(100));
        // For example, -50 for 500 men gives 50 / 100 = 0.5 and so 250 men.
        men = static_cast<int>(FixedPos::ToInt(FixedMul(FixedPos::FromInt(m_menNow), share)));
    }
    const int32_t remaining = m_menNow - men;
    // Both halves need at least 50 men, so a unit of 99 cannot be split at all.
    if (remaining < kMinHalf || men < kMinHalf)
        return kCantSplitLess50;
    // Nothing in this unit has changed up to here, so it stays as it was when no clone comes back.
    CUnit* copy = CombatServices.cloneUnit(*this);
    if (!copy)
        return kCantSplit;
    // The share that stays, for example 300 of 400 = 0.75. It must be worked out before m_menNow
    // is reduced.
    const FixedPos fraction = FixedDiv(FixedPos::FromInt(remaining), FixedPos::FromInt(m_menNow));
    copy->m_primaryId = m_id;
    m_menNow = remaining;
    copy->m_menNow = men;
    // This must come before the re-forming, because it reads the men as they were dealt in the
    // whole unit. ChangeSpriteState(1) then arranges the copy around its figure 0, whose new place
    // decides where the copy stands.
    TakeRearPlaces(*copy, remaining);
    ChangeSpriteState(1);
    copy->ChangeSpriteState(1);
    copy->m_key.spare = NextFreeSplitIndex(m_key);
    ShareCounters(*this, *copy, fraction);
    copy->m_flags |= kWorkSplitOff;
    // The points stay with the original. Unsplit adds the half's points back, so a cloned value
    // would count twice.
    copy->m_points = 0.0f;
    copy->m_superior = m_superior;
    if (m_superior)
        CombatServices.joinCommander(*m_superior, *copy);
    SplitTrace("SPLITOLD", *this);
    SplitTrace("SPLITNEW", *copy);
    return {};
}

std::string CUnit::Unsplit(bool select) {
    CUnit* primary = m_primaryId > 0 ? TheUnitList.GetUnit(m_primaryId) : nullptr;
    if (!AllLevelsSet(m_key, 1) || !primary || primary == this)
        return kNotSplit;
    const FixedPos yardsSq = FixedVec2::DistanceSq(FixedVec2::ToYards(Location()),
                                                   FixedVec2::ToYards(primary->Location()));
    // Both sides are in square yards: 500 x 500 = 250000.
    if (yardsSq > FixedPos::FromInt(kUnsplitYards * kUnsplitYards))
        return kTooFar;
    // The strength is raised first, so that ChangeSpriteState below deals out the men of both
    // halves.
    primary->m_menNow += m_menNow;
    primary->m_menStart += m_menStart;
    primary->AllocMen(2, primary->FormationAnchor());
    HandOverFigures(*this, *primary);
    primary->ChangeSpriteState(0);
    primary->m_kills += m_kills;
    primary->m_losses += m_losses;
    primary->m_menTransferred += m_menTransferred;
    primary->m_ammo += m_ammo;
    primary->m_ammoStart += m_ammoStart;
    primary->m_points += m_points;
    // These amounts now belong to the primary; left here, they would exist twice.
    m_kills = m_losses = m_menTransferred = m_ammo = m_ammoStart = 0;
    m_menNow = m_menStart = 0;
    m_points = 0.0f;
    // The cast gives null both for no superior and for one that is not a CUnitBrig; there is then
    // no list to leave.
    if (auto* hq = dynamic_cast<CUnitBrig*>(m_superior))
        CUnitBrig::RemoveSub(*hq, this, false);
    // With the link cut, another Unsplit on this unit returns kNotSplit.
    m_primaryId = -1;
    m_hidden = true;
    m_outOfPlay = true;
    if (select)
        UnitServices.selectUnit(*primary);
    primary->Halt();
    return {};
}

void CUnit::SetHidden(bool hide, int) {
    // A repeated call stops here, so the unit is not removed or added a second time.
    if (m_hidden == hide)
        return;
    m_hidden = hide;
    if (!m_superior)
        return;
    if (hide) {
        if (auto* hq = dynamic_cast<CUnitBrig*>(m_superior)) {
            CUnitBrig::RemoveSub(*hq, this, true);
            CUnitBrig::AddHidden(*hq, this);
        }
        return;
    }
    // The superior may have handed its command on; follow the hand-overs.
    std::set<const CUnit*> met{m_superior};
    // Ends at a unit that has not handed over, at an id that finds no unit, or at one already met,
    // so a ring of hand-overs cannot loop forever. The unit is then shown under the last superior
    // reached.
    for (size_t steps = 0; steps < TheUnitList.roster.size() && m_superior->m_offshootId >= 0;
         ++steps) {
        CUnit* next = TheUnitList.GetUnit(m_superior->m_offshootId);
        if (!next || !met.insert(next).second)
            break;
        m_superior = next;
    }
    if (auto* hq = dynamic_cast<CUnitBrig*>(m_superior))
        CUnitBrig::AddSub(*hq, this, true);
}

bool CUnit::SwitchAltClass(int which) {
    const std::string& first = m_classType ? m_classType->altClassName : std::string();
    const std::string& name = m_classType && which ? m_classType->altClassName2 : first;
    UnitClassType* found = name.empty() || !UnitRules.unitTypes
                               ? nullptr
                               : UnitRules.unitTypes->FindClass(name, true, true);
    if (!found) {
        Log("No Alt Class %s, %s", Name(), name.c_str());
        return false;
    }
    // ChangeSpriteState asks for state 1, so the old state is remembered and 10 or 12 is put back
    // afterwards.
    const int state = m_state;
    // The class must change before the re-forming, which takes speeds and sprite sets from it.
    m_classType = found;
    ChangeSpriteState(0);
    if (state == 10 || state == 12)
        SetStateIfChanged(state);
    return true;
}

// Writes to out a point the given yards ahead of the formation anchor, or as far as the ground
// allows when walk is set. The unit's present route is dropped even if the caller never uses the
// point.
void CUnit::AdvancePoint(FixedVec2& out, FixedPos yards, bool walk) {
    DropRoute();
    FixedPose pose = FormationAnchor();
    if (FixedVec2::IsZero(pose.facing))
        pose.facing = FixedVec2::FromInts(0, 1);
    // One map crossing at most, whatever the order asked.
    const FixedPos crossing = FixedPos::FromInt(MapSize);
    FixedPos distance = FixedMul(yards, UnitsPerYard);
    // Both directions are limited. A negative distance gives a point behind the anchor; with walk
    // the loop then does not run and the anchor's position is kept.
    distance = distance > crossing ? crossing : distance < -crossing ? -crossing : distance;
    if (!walk) {
        out = FixedPose::PointAhead(pose, distance);
    } else {
        const FixedPos step = YardsToUnits(kWalkStepYards);
        const FixedPos edge = FixedPos::FromInt(MapSize - kSplitEdgeUnits);
        const MapBrush* under = BrushUnder();
        int32_t lowest = under ? under->cover : 0;
        // Walks two yards at a time, 25 steps for 50 yards. Cover may only fall or stay level
        // along the way: after 3 and 2, another 3 ends the walk, as do water and the far edges of
        // the map.
        for (FixedPos covered; covered < distance; covered += step) {
            StepAlongDir(step, pose);
            const MapBrush& brush = TerrainAt(pose.position, TheMap);
            if (pose.position.x > edge || pose.position.y > edge || (brush.flags & kBrushWater) ||
                brush.cover > lowest)
                break;
            lowest = brush.cover;
        }
        out = pose.position;
    }
    // The clamp comes before the path search, so that the path is sought to a point inside the
    // margin.
    ClampToMap(out, FixedPos::FromInt(CameraMargin));
    if (!TheHex || m_men.empty())
        return;
    std::vector<FixedVec2> path;
    TheHex->BuildPath(path, Location(), out, m_id, m_key.levels[0], IsCommander(), m_tiles);
    // The caller gets the first way point towards the target and not the target itself; without a
    // path, out stays the clamped point.
    if (!path.empty())
        out = path.front();
}
