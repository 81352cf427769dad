// The base of every headquarters: the brigade commander, and the operations
// only headquarters answer: the units under its command with their head
// count, its formation, and the loss of its commander. Its orders and
// planning log once and answer so that nothing changes until they come.
#pragma once

#include "game/units/CUnit.h"

#include <array>
#include <map>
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
    // Sums over the main list.
    FixedPos StrengthValue(FixedPos& out) override;
    FixedPos EffectiveFigures(FixedPos& out) override;
    // --- Answers over the command, and its set-up ---
    void LoadFromOob(const std::string& row) override;
    bool IsMoving(bool withSubordinates) const override;
    bool GetObjective(FixedVec2& out) override;
    void UpdateMapCells() override;
    FixedBox FormationExtent(FixedBox& out, int formationId) override;
    void SetHidden(bool hide, int flag) override;
    void ChangeSpriteState(int replace) override;
    CUnit* FindSubordinateInState() override;
    int ApplyEffect(int source, int kind, int amount) override;
    bool IsDeployed() const override;
    bool IsHoldingObjective(int flag) override;
    bool IsEngaged() const override;
    void CollectTargets(SightList& collector) override;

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
    // True once: when the headquarters has just lost its last unit.
    virtual bool CheckEliminated();

    // The formation the headquarters prefers: the order personality's entry
    // of its class's formation list, else the list's first entry.
    int32_t PreferredFormationId();
    // Posts a "form" command for the headquarters itself: phase 0 its class's
    // movement formation, phase 1 its preferred formation (not while it is in
    // a firing formation), other phases -1; nothing when the order asks for
    // no formation requests.
    void RequestFormation(int phase, const OrderDef* order);

    // Adds n to the men under command of the unit and of every headquarters
    // above it, held within the 32-bit range.
    static void AddHeadCountUpChain(CUnit* unit, int32_t n);

    // Places the command in its formation at once (the chain-of-command
    // build's name for PlaceFormationNow).
    void PlaceInFormation(int flag);

    // --- Formation and placement ---
    // Slot number -> unit index: the headquarters' figures first, then the
    // main list, then the artillery list (support and detached units take
    // no slot).
    using SlotMap = std::map<int, int>;
    SlotMap AssignSlots(const FormationDef& formation) const;
    // The unit of a unit index of the slot map; null for a figure.
    CUnit* SlotUnit(int unitIndex) const;
    // Writes the position of slot n and, for a unit, its extents box.
    void SlotPose(std::vector<FixedBox>& extents, std::vector<FixedVec2>& positions,
                  const FormationDef& formation, int n, const FixedPose& pose, CUnit* unit);
    // Sends each unit a move and a form order to its slot, at once or by
    // courier by the difficulty.
    void OrderFormationSlots(const GameCommand& command);
    // Every unit of the command to its slot at once, recursively.
    void PlaceFormationNow();
    // Every unit of the command off the AI tiles it holds, recursively.
    void ReleaseCommandTiles();
    // The difficulty sends this headquarters' orders by courier.
    bool OrdersGoByCourier() const;

    // --- Operations of the brigade's orders, couriers and think step ---
    // Sends the commands (or the text) to the recipient by courier or at
    // once; with `duplicateCheck` nothing goes while a courier of the
    // command already carries a message from here to the recipient.
    void SendOrders(int kind, CUnit* recipient, int count, const GameCommand* commands,
                    bool duplicateCheck, const char* text);
    // The nearest support unit of the branch (4 a loaded wagon, 5 a courier)
    // here or up the chain; null when the chain has none.
    CUnit* FindNearestSupport(int branch, FixedVec2 from, FixedPos& distanceSq);
    // Riders of the courier carrying messages from or to the old id carry
    // them from or to the new id.
    static void RetargetCouriers(CUnit* courier, int32_t oldId, int32_t newId);

    // --- Command radius ---
    // The radius as world units: the level's base in yards, widened by the
    // commander's modifier sum of attribute 5, never below the base.
    static FixedPos CommandRadius(const CUnitBrig& hq);
    // The unit (or, for null, the nearest friend) is within the radius.
    static bool InCommandRadius(const CUnitBrig& hq, const CUnit* unit);

    // --- Commander loss, split and join ---
    // Whether the commander has just been lost to an enemy close by.
    bool CheckCommanderCapture();
    // The chance in 1000 that the nearest threatening enemy takes the
    // commander (0 none): 975 within 20 yards, else, with the flank test, a
    // wedge ahead of the enemy out to 40 yards.
    int32_t CaptureChance(bool flankTest, CUnit*& enemy) const;
    // The commander is lost to the enemy (null: the nearest one); a
    // replacement takes over the command.
    void LoseCommander(CUnit* enemy);
    // The pose of the unit of the command, or of its chain, farthest from
    // any enemy; `distance` is the best so far and grows.
    void SafestPose(FixedPose& pose, FixedPos& distance) const;
    // Part of the regiments become a new brigade; false when nothing moved.
    bool SplitBrigade(int regiments);
    // The headquarters with the id joins this one; false when refused.
    bool JoinBrigade(int32_t joiningId);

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

    // --- Command state ---
    // Free values of the AI plug-in.
    int32_t m_aiValueA = 0;
    std::array<int32_t, 10> m_aiMemory{};
    // A firing subordinate with a melee target.
    CUnit* m_engagedSub = nullptr;
    FixedPos m_commandRadiusSq;
    int32_t m_rallyCountdown = 0;
    int32_t m_tacticsCountdown = 0;
    CUnit* m_sightedEnemy = nullptr;
    FixedPos m_sightedEnemyDist;
    GameTick m_sightedEnemyTime = -5000;
    // Earliest time of the next flank test of the capture check.
    GameTick m_nextReviewTime = 0;
    // 0 moving to the objective, 1 arrived, 2 within engagement range.
    int32_t m_orderPhase = 0;
    const OrderDef* m_order = nullptr;
    const Personality* m_orderPersonality = nullptr;
    FixedPose m_orderPose;
    uint8_t m_rejoining = 0;
    uint8_t m_taskAreaSet = 0;
    // 0 reserve, 1 objective, 2 quadrant, 3 quadrant with objective,
    // 4 quadrant location, 5 location, 6 hold.
    int32_t m_taskKind = 0;
    int32_t m_taskIndex = -1;
    FixedVec2 m_taskPoint;
    // Left, top, right, bottom.
    FixedBox m_taskArea{};
    std::array<char, 24> m_taskLabel{};
};
