// Artillery munitions (munitions.csv) and the fire tables (artytables.csv):
// per munition its ranges, effect chances and impact; per fire table and crew
// experience level a spread value that grows with the range.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The ammunition slots of a gun, in this order.
enum MunitionKind : int {
    kCanister = 0,
    kShell = 1,
    kShrapnel = 2,
    kSolid = 3,
    kMunitionKinds = 4,
};

struct Munition {
    // The key (upper case) and its translation.
    std::string name;
    std::string displayName;
    // Position in the munitions list.
    int32_t index = 0;
    bool impactPuff = false;
    // Bursts above ground: the impact asks for a ground mark.
    bool explodes = false;
    FixedPos minRange;
    FixedPos maxRange;
    FixedPos minRangeSq;
    FixedPos maxRangeSq;
    // Per mille.
    int32_t effectChance = 0;
    int32_t maxCasualties = 0;
    int32_t moraleHit = 0;
    int32_t gunHitPercent = 0;
    int32_t caissonPercent = 0;
    // Canister: half-angle of the spread cone in degrees, and its strength.
    FixedPos spreadAngle;
    FixedPos canisterValue;
    // Impact sound and sprite (Graphics\Effects\), by name.
    std::string soundName;
    std::string effectSpriteName;
};

// The spread of a round at a range: its area and diameter in yards.
struct FireSpread {
    FixedPos area;
    FixedPos diameter;
};

class ArtyTables {
public:
    // Reads munitions.csv, then artytables.csv, from every content source.
    void Load();
    // Empties the munitions; the fire tables stay.
    void FreeMunitions() { munitions.clear(); }

    // Upper-cased and compared exactly; -1 (logged unless empty) when unknown.
    int MunitionIndexByName(const std::string& name) const;
    int MunitionCount() const { return static_cast<int>(munitions.size()); }
    // Null outside the list.
    const Munition* MunitionAt(int number) const;
    // 0 to 3 for "Cannister", "Shell", "Shrapnel", "Solid" (any case); else -1.
    static int MunitionKindByName(const std::string& name);

    // The number of a fire table; 0 (logged) when unknown.
    int FireTableIndex(const std::string& name) const;
    // The spread value of (table, entry); a missing entry takes the table's
    // nearest stored entry below, else above, else 0 (logged once).
    FixedPos FireTableValue(int table, int entry) const;
    // Area and diameter of the spread at a distance (world units).
    FireSpread Spread(FixedPos distance, int table, int entry) const;

    // One copy of each file (its first line a header).
    void ReadMunitionRows(CWFile& file);
    void ReadFireTableRows(CWFile& file);

    std::vector<Munition> munitions;
    std::vector<std::string> fireTableNames;
    // Key: table x 100 + entry.
    std::map<int32_t, FixedPos> fireValues;

private:
    mutable std::set<int32_t> loggedMissing_;
};
