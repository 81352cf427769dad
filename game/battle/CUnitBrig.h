// The base of every headquarters, as far as the orders table reaches it so
// far: its own formation requests.
#pragma once

#include "game/units/CUnit.h"

struct OrderDef;

class CUnitBrig : public CUnit {
public:
    bool IsCommander() const override { return true; }

    // The formation the headquarters prefers for an order phase. The
    // brigade's formation planning is not built yet: logs once, answers 0.
    int32_t PreferredFormationId();
    // Posts a "form" command for the headquarters itself: phase 0 its class's
    // movement formation, phase 1 its preferred formation (not while it is in
    // a firing formation), other phases -1; nothing when the order asks for
    // no formation requests.
    void RequestFormation(int phase, const OrderDef* order);
};
