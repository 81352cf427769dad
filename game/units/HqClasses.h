// The headquarters above the brigade: the division with its play, and the
// corps, army and side commanders that share divisions out over the map,
// answer help requests and choose a battle plan. The artillery and cavalry
// commanders come along, so that one include reaches every headquarters.
#pragma once

#include "game/map/ArtyPoints.h"
#include "game/units/CArtyOff.h"
#include "game/units/CCavOff.h"
#include "game/units/CUnitBrig.h"

#include <array>
#include <cstdint>
#include <vector>

struct BattlePlan;
struct VuxPlayRecord;
struct VuxPlayEntry;

// The division's layout of brigade positions for the current play: the left
// (attack) wing first, then the right (hold) wing.
struct PlayLayout {
    static constexpr int kWing = 13;
    std::array<int32_t, kWing> leftTaken{};
    std::array<int32_t, kWing> rightTaken{};
    std::array<FixedVec2, 2 * kWing> positions{};
    std::array<uint8_t, 2 * kWing> filled{};
    FixedVec2 facing;
    uint8_t aiByte = 0;
    std::array<CUnit*, 2 * kWing> assigned{};
};

class CUnitDiv : public CUnitBrig {
public:
    CUnitDiv();
    // Brigade set-up, no play, and a 20-second AI interval with a drawn start.
    void LoadFromOob(const std::string& row) override;
    // Reports from divisions ("donequad", "donevp", "doneloc") re-dispatch
    // them; formation and command changes drop the play.
    bool ExecuteCommand(GameCommand& command) override;
    // Takes the command's order unless the current one is fixed (or force);
    // always drops the play.
    bool SetOrder(const GameCommand* command, bool force) override;
    bool HasDivisionPlan() const override { return m_play != nullptr; }
    // Lost or deceased, rallying, detached, moving or resting.
    const char* StatusTextId() const override;
    // The unit's variables, then the division's; the brigade panel in replay.
    void InfoPanel() override;
    // While the flags show: the player's destination flag and decal, and
    // the mark over a division holding an objective.
    void Render(int flags) override;
    // Position, ground height, experience modifier and the play's value.
    void DebugLine(std::string& out) override;
    // The search runs over every subordinate headquarters in list order.
    bool GatherRally(FixedVec2 point, CUnit*& unit, FixedPos& distanceSq, int moraleLimit) override;
    void ReEvalTactics() override;
    // --- Saved records: the brigade's, then the division's own ---
    void Serialize(SaveArchive& archive) override;
    // The brigade's links, then the play layout with its brigades.
    void SerializeLinks(SaveArchive& archive, int registerName) override;

    // --- Operations of divisions and above, in their fixed order ---
    // Lays out both wings around the commander and the target, picks a play
    // and hands the idle brigades, the artillery and the cavalry their places.
    virtual void RunPlay(CUnit& commander, CUnit& target);
    // Nothing in a division; the corps sends the division a new task.
    virtual void DispatchDivision(int unitId, int arg);
    virtual void RedispatchDivision(int unitId, const FixedBox& box);

    // --- Division steps driven by the AI plug-in ---
    void Rally();
    void EvalLoc();
    void EvalQuad();
    void EvalObj();
    void CheckReserves();
    // One placement of the play: the brigade assigned to position n of the
    // left (attack) or right (hold) wing goes there.
    void ExecutePlay(bool leftWing, int n, int unitNumber);
    // The map box ahead of the unit whose facing counts for the division.
    bool ObjectiveBox(FixedBox& out);

    // --- Plays ---
    // The 13 positions of each wing and the play facing, from the commander
    // towards the target; then the artillery points around the target.
    void BuildQuad(CUnit& commander, CUnit& target);
    // Order, move (or the given command) and form for the unit at position
    // `index` of the wing, by courier. `unitNumber` (cavalry) or
    // `artilleryNumber` names the play entry when not negative.
    void ExecutePlay(const VuxPlayEntry* entries, CUnit& unit, bool leftWing, int index,
                     FixedVec2* positions, int unitNumber, int artilleryNumber,
                     const GameCommand* command);

    // --- Artillery points of the current play ---
    // Refills the candidate points in the box behind the target, three
    // frontages to either side, then filters them.
    void GatherArtyPoints(FixedVec2 target, FixedVec2 facing, FixedPos frontage);
    // Marks the points too close to the enemy (or, when checked, to the
    // division's own guns) or without a target in reach; at most every ten
    // minutes.
    void FilterArty(NearUnitList& targets, bool checkOwnArtillery);
    // The best free point the battery's boldness allows, taken with the
    // points around it; false when none is left.
    bool GetArtyPt(CUnit& battery, FixedPose& out);
    // Filters again (at most every ten minutes), then GetArtyPt.
    bool ReEvalArtyPt(CUnit& battery, FixedPose& out);

    const VuxPlayRecord* m_play = nullptr;
    PlayLayout m_playLayout;
    std::vector<ArtyPoint> m_artyPoints;
    GameTick m_lastArtyFilterTime = 0;
    // Kept for the AI plug-in.
    int32_t m_divValue = 0;
};

