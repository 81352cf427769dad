// The cavalry regiment: fights mounted or dismounted (two unit classes), a
// quarter of its men holding the horses while it is on foot, and may ride
// out alone to scout, screen or raid.
#pragma once

#include "game/units/CUnit.h"

// Tasks of `m_guardMode` a regiment takes on its own.
enum CavalryTask : int {
    kTaskScout = 2,
    kTaskScreen = 3,
    kTaskRaid = 4,
};

class CCav : public CUnit {
public:
    // The unit record, then the cavalry fields.
    void Serialize(SaveArchive& archive) override;
    int MenPerSprite() const override;
    void LoadFromOob(const std::string& row) override;
    // Row 11 of the type mounted, row 10 dismounted.
    int UnitTypeParam() const override;
    // Base index 9 mounted, 8 dismounted.
    int UnitTypeParamByKind(int kind) const override;
    // By road.
    int UpdatePath(int mode) override;
    // The class switch, then mounts or dismounts.
    bool SwitchAltClass(int which) override;
    int BranchType() const override { return kBranchCavalry; }
    // Only targets within the yards of modifier column 32, and never from
    // rough or covered ground.
    bool CanEngageUnit(CUnit* unit, int ignoreFormation) override;
    bool ExecuteCommand(GameCommand& command) override;
    // The longer of the weapon's reach and the yards of modifier column 32.
    FixedPos FireRange(FixedPos& out) const override;
    FixedPos FireRangeSq(FixedPos& out) const override;
    // The line unit's panel with the men on horseback.
    void InfoPanel() override;

    bool IsMounted() const { return m_mounted == 1; }
    // Starts the task toward the target (a map corner when it lies on an
    // axis), or ends it when it is the one running.
    int StartTask(FixedVec2 target, CUnit* unit, int kind);

    int32_t m_horseHolders = 0;
    GameTick m_remountTime = 0;
    int32_t m_mounted = 1;

private:
    FixedPos ColumnReach() const;
    int FiguresInUse() const;
    void Dismount();
    void Mount();
};
