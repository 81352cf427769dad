/*
 * Chooses the munition a battery fires and works out the losses of a round, all in fixed-point
 * numbers read from the application's arsenal and fire tables. ChooseArtyMunition scores the
 * weapon's slots. A solid, shell or shrapnel round then becomes a hit chance, through SpreadRound
 * for infantry and cavalry and directly for batteries, and RoundCasualties settles it with logged
 * draws. Canister takes a separate path that draws nothing, so equal inputs give equal losses.
 * Nothing is kept here between calls; the slot fired last lives with the caller.
 */
#include "game/units/ArtyFire.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/fixed/FixedTrig.h"
#include "game/foundation/fixed/SaturatingFixed.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/Arsenal.h"
#include "game/map/ArtyTables.h"

#include <algorithm>

namespace {

FixedPos Real(double v) {
    return FixedPos::FromDouble(v);
}

// Clamps before narrowing, so a large 64-bit product ends at the int32 limit and does not wrap to
// the other sign.
FixedPos Whole(int64_t v) {
    return FixedPos::FromInt(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

FixedPos Mul(FixedPos a, FixedPos b) {
    return FixedMulSaturated(a, b);
}

int32_t MenPerFigure(int targetArm) {
    const int32_t men = targetArm == kArmCavalry     ? App.cavalryMenPerFigure
                        : targetArm == kArmArtillery ? App.artilleryMenPerFigure
                                                     : App.infantryMenPerFigure;
    // SlotScore divides by this, so a setting of 0 or less counts as 1.
    return std::max(men, 1);
}

bool SuitsArm(int slot, int targetArm) {
    return (slot == kShrapnel && targetArm == kArmInfantry) ||
           (slot == kSolid && targetArm == kArmArtillery);
}

// The munition of the first loaded slot (slot 0 only with canister allowed).
const Munition* FirstLoaded(int weapon, bool allowCanister) {
    // Stocks and range play no part here; a slot counts as loaded when its munition exists in the
    // tables.
    for (int slot = allowCanister ? 0 : 1; slot < kMunitionKinds; ++slot) {
        const Munition* m = App.artyTables->MunitionAt(App.arsenal->WeaponMunition(weapon, slot));
        if (m)
            return m;
    }
    return nullptr;
}

// Adds casualties per figure, share of the stock and chance of effect. With 10 casualties at 20
// men per figure, 30 of 120 rounds and an effect chance of 500, the score is 50 + 6.25 + 50 =
// 106.25. The total must not be 0.
FixedPos SlotScore(const Munition& m, int32_t stock, int64_t total, int targetArm) {
    return FixedDiv(Whole(int64_t{m.maxCasualties} * 100),
                    FixedPos::FromInt(MenPerFigure(targetArm))) +
           FixedDiv(Whole(int64_t{stock} * 25), Whole(total)) +
           FixedDiv(FixedPos::FromInt(m.effectChance), FixedPos::FromInt(10));
}

// Tags of the three draws of a round: hit, effect, men.
struct RoundTags {
    int hit;
    int effect;
    int men;
};

// The draws are nested: a miss skips the effect draw, and a round without effect skips the men
// draw, so the number of logged draws depends on the outcome. A miss costs morale just as a hit
// without effect does.
int32_t RoundCasualties(FixedPos q, const Munition& munition, RoundTags tags, int32_t& moraleOut) {
    // Turns the chance into thousandths to match the draw: 0.25 becomes 250.
    const int32_t reach = static_cast<int32_t>(FixedPos::ToInt(Mul(q, FixedPos::FromInt(1000))));
    if (LoggedRand(0, 1000, tags.hit) <= reach &&
        LoggedRand(0, 1000, tags.effect) <= munition.effectChance) {
        moraleOut = 0;
        return LoggedRand(1, munition.maxCasualties, tags.men);
    }
    moraleOut = munition.moraleHit;
    return 0;
}

int32_t SpreadRound(FixedPos p, int k, const Munition& munition, int experience, FixedPos distance,
                    int table, RoundTags tags, int32_t& moraleOut) {
    const FireSpread spread = FireTableSpread(distance, table, experience);
    FixedPos q = FixedDiv(Mul(Mul(p, FixedPos::FromInt(k)), spread.diameter), spread.area);
    // Wide spacing can push p below zero, and a small spread area can push q above one; the clamp
    // keeps q a usable chance.
    q = std::clamp(q, Real(0.00001), FixedPos::FromInt(1));
    return RoundCasualties(q, munition, tags, moraleOut);
}

// The canister formula with the infantry or cavalry factors: the width each
// man takes, the multiple of the cone width hit, and the factors of the men
// lost.
int32_t Canister(FixedPos distance, const Munition& m, bool doubleShot, FixedPos perMan, int fill,
                 int times, FixedPos effect) {
    const FixedPos yards = FixedDiv(distance, UnitsPerYard);
    const FixedPos radians = FixedDiv(Mul(m.spreadAngle, FixedPi), FixedPos::FromInt(180));
    FixedPos sine;
    FixedPos cosine;
    FixedSinCos(radians, &sine, &cosine);
    const FixedPos w = Mul(yards, FixedDiv(sine, cosine));
    // At no distance or no spread angle the cone has no width, and the divisions by area and n
    // below would be by zero.
    if (w <= FixedPos{})
        return 0;
    const FixedPos area = Mul(FixedPi, Mul(w, w));
    const FixedPos n = FixedPos::FromInt(CeilToInt(FixedDiv(Mul(w, FixedPos::FromInt(2)), perMan)));
    const FixedPos f =
        std::min(FixedDiv(Mul(w, FixedPos::FromInt(fill)), area), FixedPos::FromInt(1));
    const FixedPos strength = Mul(f, m.canisterValue);
    // For w = 10, a canister value of 40 and the infantry factors, area is 314.2, n is 30, f is
    // 0.127 and strength 5.09. Strength stays below area, so v is 5.09 and c is 5.09 * 2 * 0.9 =
    // 9.17, returned as 10.
    const FixedPos v = strength > area ? n : Mul(FixedDiv(strength, n), n);
    FixedPos c = Mul(Mul(v, FixedPos::FromInt(times)), effect);
    // Applied before rounding up, so 9.17 becomes 73.3 and returns 74, not 80.
    if (doubleShot)
        c = Mul(c, FixedPos::FromInt(8));
    return std::max(CeilToInt(c), 0);
}

} // namespace

const Munition* ArtyMunitionFor(int weapon, int slot) {
    const Munition* m = App.artyTables->MunitionAt(App.arsenal->WeaponMunition(weapon, slot));
    return m ? m : App.artyTables->MunitionAt(0);
}

// An answer of 0 can mean slot 0 or no match; callers cannot tell the two apart.
int WeaponSlotOfMunition(int weapon, int munition) {
    for (int slot = 0; slot < kMunitionKinds; ++slot) {
        if (App.arsenal->WeaponMunition(weapon, slot) == munition)
            return slot;
    }
    return 0;
}

const Munition* ChooseArtyMunition(const int32_t (&stocks)[kMunitionKinds], FixedPos distance,
                                   int targetArm, bool allowCanister, int& currentSlot, int weapon,
                                   int fixedSlot, int experience) {
    // Saved first, because currentSlot is both input and output and is reset on the next line.
    const int previous = currentSlot;
    currentSlot = -1;
    int64_t total = 0;
    for (const int32_t stock : stocks)
        total += stock;
    const Munition* chosen = nullptr;
    FixedPos best;
    // The total covers every slot, the canister slot too when it is barred. With no rounds at all
    // the loop is skipped, which also keeps SlotScore from dividing by zero.
    for (int i = allowCanister ? 0 : 1; total >= 1 && i < kMunitionKinds; ++i) {
        const Munition* m = App.artyTables->MunitionAt(App.arsenal->WeaponMunition(weapon, i));
        const int32_t stock = stocks[i];
        if (!m || stock < 1 || distance < m->minRange || distance > m->maxRange)
            continue;
        FixedPos score = SlotScore(*m, stock, total, targetArm);
        // Adds experience percent of the score: 100 at experience 5 becomes 105. Experience 3 gets
        // neither this nor the habit bonus below.
        if (experience > 3 && SuitsArm(i, targetArm))
            score += FixedPos::DivInt(Mul(FixedPos::FromInt(experience), score), 100);
        if (experience < 3 && i == previous)
            score = Mul(score, Real(1.05));
        // The fixed slot has already passed the stock and range tests, so an empty or out-of-range
        // one gets no preference.
        if (i == fixedSlot)
            score += FixedPos::FromInt(1000000);
        // On equal scores the later slot wins.
        if (!chosen || score >= best) {
            chosen = m;
            best = score;
        }
    }
    // This fallback ignores stock and range, so a non-null answer does not prove that a round can
    // be fired.
    if (!chosen)
        chosen = FirstLoaded(weapon, allowCanister);
    if (chosen)
        currentSlot = WeaponSlotOfMunition(weapon, chosen->index);
    return chosen;
}

FireSpread FireTableSpread(FixedPos distance, int table, int entry) {
    return App.artyTables->Spread(distance, table, entry);
}

int32_t ArtyCasualtiesInfantry(FixedPos spacing, const Munition& munition, int experience,
                               FixedPos distance, int table, int32_t& moraleOut) {
    // Chance 0.9 at a spacing of 2.07 yards, less 0.204 for each further yard: 0.696 at 3.07.
    const FixedPos p = Real(0.9) - Mul(Real(0.204), spacing - Real(2.07));
    return SpreadRound(p, 2, munition, experience, distance, table, {12, 13, 14}, moraleOut);
}

int32_t ArtyCasualtiesCavalry(FixedPos spacing, const Munition& munition, int experience,
                              FixedPos distance, int table, int32_t& moraleOut) {
    const FixedPos p = Real(0.7) - Mul(Real(0.128), spacing - Real(4.55));
    return SpreadRound(p, 3, munition, experience, distance, table, {15, 16, 17}, moraleOut);
}

int32_t ArtyCasualtiesBattery(const Munition& munition, int experience, FixedPos distance,
                              int table, int32_t& moraleOut) {
    const FireSpread spread = FireTableSpread(distance, table, experience);
    // A battery has no spacing; its strength is a constant 2.8, so a spread area of 28 gives a
    // chance of 0.1.
    const FixedPos strength = Mul(Mul(Real(0.4), FixedPos::FromInt(2)), Real(3.5));
    const FixedPos q = std::min(FixedDiv(strength, spread.area), FixedPos::FromInt(1));
    return RoundCasualties(q, munition, {18, 19, 20}, moraleOut);
}

int32_t CanisterCasualties(FixedPos distance, const Munition& munition, bool doubleShot) {
    return Canister(distance, munition, doubleShot, Real(0.67), 4, 2, Real(0.9));
}

int32_t CanisterCasualtiesCavalry(FixedPos distance, const Munition& munition, bool doubleShot) {
    return Canister(distance, munition, doubleShot, FixedPos::FromInt(1), 6, 1, Real(0.7));
}
