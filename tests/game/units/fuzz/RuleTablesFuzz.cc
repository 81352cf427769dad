// Reads arbitrary text as one of the rule tables' files (the first byte picks
// which) and asks the table it made the questions the unit rules ask.
#include "game/app/shared/GameApp.h"
#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/ArtyFire.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Values the callers pass, in and out of every table's range.
constexpr int kProbes[] = {-1, 0, 1, 2, 5, 12, 32, 33, 99, 100, 199, 200, 1000, INT32_MAX};

// FinishLoading has to follow ReadRows before any lookup is made.
void Attributes(CWFile& file) {
    UnitAttributeTable t;
    t.ReadRows(file);
    t.FinishLoading();
    // One element more than the table has attributes, so the arrays are never empty, even for a
    // table without rows.
    std::vector<int16_t> raw(static_cast<size_t>(t.Count()) + 1, 7);
    std::vector<int16_t> levels(raw.size(), 1);
    for (const int p : kProbes) {
        t.LevelOf(p, p);
        t.LevelValue(p, p);
        t.LevelName(p, p % 9, p % 2 == 0);
        t.LevelIndexByName(p, "Steady");
        t.ModifierSum(p, levels.data());
        // The remainder keeps the sign of p, so the index runs from -1 up to at most Count(), and
        // the last argument from -2 to 1.
        t.AddToValue(p % (t.Count() + 1), raw.data(), p, levels.data(), p, p % 3 - 1);
    }
}

// Names are resolved after all drills are read, since one formation can refer to another that
// stands later in the file.
void Drills(CWFile& file) {
    FormationTable t;
    t.ReadDrills(file);
    t.ResolveNames();
    const FixedPose pose{FixedVec2::FromInts(500, 500), FixedVec2::FromInts(0, 1)};
    for (const FormationDef& def : t.formations) {
        for (const int p : kProbes) {
            def.SlotPosition(p, pose, FixedPos::FromInt(3), FixedPos::FromInt(3), 1000);
            def.SlotFormation(p);
        }
        def.FreeSlot({0, 1, 2}, 3, true);
        // Asks for two men more than the formation has slots.
        t.Extent(def.slotCount + 2, def.id, 1000);
    }
    // Outside the loop, so it is also asked of a table with no formations.
    t.Largest();
}

void Weapons(CWFile& file, bool guns) {
    Arsenal a;
    a.ReadRows(file, guns, *App.artyTables);
    // Runs from -1 to WeaponCount() inclusive, one number past each end of the table.
    for (int w = -1; w <= a.WeaponCount(); ++w) {
        for (const int p : kProbes) {
            a.WeaponRangeYards(w, p);
            a.WeaponHitChance(FixedPos::FromInt(p), w);
            a.WeaponReloadSeconds(w, p);
            a.WeaponMunition(w, p);
            a.WeaponArtyPercent(w, p);
        }
        a.WeaponText(w, 1);
        // A weapon number outside the table can have a null name, which is swapped for an empty
        // text before the search.
        a.FindWeapon(a.WeaponName(w) ? a.WeaponName(w) : "");
    }
}

// The casualty functions are handed rows of the table in App, so this one is filled in place and
// freed at the end, unlike the local tables.
void Munitions(CWFile& file) {
    App.artyTables->ReadMunitionRows(file);
    int32_t morale = 0;
    for (const Munition& m : App.artyTables->munitions) {
        for (const int p : kProbes) {
            const FixedPos d = FixedPos::FromInt(p);
            // A negative loss would add men to the target, so it counts as a failure and ends the
            // run.
            if (CanisterCasualties(d, m, p % 2 == 0) < 0 ||
                CanisterCasualtiesCavalry(d, m, true) < 0)
                std::abort();
            ArtyCasualtiesInfantry(d, m, p, d, p, morale);
            ArtyCasualtiesBattery(m, p, d, p, morale);
        }
    }
    App.artyTables->FreeMunitions();
}

void FireTables(CWFile& file) {
    App.artyTables->ReadFireTableRows(file);
    for (const int p : kProbes) {
        // p % 4 gives -1 to 3, so a table number below zero is tried as well.
        App.artyTables->FireTableValue(p % 4, p);
        FireTableSpread(FixedPos::FromInt(p), p % 3, p);
    }
}

void States(CWFile& file) {
    StateTables t;
    t.ReadCopy(file);
    for (const int p : kProbes) {
        t.FatigueChange(p % 14, p, p, p);
        t.StateGridValue(p % 9, p);
        t.ElevationModifier(FixedPos::FromInt(p), FixedPos{}, FixedPos::FromInt(p));
        StateTables::RangeBandValue(p, p % 11);
    }
}

void BattleDefines(CWFile& file) {
    // These defines are a global outside App, so resetting App does not clear them. Without this
    // line, settings from the previous input would mix with the new ones.
    RuleDefines.clear();
    ParseIni(file, RuleDefines);
    UnitAttributeTable t;
    // Takes no file: it reads the defines that ParseIni has just stored, so the two calls cannot
    // change places.
    t.ReadBattleDefines();
    for (const int p : kProbes) {
        int32_t loss = p;
        t.CombatLoss(p, p / 2, loss, FixedPos::FromInt(p), p % 2 == 0, p % 3 == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the log is opened for the first input and
    // stays open.
    static const bool logOpen = (OpenGameLog("/dev/null"), true);
    (void)logOpen;
    if (size == 0)
        return 0;
    // A fresh App for each input keeps a result from depending on the inputs run before it.
    App = GameApp{};
    CWMemFile file;
    // The size is at least 1 here, so the request is never for zero bytes, even when the text
    // after the first byte is empty.
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(copy, data + 1, size - 1);
    // Nothing here frees the buffer: the last argument hands it over to the file.
    file.Attach(copy, static_cast<uint32_t>(size - 1), true);
    // A first byte of 11 gives 11 % 8 = 3, the weapon table read as guns. Remainder 7 falls to the
    // default.
    switch (data[0] % 8) {
    case 0:
        Attributes(file);
        break;
    case 1:
        Drills(file);
        break;
    case 2:
        Weapons(file, false);
        break;
    case 3:
        Weapons(file, true);
        break;
    case 4:
        Munitions(file);
        break;
    case 5:
        FireTables(file);
        break;
    case 6:
        States(file);
        break;
    default:
        BattleDefines(file);
        break;
    }
    file.Close();
    return 0;
}