class CUnitCorp : public CUnitDiv {
public:
    CUnitCorp();
    // Division set-up, then a second start draw that is kept.
    void LoadFromOob(const std::string& row) override;
    // Panel of the division, with the superior's second name.
    void InfoPanel() override;
    void DebugLine(std::string& out) override;
    // "help" is answered here; a hidden corps takes only its showing and
    // starting commands.
    bool ExecuteCommand(GameCommand& command) override;
    bool CheckFrontClear(CUnit*) override { return true; }
    // Shares the divisions out again over the task area.
    void ReEvalTactics() override;
    // The division's record, then the quadrant table.
    void Serialize(SaveArchive& archive) override;
    // A new task for the division that reported its task done.
    void DispatchDivision(int unitId, int arg) override;
    // The same, after marking the quadrants over the box as given up.
    void RedispatchDivision(int unitId, const FixedBox& box) override;

    // --- Operation of corps and above ---
    // Sends the nearest free division to the requester, else passes the
    // request up. With `query` only answers whether one could go.
    virtual bool HandleHelpRequest(CUnit* requester, bool query);

    // Quadrant bits.
    static constexpr int32_t kQuadEligible = 0x01;
    static constexpr int32_t kQuadTaken = 0x04;
    static constexpr int32_t kQuadCorner = 0x08;
    static constexpr int32_t kQuadCentre = 0x10;
    static constexpr int32_t kQuadEdge = 0x20;
    static constexpr int32_t kQuadMarked = 0x40;

    // The box of quadrant (qx, qy) of the 4 x 4 grid over the map.
    static FixedBox QuadrantBox(int qx, int qy);
    // The quadrant holding the point, each index held to 0-3.
    static std::pair<int, int> QuadrantOf(FixedVec2 point);

    // Indexed [qx][qy].
    std::array<std::array<int32_t, 4>, 4> m_quadrantFlags{};
    uint8_t m_fallBackDone = 0;

    // The ranked quadrants (qx, qy), best first, with the best open major
    // objective the last ranking found.
    struct RankedQuad {
        int qx = 0;
        int qy = 0;
        int64_t score = 0;
    };
    std::vector<RankedQuad> m_ranked;
    // Map location index, -1 none.
    int32_t m_bestMajor = -1;
    int32_t m_bestMajorWorth = 0;

    // Adds the free eligible quadrants to the ranked list; false when none
    // was eligible.
    bool RankQuadrants();
    // The corps's level of attribute 5, held to the draw table's rows.
    int StyleRow() const;
    // Sends one "tactics" record to the division with the trace tag.
    void SendTactics(CUnit& division, GameCommand& command, int tag);

private:
    void AssignHoldAndReserve();
    void AssignDivisions();
    void FallBack();
    int64_t QuadrantScore(int qx, int qy);
};

class CUnitArmy : public CUnitCorp {
public:
    // Corps set-up, then a 25-second AI interval with a drawn start.
    void LoadFromOob(const std::string& row) override;
    void InfoPanel() override;
    // Chooses a battle plan and notes the map quarter.
    void ReEvalTactics() override;
    // Passes the request on to the nearest corps that can help.
    bool HandleHelpRequest(CUnit* requester, bool query) override;
    // The corps's record, then the quarter, the plan and the value list.
    void Serialize(SaveArchive& archive) override;

    // 0 low x and y, 1 high x, 2 high y, 3 both; -1 before the first
    // re-evaluation.
    int32_t m_quarter = -1;
    const BattlePlan* m_plan = nullptr;
    std::vector<int32_t> m_objectiveList;
};

class CUnitSide : public CUnitArmy {
public:
    // Army set-up, then a 30-second AI interval with a second drawn start.
    void LoadFromOob(const std::string& row) override;
};

// The headquarters' attribute-5 value shifted by its current order, held to
// 0 .. the top value of attribute 5: how boldly it commands.
int32_t CommandAimValue(const CUnitBrig& hq);
// Every subordinate, in list order, is ordered by courier to the position
// with an order as bold as the division and itself together; then the
// division moves there.
void OrderBrigadesTo(FixedVec2 position, CUnitDiv& division);
// Whether box a lies within box b, edges included; either corner first.
bool BoxInsideBox(const FixedBox& a, const FixedBox& b);
// Whether the boxes share a point, edges included; either corner first.
bool BoxesOverlap(const FixedBox& a, const FixedBox& b);
// The four values alike, as given.
bool BoxEquals(const FixedBox& a, const FixedBox& b);
// The map box ahead of the unit found below the headquarters (a corps, or a
// division's first brigade): from its position to the map edge it faces.
// False, with the box untouched, unless it faces exactly along an axis.
bool AheadOfCommandBox(CUnit& hq, FixedBox& box);
// The unit is sent, by the headquarters' courier, to secure the box.
void SendUnitToBox(CUnitBrig& hq, CUnit& unit, const FixedBox& box);
