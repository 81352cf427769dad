// What headquarters add to the unit record: the brigade's orders, task,
// personality and AI values, the division's artillery points and play, the
// corps's quadrant table and the army's plan and list. Rule-table entries are
// stored by name, id or value and found again when loading.
#include "game/scenario/save/SaveFields.h"
#include "game/units/BattlePlans.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/Personalities.h"
#include "game/units/UnitRules.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace SaveFields;

namespace {

constexpr int32_t kAiMemoryVersion = 4;
constexpr int32_t kMaxAiMemory = 1 << 16;
constexpr int32_t kMaxArtyPoints = 1 << 16;
constexpr int32_t kMaxArmyValues = 1 << 16;
// Pose, three int32 and two FixedPos.
constexpr uint32_t kArtyPointBytes = 32 + 3 * 4 + 2 * 8;
constexpr uint32_t kTaskLabelBytes = 20;

// The AI memory as one raw block of `count` words; loading keeps the first
// ten and drops the rest.
void SerializeAiMemory(SaveArchive& archive, std::array<int32_t, 10>& memory) {
    int32_t count = static_cast<int32_t>(memory.size());
    archive.Int(count, kAiMemoryVersion);
    if (!archive.storing && archive.version < kAiMemoryVersion)
        return;
    if (!archive.storing && (count > kMaxAiMemory || !CountFits(archive, count, 4))) {
        archive.MarkFailed();
        return;
    }
    std::vector<uint8_t> block(static_cast<size_t>(count) * 4);
    for (size_t i = 0; i < memory.size() && archive.storing; ++i)
        PutWord(&block[i * 4], static_cast<uint32_t>(memory[i]));
    if (!block.empty())
        archive.Bytes(block.data(), static_cast<uint32_t>(block.size()), kAiMemoryVersion);
    if (archive.storing || archive.Failed())
        return;
    const size_t kept = std::min(memory.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < kept; ++i)
        memory[i] = static_cast<int32_t>(GetWord(&block[i * 4]));
}

// The order kind by name: none for an empty or unknown one.
void SerializeOrder(SaveArchive& archive, const OrderDef*& order) {
    std::string name = order ? order->name : "";
    Name(archive, name);
    if (!archive.storing && !archive.Failed())
        order = name.empty() ? nullptr : UnitRules.orders.Find(name);
}

// The personality by the id in its record, -1 for none.
void SerializePersonality(SaveArchive& archive, const Personality*& personality) {
    int32_t id = personality && personality->record ? personality->Value(kPersonalityId) : -1;
    archive.Int(id, 0);
    if (!archive.storing && !archive.Failed())
        personality = id >= 0 ? UnitRules.personalities.Find(id) : nullptr;
}

// Kind, index, then the point, the area and the label as raw blocks of 16,
// 32 and 20 bytes. A loaded label always ends within its field.
void SerializeTask(SaveArchive& archive, CUnitBrig& hq) {
    archive.Int(hq.m_taskKind, 0);
    archive.Int(hq.m_taskIndex, 0);
    uint8_t point[16];
    PutFixed(point, hq.m_taskPoint.x);
    PutFixed(point + 8, hq.m_taskPoint.y);
    archive.Bytes(point, sizeof point, 0);
    hq.m_taskPoint = FixedVec2{GetFixed(point), GetFixed(point + 8)};
    uint8_t area[32];
    for (size_t i = 0; i < hq.m_taskArea.size(); ++i)
        PutFixed(area + 8 * i, hq.m_taskArea[i]);
    archive.Bytes(area, sizeof area, 0);
    for (size_t i = 0; i < hq.m_taskArea.size(); ++i)
        hq.m_taskArea[i] = GetFixed(area + 8 * i);
    char label[kTaskLabelBytes];
    std::memcpy(label, hq.m_taskLabel, sizeof label);
    archive.Bytes(label, sizeof label, 0);
    if (archive.storing)
        return;
    std::fill(std::begin(hq.m_taskLabel), std::end(hq.m_taskLabel), '\0');
    std::memcpy(hq.m_taskLabel, label, strnlen(label, sizeof label));
}

// The working score of a pick is recomputed by every pick: stored as 0.
void SerializeArtyPoint(SaveArchive& archive, ArtyPoint& point) {
    Pose(archive, point.pose);
    archive.Int(point.targets, 0);
    archive.Int(point.kind, 0);
    Reserved(archive, 8);
    archive.Int(point.taken, 0);
    Fixed(archive, point.value);
}

void SerializeArtyPoints(SaveArchive& archive, std::vector<ArtyPoint>& points) {
    auto count = static_cast<int32_t>(points.size());
    if (!archive.storing)
        points.clear();
    if (!Count(archive, count, kMaxArtyPoints, kArtyPointBytes))
        return;
    if (!archive.storing)
        points.resize(static_cast<size_t>(count));
    for (ArtyPoint& point : points)
        SerializeArtyPoint(archive, point);
}

// The play by its value: the first of the module's plays worth at least as
// much, else the last; none for a negative value or no plays.
void SerializePlay(SaveArchive& archive, const VuxPlayRecord*& play) {
    int32_t value = play ? play->value : -1;
    archive.Int(value, 0);
    if (!archive.storing && !archive.Failed())
        play = value >= 0 ? UnitRules.battlePlans.AiValueAtLeast(value) : nullptr;
}

} // namespace

