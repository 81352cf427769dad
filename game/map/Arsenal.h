// The arsenal: the muskets and rifles of rifles.csv and the guns of
// artillery.csv, numbered in load order. Units refer to their weapon by
// number.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/fixed/FixedPos.h"
#include "game/map/ArtyTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRangeBands = 5;

struct Weapon {
    // "minimum", "optimal", "typical", "long", "maximum" in world units, and
    // their squares.
    std::array<FixedPos, kRangeBands> ranges{};
    std::array<FixedPos, kRangeBands> rangesSq{};
    // Per mille.
    int32_t accuracy = 0;
    int32_t reloadSeconds = 0;
    int32_t minReloadSeconds = 0;
    // Guns: the share of each ammunition slot in a full load, the munition
    // number of each slot (-1 none) and the fire table.
    std::array<FixedPos, kMunitionKinds> artyPercent{};
    std::array<int32_t, kMunitionKinds> munitions{-1, -1, -1, -1};
    int32_t fireTable = 0;
    std::string name;
    std::string displayName;
    std::string text;
};

class Arsenal {
public:
    // Reads rifles.csv, then artillery.csv; the guns' munitions and fire
    // tables are looked up in `arty`.
    void Load(const ArtyTables& arty);
    void Clear() { weapons.clear(); }

    // -1 without a message for an empty name, "0" or a name holding "null"
    // (lower case); -1 (logged) for an unknown name.
    int FindWeapon(const std::string& name) const;
    int WeaponCount() const { return static_cast<int>(weapons.size()); }
    // Null outside the arsenal.
    const Weapon* At(int number) const;
    const char* WeaponName(int number) const;
    // The display name for kind 0 or less, else the text; null when unknown.
    const char* WeaponText(int number, int kind) const;
    int32_t WeaponAccuracy(int number) const;
    // The reload time with the unit's modifier: at least 2 seconds and at
    // least the weapon's minimum.
    int32_t WeaponReloadSeconds(int number, int32_t modifier) const;
    FixedPos WeaponRange(int number, int band) const;
    // A band's range in yards.
    FixedPos WeaponRangeYards(int number, int band) const;
    FixedPos WeaponMaxRangeSq(int number) const;
    // 201, 102, 51, 26 or 6 for the first band that reaches the squared
    // distance; 0 beyond the last.
    int32_t WeaponHitChance(FixedPos distanceSq, int number) const;
    int32_t WeaponFireTable(int number) const;
    FixedPos WeaponArtyPercent(int number, int slot) const;
    int32_t WeaponMunition(int number, int slot) const;
    // 0 to 4 for "minimum" ... "maximum" (any case); else -1.
    static int RangeBandIndex(const std::string& band);

    // One copy of rifles.csv or artillery.csv (its first line a header).
    void ReadRows(CWFile& file, bool guns, const ArtyTables& arty);

    std::vector<Weapon> weapons;
};
