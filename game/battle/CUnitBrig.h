// The base of every headquarters: the brigade commander, and the operations
// only headquarters answer. Its subordinates, orders and planning come with
// the brigade command; until then those operations log once and answer so
// that nothing changes.
#pragma once

#include "game/units/CUnit.h"

#include <vector>

struct OrderDef;
struct Personality;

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
    // Sums over the subordinates, which come with the brigade command.
    FixedPos StrengthValue(FixedPos& out) override;
    FixedPos EffectiveFigures(FixedPos& out) override;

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
    // Applies a standing order of the personality against the enemy `target`
    // `range` yards away, to the subordinate (none: the headquarters itself);
    // whether one was applied.
    virtual bool OrderSubordinate(FixedPos range, CUnit* target, CUnit* subordinate);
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

    // --- The units under command ---
    // Into the detached, artillery, support or main list by the unit's kind
    // (and out of the hidden list); its men join the head count.
    static void AddSub(CUnitBrig& hq, CUnit* unit, bool addHeadCount);
    // Out of the first list holding it; support units never count men.
    static void RemoveSub(CUnitBrig& hq, CUnit* unit, bool subtractHeadCount);
    // Between the detached list and its own list; the caller keeps the flag.
    static void DetachUnit(CUnitBrig& hq, CUnit* unit, bool reattach);
    static void AddRouted(CUnitBrig& hq, CUnit* unit);
    static void AddHidden(CUnitBrig& hq, CUnit* unit);
    // The first detached artillery commander, else the first subordinate,
    // here or up the chain; null at the top.
    static CUnit* FindArtyOffUpChain(CUnitBrig& hq);
    // The next free index at the level below the headquarters.
    static int32_t NextSubIndex(const CUnitBrig& hq);
    // False while the safe place is unset (a negative coordinate).
    static bool GetSafePlace(const CUnitBrig& hq, FixedVec2& out);

    // --- Orders the artillery and cavalry commanders hand on ---
    // Runs the command on the units under command; comes with the brigade
    // orders: logs once and answers false.
    bool PassCommandToSubs(GameCommand& command);
    // Any unit under command is unlimbered or unlimbering.
    bool AnyGunsUnlimbered() const;
    // The personality chosen for the current order and phase; null = none.
    const Personality* m_orderPersonality = nullptr;

    // Men now of every non-commander unit below the headquarters.
    int32_t m_headCount = 0;
    std::vector<CUnit*> m_subordinates;
    // Artillery commanders under a division.
    std::vector<CUnit*> m_artillery;
    // Ammunition wagons and couriers.
    std::vector<CUnit*> m_supportUnits;
    // Routed, surrendered, captured or eliminated; each once.
    std::vector<CUnit*> m_routedUnits;
    std::vector<CUnit*> m_hiddenUnits;
    std::vector<CUnit*> m_detachedUnits;
    FixedVec2 m_safePlace{FixedPos::FromInt(-1), FixedPos::FromInt(-1)};
};