void CUnitBrig::Serialize(SaveArchive& archive) {
    CUnit::Serialize(archive);
    SerializeAiMemory(archive, m_aiMemory);
    int32_t repeat = static_cast<int32_t>(m_aiMemory.size());
    archive.Int(repeat, 0);
    archive.Int(m_headCount, 0);
    // The engaged-subordinate slot: a cache that the links carry.
    Reserved(archive, 4);
    Fixed(archive, m_commandRadiusSq);
    archive.Int(m_rallyCountdown, 0);
    archive.Int(m_tacticsCountdown, 0);
    archive.Int(m_orderPhase, 0);
    Pose(archive, m_orderPose);
    Vec2(archive, m_safePlace);
    Fixed(archive, m_sightedEnemyDist);
    archive.Int(m_sightedEnemyTime, 0);
    archive.Int(m_nextReviewTime, 0);
    Byte(archive, m_rejoining);
    archive.Int(m_aiValueA, 0);
    SerializeOrder(archive, m_order);
    SerializePersonality(archive, m_orderPersonality);
    SerializeTask(archive, *this);
    Byte(archive, m_taskAreaSet);
}

void CUnitDiv::Serialize(SaveArchive& archive) {
    CUnitBrig::Serialize(archive);
    archive.Int(m_divValue, 0);
    archive.Int(m_lastArtyFilterTime, 0);
    SerializeArtyPoints(archive, m_artyPoints);
    SerializePlay(archive, m_play);
}

void CUnitCorp::Serialize(SaveArchive& archive) {
    CUnitDiv::Serialize(archive);
    Byte(archive, m_fallBackDone);
    for (auto& row : m_quadrantFlags)
        for (int32_t& flags : row)
            archive.Int(flags, 0);
}

void CUnitArmy::Serialize(SaveArchive& archive) {
    CUnitCorp::Serialize(archive);
    archive.Int(m_quarter, 0);
    int32_t planValue = m_plan ? m_plan->value : -1;
    int32_t planCorps = m_plan ? m_plan->corpsCount : -1;
    archive.Int(planValue, 0);
    archive.Int(planCorps, 0);
    if (!archive.storing && !archive.Failed())
        m_plan = planValue >= 0 ? UnitRules.battlePlans.PlanFor(planValue, planCorps) : nullptr;
    auto count = static_cast<int32_t>(m_objectiveList.size());
    if (!archive.storing)
        m_objectiveList.clear();
    if (!Count(archive, count, kMaxArmyValues, 4))
        return;
    if (!archive.storing)
        m_objectiveList.assign(static_cast<size_t>(count), 0);
    for (int32_t& value : m_objectiveList)
        archive.Int(value, 0);
}
