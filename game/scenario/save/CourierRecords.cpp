// What couriers add to the unit record: a courier unit stores its riders,
// each rider its message, route ids, counters, title and carried commands.
// Loading makes the riders anew; a carried-over courier unit keeps none.
#include "game/scenario/save/SaveFields.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"

#include <algorithm>
#include <cstring>

using namespace SaveFields;

namespace {

constexpr int32_t kMaxRiders = 1 << 16;
// The least a rider record holds past its unit record: the message text,
// six ints and the title's length.
constexpr uint32_t kRiderBytes = kCourierTextSize + 6 * 4 + 4;

void SerializeMessage(SaveArchive& archive, char (&text)[kCourierTextSize]) {
    char block[kCourierTextSize] = {};
    std::memcpy(block, text, strnlen(text, kCourierTextSize - 1));
    archive.Bytes(block, kCourierTextSize, 0);
    const size_t length = strnlen(block, kCourierTextSize - 1);
    std::fill(block + length, block + kCourierTextSize, '\0');
    std::memcpy(text, block, kCourierTextSize);
}

} // namespace

void CSoldCour1::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    SerializeMessage(archive, m_messageText);
    archive.Int(m_recipientId, 0);
    archive.Int(m_senderId, 0);
    archive.Int(m_courierStatus, 0);
    // Only the commands the rider holds are stored, however many the count
    // claims.
    int32_t count = std::clamp<int32_t>(m_orderCount, 0, static_cast<int32_t>(m_orders.size()));
    const bool fits = Count(archive, count, kMaxCourierRecords, kCommandBytes);
    archive.Int(m_riders, 0);
    archive.Int(m_orderKind, 0);
    archive.Text(m_title, 0);
    if (!fits)
        return;
    if (!archive.storing) {
        m_orders.assign(static_cast<size_t>(count), GameCommand{});
        m_orderCount = count;
    }
    for (int32_t i = 0; i < count; ++i)
        m_orders[static_cast<size_t>(i)].Serialize(archive);
    if (!archive.storing)
        m_cell = BrushUnder();
}

void CSoldCour::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    auto count = static_cast<int32_t>(m_couriers.size());
    if (!archive.storing)
        m_couriers.clear();
    if (!Count(archive, count, kMaxRiders, kRiderBytes))
        return;
    for (int32_t i = 0; i < count && !archive.storing; ++i)
        m_couriers.push_back(CUnitBrig::NewCourier(*this, *this, FixedPose{}, false));
    for (const auto& rider : m_couriers)
        rider->Serialize(archive);
    if (!archive.storing && archive.carryOver)
        m_couriers.clear();
}
