// The base of every headquarters: the brigade commander, and the operations
// only headquarters answer. Its subordinates, orders and planning come with
// the brigade command; until then those operations log once and answer so
// that nothing changes.
#pragma once

#include "game/units/CUnit.h"

struct OrderDef;

class CUnitBrig : public CUnit {
public:
    // --- Operations of every unit that a headquarters answers its own way ---
    bool IsLineUnit() const override { return false; }
    void ChangeMorale(int, int) override {}
    bool IsSteady() const override { return true; }
    bool CanMarch() const override { return true; }
    bool IsPresent() const override { return false; }
    bool CanEngageUnit(CUnit*, int) override { return false; }
    bool IsRouted() const override { return false; }
    bool IsCommander() const override { return true; }

    // --- Operations only headquarters have, in their fixed order ---
    virtual void GatherRally(int a, int b, int c, int d);
    virtual bool IsHeadquarters() const { return true; }
    virtual bool CurrentOrderFlag(CUnit* unit);
    virtual bool CheckFrontClear(CUnit* unit);
    virtual FixedVec2 OrderRange(FixedVec2& out);
    // Divisions and above answer whether they run a play.
    virtual bool HasDivisionPlan() const { return false; }
    virtual void ResetTactics();
    virtual CUnit* NearestTarget(FixedPos& out, int mode);
    virtual void SetOrder(GameCommand& command, int flag);
    virtual void OrderSubordinate(CUnit* unit, int a, int b);
    virtual void ReEvalTactics();
    virtual void CheckEliminated();

    // The formation the headquarters prefers for an order phase. The
    // brigade's formation planning is not built yet: logs once, answers 0.
    int32_t PreferredFormationId();
    // Posts a "form" command for the headquarters itself: phase 0 its class's
    // movement formation, phase 1 its preferred formation (not while it is in
    // a firing formation), other phases -1; nothing when the order asks for
    // no formation requests.
    void RequestFormation(int phase, const OrderDef* order);

    // Adds n to the men under command of the unit and of every headquarters
    // above it, held within the 32-bit range.
    static void AddHeadCountUpChain(CUnit* unit, int32_t n);

    // Places the brigade's regiments in its formation; comes with the
    // brigade's formation planning: logs once and places nothing.
    void PlaceInFormation(int flag);

    // Men now of every non-commander unit below the headquarters.
    int32_t m_headCount = 0;
    // The units under command, in the order they were put there: the main
    // list, the artillery commanders of a division-level headquarters, and
    // the ammunition wagons and couriers.
    std::vector<CUnit*> m_subordinates;
    std::vector<CUnit*> m_artillery;
    std::vector<CUnit*> m_supportUnits;
};
