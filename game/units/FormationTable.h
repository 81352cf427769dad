// Formations ("drills"): where the figures of a regiment, or the units under a
// headquarters, stand relative to their leader. drills.csv draws each one as
// a grid of numbered cells; every slot is measured from an earlier slot (its
// anchor) a number of steps ahead, behind, left or right of it.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPose.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

constexpr int kMaxSlots = 200;
// Rows and columns of a grid beyond this many are not read.
constexpr int kMaxGridCells = 199;

struct FormationSlot {
    // Distance to the anchor in steps (rows for A and B, columns for L and R).
    uint8_t stepCount = 0;
    uint8_t anchorSlot = 0;
    // 'F' for the leader; 'A' ahead of, 'B' behind, 'L' left or 'R' right of
    // the anchor.
    char direction = 0;
    // The slot's column against the leader's: 'L', 'B' (same) or 'R'.
    char side = 0;
    // The slot mirrored across the leader's column; 0 when none.
    uint8_t partnerSlot = 0;
    uint8_t spriteSet = 0;
    // Degrees to the right of the leader's facing.
    int16_t angle = 0;
    // Formation id + 1 of the unit in this slot; 0 none.
    uint8_t subFormation = 0;
    // Kept for units of this type number; 0 any.
    uint8_t unitTypeOnly = 0;
    uint8_t snapSlot = 0;
    // Explicit distances; 0 uses the step count times the spacing.
    FixedPos depthOffset;
    FixedPos sideOffset;
};

struct FormationDef {
    // The slot that slot n stands for: numbers at or past the slot count wrap
    // back to 1 (never to the leader); negative numbers are the leader.
    int Wrap(int n) const;
    int AnchorSlot(int n) const { return slots[Index(n)].anchorSlot; }
    // The formation id of the unit in slot n, or -1.
    int SlotFormation(int n) const;
    FixedPos DepthOffset(int n) const;
    FixedPos SideOffset(int n) const;
    char SlotDirection(int n) const { return slots[Index(n)].direction; }
    char SideLetter(int n) const { return slots[Index(n)].side; }
    // Where slot n stands when its anchor stands at `anchor`; slots holding a
    // sub-formation move by the extras when the formation says so. Clamped
    // into 0 .. mapExtent on both axes.
    FixedVec2 SlotPosition(int n, const FixedPose& anchor, FixedPos sideExtra, FixedPos depthExtra,
                           int32_t mapExtent) const;
    // The first slot not in `used` (and, with `reserve`, kept for no other
    // unit type); -1 (logged) when there is none.
    int FreeSlot(const std::vector<int>& used, int unitType, bool reserve) const;

    int32_t id = 0;
    std::string name;
    // The highest slot number of the grid.
    int32_t slotCount = 0;
    FixedPos depthSpacing;
    FixedPos sideSpacing;
    bool depthAddsExtent = false;
    bool sideAddsExtent = false;
    int32_t defaultSubFormation = -1;
    bool keepFormation = false;
    bool canWheel = false;
    bool firingFormation = false;
    FixedPos speedModifier;
    int32_t aboutFaceFigure = 0;
    FixedPos aiDistance;
    int32_t fireModifier = 0;
    int32_t stateModifier = 0;
    bool switchWhileMoving = false;
    bool holdInMelee = false;
    bool coversFlanks = false;
    bool noLyingDown = false;
    // Mean step distance in yards.
    FixedPos meanSpacing;
    std::array<FormationSlot, kMaxSlots> slots{};

    // Names resolved to ids once every copy is read: the default and second
    // formation names, and the sub-formation name of each slot that has one.
    std::string defaultSubName;
    std::string secondName;
    std::vector<std::pair<int, std::string>> slotSubNames;

private:
    size_t Index(int n) const { return static_cast<size_t>(Wrap(n)); }
};

// The box around a formation's leader: distances to its rear, left, front
// and right edges.
struct FormationBox {
    FixedPos rear;
    FixedPos left;
    FixedPos front;
    FixedPos right;
};

class FormationTable {
public:
    void Clear();
    // The id of a name (any case, white space around it ignored); -1 for an
    // empty name and (logged) for an unknown one.
    int IdByName(const std::string& name) const;
    // Null (logged) for an id outside the table.
    const FormationDef* ById(int id) const;
    // The name, or "Form_Not_Found" and false.
    bool NameById(int id, std::string& out) const;
    // The formation with the most slots (the first of equals); null when empty.
    const FormationDef* Largest() const;
    // The first n slots laid out around a leader at the map's centre facing
    // +x; an empty box for an unknown id.
    FormationBox Extent(int count, int id, int32_t mapExtent) const;

    // Reads one copy of drills.csv (its first line a header).
    void ReadDrills(CWFile& file);
    // After the last copy: formation names become ids.
    void ResolveNames();

    // The id is the index.
    std::vector<FormationDef> formations;
    std::map<std::string, int> ids;
};

// Fills an empty table from every drills.csv.
void LoadDrills(FormationTable& table);
