// A headquarters' courier pool and one courier rider.
#pragma once

#include "game/units/CUnit.h"

#include <memory>
#include <vector>

class CSoldCour1;

// The couriers of a headquarters; it owns the riders it has sent.
class CSoldCour : public CUnit {
public:
    CSoldCour();
    ~CSoldCour() override;

    int BranchType() const override { return kBranchCourier; }
    bool HitTest(int, int, int) override { return false; }
    bool IsPresent() const override { return false; }

    std::vector<std::unique_ptr<CSoldCour1>> m_couriers;
};

// One rider on the way with one message.
class CSoldCour1 : public CUnit {
public:
    bool IsLineUnit() const override { return false; }
    int BranchType() const override { return kBranchCourier; }
    bool HitTest(int, int, int) override { return false; }
    bool IsPresent() const override { return false; }
};
