// The courier unit: it stands for a headquarters' couriers, keeps its riders
// running until their message is delivered or lost, and answers for the
// first of them.
#include "game/units/Couriers.h"

#include <algorithm>

namespace {

constexpr int kRunning = 5;
constexpr int kKeepRunningReason = 128;

} // namespace

CSoldCour::CSoldCour() = default;
CSoldCour::~CSoldCour() = default;

const CSoldCour1* CSoldCour::FirstRider() const {
    return m_couriers.empty() ? nullptr : m_couriers.front().get();
}

const char* CSoldCour::Name() const {
    const CSoldCour1* rider = FirstRider();
    return rider ? rider->Name() : CUnit::Name();
}

FixedPose CSoldCour::Destination() const {
    const CSoldCour1* rider = FirstRider();
    return rider ? rider->Destination() : CUnit::Destination();
}

FixedVec2 CSoldCour::Facing() const {
    const CSoldCour1* rider = FirstRider();
    return rider ? rider->Facing() : CUnit::Facing();
}

FixedVec2 CSoldCour::Location() const {
    const CSoldCour1* rider = FirstRider();
    return rider ? rider->Location() : CUnit::Location();
}

FixedPose CSoldCour::FormationAnchor() const {
    const CSoldCour1* rider = FirstRider();
    return rider ? rider->FormationAnchor() : CUnit::FormationAnchor();
}

bool CSoldCour::IsActive() const {
    return std::any_of(m_couriers.begin(), m_couriers.end(),
                       [](const auto& rider) { return rider->IsActive(); });
}

bool CSoldCour::IsEngaged() const {
    return std::any_of(m_couriers.begin(), m_couriers.end(),
                       [](const auto& rider) { return rider->IsEngaged(); });
}

void CSoldCour::Think(int ticks, bool) {
    std::erase_if(m_couriers, [](const auto& rider) { return rider->m_recipientId < 0; });
    // A delivery may make the recipient send riders from this very unit:
    // walk by index, and riders added now start next tick.
    const size_t riders = m_couriers.size();
    for (size_t i = 0; i < riders; ++i) {
        CSoldCour1& rider = *m_couriers[i];
        if (rider.m_state != kRunning)
            rider.ChangeState(kKeepRunningReason, kRunning);
        rider.Think(ticks, true);
    }
}

void CSoldCour::UpdateMove(int ticks) {
    for (const auto& rider : m_couriers) {
        if (rider->m_recipientId >= 0)
            rider->UpdateMove(ticks);
    }
}

void CSoldCour::UpdateState(int ticks) {
    for (const auto& rider : m_couriers) {
        if (rider->m_recipientId >= 0)
            rider->UpdateState(ticks);
    }
}

void CSoldCour::Render(int pass) {
    for (const auto& rider : m_couriers)
        rider->Render(pass);
}
