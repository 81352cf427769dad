// The base of every headquarters: the brigade commander, and the operations
// only headquarters answer: the units under its command with their head
// count, its formation, and the loss of its commander. Its orders and
// planning log once and answer so that nothing changes until they come.
#pragma once

#include "game/units/CUnit.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSoldCour;
class CSoldCour1;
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
    // --- Saved records: the unit's, then the headquarters' own ---
    void Serialize(SaveArchive& archive) override;
    // The unit's links, then the headquarters link and the unit lists.
    void SerializeLinks(SaveArchive& archive, int registerName) override;
    bool IsCommander() const override { return true; }
    // Sums over the main list.
    FixedPos StrengthValue(FixedPos& out) override;
    FixedPos EffectiveFigures(FixedPos& out) override;
    // Runs the command on the headquarters and, passed down, on its units.
    bool ExecuteCommand(GameCommand& command) override;
    // The rally and tactics countdowns, then the unit's own step.
    void Think(int ticks, bool fullPass) override;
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
    void CollectTargets(NearUnitList& collector) override;

    // --- Operations only headquarters have, in their fixed order ---
    // The nearest subordinate at or below the morale level limit that is
    // rested; a unit already in `unit` sets the bar. True when one was found.
    virtual bool GatherRally(FixedVec2 point, CUnit*& unit, FixedPos& distanceSq, int moraleLimit);
    virtual bool IsHeadquarters() const { return true; }
    // Whether the unit moves with the order: true without an order
    // personality, else its standing flag.
    virtual bool CurrentOrderFlag(CUnit* unit);
    // False while a unit of the command with way points stands too close to
    // the unit.
    virtual bool CheckFrontClear(CUnit* unit);
    // The engagement range of the order personality, else 20 yards.
    virtual FixedPos OrderRange();
    // Divisions and above answer whether they run a play.
    virtual bool HasDivisionPlan() const { return false; }
    // Task kind 2 over the whole map.
    virtual void ResetTactics();
    // The nearest current target of the command (with `subordinatesOnly` the
    // headquarters' own targets are left out), and its distance.
    virtual CUnit* NearestTarget(FixedPos& distance, bool subordinatesOnly);
    // With a command: take it as the new standing order (true when there is
    // an order now). With null: re-evaluate the current order and its phase
    // (true when anything changed).
    virtual bool SetOrder(const GameCommand* command, bool force);
    // Applies a standing order of the personality to the subordinate (null:
    // the headquarters itself) against the enemy `yards` away.
    virtual bool OrderSubordinate(FixedPos yards, CUnit* enemy, CUnit* subordinate);
    // Queues a "tactics" command for the best open objective of the task area.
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

    // --- Couriers ---
    // A rider of the courier unit at the start pose, taking the unit's
    // class, arms, key, names and attributes; unless `keep`, formed and
    // given its riders (1 for the player's headquarters in a single game).
    static std::unique_ptr<CSoldCour1> NewCourier(CUnit& sender, CSoldCour& courier,
                                                  const FixedPose& start, bool keep);
    // Each sends a new rider from the sender's formation anchor.
    static void SendCourierText(CSoldCour& courier, CUnit& sender, CUnit& recipient,
                                const char* text);
    static void SendCourierOrders(CUnit& sender, CUnit& recipient, const std::string& title,
                                  int kind, CSoldCour& courier, int count,
                                  const GameCommand* records);
    static void SendCourierData(CSoldCour& courier, CUnit& sender, CUnit& recipient, int count,
                                const GameCommand* records);
    // A rider of the courier unit carries from that sender to that recipient.
    static bool CourierOnWay(const CSoldCour& courier, int32_t senderId, int32_t recipientId);
    // Riders' sender and recipient ids equal to `oldId` become `newId`.
    static void RetargetCouriers(CSoldCour& courier, int32_t oldId, int32_t newId);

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
    // What the unit's menu shows: 2 it still has to reach its destination
    // (standing or marching), else 3 engaged, else 1 idle.
    static int ActivityState(const CUnit& unit);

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

    // Any unit under command is unlimbered or unlimbering.
    bool AnyGunsUnlimbered() const;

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

    // --- Orders, tasks and the think step ---
    // Picks the personality of the current order and phase.
    void ChoosePersonality();
    // Runs the command on the subordinates and artillery (and, for commands
    // meant for everyone, the wagons), leaving out the player's units.
    void PassCommandToSubs(const GameCommand& command);
    // Kind 1 text, 2 formation orders, 3 a move order: by the nearest courier
    // when the recipient is 10 yards away or more, else queued at once.
    void SendOrders(int kind, CUnit* recipient, int count, const GameCommand* commands,
                    bool duplicateCheck, const std::string& text);
    // The relayed commands by courier, else scheduled one second apart.
    void SendOrderList(const std::vector<GameCommand>& commands, CUnit* recipient,
                       const std::string& title, GameTick time);
    // A courier text to the player's selected unit; single player only.
    void ReportToPlayer(const std::string& text);
    void MarchAndForm(FixedVec2 point);
    void TaskDone();
    void RallyPulse();
    // Halted and formed, unshocked for three minutes, neither engaged nor
    // deployed.
    static bool IsRested(const CUnit& unit);
    // The distance at which stragglers are gathered, in world units.
    FixedPos RallyDistance() const;
    // How far from a unit the headquarters stands when it joins it.
    FixedPos CommandPostDistance() const;
    // Moves the headquarters itself, through the plain unit command handler.
    void MoveHeadquartersTo(FixedVec2 position);
    // (score, map location index) of the open locations in the task area,
    // ascending by score; equal scores keep location order.
    std::vector<std::pair<int32_t, int32_t>> ScoreObjectives();
    // Attribute i summed over every unit below (9: rounds, counting men).
    int64_t SumAttribute(int attribute, int32_t& count) const;
    bool IsInTrouble() const;
    // Fires the trouble event and drops an order that does not hold.
    bool CheckTrouble();
    bool ObjectiveLost();
    // Whether the odds against the enemy are acceptable.
    static bool OddsFavourable(CUnit* enemy, CUnitBrig& hq, bool subordinateGiven,
                               CUnit* subordinate, bool effective);
    // The nearest wagon with ammunition (4) or courier (5) here or up the
    // chain; null when the chain has none.
    static CUnit* FindNearestSupport(CUnitBrig& hq, int branch, FixedVec2 point,
                                     FixedPos& distanceSq);
    // Runs the pending battle-script event of the slot and keeps the next.
    void RunPendingEvent(int slot);
    bool IsBrigadeLevel() const;

    // --- Drawing, status and the information panel ---
    // The unit's drawing, then the objective marker and the trouble and
    // objective marks while the flags display is on.
    void Render(int selected) override;
    const char* StatusTextId() const override;
    void InfoPanel() override;
    // The nearest target and its distance in yards.
    std::string TargetingText() override;
    void DebugLine(std::string& out) override;
    // The frame of the flag-effect sprite over the headquarters.
    void DrawHqMark(int32_t frame);
    // The destination flag (in the view frame of the formation anchor) and
    // the decal at the objective.
    void DrawObjectiveMarker(FixedVec2 objective);
    // Disposition, experience and the five leader attributes: level names,
    // raw values and tops.
    void PublishLeaderVars();

    // --- Services for the AI plug-in ---
    // A firing subordinate with a melee target (the last of the main list),
    // cached in m_engagedSub; null when none.
    CUnit* FindEngagedSub();
    // The nearest enemy that the command sees, standing or fighting, to the
    // unit; null and distance 1.0 when none.
    CUnit* NearestEnemyTo(FixedPos& distance, const CUnit& unit);
    // A spot for the unit beside the reference (null: the nearest enemy).
    bool PlaceUnitNear(CUnit* reference, const CUnit& unit, FixedVec2& out);
    // The nearer usable of the points 75, 150, 225 and 300 yards to the
    // reference's sides.
    static bool SpotBeside(const CUnit& reference, const CUnit& unit, FixedVec2& out);
    // A spot beside the nearest subordinate holding an objective.
    bool PlaceUnitInLine(const CUnit& unit, FixedVec2& out);
    // In front of the target at the shooter's range less 20 yards, or the
    // nearest open spot to it; `unit` is the one whose ground counts.
    static bool SpotAhead(const CUnit& target, const CUnit& unit, const CUnit& shooter,
                          FixedVec2& out);
    // The unit's place in the preferred formation laid around the engaged
    // subordinate, and its facing.
    bool SpotInLine(const CUnit& unit, FixedVec2& out, FixedVec2& facing);
    // Where the unit index stands in the preferred formation when the unit
    // index `standing` stands at the pose; false when either has no slot.
    bool LineSlotPosition(const FixedPose& pose, int unitIndex, int standing, FixedVec2& out);
    // Rested, out of forts, steady enough (-1: the personality's bar) and
    // able to engage.
    bool UnitQualifies(int threshold, CUnit& unit);
    using CUnit::NeedsResupply;
    // Out of ammunition, or low with a stocked wagon within the first
    // distance of the order personality.
    static bool NeedsResupply(const CUnit& unit, CUnitBrig& hq);
    // The nearest target, the cached one while it is recent, present and
    // no farther than a new one.
    CUnit* EnemyInSight(FixedPos& distance);
    // A commander no player commands moves away from a close enemy or a
    // front tile; true when threatened and not kept at his post.
    bool WithdrawIfThreatened();
    // The subordinate to stand behind and, unless `findOnly`, the move to
    // the post behind it.
    CUnit* TakePostBehind(bool preferDeployed, bool force, bool findOnly);
    // A subordinate took a marked event in the last three minutes.
    bool RegimentEventRecent() const;
    // The nearest enemy of the most threatening quarter; null when that is
    // the quarter the command faces.
    CUnit* PickEnemy();
    // Fires the headquarters' pending script events whose conditions hold;
    // whether the plug-in's decision may go on.
    bool RunScriptEvents();

    // --- Command state ---
    // Free values of the AI plug-in.
    int32_t m_aiValueA = 0;
    std::array<int32_t, 10> m_aiMemory{};
    // A firing subordinate with a melee target.
    CUnit* m_engagedSub = nullptr;
    FixedPos m_commandRadiusSq;
    GameTick m_rallyCountdown = 0;
    GameTick m_tacticsCountdown = 0;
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
    // 0 reserve, 1 objective, 2 quadrant, 3 quadrant with objective, 4
    // quadrant location, 5 location, 6 hold.
    int32_t m_taskKind = 0;
    int32_t m_taskIndex = -1;
    FixedVec2 m_taskPoint;
    FixedBox m_taskArea{};
    // 23 characters and the terminator.
    char m_taskLabel[24] = {};
};
