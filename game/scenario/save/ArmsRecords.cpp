// What batteries and cavalry add to the unit record. Values a battery cannot
// take are brought back to a new battery's.
#include "game/scenario/save/SaveFields.h"
#include "game/units/CArty.h"
#include "game/units/CCav.h"

#include <algorithm>
#include <limits>

using namespace SaveFields;

namespace {

constexpr int32_t kNewBatteryMunition = 3;

// Replaces rather than clamps: 9 in a range of 0 to 4 with fallback 3 becomes 3, not 4.
int32_t InRangeOr(int32_t value, int32_t low, int32_t high, int32_t fallback) {
    return value >= low && value <= high ? value : fallback;
}

} // namespace

void CArty::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    archive.Int(m_munition, 0);
    archive.Int(m_fireMode, 0);
    archive.Int(m_limberState, 0);
    archive.Int(m_limberCountdown, 0);
    // The record holds 16 bits, so 70000 is stored as 32767.
    auto ordered = static_cast<int16_t>(std::clamp<int32_t>(
        m_fixedMunition, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    Int16(archive, ordered);
    m_fixedMunition = ordered;
    // Clears what the battery held before the load, ahead of the reads.
    if (!archive.storing)
        m_ammoStock.fill(0);
    for (int32_t& stock : m_ammoStock)
        archive.Int(stock, 0);
    const auto columns = static_cast<int32_t>(m_ammoStock.size());
    // Munition must be a column of m_ammoStock. The checks also run after storing, so the live
    // battery is corrected then too.
    m_munition = InRangeOr(m_munition, 0, columns - 1, kNewBatteryMunition);
    m_fireMode = InRangeOr(m_fireMode, kFireAiChoice, kFireCavalry, kFireAiChoice);
    m_limberState = InRangeOr(m_limberState, kLimbered, kUnlimbering, kLimbered);
}

// The order of these calls is the record's layout for both storing and loading, with the unit's
// fields first.
void CCav::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    archive.Int(m_mounted, 0);
    archive.Int(m_remountTime, 0);
    archive.Int(m_horseHolders, 0);
}
