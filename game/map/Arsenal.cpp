/*
 * Turns the rows of the rifle and gun tables into one numbered weapon list and answers questions
 * by that number. Load empties the list, then reads rifles before guns and turns each gun's fire
 * table and munition names into numbers through the ArtyTables passed in, which must therefore be
 * loaded first. The queries by number go through At, so a number outside the list gives 0, -1 or
 * null instead of a bad access.
 */
#include "game/map/Arsenal.h"

#include "game/app/shared/LocalizeText.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/RuleTableFiles.h"

#include <algorithm>

namespace {

// Indexed by range band, nearest first, in step with Weapon::ranges.
constexpr int32_t kBandHitChance[kRangeBands] = {201, 102, 51, 26, 6};
constexpr int32_t kShortestReload = 2;

// LocalizeText rewrites its argument in place, so the key comes in by value and the caller's
// string stays as it was.
std::string Translated(std::string key) {
    LocalizeText(key, false, true);
    return key;
}

void ReadGunColumns(std::string& line, Weapon& w, const ArtyTables& arty) {
    // The shares are written as percent: 25 becomes 0.25.
    for (FixedPos& share : w.artyPercent)
        share = FixedPos::DivInt(TakeFixedField(line), 100);
    // The table name stands between the shares and the munition names, so these steps must keep
    // the column order.
    w.fireTable = arty.FireTableIndex(TakeTextField(line));
    for (int32_t& munition : w.munitions)
        munition = arty.MunitionIndexByName(TakeKeyField(line));
}

Weapon ReadWeapon(std::string& line, bool guns, const ArtyTables& arty) {
    Weapon w;
    // The first column is dropped. Each Take call uses up the next field of the line, so the order
    // of statements here is the order of columns.
    TakeTextField(line);
    w.name = TakeKeyField(line);
    w.displayName = Translated(w.name);
    w.text = Translated(TakeTextField(line));
    for (int band = 0; band < kRangeBands; ++band) {
        const FixedPos r = FixedMul(TakeFixedField(line), UnitsPerYard);
        w.ranges[static_cast<size_t>(band)] = r;
        // Kept squared so that WeaponHitChance can compare squared distances without a root.
        w.rangesSq[static_cast<size_t>(band)] = FixedMul(r, r);
    }
    // Scaled by 10 into per mille, fractions rounded up.
    w.accuracy = WholeRoundedUp(TakeFixedField(line), 10);
    w.reloadSeconds = TakeIntField(line);
    w.minReloadSeconds = TakeIntField(line);
    // Rifles lack these columns and keep the defaults: munitions -1 and fire table 0.
    if (guns)
        ReadGunColumns(line, w, arty);
    return w;
}

bool ValidBand(int band) {
    return band >= 0 && band < kRangeBands;
}

} // namespace

void Arsenal::Load(const ArtyTables& arty) {
    weapons.clear();
    ForEachRuleCopy("rifles.csv", [&](CWFile& file) { ReadRows(file, false, arty); });
    ForEachRuleCopy("artillery.csv", [&](CWFile& file) { ReadRows(file, true, arty); });
}

void Arsenal::ReadRows(CWFile& file, bool guns, const ArtyTables& arty) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line)) {
        // A row whose name is already listed replaces that weapon in its place, so the weapon's
        // number stays the same.
        ReplaceOrAppendByName(weapons, ReadWeapon(line, guns, arty));
    }
}

int Arsenal::FindWeapon(const std::string& name) const {
    if (name.empty() || name == "0" || name.find("null") != std::string::npos)
        return -1;
    std::string key = name;
    StrToUpper(key);
    for (size_t n = 0; n < weapons.size(); ++n) {
        if (weapons[n].name == key)
            return static_cast<int>(n);
    }
    Log("Weapon not Found - %s\n", name.c_str());
    return -1;
}

// The pointer leads into the vector and holds until the next Load, ReadRows or Clear; the same
// goes for the texts returned below.
const Weapon* Arsenal::At(int number) const {
    if (number < 0 || number >= WeaponCount())
        return nullptr;
    return &weapons[static_cast<size_t>(number)];
}

const char* Arsenal::WeaponName(int number) const {
    const Weapon* w = At(number);
    return w ? w->name.c_str() : nullptr;
}

const char* Arsenal::WeaponText(int number, int kind) const {
    const Weapon* w = At(number);
    if (!w)
        return nullptr;
    return kind <= 0 ? w->displayName.c_str() : w->text.c_str();
}

int32_t Arsenal::WeaponAccuracy(int number) const {
    const Weapon* w = At(number);
    return w ? w->accuracy : 0;
}

int32_t Arsenal::WeaponReloadSeconds(int number, int32_t modifier) const {
    const Weapon* w = At(number);
    if (!w)
        return 0;
    // Added in 64 bits so that a large modifier cannot overflow. With reload 20, modifier -19 and
    // minimum 15, the sum 1 is raised to 2 and then to 15.
    const int64_t seconds =
        std::max<int64_t>(int64_t{w->reloadSeconds} + modifier, kShortestReload);
    return static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(seconds, w->minReloadSeconds), INT32_MAX));
}

FixedPos Arsenal::WeaponRange(int number, int band) const {
    const Weapon* w = At(number);
    return w && ValidBand(band) ? w->ranges[static_cast<size_t>(band)] : FixedPos{};
}

FixedPos Arsenal::WeaponRangeYards(int number, int band) const {
    const FixedPos range = WeaponRange(number, band);
    // An unknown weapon or band arrives as 0 and skips the division.
    return range == FixedPos{} ? range : FixedDiv(range, UnitsPerYard);
}

FixedPos Arsenal::WeaponMaxRangeSq(int number) const {
    const Weapon* w = At(number);
    return w ? w->rangesSq[kRangeBands - 1] : FixedPos{};
}

int32_t Arsenal::WeaponHitChance(FixedPos distanceSq, int number) const {
    const Weapon* w = At(number);
    if (!w)
        return 0;
    for (int band = 0; band < kRangeBands; ++band) {
        // The first match wins, so the ranges must grow from band to band. With bands ending at
        // 50, 100 and 200, a distance of exactly 100 still gives 102, and one just beyond it 51.
        if (w->rangesSq[static_cast<size_t>(band)] >= distanceSq)
            return kBandHitChance[band];
    }
    return 0;
}

int32_t Arsenal::WeaponFireTable(int number) const {
    const Weapon* w = At(number);
    return w ? w->fireTable : -1;
}

FixedPos Arsenal::WeaponArtyPercent(int number, int slot) const {
    const Weapon* w = At(number);
    if (!w || slot < 0 || slot >= kMunitionKinds)
        return {};
    return w->artyPercent[static_cast<size_t>(slot)];
}

int32_t Arsenal::WeaponMunition(int number, int slot) const {
    const Weapon* w = At(number);
    if (!w || slot < 0 || slot >= kMunitionKinds)
        return -1;
    return w->munitions[static_cast<size_t>(slot)];
}

int Arsenal::RangeBandIndex(const std::string& band) {
    static const char* const kNames[kRangeBands] = {"minimum", "optimal", "typical", "long",
                                                    "maximum"};
    for (int n = 0; n < kRangeBands; ++n) {
        if (EqualNoCase(band, kNames[n]))
            return n;
    }
    return -1;
}
