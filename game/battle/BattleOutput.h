// What the battle's output files share: a whole text written beside its
// target and moved over it, numbers printed the same on every machine, unit
// fields as the files show them, and the walk over the roster that follows
// each captured unit to the unit re-created in its place.
#pragma once
#include <clocale>
#include <cstdint>
#include <string>
#include <unordered_set>

class CUnit;
class UnitList;

// Writes `text` as the file at `path`: a temporary file beside it, renamed
// over it once written and closed. A failed open ("Error opening file" in
// the log) or write keeps the old file; false in both cases.
bool WriteOutputText(const std::string& path, const std::string& text);

// Printf number formats of this thread use the C locale while it lives,
// whatever locale the process has set.
class CNumberLocale {
public:
    CNumberLocale();
    ~CNumberLocale();
    CNumberLocale(const CNumberLocale&) = delete;
    CNumberLocale& operator=(const CNumberLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

// The text with every comma replaced by a blank, so a row keeps its columns.
std::string WithoutCommas(std::string text);
// The name of the unit's formation; "Form_Not_Found" when it has none the
// drill table knows.
std::string FormationNameOf(const CUnit& unit);
// The unit's six key levels, each followed by a comma.
std::string KeyFields(const CUnit& unit);
// Rounds per man, the men counted as at least one.
int32_t RoundsPerMan(int32_t ammo, int32_t men);

// The roster in id order with each unit's replacement chain followed: a unit
// reached through an earlier unit's chain is skipped, and a chain stops at an
// id off the roster or one it has already passed.
class ReplacementWalk {
public:
    explicit ReplacementWalk(const UnitList& list) : list_(list) {}
    // The next unit to write from (null at the end) and, in `last`, the end
    // of its chain (the unit itself when nothing replaced it).
    CUnit* Next(CUnit*& last);

private:
    const UnitList& list_;
    size_t index_ = 0;
    std::unordered_set<int32_t> reached_;
};
